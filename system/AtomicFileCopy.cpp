#include "system/AtomicFileCopy.h"

#include "system/File.h"
#include "system/FileWriter.h"
#include "system/Sha256.h"
#include "system/SystemCalls.h"

#include <cerrno>
#include <fcntl.h>

namespace vorpel {
namespace {

using Result = FileCopyOutcome::Result;

FileCopyOutcome ended(Result result, CopyStep step, int cause)
{
    FileCopyOutcome outcome;
    outcome.result = result;
    outcome.step = step;
    outcome.cause = cause;
    return outcome;
}

FileCopyOutcome failure(CopyStep step, int cause)
{
    return ended(Result::Failed, step, cause);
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

// What the finished temporary file holds, read from the device: its data is already stored
// (fsync), so dropping its pages from the cache makes the read go to the disk. A system that does
// not take the advice still reads the file's bytes back, from the cache.
int digestFromDevice(SystemCalls& sys, const std::string& hostPath, std::string& hex)
{
    File written(sys);
    if (const int rc = written.open(hostPath, OpenRead | OpenNonBlocking); rc != 0)
        return rc;
    sys.dropCachedPages(written.descriptor());
    return sha256OfFile(sys, written.descriptor(), hex);
}

std::shared_future<FileDigest> startDigest(SystemCalls& sys, FileHasher& hasher, const File& source)
{
    int duplicate = -1;
    if (const int rc = sys.duplicateFile(source.descriptor(), duplicate); rc != 0) {
        std::promise<FileDigest> failed;
        failed.set_value(FileDigest{rc, {}});
        return failed.get_future().share();
    }
    return hasher.submit(duplicate);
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
    // The hash reads the source on a thread of its own while the kernel copies it.
    std::shared_future<FileDigest> digest;
    if (request.hasher)
        digest = startDigest(sys, *request.hasher, source);

    // From here on every way out but the rename removes the temporary file.
    FileReplacement target(sys);
    if (const int rc = target.begin(request.targetHost); rc != 0)
        return failure(CopyStep::CreateTemporary, rc);

    std::uint64_t copied = 0;
    const TransferResult transfer =
        transferBlocks(sys, source, target.file(), buffer, [&](std::uint64_t done) {
            copied = done;
            return !onBlock || onBlock(done);
        });
    if (transfer.result != Result::Copied)
        return ended(transfer.result, transfer.step, transfer.cause);

    const timespec accessNow{0, UTIME_NOW};
    if (const int rc = target.file().setTimes(accessNow, sourceStatus.modified); rc != 0)
        return failure(CopyStep::FinishTarget, rc);
    target.setMode(sourceStatus.mode & 07777);
    // Replacing a file the user already has: its data reaches the disk before the rename. A
    // target read back is stored first, and its name too once it is renamed.
    const bool readBack = request.readBack && request.hasher;
    const Durability durability = readBack ? Durability::OnDisk
        : request.replacing                ? Durability::Ordered
                                           : Durability::Cached;
    if (const int rc = target.finish(durability); rc != 0)
        return failure(CopyStep::FinishTarget, rc);
    if (readBack) {
        std::string written;
        if (const int rc = digestFromDevice(sys, target.temporary(), written); rc != 0)
            return failure(CopyStep::VerifyTarget, rc);
        const FileDigest& sent = digest.get();
        if (sent.error != 0)
            return failure(CopyStep::ReadSource, sent.error);
        if (sent.sha256 != written)
            return failure(CopyStep::VerifyTarget, 0); // the temporary goes with target
    }
    if (const int rc = target.replaceTarget(durability); rc != 0)
        return failure(CopyStep::RenameTarget, rc);
    FileCopyOutcome outcome;
    outcome.bytes = copied;
    outcome.modified = sourceStatus.modified;
    outcome.digest = std::move(digest);
    return outcome;
}

} // namespace vorpel
