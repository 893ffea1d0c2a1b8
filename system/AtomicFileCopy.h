#pragma once
// One file copied the way the copy engine needs it: written to a temporary file in the target's
// folder and renamed into place only when complete, so a failure or a cancel never leaves a
// partial target and an older target stays whole until then.

#include "system/FileHasher.h"

#include <cstdint>
#include <ctime>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <vector>

namespace vorpel {

class FileReplacement;
class SystemCalls;
class WrittenDigests;
enum class Durability;

// A finished temporary target whose rename waits for its digest: the digest is of the very file
// the name will then show, and a target whose digest could not be taken never appears.
class PendingTarget {
public:
    PendingTarget(std::unique_ptr<FileReplacement> replacement, Durability durability);
    // Without a commit, the temporary file is removed.
    ~PendingTarget();
    PendingTarget(const PendingTarget&) = delete;
    PendingTarget& operator=(const PendingTarget&) = delete;

    // Renames the temporary file over the target: 0, or the errno (the temporary removed).
    int commit();

private:
    std::unique_ptr<FileReplacement> replacement_;
    Durability durability_;
};

enum class CopyStep {
    OpenSource,
    ReadSource,
    CreateTemporary,
    WriteTarget,
    FinishTarget,
    VerifyTarget,  // the bytes read back from the device are not the source's
    SourceChanged, // the source changed while it was copied, and again when copied once more
    RenameTarget
};

struct FileCopyOutcome {
    enum class Result { Copied, Failed, Cancelled };
    Result result = Result::Copied;
    CopyStep step = CopyStep::OpenSource; // where it failed
    int cause = 0;                        // errno of the failure; 0 for a read-back mismatch
    std::uint64_t bytes = 0;              // bytes copied
    timespec modified{};                  // the source's modification time, kept on the target
    // The SHA-256 of the bytes written to the target, when the request had digests: ready once
    // the lane has hashed them (the copy does not wait for it unless it reads the target back).
    std::shared_future<std::string> digest;
    // With a targetHasher: the digest of the finished temporary target, and the target waiting
    // for it to be renamed into place (the caller commits it once the digest is done).
    std::shared_future<FileDigest> targetDigest;
    std::shared_ptr<PendingTarget> pending;
};

struct FileCopyRequest {
    std::string sourceHost;
    std::string targetHost; // the final name; the temporary file is made beside it
    // Replacing a file the user already has: its data is flushed to the disk before the rename,
    // so even a crash leaves either the old or the new file whole.
    bool replacing = false;
    // Takes the digest of the bytes written: the source is then read into memory once, and
    // those bytes are written and hashed. None: no digest, and the kernel copies the file.
    WrittenDigests* digests = nullptr;
    // Takes the digest of the finished temporary target instead (digests left none): the
    // kernel copies the file, the hasher reads the temporary file once it is complete, and the
    // rename waits for that digest (FileCopyOutcome::pending). What is hashed is what the target
    // holds; a source that changed during the copy is caught as in every copy.
    FileHasher* targetHasher = nullptr;
    // The target is stored on the disk, dropped from the page cache and read back from the
    // device before it is renamed into place: bytes that differ from the source's digest fail
    // the file (VerifyTarget) and no target is made. Needs digests.
    bool readBack = false;
};

// Copies in blocks of buffer's size (the caller keeps one buffer for many files). A source whose
// size, modification or status change time, or identity (of the open file and of its path, so a
// save by rename counts) differs after the copy from before it is copied once more; when it has
// changed again the file fails (SourceChanged) and no target is made. onBlock gets
// the bytes copied so far after each block; returning false cancels. Mode bits and the
// modification time of the source are kept. The target is replaced through FileReplacement.
FileCopyOutcome copyFileAtomically(SystemCalls& sys, const FileCopyRequest& request,
                                   std::vector<char>& buffer,
                                   const std::function<bool(std::uint64_t)>& onBlock);

} // namespace vorpel
