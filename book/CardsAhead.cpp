/*
 * Runs a producer and a consumer around one mutex. read() runs on reader_, fills batches from
 * source_ and hands each to put(), which blocks while kBatchesAhead batches wait in ready_. next()
 * takes one batch at a time into taking_ and returns each used-up batch to spent_, where
 * emptyBatch() takes it back for refilling. finished_ and error_ end the stream for next().
 * stopping_, set by the destructor, releases a blocked put().
 */
#include "book/CardsAhead.h"

#include <utility>

namespace book {
namespace {

// Cards pass between the threads in batches, so that they wait on each other
// seldom; a few batches are enough to cover a slow card on either side.
constexpr std::size_t kBatchSize = 256;
// With 256 cards to a batch, at most 1,024 cards wait in ready_, besides the batch being filled
// and the one being taken.
constexpr std::size_t kBatchesAhead = 4;

}  // namespace

CardsAhead::CardsAhead(NextCard source) : source_(std::move(source)), reader_([this] { read(); }) {}

CardsAhead::~CardsAhead() {
    {
        // stopping_ is set under the lock so that the wait in put() cannot miss it. The reader
        // then returns, and join() ends.
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    reader_.join();
}

void CardsAhead::read() {
    Batch batch;
    std::size_t count = 0;
    try {
        bool more = true;
        while (more) {
            batch = emptyBatch();
            count = 0;
            while (count < kBatchSize && (more = source_(batch[count]))) ++count;
            batch.resize(count);
            // put() returns false only on stopping. The reader then quits without setting
            // finished_, since no caller is left to read it.
            if (!put(std::move(batch))) return;
        }
    } catch (...) {
        // The cards read before the failure go first, as they would have.
        batch.resize(count);
        // error_ is set after the cards before it are queued and before finished_, so next()
        // throws only once ready_ is empty.
        if (!put(std::move(batch))) return;
        const std::lock_guard lock(mutex_);
        error_ = std::current_exception();
    }
    {
        const std::lock_guard lock(mutex_);
        finished_ = true;
    }
    changed_.notify_all();
}

CardsAhead::Batch CardsAhead::emptyBatch() {
    Batch batch;
    {
        const std::lock_guard lock(mutex_);
        if (!spent_.empty()) {
            batch = std::move(spent_.back());
            spent_.pop_back();
        }
    }
    // A reused batch keeps the caller's old cards, so source_ writes over them here.
    batch.resize(kBatchSize);
    return batch;
}

bool CardsAhead::put(Batch&& batch) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return stopping_ || ready_.size() < kBatchesAhead; });
    if (stopping_) return false;
    // An empty batch is not queued. Such a batch comes from a source that ends or throws at the
    // start of a batch.
    if (!batch.empty()) ready_.push_back(std::move(batch));
    lock.unlock();
    changed_.notify_all();
    return true;
}

bool CardsAhead::next(exchange::Card& card) {
    // The current batch is used up. It goes back to spent_ before the wait, so the reader can
    // refill it.
    if (taken_ == taking_.size()) {
        std::unique_lock lock(mutex_);
        if (!taking_.empty()) {
            spent_.push_back(std::move(taking_));
            taking_.clear();
            taken_ = 0;
        }
        changed_.wait(lock, [this] { return finished_ || !ready_.empty(); });
        // ready_ is empty only once finished_ is set. error_ is kept, so each later call throws
        // again.
        if (ready_.empty()) {
            if (error_) std::rethrow_exception(error_);
            return false;
        }
        taking_ = std::move(ready_.front());
        ready_.pop_front();
        taken_ = 0;
        lock.unlock();
        changed_.notify_all();
    }
    std::swap(card, taking_[taken_++]);
    return true;
}

}  // namespace book
