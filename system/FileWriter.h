#pragma once
// The one way the program writes a file: the place to read when a write must not lose data.
//
// - A file the user keeps (the settings file, NAME.lst, a link file, a copy target, a desktop
//   entry) is replaced, never written over: the new bytes go into a temporary file beside it
//   (FileReplacement), which is renamed over the old one only when it is complete. A failure or
//   a cancel leaves the old file whole and no temporary behind. A symbolic link is followed to
//   the file it names, and that file is replaced: the link stays a link. The replaced file's mode
//   is kept (0644 for a new file) unless the writer sets another.
// - The join's output is the one file written in place (openForOverwrite): what has been
//   appended stays when a later file fails, as the join promises.
//
// Checks that refuse a target before anything is written (a folder, a file that is not a
// regular file, a read-only file) live in refuseTarget() in FileWriter.cpp: both ways above pass
// through it, so a check there holds for every writer of the program.
//
// Every function answers 0 or the errno of the failure; writeFileAtomically throws the program's
// FileError instead, for the commands whose boundary shows it.
#include "system/File.h"
#include "system/SystemCalls.h"

#include <cerrno>
#include <optional>
#include <string>
#include <string_view>

namespace vorpel {

// Whether a replacement waits until it is stored on the disk. In every case the file is replaced
// in one step: readers see the old bytes or the new ones, never a part.
enum class Durability {
    Cached,  // left to the system to store: no wait for other files' data queued before it
    Ordered, // the new data reaches the disk before the rename: a crash leaves old or new whole
    OnDisk, // Ordered, and the folder is stored after the rename: the new file survives a power cut
};

// The temporary file's name for a replacement of targetHostPath: hidden (a leading dot, so file
// managers and desktops do not show it while it is written), beside the target so that the rename
// stays on one file system, named after the target (cut to keep within the 255 bytes a name may
// have) and the process, so that two programs writing the same file never share one.
// attempt counts the names tried when one is taken.
std::string temporaryPathFor(const std::string& targetHostPath, int attempt);

// Removes from hostFolder the temporaries of temporaryPathFor's naming that an earlier run left
// when it was killed: those whose process has ended and that are older than this process. The
// writers call it when they write into a folder; the copy once per destination.
void removeStaleTemporaries(SystemCalls& sys, const std::string& hostFolder);

// A new version of one file, written to a temporary file and renamed over the old one.
class FileReplacement {
public:
    explicit FileReplacement(SystemCalls& sys) : sys_(sys), file_(sys) {}
    // Without a successful commit, the temporary file is closed and removed.
    ~FileReplacement();
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    // Finds the file to replace (a symbolic link is followed to the file it names), refuses a
    // target that must not be written (refuseTarget), remembers its mode and creates the
    // temporary file beside it, open for writing through file().
    int begin(const std::string& hostPath);
    File& file() { return file_; }
    // The file that will be replaced (the link's target when hostPath is a link).
    const std::string& target() const { return target_; }
    // The temporary file being written; empty when none is pending.
    const std::string& temporary() const { return temporary_; }
    // The mode the new file gets instead of the old file's.
    void setMode(unsigned mode) { mode_ = mode; }

    // finish() then replaceTarget().
    int commit(Durability durability);
    // Gives the temporary file its mode (on the open file, so the umask cannot narrow it),
    // stores it as durability asks and closes it. On failure the temporary file is removed.
    int finish(Durability durability);
    // Renames the finished temporary file over the target. On failure the temporary file is
    // removed and the target is as it was.
    int replaceTarget(Durability durability);
    // Closes and removes the temporary file, if one is pending.
    void abandon();

private:
    SystemCalls& sys_;
    File file_;
    std::string target_;
    std::string temporary_; // empty when none is pending
    unsigned mode_ = 0;
};

// Replaces the file hostPath names with bytes, as FileReplacement does. mode: the new file's
// mode instead of the old one's.
int replaceFile(SystemCalls& sys, const std::string& hostPath, std::string_view bytes,
                Durability durability, std::optional<unsigned> mode = std::nullopt);

// replaceFile for a command: throws FileError::cannotWrite(pathForMessage, errno).
void writeFileAtomically(SystemCalls& sys, const std::string& hostPath, std::string_view bytes,
                         std::string_view pathForMessage,
                         Durability durability = Durability::OnDisk);

// The cause the writers give for an existing target that is not a regular file (a pipe, a
// device, a socket), as reading such a file does.
inline constexpr int kNotARegularFile = EINVAL;

// 0 when hostPath may be written: it does not exist, or it is a regular file that is not
// read-only. Otherwise the cause: EISDIR for a folder, kNotARegularFile, EACCES for a file whose
// owner has no write permission (for root too, as a read-only file is on the lists' home
// system), or the cause access(W_OK) gives. Never opens the file, so it never blocks.
int checkWritableTarget(SystemCalls& sys, const std::string& hostPath);

// 0 when replaceFile could replace hostPath now: the file it would replace (a symbolic link
// followed) passes checkWritableTarget, and its folder takes a new file. Otherwise the cause
// the replacement would be refused with. Writes nothing.
int checkReplaceable(SystemCalls& sys, const std::string& hostPath);

// Opens hostPath for writing in place: created (0666 less the umask) or emptied. Refused as
// checkWritableTarget says; a pipe never blocks the open.
int openForOverwrite(File& file, const std::string& hostPath);

// Creates the folder and every missing folder above it with mode (less the umask). 0 when it
// exists as a folder afterwards, ENOTDIR when something else is in the way.
int makeFolderAndParents(SystemCalls& sys, const std::string& hostFolder, unsigned mode);

} // namespace vorpel
