#pragma once
// SHA-256 of the files a copy writes, computed on threads of their own beside the copy: the
// kernel copies a file while a worker reads the same bytes and hashes them, and the next file's
// copy starts while the last one is still being hashed. So the copy costs the hash alone, and
// on two cores two files are hashed at once.
#include "system/BoundedQueue.h"

#include <cstddef>
#include <future>
#include <string>
#include <thread>
#include <vector>

namespace vorpel {

class SystemCalls;

struct FileDigest {
    int error = 0;      // errno of a failed read; sha256 is then empty
    std::string sha256; // 64 lower-case hexadecimal digits
};

class FileHasher {
public:
    // workers: threads that hash at once. maxPending bounds the files waiting (each holds an
    // open descriptor), so a copy far faster than the hash never runs out of descriptors.
    explicit FileHasher(SystemCalls& sys, unsigned workers = 2, std::size_t maxPending = 4);
    // Waits for the files submitted, then ends the threads.
    ~FileHasher();
    FileHasher(const FileHasher&) = delete;
    FileHasher& operator=(const FileHasher&) = delete;

    // Hashes what fd holds from its start. fd is a descriptor of the hasher's own (a duplicate),
    // closed once it is hashed. Waits while maxPending files are queued.
    std::shared_future<FileDigest> submit(int fd);

private:
    struct Job {
        int fd = -1;
        std::promise<FileDigest> result;
    };
    void work();

    SystemCalls& sys_;
    // Closed, not emptied, at the end: every file submitted is hashed and its descriptor closed.
    BoundedQueue<Job> queue_;
    std::vector<std::thread> threads_;
};

// The hasher a command shares among its files: workers for the processors there are (two at
// most: one core copies while the others hash).
unsigned defaultHashWorkers();

} // namespace vorpel
