#include "platform/AtomicFileCopy.h"

#include "platform/SystemCalls.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace vorpel {
namespace {

using Result = FileCopyOutcome::Result;

FileCopyOutcome failure(CopyStep step, int cause)
{
    return FileCopyOutcome{Result::Failed, step, cause};
}

// A descriptor closed on every way out; close errors that matter are checked by closeNow().
class OpenFile {
public:
    explicit OpenFile(SystemCalls& sys) : sys_(sys) {}
    ~OpenFile()
    {
        if (fd_ >= 0)
            sys_.closeFile(fd_);
    }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;

    int& fd() { return fd_; }
    int closeNow()
    {
        const int rc = sys_.closeFile(fd_);
        fd_ = -1;
        return rc;
    }

private:
    SystemCalls& sys_;
    int fd_ = -1;
};

// Creates a fresh temporary file in folder; never opens an existing one, so two copies (or a
// leftover of a crashed run) cannot share it.
int createTemporary(SystemCalls& sys, const std::string& folder, std::string& path, int& fd)
{
    constexpr int attempts = 1000;
    int rc = EEXIST;
    for (int n = 0; n < attempts && rc == EEXIST; ++n) {
        path = folder + "/.vorpel-copy-" + std::to_string(n) + ".tmp";
        rc = sys.openFile(path, OpenWrite | OpenCreate | OpenExclusive, 0600, fd);
    }
    return rc;
}

int writeAll(SystemCalls& sys, int fd, const char* data, std::size_t size)
{
    while (size > 0) {
        std::size_t written = 0;
        if (const int rc = sys.writeFile(fd, data, size, written); rc != 0)
            return rc;
        if (written == 0)
            return EIO; // a write that makes no progress would loop forever
        data += written;
        size -= written;
    }
    return 0;
}

// Errors by which the kernel declines this pair of files (another file system, an old kernel):
// the blocks then go through this process instead.
bool kernelCopyDeclined(int rc)
{
    return rc == EXDEV || rc == ENOSYS || rc == EINVAL || rc == EOPNOTSUPP || rc == EBADF;
}

struct TransferResult {
    FileCopyOutcome::Result result = Result::Copied;
    CopyStep step = CopyStep::ReadSource;
    int cause = 0;
};

TransferResult transferBlocks(SystemCalls& sys, int in, int out, std::vector<char>& buffer,
                              const std::function<bool(std::uint64_t)>& onBlock)
{
    std::uint64_t copied = 0;
    bool kernel = true; // until the system declines the copy inside the kernel
    for (;;) {
        std::size_t got = 0;
        if (kernel) {
            const int rc = sys.copyRange(in, out, buffer.size(), got);
            if (rc != 0 && copied == 0 && kernelCopyDeclined(rc)) {
                kernel = false;
                continue;
            }
            if (rc != 0)
                return {Result::Failed, CopyStep::WriteTarget, rc};
        } else {
            if (const int rc = sys.readFile(in, buffer.data(), buffer.size(), got); rc != 0)
                return {Result::Failed, CopyStep::ReadSource, rc};
            if (got > 0) {
                if (const int rc = writeAll(sys, out, buffer.data(), got); rc != 0)
                    return {Result::Failed, CopyStep::WriteTarget, rc};
            }
        }
        if (got == 0)
            return {};
        copied += got;
        if (onBlock && !onBlock(copied))
            return {Result::Cancelled, CopyStep::WriteTarget, 0};
    }
}

} // namespace

FileCopyOutcome copyFileAtomically(SystemCalls& sys, const FileCopyRequest& request,
                                   std::vector<char>& buffer,
                                   const std::function<bool(std::uint64_t)>& onBlock)
{
    OpenFile source(sys);
    if (const int rc = sys.openFile(request.sourceHost, OpenRead, 0, source.fd()); rc != 0)
        return failure(CopyStep::OpenSource, rc);
    EntryStatus sourceStatus;
    if (const int rc = sys.statFile(source.fd(), sourceStatus); rc != 0)
        return failure(CopyStep::OpenSource, rc);

    std::string temporaryPath;
    OpenFile target(sys);
    if (const int rc = createTemporary(sys, request.targetFolder, temporaryPath, target.fd());
        rc != 0)
        return failure(CopyStep::CreateTemporary, rc);

    // From here on every way out but the rename removes the temporary file.
    auto abandon = [&](FileCopyOutcome outcome) {
        if (target.fd() >= 0)
            target.closeNow();
        sys.unlinkPath(temporaryPath);
        return outcome;
    };

    const TransferResult transfer =
        transferBlocks(sys, source.fd(), target.fd(), buffer, onBlock);
    if (transfer.result != Result::Copied)
        return abandon(FileCopyOutcome{transfer.result, transfer.step, transfer.cause});

    const timespec accessNow{0, UTIME_NOW};
    if (const int rc = sys.changeMode(target.fd(), sourceStatus.mode & 07777); rc != 0)
        return abandon(failure(CopyStep::FinishTarget, rc));
    if (const int rc = sys.setFileTimes(target.fd(), accessNow, sourceStatus.modified); rc != 0)
        return abandon(failure(CopyStep::FinishTarget, rc));
    if (request.replacing) {
        if (const int rc = sys.syncFile(target.fd()); rc != 0)
            return abandon(failure(CopyStep::FinishTarget, rc));
    }
    // A delayed write error (a full disk on some file systems) shows up only at close.
    if (const int rc = target.closeNow(); rc != 0)
        return abandon(failure(CopyStep::FinishTarget, rc));
    if (const int rc = sys.renamePath(temporaryPath, request.targetHost); rc != 0)
        return abandon(failure(CopyStep::RenameTarget, rc));
    return FileCopyOutcome{};
}

} // namespace vorpel
