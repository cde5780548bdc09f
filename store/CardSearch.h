#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "store/Sqlite.h"

namespace store {

// Finds the next card that holds a text, for the window's Find: a search over
// all eight fields of the table "Address", in book (rowid) order, ignoring
// case and accents as fold() does.
//
// It reads through a read-only connection of its own to the book file, so it
// can run on a worker thread while the window keeps its own connection. A
// search sees the book as it is on the disk when it starts: a card being
// edited in the window must be saved before the search if it is to count.
//
// A search request is armed by arm(), then run by find() on one thread; any
// thread may call stop() in between or meanwhile, and the request ends
// Stopped however early the stop came.
class CardSearch {
public:
    enum class Direction { Forward, Backward };

    struct Result {
        enum class Outcome { Found, NotFound, Stopped };
        Outcome outcome = Outcome::NotFound;
        // The found card's rowid; 0 unless the outcome is Found.
        std::int64_t rowid = 0;
    };

    // Opens `file` read-only (never creating it) through the VFS `vfs` (empty:
    // SQLite's default). Throws sqlite::Failure when the file cannot be opened;
    // a missing table or column shows as a Failure from the first find().
    explicit CardSearch(const std::string& file, const std::string& vfs = {},
                        std::chrono::milliseconds busyTimeout = std::chrono::seconds(5));
    CardSearch(const CardSearch&) = delete;
    CardSearch& operator=(const CardSearch&) = delete;

    // Looks for `text` in the cards after the card `from` (Forward: larger
    // rowids, ascending; Backward: smaller rowids, descending), then wraps
    // around from the other end of the book and ends with the card `from`
    // itself, so every card is looked at once and the current card last.
    // `from` need not exist (a card deleted meanwhile, or 0 to start before
    // the first card). An empty `text` is found in the first card looked at.
    // Returns Stopped at once, or as soon as it notices, when stop() was
    // called since the last arm().
    // Throws sqlite::Failure (e.g. the table is missing, or the file is
    // locked for longer than the busy timeout).
    Result find(std::string_view text, std::int64_t from, Direction direction);

    // Begins a new search request: clears a stop() meant for an earlier one.
    // Called before the request is handed to the thread that runs find(), so
    // a stop() that comes before find() begins is kept.
    void arm();

    // Makes the armed search return Stopped: at once if find() has not begun
    // yet, as soon as possible if it runs. Safe to call from any thread.
    void stop();

private:
    bool scan(sqlite::Statement& statement, std::string_view needle, Result& result);

    sqlite::Connection connection_;
    std::atomic<bool> stopped_{false};
    std::string buffer_;
};

}  // namespace store
