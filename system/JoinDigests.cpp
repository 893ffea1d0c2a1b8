#include "system/JoinDigests.h"

#include "system/FileNamespace.h"
#include "system/SystemCalls.h"

namespace vorpel {
namespace {

// Texts waiting for the output's digest: bounded, so a hash slower than the join holds it back
// instead of copying the whole output into memory.
constexpr std::size_t kMaxQueued = 4;

} // namespace

JoinDigests::JoinDigests(JoinSink& output, const FileNamespace& files)
    : output_(output), files_namespace_(files), outputThread_([this] { hashOutput(); })
{}

JoinDigests::~JoinDigests()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    outputThread_.join();
}

void JoinDigests::appendFile(const std::string& programPath,
                             const std::function<void(JoinSink&)>& append)
{
    fileBytes_ = 0;
    append(*this);
    JoinedFile file;
    file.programPath = programPath;
    file.size = fileBytes_;
    file.sha256 = fileHash_.finishHex();
    if (std::optional<std::string> host = files_namespace_.resolve(programPath)) {
        EntryStatus status;
        if (files_namespace_.system().statPath(*host, status) == 0)
            file.modifiedNs = static_cast<std::int64_t>(status.modified.tv_sec) * 1000000000
                + status.modified.tv_nsec;
        file.sourceHost = std::move(*host);
    }
    files_.push_back(std::move(file));
}

void JoinDigests::hashFile(const std::string& bytes)
{
    fileHash_.update(bytes);
    fileBytes_ += bytes.size();
}

void JoinDigests::queueForOutput(std::string bytes)
{
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return queue_.size() < kMaxQueued; });
    queue_.push_back(std::move(bytes));
    lock.unlock();
    changed_.notify_all();
}

void JoinDigests::hash(const std::string& bytes)
{
    if (bytes.empty())
        return;
    hashFile(bytes);
    queueForOutput(bytes);
}

void JoinDigests::append(std::string text)
{
    hash(text);
    output_.append(std::move(text));
}

void JoinDigests::appendUnchanged(UnchangedPiece piece)
{
    if (piece.bytes.empty())
        return output_.appendUnchanged(std::move(piece));
    if (!output_.copiesFromInput() || !piece.input) {
        hash(piece.bytes);
        return output_.appendUnchanged(std::move(piece));
    }
    // The output copies the piece from its input inside the kernel: the bytes read are needed
    // only for the digests, so they travel to the output's digest without a copy, and the
    // output, given a place alone, keeps the reader running ahead of its writes.
    hashFile(piece.bytes);
    std::string bytes = std::move(piece.bytes);
    piece.bytes.clear();
    output_.appendUnchanged(std::move(piece));
    queueForOutput(std::move(bytes));
}

void JoinDigests::hashOutput()
{
    Sha256 outputHash;
    for (;;) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] {
            return stopping_ || !queue_.empty() || (finishRequested_ && !finished_);
        });
        if (!queue_.empty()) {
            std::string text = std::move(queue_.front());
            queue_.pop_front();
            lock.unlock();
            changed_.notify_all();
            outputHash.update(text);
            // Back to the pool the reader takes its storage from.
            output_.recycle(std::move(text));
            continue;
        }
        if (finishRequested_ && !finished_) {
            outputDigest_ = outputHash.finishHex();
            finished_ = true;
            changed_.notify_all();
            continue;
        }
        return; // stopping, nothing left
    }
}

std::string JoinDigests::outputSha256()
{
    std::unique_lock lock(mutex_);
    finishRequested_ = true;
    changed_.notify_all();
    changed_.wait(lock, [this] { return finished_; });
    return outputDigest_;
}

} // namespace vorpel
