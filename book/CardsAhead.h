#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "book/NextCard.h"
#include "exchange/Card.h"

namespace book {

// Reads the cards that `source` gives on a thread of its own while the caller
// takes them with next(), so that reading a file and writing a book share the
// time. At most a few batches of cards wait, so memory stays the same for any
// number of cards. What `source` throws, next() throws again once the cards
// read before it have been taken: to the caller it is as if next() had called
// `source` itself. `source` must outlive this object and be callable from
// another thread; the destructor stops the reading and waits for it.
//
// The cards go round: next() swaps the caller's card for the one read, and
// the reading thread fills the caller's old cards again, so that the memory
// of their texts is made and freed on that thread alone.
class CardsAhead {
public:
    explicit CardsAhead(NextCard source);
    ~CardsAhead();
    CardsAhead(const CardsAhead&) = delete;
    CardsAhead& operator=(const CardsAhead&) = delete;

    // Fills `card` with the next card and returns true, or returns false when
    // there are no more.
    bool next(exchange::Card& card);

private:
    using Batch = std::vector<exchange::Card>;

    void read();
    // A taken batch to fill again, or a new one.
    Batch emptyBatch();
    // Hands `batch` to the caller's side; false once the reading is to stop.
    bool put(Batch&& batch);

    NextCard source_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Batch> ready_;   // guarded by mutex_
    std::vector<Batch> spent_;  // guarded by mutex_: batches the caller has taken
    bool finished_ = false;     // guarded by mutex_: `source` said no more, or threw
    bool stopping_ = false;     // guarded by mutex_: the caller needs no more cards
    std::exception_ptr error_;  // guarded by mutex_: what `source` threw
    Batch taking_;              // the caller's batch, taken card by card
    std::size_t taken_ = 0;
    std::thread reader_;  // last, so that it starts once all else is ready
};

}  // namespace book
