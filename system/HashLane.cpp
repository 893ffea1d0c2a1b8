#include "system/HashLane.h"

namespace vorpel {

HashLane::HashLane() : thread_([this] { run(); }) {}

HashLane::~HashLane()
{
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

void HashLane::add(Piece piece)
{
    if (piece && !piece->empty())
        push(Item{std::move(piece)});
}

void HashLane::mark()
{
    push(Item{});
}

void HashLane::push(Item item)
{
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return queue_.size() < kMostQueued; });
    queue_.push_back(std::move(item));
    lock.unlock();
    changed_.notify_all();
}

std::vector<std::string> HashLane::digests()
{
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return queue_.empty() && !busy_; });
    return digests_;
}

void HashLane::run()
{
    for (;;) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        if (stopping_)
            return; // the queued pieces go with the lane
        Item item = std::move(queue_.front());
        queue_.pop_front();
        busy_ = true;
        lock.unlock();
        changed_.notify_all();

        std::string digest;
        if (item.piece)
            hash_.update(*item.piece);
        else
            digest = hash_.finishHex();
        // The piece is let go before the lane says it is idle: its storage may go back to a
        // pool the reader takes from.
        item.piece.reset();

        lock.lock();
        if (!digest.empty())
            digests_.push_back(std::move(digest));
        busy_ = false;
        lock.unlock();
        changed_.notify_all();
    }
}

} // namespace vorpel
