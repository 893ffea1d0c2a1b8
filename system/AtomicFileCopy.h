#pragma once
// One file copied the way the copy engine needs it: written to a temporary file in the target's
// folder and renamed into place only when complete, so a failure or a cancel never leaves a
// partial target and an older target stays whole until then.
#include "system/FileHasher.h"

#include <cstdint>
#include <ctime>
#include <functional>
#include <future>
#include <string>
#include <vector>

namespace vorpel {

class SystemCalls;

enum class CopyStep {
    OpenSource,
    ReadSource,
    CreateTemporary,
    WriteTarget,
    FinishTarget,
    VerifyTarget, // the bytes read back from the device are not the source's
    RenameTarget
};

struct FileCopyOutcome {
    enum class Result { Copied, Failed, Cancelled };
    Result result = Result::Copied;
    CopyStep step = CopyStep::OpenSource; // where it failed
    int cause = 0;                        // errno of the failure; 0 for a read-back mismatch
    std::uint64_t bytes = 0;              // bytes copied
    timespec modified{};                  // the source's modification time, kept on the target
    // The SHA-256 of the source's bytes, when the request had a hasher: ready once the hasher
    // has read them (the copy does not wait for it unless it reads the target back).
    std::shared_future<FileDigest> digest;
};

struct FileCopyRequest {
    std::string sourceHost;
    std::string targetHost; // the final name; the temporary file is made beside it
    // Replacing a file the user already has: its data is flushed to the disk before the rename,
    // so even a crash leaves either the old or the new file whole.
    bool replacing = false;
    // Hashes the source's bytes beside the kernel's copy; none: no digest.
    FileHasher* hasher = nullptr;
    // The target is stored on the disk, dropped from the page cache and read back from the
    // device before it is renamed into place: bytes that differ from the source's digest fail
    // the file (VerifyTarget) and no target is made. Needs a hasher.
    bool readBack = false;
};

// Copies in blocks of buffer's size (the caller keeps one buffer for many files). onBlock gets
// the bytes copied so far after each block; returning false cancels. Mode bits and the
// modification time of the source are kept. The target is replaced through FileReplacement.
FileCopyOutcome copyFileAtomically(SystemCalls& sys, const FileCopyRequest& request,
                                   std::vector<char>& buffer,
                                   const std::function<bool(std::uint64_t)>& onBlock);

} // namespace vorpel
