#include "store/BookObjects.h"

#include "store/CardIdentity.h"
#include "store/Schema.h"

namespace store {

std::vector<BookObject> identityObjects(const TableLayout& layout) {
    const std::string table = tableName(layout);
    const std::string uid = quoted(layout.uidColumn.empty() ? kUidColumn : layout.uidColumn);
    return {
        {"index", "Address_UID",
         "CREATE UNIQUE INDEX \"Address_UID\" ON " + table + " (" + uid + ")"},
        {"trigger", "Address_new_UID",
         "CREATE TRIGGER \"Address_new_UID\" AFTER INSERT ON " + table + " WHEN NEW." + uid +
             " IS NULL BEGIN UPDATE " + table + " SET " + uid + " = " + newUidExpression() +
             " WHERE " + layout.rowid + " = NEW." + layout.rowid + "; END"},
    };
}

std::vector<BookObject> searchObjects(const TableLayout& layout) {
    const std::string table = tableName(layout);
    const std::string uid = quoted(layout.uidColumn.empty() ? kUidColumn : layout.uidColumn);
    const std::string stale = "\"Address_stale\"";
    // Each notes a UID once, without a conflict, so that it works the same
    // under whatever conflict clause the statement that fires it has.
    auto note = [&](const std::string& value) {
        return "INSERT INTO " + stale + " (uid) SELECT " + value + " WHERE " + value +
               " IS NOT NULL AND NOT EXISTS (SELECT 1 FROM " + stale + " WHERE uid = " + value +
               "); ";
    };
    return {
        {"table", "Address_folded",
         "CREATE TABLE \"Address_folded\" (entry INTEGER PRIMARY KEY, uid TEXT NOT NULL UNIQUE, "
         "name TEXT, email TEXT)"},
        {"table", "Address_search",
         "CREATE VIRTUAL TABLE \"Address_search\" USING fts5(name, email, "
         "content=\"Address_folded\", content_rowid=entry, tokenize=trigram, detail=none)"},
        {"table", "Address_stale",
         "CREATE TABLE \"Address_stale\" (uid TEXT PRIMARY KEY) WITHOUT ROWID"},
        {"trigger", "Address_stale_insert",
         "CREATE TRIGGER \"Address_stale_insert\" AFTER INSERT ON " + table + " BEGIN " +
             note("NEW." + uid) + "END"},
        {"trigger", "Address_stale_update",
         "CREATE TRIGGER \"Address_stale_update\" AFTER UPDATE OF " +
             columnName(layout, index(Field::Name)) + ", " +
             columnName(layout, index(Field::Email)) + ", " + uid + " ON " + table + " BEGIN " +
             note("NEW." + uid) + note("OLD." + uid) + "END"},
        {"trigger", "Address_stale_delete",
         "CREATE TRIGGER \"Address_stale_delete\" AFTER DELETE ON " + table + " BEGIN " +
             note("OLD." + uid) + "END"},
    };
}

BookObject importObject() {
    return {"table", "Address_imported",
            "CREATE TABLE \"Address_imported\" (digest TEXT PRIMARY KEY, uid TEXT NOT NULL) "
            "WITHOUT ROWID"};
}

std::vector<BookObject> deletedObjects(const TableLayout& layout) {
    const std::string kept = "\"Address_deleted\"";
    std::string columns;
    std::string values;
    for (std::size_t i = 0; i < kFieldCount; ++i) {
        columns += ", " + quoted(kColumnNames[i]);
        values += ", OLD." + columnName(layout, i);
    }
    // Without a declared type, so that every value is kept exactly as the
    // card held it. Times are seconds since 1970 (strftime, which every
    // SQLite that may write the book knows).
    const std::string now = "CAST(strftime('%s', 'now') AS INTEGER)";
    return {
        {"table", "Address_deleted",
         "CREATE TABLE " + kept + " (entry INTEGER PRIMARY KEY, deleted INTEGER NOT NULL, uid" +
             columns + ")"},
        {"index", "Address_deleted_when",
         "CREATE INDEX \"Address_deleted_when\" ON " + kept + " (deleted)"},
        // A kept card goes once it is older than the days kept and not among
        // the last cards kept: the index finds the few old ones, and the
        // newest entries are counted only when there is an old one.
        {"trigger", "Address_keep_deleted",
         "CREATE TRIGGER \"Address_keep_deleted\" AFTER DELETE ON " + tableName(layout) +
             " BEGIN INSERT INTO " + kept + " (deleted, uid" + columns + ") VALUES (" + now +
             ", OLD." + quoted(layout.uidColumn.empty() ? kUidColumn : layout.uidColumn) + values +
             "); DELETE FROM " + kept + " WHERE deleted < " + now + " - " +
             std::to_string(kKeptDays * 86400) + " AND +entry <= (SELECT entry FROM " + kept +
             " ORDER BY entry DESC LIMIT 1 OFFSET " + std::to_string(kKeptCards) + "); END"},
    };
}

bool isOurs(const TableLayout& layout, const std::string& name, const std::string& sql) {
    for (const auto& objects :
         {identityObjects(layout), searchObjects(layout), std::vector{importObject()},
          deletedObjects(layout)}) {
        for (const auto& object : objects) {
            if (object.name == name) return object.sql == sql;
        }
    }
    return false;
}

Presence presence(const sqlite::Connection& connection, const BookObject& object) {
    // SQLite's names ignore letter case, so another program's "address_uid"
    // takes our name too.
    sqlite::Statement find(connection,
                           "SELECT type, sql FROM sqlite_schema WHERE name = ?1 COLLATE NOCASE");
    find.bind(1, object.name);
    Presence result = Presence::Missing;
    if (find.step()) {
        result = find.view(0) == object.type && find.view(1) == object.sql ? Presence::Ours
                                                                           : Presence::Foreign;
    }
    find.reset();
    return result;
}

bool allPresent(const sqlite::Connection& connection, const std::vector<BookObject>& objects) {
    for (const auto& object : objects) {
        if (presence(connection, object) != Presence::Ours) return false;
    }
    return true;
}

const BookObject* firstForeign(const sqlite::Connection& connection,
                               const std::vector<BookObject>& objects) {
    for (const auto& object : objects) {
        if (presence(connection, object) == Presence::Foreign) return &object;
    }
    return nullptr;
}

}  // namespace store
