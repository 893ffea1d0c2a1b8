#include "platform/JoinOutput.h"

#include "core/FileError.h"
#include "platform/SystemCalls.h"

#include <algorithm>
#include <cerrno>

namespace vorpel {

namespace {

// Texts are handed to the system in pieces of this size rather than megabytes at once: a large
// write makes the kernel look for page cache blocks as large as the write, and finding them
// (on a virtual machine, memory it has never used) cost ten times the copy itself in tests.
constexpr std::size_t kWritePiece = 256 * 1024;

} // namespace

JoinOutput::JoinOutput(SystemCalls& sys, const std::string& hostPath, std::string programPath)
    : sys_(sys), programPath_(std::move(programPath))
{
    // A file system may store a file that replaced older contents as soon as it is closed
    // (ext4 does, so that a crash cannot leave it empty): closing a large join would then
    // stall. Such an output is handed to the disk piece by piece while the join goes on.
    EntryStatus existing;
    storeAsWritten_ = sys_.statPath(hostPath, existing) == 0 && existing.kind == EntryKind::File &&
                      existing.size > 0;
    const int error = sys_.openFile(hostPath, OpenWrite | OpenCreate | OpenTruncate, 0666, fd_);
    if (error != 0) {
        fd_ = -1;
        throw FileError::cannotWrite(programPath_, error);
    }
    try {
        writer_ = std::thread([this] { writeQueued(); });
    } catch (...) {
        sys_.closeFile(fd_);
        throw;
    }
}

JoinOutput::~JoinOutput()
{
    stopWriter();
    if (fd_ >= 0)
        sys_.closeFile(fd_);
}

void JoinOutput::append(std::string text)
{
    if (text.empty())
        return;
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return !queued_ || error_ != 0; });
    if (error_ != 0)
        throw FileError::cannotWrite(programPath_, error_);
    queued_ = std::move(text);
    changed_.notify_all();
}

std::string JoinOutput::recycledBuffer()
{
    const std::lock_guard lock(mutex_);
    std::string buffer = std::move(spare_);
    spare_ = std::string();
    buffer.clear();
    return buffer;
}

void JoinOutput::close()
{
    stopWriter();
    const int fd = fd_;
    fd_ = -1;
    const int closeError = sys_.closeFile(fd);
    if (error_ != 0)
        throw FileError::cannotWrite(programPath_, error_);
    if (closeError != 0)
        throw FileError::cannotWrite(programPath_, closeError);
}

void JoinOutput::stopWriter()
{
    if (!writer_.joinable())
        return;
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
        changed_.notify_all();
    }
    writer_.join();
}

void JoinOutput::writeQueued()
{
    for (;;) {
        std::string text;
        {
            std::unique_lock lock(mutex_);
            // What is queued is written before stopping: it was appended.
            changed_.wait(lock, [this] { return queued_ || stopping_; });
            if (!queued_)
                return;
            text = std::move(*queued_);
            queued_.reset();
            changed_.notify_all();
            if (error_ != 0)
                continue; // nothing after a failure
        }
        const int error = writeAll(text);
        if (error == 0 && storeAsWritten_)
            sys_.startWriteback(fd_, written_, text.size()); // advice only: a failure changes nothing
        written_ += text.size();
        const std::lock_guard lock(mutex_);
        if (error != 0 && error_ == 0)
            error_ = error;
        if (text.capacity() > spare_.capacity())
            spare_ = std::move(text);
        changed_.notify_all();
    }
}

int JoinOutput::writeAll(const std::string& text)
{
    std::string_view rest = text;
    while (!rest.empty()) {
        std::size_t written = 0;
        const std::size_t piece = std::min(rest.size(), kWritePiece);
        if (const int error = sys_.writeFile(fd_, rest.data(), piece, written); error != 0)
            return error;
        if (written == 0)
            return EIO; // no progress and no error: never spin on it
        rest.remove_prefix(written);
    }
    return 0;
}

} // namespace vorpel
