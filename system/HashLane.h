#pragma once
// A SHA-256 taken on a thread of its own from pieces handed to it in order. The join hashes
// each file's share and the whole output at once: two lanes over the same pieces, shared rather
// than copied, so that neither digest holds up the reading of the next piece.
#include "system/BoundedQueue.h"
#include "system/Sha256.h"

#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vorpel {

class HashLane {
public:
    using Piece = std::shared_ptr<const std::string>;

    HashLane();
    // Stops the thread; what is still queued is dropped unhashed.
    ~HashLane();
    HashLane(const HashLane&) = delete;
    HashLane& operator=(const HashLane&) = delete;

    // Adds piece to the digest being taken, after everything added before. Waits while a few
    // pieces are already waiting, so a lane slower than the reader holds it back instead of
    // keeping the whole input in memory.
    void add(Piece piece);
    // Ends the digest being taken; the next piece starts a new one.
    void mark();
    // Waits until everything handed so far is hashed, and gives the digests ended so far, in
    // order, as 64 lower-case hexadecimal digits.
    std::vector<std::string> digests();

private:
    struct Item {
        Piece piece; // none: a mark
    };
    void run();
    void push(Item item);

    static constexpr std::size_t kMostQueued = 4;
    BoundedQueue<Item> queue_{kMostQueued};
    std::mutex digestsMutex_;
    std::vector<std::string> digests_;
    Sha256 hash_;        // by the thread only
    std::thread thread_; // last: starts once everything above is made
};

} // namespace vorpel
