#include "system/AtomicFileCopy.h"

#include "system/File.h"
#include "system/FileWriter.h"
#include "system/SystemCalls.h"

#include <cerrno>
#include <fcntl.h>

namespace vorpel {
namespace {

using Result = FileCopyOutcome::Result;

FileCopyOutcome failure(CopyStep step, int cause)
{
    return FileCopyOutcome{Result::Failed, step, cause};
}

struct TransferResult {
    FileCopyOutcome::Result result = Result::Copied;
    CopyStep step = CopyStep::ReadSource;
    int cause = 0;
};

TransferResult transferBlocks(SystemCalls& sys, File& in, File& out, std::vector<char>& buffer,
                              const std::function<bool(std::uint64_t)>& onBlock)
{
    std::uint64_t copied = 0;
    bool kernel = true; // until the system declines the copy inside the kernel
    for (;;) {
        std::size_t got = 0;
        if (kernel) {
            const int rc = sys.copyRange(in.descriptor(), out.descriptor(), buffer.size(), got);
            if (rc != 0 && copied == 0 && kernelCopyDeclined(rc)) {
                kernel = false;
                continue;
            }
            if (rc != 0)
                return {Result::Failed, CopyStep::WriteTarget, rc};
        } else {
            if (const int rc = in.read(buffer.data(), buffer.size(), got); rc != 0)
                return {Result::Failed, CopyStep::ReadSource, rc};
            if (got > 0) {
                if (const int rc = out.writeAll({buffer.data(), got}); rc != 0)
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
    // A source that became a pipe since the scan must not hold the copy: the open returns at
    // once, and only a regular file is copied.
    File source(sys);
    if (const int rc = source.open(request.sourceHost, OpenRead | OpenNonBlocking); rc != 0)
        return failure(CopyStep::OpenSource, rc);
    EntryStatus sourceStatus;
    if (const int rc = source.status(sourceStatus); rc != 0)
        return failure(CopyStep::OpenSource, rc);
    if (sourceStatus.kind != EntryKind::File)
        return failure(CopyStep::OpenSource, kNotARegularFile);

    // From here on every way out but the rename removes the temporary file.
    FileReplacement target(sys);
    if (const int rc = target.begin(request.targetHost); rc != 0)
        return failure(CopyStep::CreateTemporary, rc);

    const TransferResult transfer = transferBlocks(sys, source, target.file(), buffer, onBlock);
    if (transfer.result != Result::Copied)
        return FileCopyOutcome{transfer.result, transfer.step, transfer.cause};

    const timespec accessNow{0, UTIME_NOW};
    if (const int rc = target.file().setTimes(accessNow, sourceStatus.modified); rc != 0)
        return failure(CopyStep::FinishTarget, rc);
    target.setMode(sourceStatus.mode & 07777);
    // Replacing a file the user already has: its data reaches the disk before the rename.
    const Durability durability = request.replacing ? Durability::Ordered : Durability::Cached;
    if (const int rc = target.finish(durability); rc != 0)
        return failure(CopyStep::FinishTarget, rc);
    if (const int rc = target.replaceTarget(durability); rc != 0)
        return failure(CopyStep::RenameTarget, rc);
    return FileCopyOutcome{};
}

} // namespace vorpel
