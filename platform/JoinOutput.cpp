#include "platform/JoinOutput.h"

#include "core/FileError.h"
#include "platform/FileWriter.h"
#include "platform/SystemCalls.h"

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
    writer_ = std::thread([this] { writeQueued(); });
}

JoinOutput::JoinOutput(File& target, std::string programPath)
    : programPath_(std::move(programPath)), ownFile_(target.system()), file_(target)
{
    writer_ = std::thread([this] { writeQueued(); });
}

JoinOutput::~JoinOutput()
{
    stopWriter();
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
    const int closeError = ownFile_.close(); // a caller's file is closed by the caller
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
        const int error = file_.writeAll(text);
        if (error == 0 && storeAsWritten_) // advice only: a failure changes nothing
            file_.system().startWriteback(file_.descriptor(), written_, text.size());
        written_ += text.size();
        const std::lock_guard lock(mutex_);
        if (error != 0 && error_ == 0)
            error_ = error;
        if (text.capacity() > spare_.capacity())
            spare_ = std::move(text);
        changed_.notify_all();
    }
}

} // namespace vorpel
