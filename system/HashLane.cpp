#include "system/HashLane.h"

#include "system/BackgroundThread.h"

namespace vorpel {

HashLane::HashLane() : thread_([this] { run(); }) {}

HashLane::~HashLane()
{
    // The pieces still queued go with the lane, unhashed: nobody asks for its digests now.
    queue_.closeAndTakeQueued();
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
    // The queue closes only as the lane ends.
    queue_.push(std::move(item));
}

std::vector<std::string> HashLane::digests()
{
    queue_.waitUntilFinished();
    const std::lock_guard lock(digestsMutex_);
    return digests_;
}

void HashLane::run()
{
    yieldToForegroundThread();
    while (std::optional<Item> item = queue_.pop()) {
        if (item->piece) {
            hash_.update(*item->piece);
        } else {
            std::string digest = hash_.finishHex();
            const std::lock_guard lock(digestsMutex_);
            digests_.push_back(std::move(digest));
        }
        // The piece is let go before the lane says it is done with it: its storage may go back
        // to a pool the reader takes from.
        item->piece.reset();
        queue_.finished();
    }
}

} // namespace vorpel
