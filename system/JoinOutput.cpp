#include "system/JoinOutput.h"

#include "core/FileError.h"
#include "system/FileWriter.h"
#include "system/SystemCalls.h"

#include <algorithm>
#include <cerrno>

namespace vorpel {

JoinOutput::JoinOutput(SystemCalls& sys, const std::string& hostPath, std::string programPath)
    : programPath_(std::move(programPath)), ownFile_(sys), file_(ownFile_)
{
    // A file system may store a file that replaced older contents as soon as it is closed
    // (ext4 does, so that a crash cannot leave it empty): closing a large join would then
    // stall. Such an output is handed to the disk piece by piece while the join goes on.
    EntryStatus existing;
    storeAsWritten_ = sys.statPath(hostPath, existing) == 0 && existing.kind == EntryKind::File
        && existing.size > 0;
    if (const int error = openForOverwrite(file_, hostPath))
        throw FileError::cannotWrite(programPath_, error);
    startWriter();
}

JoinOutput::JoinOutput(File& target, std::string programPath)
    : programPath_(std::move(programPath)), ownFile_(target.system()), file_(target)
{
    startWriter();
}

void JoinOutput::startWriter()
{
    // Pieces are copied inside the kernel only into a regular file; anything else gets the
    // bytes written.
    EntryStatus opened;
    kernelCopies_ = file_.status(opened) == 0 && opened.kind == EntryKind::File;
    copiesFromInput_ = kernelCopies_;
    writer_ = std::thread([this] { writeQueued(); });
}

JoinOutput::~JoinOutput()
{
    stopWriter();
}

void JoinOutput::append(std::string text)
{
    const std::size_t size = text.size();
    enqueue({std::move(text), nullptr, 0, size, std::string()});
}

void JoinOutput::appendUnchanged(UnchangedPiece piece)
{
    enqueue(std::move(piece));
}

void JoinOutput::enqueue(UnchangedPiece item)
{
    if (item.size == 0)
        return;
    const bool text = !item.bytes.empty() || item.shared;
    std::unique_lock lock(mutex_);
    changed_.wait(
        lock, [&] { return failure_ || (queued_.size() < kMostQueued && !(text && textQueued_)); });
    throwIfFailed();
    textQueued_ = textQueued_ || text;
    queued_.push_back(std::move(item));
    changed_.notify_all();
}

void JoinOutput::throwIfFailed() const
{
    if (failure_)
        throw *failure_;
}

std::string JoinOutput::recycledBuffer()
{
    std::string buffer = recycledPiece(0);
    buffer.clear();
    return buffer;
}

std::string JoinOutput::recycledPiece(std::size_t size)
{
    std::string buffer;
    {
        const std::lock_guard lock(mutex_);
        if (!spares_.empty()) {
            buffer = std::move(spares_.back());
            spares_.pop_back();
        }
    }
    // Growing a string fills the new part with zeros: a megabyte written for nothing before
    // every piece read. So spare storage keeps the length it has, up to a whole piece, even
    // when less is asked for (the end of a file is probed with a small piece); a reader reads
    // into all of it and is told how much came.
    buffer.reserve(convertedRoom(size));
    if (buffer.size() < size || buffer.size() > std::max(size, kJoinPiece))
        buffer.resize(std::max(size, std::min(buffer.size(), kJoinPiece)));
    return buffer;
}

void JoinOutput::recycle(std::string storage)
{
    // Storage is made only when none is spare, so the spares never outnumber the pieces that
    // were in flight at once (read, queued, being written, being converted); the bound only
    // stops an unusual caller from hoarding.
    constexpr std::size_t kMostSpares = 8;
    // Small storage is as cheap to make anew, and would only be grown again.
    constexpr std::size_t kSmallest = 64 * 1024;
    const std::lock_guard lock(mutex_);
    if (storage.capacity() >= kSmallest && spares_.size() < kMostSpares)
        spares_.push_back(std::move(storage));
}

void JoinOutput::close()
{
    stopWriter();
    const int closeError = ownFile_.close(); // a caller's file is closed by the caller
    throwIfFailed();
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
        UnchangedPiece item;
        {
            std::unique_lock lock(mutex_);
            // What is queued is written before stopping: it was appended.
            changed_.wait(lock, [this] { return !queued_.empty() || stopping_; });
            if (queued_.empty())
                return;
            item = std::move(queued_.front());
            queued_.pop_front();
            if (!item.bytes.empty() || item.shared)
                textQueued_ = false;
            changed_.notify_all();
            if (failure_)
                continue; // nothing after a failure
        }
        std::optional<FileError> inputFailure;
        const int error = item.shared ? file_.writeAll(*item.shared)
            : item.bytes.empty()      ? copyFromInput(item, inputFailure)
                                      : file_.writeAll(item.bytes);
        item.input.reset();  // the last holder closes the input here
        item.shared.reset(); // its storage goes back to the pool, under the lock taken there
        if (error == 0 && !inputFailure && storeAsWritten_) // advice only
            file_.system().startWriteback(file_.descriptor(), written_, item.size);
        written_ += item.size;
        recycle(std::move(item.bytes));
        if (error != 0 || inputFailure) {
            const std::lock_guard lock(mutex_);
            if (!failure_)
                failure_ = inputFailure ? std::move(*inputFailure)
                                        : FileError::cannotWrite(programPath_, error);
            changed_.notify_all();
        }
    }
}

int JoinOutput::copyFromInput(const UnchangedPiece& piece, std::optional<FileError>& inputFailure)
{
    SystemCalls& sys = file_.system();
    std::size_t done = 0;
    while (kernelCopies_ && done < piece.size) {
        std::size_t copied = 0;
        const int error = sys.copyRangeAt(piece.input->descriptor(), piece.offset + done,
                                          file_.descriptor(), piece.size - done, copied);
        if (error != 0 && !kernelCopyDeclined(error))
            return error; // a full disk, an I/O error: as a failed write
        if (error != 0) {
            kernelCopies_ = false; // nor for the rest of this output
            break;
        }
        if (copied == 0)
            break; // the input is shorter now than when it was read: told below
        done += copied;
    }
    // What the kernel did not copy is read from the input again, a piece at a time.
    while (done < piece.size) {
        readBack_.resize(std::min(piece.size - done, kJoinPiece));
        std::size_t got = 0;
        const int readError =
            piece.input->readFullyAt(piece.offset + done, readBack_.data(), readBack_.size(), got);
        if (readError != 0 || got == 0) {
            // Cut short since it was read and checked: the rest of its bytes are gone.
            inputFailure = FileError::cannotOpen(piece.inputPath, readError != 0 ? readError : EIO);
            return 0;
        }
        if (const int error = file_.writeAll(std::string_view(readBack_.data(), got)))
            return error;
        done += got;
    }
    return 0;
}

} // namespace vorpel
