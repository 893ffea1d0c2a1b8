#include "system/FileHasher.h"

#include "system/BackgroundThread.h"

#include "system/Sha256.h"
#include "system/SystemCalls.h"

#include <algorithm>

namespace vorpel {

FileHasher::FileHasher(SystemCalls& sys, unsigned workers, std::size_t maxPending)
    : sys_(sys), queue_(maxPending)
{
    for (unsigned i = 0; i < std::max(workers, 1u); ++i)
        threads_.emplace_back([this] { work(); });
}

FileHasher::~FileHasher()
{
    queue_.close();
    for (std::thread& thread : threads_)
        thread.join();
}

std::shared_future<FileDigest> FileHasher::submit(int fd)
{
    Job job;
    job.fd = fd;
    std::shared_future<FileDigest> future = job.result.get_future().share();
    // The queue closes only as the hasher ends, after the last submit.
    queue_.push(std::move(job));
    return future;
}

void FileHasher::work()
{
    yieldToForegroundThread();
    // One buffer for every file this thread hashes: a new one for each would be fresh pages,
    // faulted in and zeroed, for every file.
    std::vector<char> buffer;
    while (std::optional<Job> job = queue_.pop()) {
        FileDigest digest;
        digest.error = sha256OfFile(sys_, job->fd, digest.sha256, buffer);
        if (digest.error != 0)
            digest.sha256.clear();
        sys_.closeFile(job->fd);
        job->result.set_value(std::move(digest));
    }
}

unsigned defaultHashWorkers()
{
    return std::clamp(std::thread::hardware_concurrency(), 1u, 2u);
}

} // namespace vorpel
