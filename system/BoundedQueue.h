#pragma once
// A queue between threads with room for a few items: a producer far faster than its consumers
// waits instead of piling up work (open descriptors, pieces of a file held in memory).
//
// push waits while the queue is full, pop while it is empty. Closing wakes everybody: a push
// then fails, and what is still queued at the close is either still handed out (close: pop
// answers nothing only once the queue is empty, so every item pushed is dealt with) or taken
// away unhandled (closeAndTakeQueued: the caller gets the items and decides what becomes of
// them, and the consumers stop at once).
//
// A consumer that says when it has dealt with an item (finished) lets a producer wait until
// everything pushed so far is dealt with (waitUntilFinished).
#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>
#include <utility>

namespace vorpel {

template <typename T>
class BoundedQueue {
public:
    // capacity: the items queued at most; at least one.
    explicit BoundedQueue(std::size_t capacity) : capacity_(std::max<std::size_t>(capacity, 1)) {}
    BoundedQueue(const BoundedQueue&) = delete;
    BoundedQueue& operator=(const BoundedQueue&) = delete;

    // Adds item at the back, waiting while the queue is full. false, with item dropped, when the
    // queue is closed (before or while waiting).
    bool push(T item)
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return closed_ || items_.size() < capacity_; });
        if (closed_)
            return false;
        items_.push_back(std::move(item));
        ++unfinished_;
        lock.unlock();
        changed_.notify_all();
        return true;
    }

    // Takes the item at the front, waiting while the queue is empty and open. Nothing once the
    // queue is closed and empty.
    std::optional<T> pop()
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return closed_ || !items_.empty(); });
        if (items_.empty())
            return std::nullopt;
        std::optional<T> item(std::move(items_.front()));
        items_.pop_front();
        lock.unlock();
        changed_.notify_all(); // room for a waiting push
        return item;
    }

    // A consumer has dealt with an item it popped.
    void finished()
    {
        {
            const std::lock_guard lock(mutex_);
            --unfinished_;
        }
        changed_.notify_all();
    }

    // Waits until every item pushed so far has been popped and finished, or taken away.
    void waitUntilFinished()
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return unfinished_ == 0; });
    }

    // No more pushes; the items queued are still handed out, then pop answers nothing.
    void close()
    {
        {
            const std::lock_guard lock(mutex_);
            closed_ = true;
        }
        changed_.notify_all();
    }

    // No more pushes, and the items queued are taken away and given to the caller: the
    // consumers get nothing more.
    std::deque<T> closeAndTakeQueued()
    {
        std::deque<T> taken;
        {
            const std::lock_guard lock(mutex_);
            closed_ = true;
            taken.swap(items_);
            unfinished_ -= taken.size();
        }
        changed_.notify_all();
        return taken;
    }

private:
    const std::size_t capacity_;
    std::mutex mutex_;
    // One condition for every wait: few threads wait on a queue, and each checks its own
    // condition again when woken.
    std::condition_variable changed_;
    std::deque<T> items_;
    std::size_t unfinished_ = 0; // pushed, neither finished nor taken away
    bool closed_ = false;
};

} // namespace vorpel
