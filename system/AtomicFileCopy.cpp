#include "system/AtomicFileCopy.h"

#include "system/File.h"
#include "system/FileWriter.h"
#include "system/Sha256.h"
#include "system/SourceState.h"
#include "system/SystemCalls.h"
#include "system/WrittenDigests.h"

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

// The pieces a hashed copy reads: small enough that the lane hashes one while the next is read
// and written, large enough that the calls cost little.
constexpr std::size_t kHashedPiece = std::size_t{512} << 10;

// Each piece is read once into memory, handed to the digest and written from the same bytes:
// the digest is of what the target got, whatever the source holds by the time it is hashed.
TransferResult transferHashed(File& in, File& out, WrittenDigests& digests,
                              const std::function<bool(std::uint64_t)>& onBlock)
{
    std::uint64_t copied = 0;
    for (;;) {
        std::string piece = digests.storage(kHashedPiece);
        std::size_t got = 0;
        if (const int rc = in.readFully(piece.data(), piece.size(), got); rc != 0)
            return {Result::Failed, CopyStep::ReadSource, rc};
        if (got == 0) {
            // The storage goes back for the next file's pieces instead of new pages for each.
            digests.share(std::move(piece));
            return {};
        }
        piece.resize(got);
        const WrittenDigests::Piece shared = digests.share(std::move(piece));
        digests.add(shared);
        if (const int rc = out.writeAll(*shared); rc != 0)
            return {Result::Failed, CopyStep::WriteTarget, rc};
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

struct Attempt {
    FileCopyOutcome outcome;
    bool sourceChanged = false;
};

Attempt copyOnce(SystemCalls& sys, const FileCopyRequest& request, std::vector<char>& buffer,
                 const std::function<bool(std::uint64_t)>& onBlock)
{
    // A source that became a pipe since the scan must not hold the copy: the open returns at
    // once, and only a regular file is copied.
    File source(sys);
    if (const int rc = source.open(request.sourceHost, OpenRead | OpenNonBlocking); rc != 0)
        return {failure(CopyStep::OpenSource, rc)};
    EntryStatus sourceStatus;
    if (const int rc = source.status(sourceStatus); rc != 0)
        return {failure(CopyStep::OpenSource, rc)};
    if (sourceStatus.kind != EntryKind::File)
        return {failure(CopyStep::OpenSource, kNotARegularFile)};

    // From here on every way out but the rename removes the temporary file.
    auto replacement = std::make_unique<FileReplacement>(sys);
    FileReplacement& target = *replacement;
    if (const int rc = target.begin(request.targetHost); rc != 0)
        return {failure(CopyStep::CreateTemporary, rc)};

    std::uint64_t copied = 0;
    const auto counted = [&](std::uint64_t done) {
        copied = done;
        return !onBlock || onBlock(done);
    };
    std::shared_future<std::string> digest;
    TransferResult transfer;
    if (request.digests) {
        request.digests->beginFile();
        transfer = transferHashed(source, target.file(), *request.digests, counted);
        // Ended whatever became of the copy: the lane starts the next file afresh.
        digest = request.digests->endFile();
    } else {
        transfer = transferBlocks(sys, source, target.file(), buffer, counted);
    }
    if (transfer.result != Result::Copied)
        return {ended(transfer.result, transfer.step, transfer.cause)};
    if (!unchangedSinceOpened(sys, source, request.sourceHost, sourceStatus))
        return {failure(CopyStep::SourceChanged, 0), true}; // the temporary goes with target

    const timespec accessNow{0, UTIME_NOW};
    if (const int rc = target.file().setTimes(accessNow, sourceStatus.modified); rc != 0)
        return {failure(CopyStep::FinishTarget, rc)};
    target.setMode(sourceStatus.mode & 07777);
    // Replacing a file the user already has: its data reaches the disk before the rename. A
    // target read back is stored first, and its name too once it is renamed.
    const bool readBack = request.readBack && request.digests;
    const Durability durability = readBack ? Durability::OnDisk
        : request.replacing                ? Durability::Ordered
                                           : Durability::Cached;
    if (const int rc = target.finish(durability); rc != 0)
        return {failure(CopyStep::FinishTarget, rc)};
    if (request.targetHasher && !request.digests) {
        // The finished file is hashed as it lies, on the hasher's threads, while the caller
        // copies the next one; the name appears once its digest is done.
        int fd = -1;
        if (const int rc = sys.openFile(target.temporary(), OpenRead | OpenNonBlocking, 0, fd);
            rc != 0)
            return {failure(CopyStep::FinishTarget, rc)};
        FileCopyOutcome outcome;
        outcome.bytes = copied;
        outcome.modified = sourceStatus.modified;
        outcome.targetDigest = request.targetHasher->submit(fd);
        outcome.pending = std::make_shared<PendingTarget>(std::move(replacement), durability);
        return {outcome};
    }
    if (readBack) {
        std::string stored;
        if (const int rc = digestFromDevice(sys, target.temporary(), stored); rc != 0)
            return {failure(CopyStep::VerifyTarget, rc)};
        if (digest.get() != stored)
            return {failure(CopyStep::VerifyTarget, 0)}; // the temporary goes with target
    }
    if (const int rc = target.replaceTarget(durability); rc != 0)
        return {failure(CopyStep::RenameTarget, rc)};
    FileCopyOutcome outcome;
    outcome.bytes = copied;
    outcome.modified = sourceStatus.modified;
    outcome.digest = std::move(digest);
    return {outcome};
}

} // namespace

PendingTarget::PendingTarget(std::unique_ptr<FileReplacement> replacement, Durability durability)
    : replacement_(std::move(replacement)), durability_(durability)
{}

PendingTarget::~PendingTarget() = default;

int PendingTarget::commit()
{
    return replacement_->replaceTarget(durability_);
}

FileCopyOutcome copyFileAtomically(SystemCalls& sys, const FileCopyRequest& request,
                                   std::vector<char>& buffer,
                                   const std::function<bool(std::uint64_t)>& onBlock)
{
    // A source saved while it was copied is copied once more: the second copy is of the saved
    // file. One that keeps changing (a log being written) fails rather than be copied half old.
    Attempt attempt = copyOnce(sys, request, buffer, onBlock);
    if (attempt.sourceChanged)
        attempt = copyOnce(sys, request, buffer, onBlock);
    return attempt.outcome;
}

} // namespace vorpel
