#pragma once
// The SHA-256 of the bytes a copy writes, taken from the very buffers it writes them from: the
// copy reads a piece once, hands it here and writes it to the target, so the digest recorded is
// of the target's bytes even when the source changes meanwhile. Each file is hashed on a lane
// (a thread) of its own, the lanes taken in turn: on two cores one file is being hashed while
// the next is copied and hashed on the other lane, so the copy costs little more than the hash.
#include "system/BoundedQueue.h"
#include "system/Sha256.h"

#include <cstddef>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vorpel {

class WrittenDigests {
public:
    using Piece = std::shared_ptr<const std::string>;

    // lanes: files hashed at once (at least one).
    explicit WrittenDigests(unsigned lanes);
    // Hashes what was handed, then ends the threads.
    ~WrittenDigests();
    WrittenDigests(const WrittenDigests&) = delete;
    WrittenDigests& operator=(const WrittenDigests&) = delete;

    // Storage of size bytes (their values do not matter) to read the next piece into: a piece
    // already hashed when one is spare, so the pages are not faulted in anew for every piece.
    std::string storage(std::size_t size);
    // Shares bytes with the lane; the storage comes back for storage() once hashed.
    Piece share(std::string bytes);

    // The next file's digest starts, on the next lane in turn.
    void beginFile();
    // Adds piece to the current file's digest. Waits while its lane is a few pieces behind.
    void add(Piece piece);
    // Ends the current file's digest: 64 lower-case hexadecimal digits once hashed.
    std::shared_future<std::string> endFile();

private:
    struct Item {
        Piece piece;                                      // none: the file ends here
        std::shared_ptr<std::promise<std::string>> ended; // with a file's end
    };
    struct Lane {
        BoundedQueue<Item> queue{4};
        Sha256 hash; // by the lane's thread only
        std::thread thread;
    };
    void run(Lane& lane);
    void giveBack(std::string storage);

    std::mutex sparesMutex_;
    std::vector<std::string> spares_;
    std::vector<std::unique_ptr<Lane>> lanes_; // after the spares: pieces go back as lanes end
    std::size_t current_ = 0;
};

} // namespace vorpel
