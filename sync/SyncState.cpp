/*
 * Keeps each card's last-sync state in the book's SyncState table, one row per folder and UID. The
 * constructor prepares three statements tied to one folder. load reads all of that folder's rows
 * into a map, while put and remove write single rows inside the caller's transaction. Field hashes
 * are stored as a raw blob of the FieldHashes bytes, packed and unpacked here.
 */
#include "sync/SyncState.h"

#include <cstring>

namespace cardsync {
namespace {

constexpr std::size_t kHashesSize = sizeof(FieldHashes);

std::string packed(const FieldHashes& hashes) {
    std::string bytes(kHashesSize, '\0');
    std::memcpy(bytes.data(), hashes.data(), kHashesSize);
    return bytes;
}

// A NULL column or a blob of any other size leaves every hash zero instead of copying the wrong
// number of bytes.
FieldHashes unpacked(std::string_view bytes) {
    FieldHashes hashes{};
    if (bytes.size() == kHashesSize) std::memcpy(hashes.data(), bytes.data(), kHashesSize);
    return hashes;
}

}  // namespace

void SyncState::create(const sqlite::Connection& connection) {
    sqlite::Statement(connection,
                      "CREATE TABLE IF NOT EXISTS \"SyncState\" ("
                      "\"Folder\" TEXT NOT NULL, \"UID\" TEXT NOT NULL, \"File\" TEXT NOT NULL, "
                      "\"Size\" INTEGER, \"Modified\" INTEGER, \"Inode\" INTEGER, "
                      "\"ContentHash\" INTEGER, \"FieldHashes\" BLOB, "
                      "PRIMARY KEY (\"Folder\", \"UID\")) WITHOUT ROWID")
        .execute();
}

bool SyncState::exists(const sqlite::Connection& connection) {
    sqlite::Statement find(
        connection, "SELECT 1 FROM sqlite_schema WHERE type = 'table' AND name = 'SyncState'");
    const bool found = find.step();
    find.reset();
    return found;
}

// INSERT OR REPLACE on the (Folder, UID) key makes put both add and overwrite; the CAST stores the
// packed hashes with BLOB type whatever type the string is bound with.
SyncState::SyncState(const sqlite::Connection& connection, std::string folder)
    : folder_(std::move(folder)),
      load_(connection,
            "SELECT \"UID\", \"File\", \"Size\", \"Modified\", \"Inode\", \"ContentHash\", "
            "\"FieldHashes\" FROM \"SyncState\" WHERE \"Folder\" = ?1"),
      put_(connection,
           "INSERT OR REPLACE INTO \"SyncState\" VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, CAST(?8 AS "
           "BLOB))"),
      remove_(connection, "DELETE FROM \"SyncState\" WHERE \"Folder\" = ?1 AND \"UID\" = ?2") {}

TextMap<CardState> SyncState::load() {
    TextMap<CardState> states;
    states.reserve(1024);
    load_.bind(1, folder_);
    try {
        while (load_.step()) {
            CardState state;
            state.file = load_.text(1);
            state.stamp = {load_.integer(2), load_.integer(3), load_.integer(4)};
            state.contentHash = static_cast<std::uint64_t>(load_.integer(5));
            state.fields = unpacked(load_.view(6));
            states.emplace(load_.text(0), std::move(state));
        }
    } catch (...) {
        // The statement is reset on failure too, so the next load can bind and step it again.
        load_.reset();
        throw;
    }
    load_.reset();
    return states;
}

void SyncState::put(const std::string& uid, const CardState& state) {
    put_.bind(1, folder_);
    put_.bind(2, uid);
    put_.bind(3, state.file);
    put_.bind(4, state.stamp.size);
    put_.bind(5, state.stamp.modified);
    put_.bind(6, state.stamp.inode);
    // SQLite integers are signed 64-bit: a hash such as 0x8000000000000000 is stored as a negative
    // number, and load casts it back to the same bits.
    put_.bind(7, static_cast<std::int64_t>(state.contentHash));
    put_.bind(8, packed(state.fields));
    put_.execute();
}

void SyncState::remove(const std::string& uid) {
    remove_.bind(1, folder_);
    remove_.bind(2, uid);
    remove_.execute();
}

}  // namespace cardsync
