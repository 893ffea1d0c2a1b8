#pragma once
// Whole-file reads through the SystemCalls seam. Writes live in FileWriter.h, included here for
// the callers that read a file and write it back.
#include "core/FileError.h"
#include "core/IniDocument.h"
#include "core/LinkLines.h"
#include "system/File.h"
#include "system/FileNamespace.h"
#include "system/FileWriter.h"
#include "system/SystemCalls.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace vorpel {

struct Settings;

// Bounds on the files the program reads whole: a list or a settings file of gigabytes would
// fill the memory before anything could be shown. No real file comes near them.
inline constexpr std::uint64_t kNoSizeLimit = ~std::uint64_t{0};
inline constexpr std::uint64_t kLinkFileLimit = 256ull << 20; // link files
inline constexpr std::uint64_t kSmallFileLimit = 16ull << 20; // the settings file, NAME.lst

// Reads the whole file the program path names (through the namespace). Throws
// FileError::cannotOpen(programPath, errno) when it is missing or cannot be read (a folder, no
// permission), and FileError::tooLarge, before reading anything, when it holds more than
// maxBytes.
std::string readProgramFile(const FileNamespace& files, std::string_view programPath,
                            std::uint64_t maxBytes = kNoSizeLimit);

// A link file: read whole, up to kLinkFileLimit.
std::string readLinkFile(const FileNamespace& files, std::string_view programPath);

// A link file's raw lines (LinkLines::fromFileBytes of readLinkFile): the one way every face
// reads a list (the load, the drop, vorpel-batch), so that all refuse the same files with the
// same messages. Throws FileError::cannotOpen, FileError::tooLarge past kLinkFileLimit, and
// FileError::outOfMemory when the lines do not fit in memory. bytesRead, when given, receives a
// copy of the file's bytes (vorpel-batch keeps the digest of the very list it worked from).
LinkLines readLinkLines(const FileNamespace& files, std::string_view programPath,
                        std::string* bytesRead = nullptr);

// A link list read for a window (the load and the drop): readLinkLines, with the one rule both
// follow when the read fails. A file refused before anything of it was read (larger than the
// bound, or than memory can hold) throws with nothing done, so the window stays as it was; any
// other failure (the file cannot be opened or read) happens where the list would have been read,
// so shownWhereRead is called first, for the window to show the path it was asked for.
LinkLines readLinkLinesForWindow(const FileNamespace& files, std::string_view programPath,
                                 const std::function<void()>& shownWhereRead);

// The same for a host path; the message names programPathForMessage.
std::string readHostFile(SystemCalls& sys, const std::string& hostPath,
                         std::string_view programPathForMessage,
                         std::uint64_t maxBytes = kNoSizeLimit);

// The same, into a string whose storage is reused: the join reads file after file of megabytes.
void readProgramFileInto(const FileNamespace& files, std::string_view programPath,
                         std::string& bytes);
void readHostFileInto(SystemCalls& sys, const std::string& hostPath,
                      std::string_view programPathForMessage, std::string& bytes,
                      std::uint64_t maxBytes = kNoSizeLimit);

// A regular file opened for reading piece by piece (the join streams files of any size), with
// the same checks and errors as the whole-file reads above; closed when it goes.
class PieceReader {
public:
    // Throws FileError::cannotOpen(programPathForMessage, errno).
    PieceReader(SystemCalls& sys, const std::string& hostPath, std::string programPathForMessage);

    // Fills buffer from its start with up to its size in bytes, fewer only at the end of the
    // file; returns the count (0 at the end). Throws FileError::cannotOpen on a read error.
    std::size_t read(std::string& buffer);
    // Where the bytes the last read returned start in the file.
    std::uint64_t lastOffset() const { return lastOffset_; }
    // The file's size when it was opened (it may change while it is read).
    std::uint64_t sizeWhenOpened() const { return sizeWhenOpened_; }
    // The open file, for a join that copies unchanged pieces of it inside the kernel: it stays
    // open while anyone holds it.
    const std::shared_ptr<File>& file() const { return file_; }
    // The file was neither written nor replaced under its name since it was opened.
    bool unchanged() const;

private:
    std::shared_ptr<File> file_;
    std::string programPath_;
    std::string hostPath_;
    EntryStatus opened_; // the open file's, right after it was opened
    std::uint64_t lastOffset_ = 0;
    std::uint64_t nextOffset_ = 0;
    std::uint64_t sizeWhenOpened_ = 0;
};

// The settings file as read once at start: the drive map and the main window's settings both
// come from this one read.
struct SettingsRead {
    IniDocument document; // empty: every setting at its default
    // Set when the file was refused for a reason the user must be told before the defaults
    // apply: it is larger than any settings file (kSmallFileLimit), so it was not read.
    std::optional<FileError> refusal;
};

// The settings file read and parsed, up to kSmallFileLimit. Throws FileError::cannotOpen and
// FileError::tooLarge, naming the file in the program's code page.
IniDocument readSettingsDocument(SystemCalls& sys, const std::string& hostPath);

// A missing or unreadable file is an empty document without a message; a file past
// kSmallFileLimit is an empty document with its refusal (FileError::tooLarge, naming the file in
// the program's code page).
SettingsRead readSettingsFile(SystemCalls& sys, const std::string& hostPath);

// Writes settings' keys into the settings file, read first so that the rest of it (other
// sections, a hand-written "Drives" section) stays as it was; a file that exists but cannot be
// read is not replaced blindly. A write that would change nothing leaves the file untouched when
// it could be replaced. Throws FileError::cannotWrite naming the file in the program's code page.
void writeSettingsFile(SystemCalls& sys, const std::string& hostPath, const Settings& settings);

} // namespace vorpel
