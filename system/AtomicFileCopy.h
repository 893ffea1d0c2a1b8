#pragma once
// One file copied the way the copy engine needs it: written to a temporary file in the target's
// folder and renamed into place only when complete, so a failure or a cancel never leaves a
// partial target and an older target stays whole until then.
#include <cstdint>
#include <functional>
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
    RenameTarget
};

struct FileCopyOutcome {
    enum class Result { Copied, Failed, Cancelled };
    Result result = Result::Copied;
    CopyStep step = CopyStep::OpenSource; // where it failed
    int cause = 0;                        // errno of the failure
};

struct FileCopyRequest {
    std::string sourceHost;
    std::string targetHost; // the final name; the temporary file is made beside it
    // Replacing a file the user already has: its data is flushed to the disk before the rename,
    // so even a crash leaves either the old or the new file whole.
    bool replacing = false;
};

// Copies in blocks of buffer's size (the caller keeps one buffer for many files). onBlock gets
// the bytes copied so far after each block; returning false cancels. Mode bits and the
// modification time of the source are kept. The target is replaced through FileReplacement.
FileCopyOutcome copyFileAtomically(SystemCalls& sys, const FileCopyRequest& request,
                                   std::vector<char>& buffer,
                                   const std::function<bool(std::uint64_t)>& onBlock);

} // namespace vorpel
