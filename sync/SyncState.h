#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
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

// Maps by text that can be searched with a string_view, without a copy.
struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const {
        return std::hash<std::string_view>{}(text);
    }
};
template <typename Value>
using TextMap = std::unordered_map<std::string, Value, TextHash, std::equal_to<>>;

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
    TextMap<CardState> load();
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
