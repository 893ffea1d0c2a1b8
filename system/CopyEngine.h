#pragma once
// The copy of all found files into one folder, in place of the shell's file copy: progress with
// cancel, replace confirmation, confirmation before creating a missing destination, the error of
// each failed file, and whether the user aborted.
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

namespace vorpel {

class FileNamespace;

enum class ReplaceAnswer { Yes, YesToAll, No, Cancel };

// One target the copy wrote, as the transfer history keeps it.
struct CopiedFile {
    std::string programPath; // the source as looked up (code page 932)
    std::string sourceHost;
    std::string targetHost;
    std::uint64_t size = 0;
    timespec modified{}; // the source's, kept on the target
    std::string sha256;  // of the bytes copied; empty when they could not be hashed
    // The source as the list spells it (CopyOptions::listedPaths), what the history records;
    // programPath when the caller gave no spelling.
    std::string listedPath = {};
};

struct CopyOptions {
    // Each file's SHA-256 is computed beside the copy (CopiedFile::sha256).
    bool hash = false;
    // Each target is stored on the disk and read back from it before it counts as copied; a
    // target whose bytes differ from the source's is a failed file and is not kept.
    bool verify = false;
    // Each source as the list spells it, paired with the sources (the scan's listedFiles): what
    // CopiedFile::listedPath carries. Looking up never uses it. None, or a list of another
    // length: each listed path is the source's program path.
    const std::vector<std::string>* listedPaths = nullptr;
};

struct CopyReport {
    bool aborted = false;    // the user cancelled (progress or a question); the rest not copied
    std::size_t copied = 0;  // targets written
    std::size_t failed = 0;  // files reported through reportError
    std::size_t skipped = 0; // replacements declined with No
    std::uint64_t copiedBytes = 0;   // the sizes of the files copied
    std::vector<CopiedFile> files{}; // the targets written, in list order
};

// What the copy asks of the user. Paths are program paths (code page 932).
class CopyUi {
public:
    virtual ~CopyUi() = default;
    // The destination folder does not exist: create it?
    virtual bool confirmCreateFolder(const std::string& programFolder) = 0;
    virtual ReplaceAnswer confirmReplace(const std::string& targetProgramPath) = 0;
    // One file failed (why: UTF-8 text of the cause); the rest are still copied.
    virtual void reportError(const std::string& sourceProgramPath, const std::string& why) = 0;
    // Before each file and while its blocks are copied. false = the user pressed Cancel.
    virtual bool progress(std::size_t doneFiles, std::size_t totalFiles, std::uint64_t doneBytes,
                          std::uint64_t totalBytes, const std::string& currentProgramPath) = 0;
    // A target has been written and counts as copied, its digest known (when hashed): called
    // before the next file is started, so that a run stopped at any moment has told every file
    // it wrote.
    virtual void fileCopied(const CopiedFile& file) { (void)file; }
    // Called once when the copy has ended, whatever the outcome (closes the progress display,
    // tells the user about an abort).
    virtual void finished(const CopyReport& report) { (void)report; }
};

// Copies each source (program paths, resolved through the namespace) into the destination folder
// under its own file name only, so nothing in a list can place a file outside the destination.
// Each target is written to a temporary file in the destination and renamed into place: an
// error, a full disk or Cancel never leaves a partial file, and an older target stays whole until
// the new one is complete. Modification times are kept. Copying a file onto itself (the same file
// by any path: symbolic link, hard link, other letter case) is refused for that file
// (reportError) and never truncates it.
CopyReport copyFiles(const FileNamespace& files, const std::vector<std::string>& sourceProgramPaths,
                     const std::string& destinationProgramFolder, CopyUi& ui,
                     const CopyOptions& options = {});

} // namespace vorpel
