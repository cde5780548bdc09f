#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

#include "store/Sqlite.h"
#include "sync/CardFolder.h"
#include "sync/Hash.h"

namespace cardsync {

// What a pair (this book, one folder) agreed on about one card at its last
// sync: the card's file and that file's stamp and content hash, and the
// hashes of the eight values both sides held.
struct CardState {
    std::string file;
    FileStamp stamp;
    std::uint64_t contentHash = 0;
    FieldHashes fields{};
    // Not stored: set while a sync runs for a card unchanged on both sides.
    bool settled = false;
};

// The sync state, in the book's table "SyncState", one row per folder and
// card UID. It lives in the book so that a card's new values and its new
// state are committed in one transaction; the folder's resolved path tells
// the pairs of one book apart. The window never reads the table.
class SyncState {
public:
    // Makes the table when the book has none. Runs inside the caller's
    // write transaction.
    static void create(const sqlite::Connection& connection);
    static bool exists(const sqlite::Connection& connection);

    SyncState(const sqlite::Connection& connection, std::string folder);

    // Every card's state for this folder, by UID.
    std::unordered_map<std::string, CardState> load();
    // Write inside the caller's transaction.
    void put(const std::string& uid, const CardState& state);
    void remove(const std::string& uid);

private:
    std::string folder_;
    sqlite::Statement load_;
    sqlite::Statement put_;
    sqlite::Statement remove_;
};

}  // namespace cardsync
