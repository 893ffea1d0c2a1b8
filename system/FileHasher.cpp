#include "system/FileHasher.h"

#include "system/Sha256.h"
#include "system/SystemCalls.h"

#include <algorithm>

namespace vorpel {

FileHasher::FileHasher(SystemCalls& sys, unsigned workers, std::size_t maxPending)
    : sys_(sys), maxPending_(std::max<std::size_t>(maxPending, 1))
{
    for (unsigned i = 0; i < std::max(workers, 1u); ++i)
        threads_.emplace_back([this] { work(); });
}

FileHasher::~FileHasher()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    for (std::thread& thread : threads_)
        thread.join();
}

std::shared_future<FileDigest> FileHasher::submit(int fd)
{
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return queue_.size() < maxPending_; });
    Job job;
    job.fd = fd;
    std::shared_future<FileDigest> future = job.result.get_future().share();
    queue_.push_back(std::move(job));
    lock.unlock();
    changed_.notify_all();
    return future;
}

void FileHasher::work()
{
    for (;;) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        if (queue_.empty())
            return; // stopping, and every file submitted is hashed
        Job job = std::move(queue_.front());
        queue_.pop_front();
        lock.unlock();
        changed_.notify_all(); // room for the next submit

        FileDigest digest;
        digest.error = sha256OfFile(sys_, job.fd, digest.sha256);
        if (digest.error != 0)
            digest.sha256.clear();
        sys_.closeFile(job.fd);
        job.result.set_value(std::move(digest));
    }
}

unsigned defaultHashWorkers()
{
    return std::clamp(std::thread::hardware_concurrency(), 1u, 2u);
}

} // namespace vorpel
