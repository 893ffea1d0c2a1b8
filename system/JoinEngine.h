#pragma once
// The join, for both faces: the output name completed and checked, the existing output replaced
// only when the face agrees, then every found file's text appended in list order. The join
// window and vorpel-batch each hand it a JoinUi (their questions, progress and messages), as
// the copy's faces hand copyFiles a CopyUi, so that both write the same file with the same bytes
// for the same list and name.
#include "system/JoinFiles.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vorpel {

class FileNamespace;

// What a face decides and shows while the engine joins.
class JoinUi {
public:
    virtual ~JoinUi() = default;
    // The completed output name passed the clash test (the window puts the typed name in front
    // of its history here, before it asks about an existing file).
    virtual void outputNameAccepted(const std::string& outputProgramPath)
    {
        (void)outputProgramPath;
    }
    // The output exists as a regular file: true replaces it.
    virtual bool replaceExisting(const std::string& outputProgramPath) = 0;
    // Before file index of the join list is read: false stops the join there.
    virtual bool beforeFile(std::size_t index, const std::string& programPath) = 0;
    // A file whose text comes out empty (an empty file, or NUL first): true reads it line by
    // line, false adds nothing for it.
    virtual bool readEmptyTextAnyway(const std::string& programPath) = 0;
    // Every file is appended and a Replacement output is about to take the output's place:
    // false discards it instead (vorpel-batch's stop request during the last file).
    virtual bool keepOutput() { return true; }
    // File index's text is in the output; bytes is what it added. Called once per file, in list
    // order: the place to follow or record each joined file.
    virtual void fileJoined(std::size_t index, const std::string& programPath, std::uint64_t bytes)
    {
        (void)index;
        (void)programPath;
        (void)bytes;
    }
    // The join starts again from its first file, once: an input was saved while it was read.
    // Every file fileJoined told of so far is not in the output that will be kept.
    virtual void startingOver() {}
};

// How the output is written.
enum class JoinWrite {
    // Created (or emptied) first and appended to file by file: what is appended before a
    // failure stays in it. The join window's way.
    InPlace,
    // Written beside the output under a name of its own and renamed over it only when complete:
    // a failed or stopped join leaves no partial output and an older one whole. vorpel-batch's
    // way, for scripts that take an existing output for a finished one.
    Replacement,
};

// Whether the engine takes the SHA-256 of what it writes (for the transfer history and
// vorpel-batch's report). The output's digest is taken on a second thread beside the join.
enum class JoinDigest {
    None,
    Sha256,
};

enum class JoinOutcome {
    Joined,          // every file appended, the output complete
    NameClash,       // the output would be one of the files to join: nothing written
    ReplaceDeclined, // the output exists and the face did not replace it: nothing written
    Stopped,         // beforeFile asked to stop (an InPlace output keeps what was appended)
};

struct JoinResult {
    JoinOutcome outcome = JoinOutcome::Joined;
    std::string output; // the output's program path, ".NC" added where the name had no extension
    std::string outputHost; // where the output lies on this machine, once it was checked
    std::size_t joined = 0;
    std::uint64_t bytes = 0;
    // With JoinDigest::Sha256: the digest of the whole output (empty for a join that was
    // stopped) and each appended file's share with its digest, in list order.
    std::string sha256;
    std::vector<JoinedFile> files;
};

// Joins the texts of joinList's files (program paths, scan order) into outputName (a program
// path as typed; empty names nothing to write and is the caller's to handle). Throws
// FileError::cannotWrite for an output that cannot be created or written (a folder, a pipe or a
// device is never written) and FileError::cannotOpen for an input that cannot be read; the join
// ends there. listedPaths: each file of joinList as the list spells it (the scan's listedFiles),
// carried to JoinedFile::listedPath for the history; never looked up. None, or a list of another
// length: no spelling is carried.
JoinResult joinFiles(FileNamespace& files, const std::vector<std::string>& joinList,
                     std::string_view outputName, JoinWrite how, JoinUi& ui,
                     JoinDigest digest = JoinDigest::None,
                     const std::vector<std::string>* listedPaths = nullptr);

} // namespace vorpel
