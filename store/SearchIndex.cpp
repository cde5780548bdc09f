/*
 * Keeps a trigram full-text index of each card's folded Name and Email beside the table, and
 * answers searches from it. addSearchIndex drops any objects of its own, remakes them, and fills
 * "Address_folded" with one entry per card that has a UID, then rebuilds the FTS5 table. Cards
 * whose UIDs stand in "Address_stale" are not trusted to the index. catchUpSearchIndex replaces
 * their entries and empties that list.
 */
#include "store/SearchIndex.h"

#include <string>

#include "store/AddressRecord.h"
#include "store/BookObjects.h"
#include "store/CardIdentity.h"
#include "store/Schema.h"
#include "store/TextFold.h"

namespace store {
namespace {

constexpr std::string_view kFolded = "Address_folded";
constexpr std::string_view kSearch = "Address_search";
constexpr std::string_view kStale = "Address_stale";

// Enough pieces of a long text to make the index's answer small; the found
// cards are checked against the whole text anyway.
constexpr std::size_t kMostTrigrams = 8;

void run(const sqlite::Connection& connection, const std::string& sql) {
    sqlite::Statement(connection, sql).execute();
}

// Reads the columns in the order findByNameOrEmail selects them: rowid, UID, then the card's
// fields from column 2.
StoredRow readRow(const sqlite::Statement& statement) {
    StoredRow row;
    row.rowid = statement.integer(0);
    row.uid = statement.text(1);
    for (std::size_t i = 0; i < kFieldCount; ++i) {
        row.record.values[i] = statement.text(static_cast<int>(i) + 2);
    }
    return row;
}

// The UTF-8 sequences of `text` that begin a character.
std::vector<std::size_t> characterStarts(std::string_view text) {
    std::vector<std::size_t> starts;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Every byte except a UTF-8 continuation byte (10xxxxxx) begins a character. For "aé b",
        // with é as two bytes, the starts are 0, 1, 3 and 4.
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
    // n characters hold n - 2 overlapping three-character pieces, so ten characters give eight.
    const std::size_t pieces = starts.size() - 2;
    const std::size_t used = std::min(pieces, kMostTrigrams);
    std::string query;
    std::size_t previous = pieces;
    for (std::size_t k = 0; k < used; ++k) {
        // The pieces are spread evenly from the first to the last. With 20 pieces and 8 used, k =
        // 0..7 picks 0, 2, 5, 8, 10, 13, 16 and 19.
        const std::size_t piece = used == 1 ? 0 : k * (pieces - 1) / (used - 1);
        if (piece == previous) continue;
        previous = piece;
        const std::size_t begin = starts[piece];
        // A piece ends where the third character after its start begins, or at the end of the
        // needle, so multi-byte characters stay whole.
        const std::size_t end = piece + 3 < starts.size() ? starts[piece + 3] : needle.size();
        if (!query.empty()) query += " AND ";
        query += '"';
        for (const char c : needle.substr(begin, end - begin)) {
            query += c;
            // A double quote inside a piece is doubled, which is how an FTS5 string writes it.
            if (c == '"') query += '"';
        }
        query += '"';
    }
    return query;
}

}  // namespace

bool hasSearchIndex(const sqlite::Connection& connection, const TableLayout& layout) {
    return allPresent(connection, searchObjects(layout));
}

void addSearchIndex(const sqlite::Connection& connection, const TableLayout& layout) {
    const auto objects = searchObjects(layout);
    // Any name taken by another program stops the whole index before anything of ours is dropped.
    if (const auto* foreign = firstForeign(connection, objects)) {
        throw LayoutRefused("the book holds a " + foreign->type + " " + quoted(foreign->name) +
                            " of another program, a name the search index needs");
    }
    // What is left of an index of ours goes, triggers first; the rest is made anew.
    for (auto object = objects.rbegin(); object != objects.rend(); ++object) {
        if (presence(connection, *object) == Presence::Ours) {
            run(connection, "DROP " +
                                std::string(object->type == "trigger" ? "TRIGGER " : "TABLE ") +
                                quoted(object->name));
        }
    }
    for (const auto& object : objects) run(connection, object.sql);

    const std::string uid = quoted(layout.uidColumn);
    // Cards without a UID get no entry here, and findByNameOrEmail reads them directly.
    sqlite::Statement cards(
        connection, "SELECT " + uid + ", " + columnName(layout, index(Field::Name)) + ", " +
                        columnName(layout, index(Field::Email)) + " FROM " + tableName(layout) +
                        " WHERE " + uid + " IS NOT NULL ORDER BY " + uid);
    sqlite::Statement insert(
        connection, "INSERT INTO " + quoted(kFolded) + " (uid, name, email) VALUES (?1, ?2, ?3)");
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
    // FTS5's 'rebuild' command remakes the whole index in one pass, after every folded entry is
    // in.
    run(connection,
        "INSERT INTO " + quoted(kSearch) + " (" + quoted(kSearch) + ") VALUES ('rebuild')");
}

bool searchIndexCurrent(const sqlite::Connection& connection) {
    sqlite::Statement any(connection, "SELECT 1 FROM " + quoted(kStale) + " LIMIT 1");
    // The index is current exactly when no UID is waiting in "Address_stale".
    const bool waiting = any.step();
    any.reset();
    return !waiting;
}

void catchUpSearchIndex(const sqlite::Connection& connection, const TableLayout& layout) {
    const std::string table = tableName(layout);
    const std::string uid = quoted(layout.uidColumn);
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
    sqlite::Statement card(connection, "SELECT " + columnName(layout, index(Field::Name)) + ", " +
                                           columnName(layout, index(Field::Email)) + " FROM " +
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
        // FTS5's 'delete' command needs the values an entry was indexed with, so the stored folded
        // name and email are passed; after that the entry row itself goes.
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
        // A UID that no card has any more, as after a delete, ends with its entry gone and nothing
        // new in its place.
        if (card.step()) {
            name.clear();
            email.clear();
            foldInto(card.view(0), name);
            foldInto(card.view(1), email);
            remember.bind(1, key);
            remember.bind(2, name);
            remember.bind(3, email);
            remember.execute();
            // The FTS5 rowid is the new "Address_folded" entry's rowid, so the join on f.entry =
            // s.rowid finds it.
            index.bind(1, connection.lastInsertRowid());
            index.bind(2, name);
            index.bind(3, email);
            index.execute();
        }
        card.reset();
    }
    waiting.reset();
    // The list is emptied only after every listed card has been handled.
    run(connection, "DELETE FROM " + quoted(kStale));
}

void findByNameOrEmail(const sqlite::Connection& connection, const TableLayout& layout,
                       std::string_view text, bool useIndex,
                       const std::function<void(const StoredRow&)>& found) {
    const std::string needle = fold(text);
    // Without the index, or with a needle shorter than three characters, every card is scanned in
    // rowid order.
    const std::string query = useIndex ? trigramQuery(needle) : std::string();
    // A layout with no UID column selects NULL in its place, so the card's fields still begin at
    // column 2.
    const std::string uid = layout.uidColumn.empty() ? "NULL" : "a." + quoted(layout.uidColumn);
    const std::string select = "SELECT a." + layout.rowid + ", " + uid + ", " +
                               cardColumns(layout, "a.") + " FROM " + tableName(layout) + " AS a";
    std::string sql = select;
    // The outer UNION ALL adds the cards without a UID, and ORDER BY 1 sorts the whole result by
    // rowid, as the scan does.
    if (!query.empty()) {
        // The index answers for the cards it is current for; the cards
        // changed since it was last brought up to date, and any without a
        // UID, are looked at as they are now.
        sql += " WHERE " + uid + " IN (SELECT f.uid FROM " + quoted(kSearch) + " AS s JOIN " +
               quoted(kFolded) + " AS f ON f.entry = s.rowid WHERE " + quoted(kSearch) +
               " MATCH ?1 AND f.uid NOT IN (SELECT uid FROM " + quoted(kStale) +
               ") UNION SELECT uid FROM " + quoted(kStale) + ") UNION ALL " + select + " WHERE " +
               uid + " IS NULL ORDER BY 1";
    } else {
        sql += " ORDER BY a." + layout.rowid;
    }
    sqlite::Statement cards(connection, sql);
    if (!query.empty()) cards.bind(1, query);
    std::string buffer;
    try {
        while (cards.step()) {
            // The trigram match can let through cards that hold the pieces apart, so each card is
            // passed on only when its folded Name or Email really holds the needle.
            if (!containsFolded(cards.view(2 + index(Field::Name)), needle, buffer) &&
                !containsFolded(cards.view(2 + index(Field::Email)), needle, buffer)) {
                continue;
            }
            found(readRow(cards));
        }
    } catch (...) {
        // A throwing callback still leaves the statement reset before the exception goes on.
        cards.reset();
        throw;
    }
    cards.reset();
}

}  // namespace store
