#include "store/SearchIndex.h"

#include <string>

#include "store/AddressRecord.h"
#include "store/CardIdentity.h"
#include "store/Schema.h"
#include "store/TextFold.h"

namespace store {
namespace {

constexpr std::string_view kFolded = "Address_folded";
constexpr std::string_view kSearch = "Address_search";
constexpr std::string_view kStale = "Address_stale";
constexpr std::array<std::string_view, 3> kTriggers = {
    "Address_stale_insert", "Address_stale_update", "Address_stale_delete"};

// Enough pieces of a long text to make the index's answer small; the found
// cards are checked against the whole text anyway.
constexpr std::size_t kMostTrigrams = 8;

void run(const sqlite::Connection& connection, const std::string& sql) {
    sqlite::Statement(connection, sql).execute();
}

std::string allColumns(std::string_view prefix) {
    std::string list = std::string(prefix) + "rowid";
    for (const auto name : kColumnNames) list += ", " + std::string(prefix) + quoted(name);
    return list;
}

StoredRow readRow(const sqlite::Statement& statement) {
    StoredRow row;
    row.rowid = statement.integer(0);
    for (std::size_t i = 0; i < kFieldCount; ++i) {
        row.record.values[i] = statement.text(static_cast<int>(i) + 1);
    }
    return row;
}

// The UTF-8 sequences of `text` that begin a character.
std::vector<std::size_t> characterStarts(std::string_view text) {
    std::vector<std::size_t> starts;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) starts.push_back(i);
    }
    return starts;
}

// An FTS5 query for entries holding up to kMostTrigrams of the folded
// needle's three-character pieces, spread over it; empty when the needle is
// shorter than three characters. Each piece is a quoted FTS5 string.
std::string trigramQuery(std::string_view needle) {
    const auto starts = characterStarts(needle);
    if (starts.size() < 3) return {};
    const std::size_t pieces = starts.size() - 2;
    const std::size_t used = std::min(pieces, kMostTrigrams);
    std::string query;
    std::size_t previous = pieces;
    for (std::size_t k = 0; k < used; ++k) {
        const std::size_t piece = used == 1 ? 0 : k * (pieces - 1) / (used - 1);
        if (piece == previous) continue;
        previous = piece;
        const std::size_t begin = starts[piece];
        const std::size_t end = piece + 3 < starts.size() ? starts[piece + 3] : needle.size();
        if (!query.empty()) query += " AND ";
        query += '"';
        for (const char c : needle.substr(begin, end - begin)) {
            query += c;
            if (c == '"') query += '"';
        }
        query += '"';
    }
    return query;
}

}  // namespace

bool hasSearchIndex(const sqlite::Connection& connection) {
    sqlite::Statement count(connection,
                            "SELECT count(*) FROM sqlite_schema WHERE (type = 'table' AND name IN "
                            "(?1, ?2, ?3)) OR (type = 'trigger' AND name IN (?4, ?5, ?6))");
    count.bind(1, kFolded);
    count.bind(2, kSearch);
    count.bind(3, kStale);
    for (std::size_t i = 0; i < kTriggers.size(); ++i) {
        count.bind(static_cast<int>(i) + 4, kTriggers[i]);
    }
    count.step();
    const bool complete = count.integer(0) == 6;
    count.reset();
    return complete;
}

void addSearchIndex(const sqlite::Connection& connection) {
    const std::string table = quoted(kTableName);
    const std::string uid = quoted(kUidColumn);
    const std::string folded = quoted(kFolded);
    const std::string search = quoted(kSearch);
    const std::string stale = quoted(kStale);
    for (const auto trigger : kTriggers)
        run(connection, "DROP TRIGGER IF EXISTS " + quoted(trigger));
    run(connection, "DROP TABLE IF EXISTS " + search);
    run(connection, "DROP TABLE IF EXISTS " + folded);
    run(connection, "DROP TABLE IF EXISTS " + stale);
    run(connection,
        "CREATE TABLE " + folded +
            " (entry INTEGER PRIMARY KEY, uid TEXT NOT NULL UNIQUE, name TEXT, email TEXT)");
    run(connection, "CREATE VIRTUAL TABLE " + search + " USING fts5(name, email, content=" +
                        folded + ", content_rowid=entry, tokenize=trigram, detail=none)");
    run(connection, "CREATE TABLE " + stale + " (uid TEXT PRIMARY KEY) WITHOUT ROWID");
    // Each notes a UID once, without a conflict, so that it works the same
    // under whatever conflict clause the statement that fires it has.
    auto note = [&](const std::string& value) {
        return "INSERT INTO " + stale + " (uid) SELECT " + value + " WHERE " + value +
               " IS NOT NULL AND NOT EXISTS (SELECT 1 FROM " + stale + " WHERE uid = " + value +
               "); ";
    };
    run(connection, "CREATE TRIGGER " + quoted(kTriggers[0]) + " AFTER INSERT ON " + table +
                        " BEGIN " + note("NEW." + uid) + "END");
    run(connection, "CREATE TRIGGER " + quoted(kTriggers[1]) + " AFTER UPDATE OF " +
                        quoted(kColumnNames[index(Field::Name)]) + ", " +
                        quoted(kColumnNames[index(Field::Email)]) + ", " + uid + " ON " + table +
                        " BEGIN " + note("NEW." + uid) + note("OLD." + uid) + "END");
    run(connection, "CREATE TRIGGER " + quoted(kTriggers[2]) + " AFTER DELETE ON " + table +
                        " BEGIN " + note("OLD." + uid) + "END");

    sqlite::Statement cards(connection, "SELECT " + uid + ", " +
                                            quoted(kColumnNames[index(Field::Name)]) + ", " +
                                            quoted(kColumnNames[index(Field::Email)]) + " FROM " +
                                            table + " WHERE " + uid + " IS NOT NULL");
    sqlite::Statement insert(connection,
                             "INSERT INTO " + folded + " (uid, name, email) VALUES (?1, ?2, ?3)");
    std::string name;
    std::string email;
    while (cards.step()) {
        name.clear();
        email.clear();
        foldInto(cards.view(1), name);
        foldInto(cards.view(2), email);
        insert.bind(1, cards.view(0));
        insert.bind(2, name);
        insert.bind(3, email);
        insert.execute();
    }
    cards.reset();
    run(connection, "INSERT INTO " + search + " (" + search + ") VALUES ('rebuild')");
}

bool searchIndexCurrent(const sqlite::Connection& connection) {
    sqlite::Statement any(connection, "SELECT 1 FROM " + quoted(kStale) + " LIMIT 1");
    const bool waiting = any.step();
    any.reset();
    return !waiting;
}

void catchUpSearchIndex(const sqlite::Connection& connection) {
    const std::string table = quoted(kTableName);
    const std::string uid = quoted(kUidColumn);
    const std::string folded = quoted(kFolded);
    const std::string search = quoted(kSearch);
    // Cards whose UID another program cleared get a new one, and so a note.
    run(connection, "UPDATE " + table + " SET " + uid + " = " + newUidExpression() + " WHERE " +
                        uid + " IS NULL");

    sqlite::Statement waiting(connection, "SELECT uid FROM " + quoted(kStale));
    sqlite::Statement old(connection,
                          "SELECT entry, name, email FROM " + folded + " WHERE uid = ?1");
    sqlite::Statement unindex(connection,
                              "INSERT INTO " + search + " (" + search +
                                  ", rowid, name, email) VALUES ('delete', ?1, ?2, ?3)");
    sqlite::Statement forget(connection, "DELETE FROM " + folded + " WHERE entry = ?1");
    sqlite::Statement card(connection, "SELECT " + quoted(kColumnNames[index(Field::Name)]) + ", " +
                                           quoted(kColumnNames[index(Field::Email)]) + " FROM " +
                                           table + " WHERE " + uid + " = ?1");
    sqlite::Statement remember(connection,
                               "INSERT INTO " + folded + " (uid, name, email) VALUES (?1, ?2, ?3)");
    sqlite::Statement index(connection,
                            "INSERT INTO " + search + " (rowid, name, email) VALUES (?1, ?2, ?3)");
    std::string name;
    std::string email;
    while (waiting.step()) {
        const std::string key = waiting.text(0);
        old.bind(1, key);
        if (old.step()) {
            const std::int64_t entry = old.integer(0);
            unindex.bind(1, entry);
            unindex.bind(2, old.view(1));
            unindex.bind(3, old.view(2));
            unindex.execute();
            forget.bind(1, entry);
            forget.execute();
        }
        old.reset();
        card.bind(1, key);
        if (card.step()) {
            name.clear();
            email.clear();
            foldInto(card.view(0), name);
            foldInto(card.view(1), email);
            remember.bind(1, key);
            remember.bind(2, name);
            remember.bind(3, email);
            remember.execute();
            index.bind(1, connection.lastInsertRowid());
            index.bind(2, name);
            index.bind(3, email);
            index.execute();
        }
        card.reset();
    }
    waiting.reset();
    run(connection, "DELETE FROM " + quoted(kStale));
}

void findByNameOrEmail(const sqlite::Connection& connection, std::string_view text, bool useIndex,
                       const std::function<void(const StoredRow&)>& found) {
    const std::string needle = fold(text);
    const std::string query = useIndex ? trigramQuery(needle) : std::string();
    const std::string table = quoted(kTableName);
    std::string sql = "SELECT " + allColumns("a.") + " FROM " + table + " AS a";
    if (!query.empty()) {
        sql += " WHERE a." + quoted(kUidColumn) + " IN (SELECT f.uid FROM " + quoted(kSearch) +
               " AS s JOIN " + quoted(kFolded) + " AS f ON f.entry = s.rowid WHERE " +
               quoted(kSearch) + " MATCH ?1)";
    }
    sql += " ORDER BY a.rowid";
    sqlite::Statement cards(connection, sql);
    if (!query.empty()) cards.bind(1, query);
    std::string buffer;
    try {
        while (cards.step()) {
            if (!containsFolded(cards.view(1 + index(Field::Name)), needle, buffer) &&
                !containsFolded(cards.view(1 + index(Field::Email)), needle, buffer)) {
                continue;
            }
            found(readRow(cards));
        }
    } catch (...) {
        cards.reset();
        throw;
    }
    cards.reset();
}

}  // namespace store
