/*
 * Hands each file's pieces to a lane through its bounded queue; the lane's thread hashes them in
 * the order pushed, and an item without a piece makes it fulfil that file's promise. The calls for
 * a file run beginFile, then add as often as needed, then endFile, all from one thread, since
 * current_ has no lock. Only the spare buffers are shared under a mutex, because lanes return
 * storage while the copy asks for more.
 */
#include "system/WrittenDigests.h"

#include "system/BackgroundThread.h"

#include <algorithm>

namespace vorpel {

WrittenDigests::WrittenDigests(unsigned lanes)
{
    for (unsigned i = 0; i < std::max(lanes, 1u); ++i) {
        lanes_.push_back(std::make_unique<Lane>());
        Lane& lane = *lanes_.back();
        lane.thread = std::thread([this, &lane] { run(lane); });
    }
    // Starts on the last lane so that the first beginFile wraps to lane 0: with two lanes,
    // current_ is 1 and (1 + 1) % 2 is 0.
    current_ = lanes_.size() - 1;
}

WrittenDigests::~WrittenDigests()
{
    for (const std::unique_ptr<Lane>& lane : lanes_)
        lane->queue.close();
    for (const std::unique_ptr<Lane>& lane : lanes_)
        lane->thread.join();
}

std::string WrittenDigests::storage(std::size_t size)
{
    std::string bytes;
    {
        const std::lock_guard lock(sparesMutex_);
        if (!spares_.empty()) {
            bytes = std::move(spares_.back());
            spares_.pop_back();
        }
    }
    bytes.resize(size);
    return bytes;
}

void WrittenDigests::giveBack(std::string storage)
{
    // Every piece in flight at once comes back: a few per lane.
    constexpr std::size_t kMostSpares = 16;
    const std::lock_guard lock(sparesMutex_);
    if (spares_.size() < kMostSpares)
        spares_.push_back(std::move(storage));
}

WrittenDigests::Piece WrittenDigests::share(std::string bytes)
{
    return Piece(new std::string(std::move(bytes)), [this](const std::string* done) {
        // The string was created non-const just above, so casting const away to move its storage
        // out is well defined.
        giveBack(std::move(*const_cast<std::string*>(done)));
        delete done;
    });
}

void WrittenDigests::beginFile()
{
    current_ = (current_ + 1) % lanes_.size();
}

void WrittenDigests::add(Piece piece)
{
    if (piece && !piece->empty())
        lanes_[current_]->queue.push(Item{std::move(piece), nullptr});
}

std::shared_future<std::string> WrittenDigests::endFile()
{
    auto ended = std::make_shared<std::promise<std::string>>();
    std::shared_future<std::string> digest = ended->get_future().share();
    lanes_[current_]->queue.push(Item{nullptr, std::move(ended)});
    return digest;
}

void WrittenDigests::run(Lane& lane)
{
    yieldToForegroundThread();
    while (std::optional<Item> item = lane.queue.pop()) {
        if (item->piece)
            lane.hash.update(*item->piece);
        else
            item->ended->set_value(lane.hash.finishHex());
    }
}

} // namespace vorpel
