#include "tools/CardsAhead.h"

#include <utility>

namespace tools {
namespace {

// Cards pass between the threads in batches, so that they wait on each other
// seldom; a few batches are enough to cover a slow card on either side.
constexpr std::size_t kBatchSize = 256;
constexpr std::size_t kBatchesAhead = 4;

}  // namespace

CardsAhead::CardsAhead(NextCard source) : source_(std::move(source)), reader_([this] { read(); }) {}

CardsAhead::~CardsAhead() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    reader_.join();
}

void CardsAhead::read() {
    Batch batch;
    try {
        bool more = true;
        while (more) {
            batch.reserve(kBatchSize);
            exchange::Card card;
            while (batch.size() < kBatchSize && (more = source_(card))) {
                batch.push_back(std::move(card));
            }
            if (!put(std::move(batch))) return;
            batch = Batch();
        }
    } catch (...) {
        // The cards read before the failure go first, as they would have.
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

bool CardsAhead::put(Batch&& batch) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return stopping_ || ready_.size() < kBatchesAhead; });
    if (stopping_) return false;
    if (!batch.empty()) ready_.push_back(std::move(batch));
    lock.unlock();
    changed_.notify_all();
    return true;
}

bool CardsAhead::next(exchange::Card& card) {
    if (taken_ == taking_.size()) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return finished_ || !ready_.empty(); });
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
    card = std::move(taking_[taken_++]);
    return true;
}

}  // namespace tools
