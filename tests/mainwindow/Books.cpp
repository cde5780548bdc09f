/*
 * Builds and reads SQLite address books for the main-window tests. makeBook creates the table from
 * the store's schema text and inserts cards through one prepared statement. readBook reads them
 * back in rowid order, and ExclusiveLock holds an exclusive transaction on a book until it is
 * released. Every SQLite result goes through check, which ends the test process with qFatal on an
 * error code.
 */
#include "tests/mainwindow/Books.h"

#include <sqlite3.h>

#include <QtGlobal>

#include "store/AddressRecord.h"
#include "store/Schema.h"

namespace mwtest {
namespace {

// A book that cannot be made or read is a broken test machine, not a failure
// of the window: stop at once with SQLite's reason.
void check(sqlite3* db, int code, const char* what) {
    // SQLITE_ROW and SQLITE_DONE also pass, so step results can be checked the same way as other
    // calls.
    if (code != SQLITE_OK && code != SQLITE_ROW && code != SQLITE_DONE) {
        // Without a handle there is no connection message, so the code's own text is used.
        qFatal("%s: %s", what, db ? sqlite3_errmsg(db) : sqlite3_errstr(code));
    }
}

// On failure check stops the process, so callers only ever get an opened handle.
sqlite3* openFile(const QString& file, int flags) {
    sqlite3* db = nullptr;
    check(db, sqlite3_open_v2(file.toUtf8().constData(), &db, flags, nullptr), "open");
    return db;
}

void exec(sqlite3* db, const QString& sql) {
    check(db, sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr), "exec");
}

// The eight columns of every row in rowid order.
std::string readRows() {
    return "SELECT " + store::columnList() + " FROM " + store::quoted(store::kTableName) +
           " ORDER BY rowid";
}

}  // namespace

Card sampleCard(int n) {
    const QString k = QString::number(n);
    return {"Card " + k,
            k + " High Street\r\nSpringfield",
            "555-0101 x" + k,
            "555-0102 x" + k,
            "555-0103 x" + k,
            "card" + k + "@mail.example",
            "www.card" + k + ".example",
            "Note " + k + "\r\nsecond line"};
}

// The window shows CRLF as LF, so "1 High Street\r\nSpringfield" becomes "1 High
// Street\nSpringfield".
Card onScreen(Card card) {
    for (QString& value : card) value.replace("\r\n", "\n");
    return card;
}

// Runs any SQL on a new or existing file, for books the store's own schema would not make.
void makeDatabase(const QString& file, const QString& sql) {
    sqlite3* db = openFile(file, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    exec(db, sql);
    sqlite3_close(db);
}

void makeBook(const QString& file, const QList<Card>& cards) {
    sqlite3* db = openFile(file, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    exec(db, QString::fromStdString(store::createAddressTable()));
    sqlite3_stmt* insert = nullptr;
    check(
        db,
        sqlite3_prepare_v2(db, store::insertCard(store::kTableName).c_str(), -1, &insert, nullptr),
        "prepare");
    for (const Card& card : cards) {
        for (int i = 0; i < card.size(); ++i) {
            // SQLite parameters count from 1. SQLITE_TRANSIENT makes SQLite copy the bytes,
            // because value is destroyed after each iteration.
            const QByteArray value = card[i].toUtf8();
            sqlite3_bind_text(insert, i + 1, value.constData(), int(value.size()),
                              SQLITE_TRANSIENT);
        }
        check(db, sqlite3_step(insert), "insert");
        // The reset lets the same statement insert the next card.
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_close(db);
}

// Cards 1 to count. A count of 0 leaves the table empty.
void makeBook(const QString& file, int count) {
    QList<Card> cards;
    for (int n = 1; n <= count; ++n) cards.append(sampleCard(n));
    makeBook(file, cards);
}

QList<Card> readBook(const QString& file) {
    sqlite3* db = openFile(file, SQLITE_OPEN_READONLY);
    sqlite3_stmt* select = nullptr;
    check(db, sqlite3_prepare_v2(db, readRows().c_str(), -1, &select, nullptr), "prepare");
    QList<Card> rows;
    int code;
    while ((code = sqlite3_step(select)) == SQLITE_ROW) {
        Card card;
        for (int i = 0; i < int(store::kFieldCount); ++i) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(select, i));
            // NULL reads as empty text, as the window shows it.
            card.append(QString::fromUtf8(text ? text : ""));
        }
        rows.append(card);
    }
    // After the loop code is SQLITE_DONE or an error, so a failure part way through the rows also
    // stops the test.
    check(db, code, "select");
    sqlite3_finalize(select);
    sqlite3_close(db);
    return rows;
}

QStringList readNames(const QString& file) {
    QStringList names;
    for (const Card& card : readBook(file)) names.append(card.first());
    return names;
}

// BEGIN EXCLUSIVE takes the book's lock at once and holds it until release.
ExclusiveLock::ExclusiveLock(const QString& file) : db_(openFile(file, SQLITE_OPEN_READWRITE)) {
    exec(db_, "BEGIN EXCLUSIVE");
}

ExclusiveLock::~ExclusiveLock() { release(); }

// Calling release twice is harmless. The null db_ makes the destructor do nothing after an
// explicit release. ROLLBACK leaves the book unchanged.
void ExclusiveLock::release() {
    if (!db_) return;
    exec(db_, "ROLLBACK");
    sqlite3_close(db_);
    db_ = nullptr;
}

}  // namespace mwtest
