#include "platform/FileWriter.h"

#include "core/FileError.h"

#include <cerrno>
#include <unistd.h>

namespace vorpel {
namespace {

constexpr unsigned kNewFileMode = 0644;
constexpr unsigned kTemporaryMode = 0600; // nobody else reads a half-written file
constexpr int kTemporaryNameAttempts = 100;
// Keeps the temporary's name within the 255 bytes a name may have, whatever the target's name.
constexpr std::size_t kMaxNameInTemporary = 200;

std::string folderOf(const std::string& hostPath)
{
    const std::size_t slash = hostPath.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : hostPath.substr(0, slash);
}

std::string nameOf(const std::string& hostPath)
{
    const std::size_t slash = hostPath.rfind('/');
    return slash == std::string::npos ? hostPath : hostPath.substr(slash + 1);
}

// The file a replacement must land on: a symbolic link is kept and the file it names replaced.
// A dangling link is replaced itself.
std::string replacementTarget(SystemCalls& sys, const std::string& hostPath)
{
    EntryStatus status;
    std::string target;
    if (sys.lstatPath(hostPath, status) == 0 && status.kind == EntryKind::Link
        && sys.realPath(hostPath, target) == 0)
        return target;
    return hostPath;
}

// Every check that refuses an existing target before anything is written lives here; both the
// replacement and the in-place output ask it. existing: the target's status, links followed.
int refuseTarget(const std::string& hostPath, const EntryStatus& existing)
{
    (void)hostPath;
    if (existing.kind == EntryKind::Folder)
        return EISDIR;
    return 0;
}

} // namespace

std::string temporaryPathFor(const std::string& targetHostPath, int attempt)
{
    return folderOf(targetHostPath) + "/." + nameOf(targetHostPath).substr(0, kMaxNameInTemporary)
           + "." + std::to_string(::getpid()) + "-" + std::to_string(attempt) + ".tmp";
}

FileReplacement::~FileReplacement() { abandon(); }

int FileReplacement::begin(const std::string& hostPath)
{
    abandon();
    target_ = replacementTarget(sys_, hostPath);
    mode_ = kNewFileMode;
    EntryStatus status;
    if (const int error = sys_.statPath(target_, status); error == 0) {
        if (const int refused = refuseTarget(target_, status))
            return refused;
        mode_ = status.mode;
    } else if (error != ENOENT) {
        return error;
    }

    // Never an existing file: a leftover of a crashed run, or another program's temporary, is
    // not opened.
    int error = EEXIST;
    for (int attempt = 0; attempt < kTemporaryNameAttempts && error == EEXIST; ++attempt) {
        const std::string temporary = temporaryPathFor(target_, attempt);
        error = file_.open(temporary, OpenWrite | OpenCreate | OpenExclusive, kTemporaryMode);
        if (error == 0)
            temporary_ = temporary;
    }
    return error;
}

int FileReplacement::commit(Durability durability)
{
    if (const int error = finish(durability))
        return error;
    return replaceTarget(durability);
}

int FileReplacement::finish(Durability durability)
{
    if (temporary_.empty())
        return EBADF;
    int error = file_.changeMode(mode_);
    if (error == 0 && durability != Durability::Cached)
        error = file_.sync();
    // A delayed write error (a full disk on some file systems) shows up only at close.
    if (const int closeError = file_.close(); error == 0)
        error = closeError;
    if (error != 0)
        abandon();
    return error;
}

int FileReplacement::replaceTarget(Durability durability)
{
    if (temporary_.empty() || file_.isOpen())
        return EBADF;
    if (const int error = sys_.renamePath(temporary_, target_)) {
        abandon();
        return error;
    }
    temporary_.clear();

    // Makes the rename itself durable; the new file is already complete, so a failure here
    // changes nothing the user could act on.
    if (durability == Durability::OnDisk) {
        File folder(sys_);
        if (folder.open(folderOf(target_), OpenRead) == 0)
            folder.sync();
    }
    return 0;
}

void FileReplacement::abandon()
{
    file_.close();
    if (!temporary_.empty()) {
        sys_.unlinkPath(temporary_);
        temporary_.clear();
    }
}

int replaceFile(SystemCalls& sys, const std::string& hostPath, std::string_view bytes,
                Durability durability, std::optional<unsigned> mode)
{
    FileReplacement replacement(sys);
    if (const int error = replacement.begin(hostPath))
        return error;
    if (mode)
        replacement.setMode(*mode);
    if (const int error = replacement.file().writeAll(bytes))
        return error;
    return replacement.commit(durability);
}

void writeFileAtomically(SystemCalls& sys, const std::string& hostPath, std::string_view bytes,
                         std::string_view pathForMessage, Durability durability)
{
    if (const int error = replaceFile(sys, hostPath, bytes, durability))
        throw FileError::cannotWrite(std::string(pathForMessage), error);
}

int openForOverwrite(File& file, const std::string& hostPath)
{
    EntryStatus status;
    if (file.system().statPath(hostPath, status) == 0) {
        if (const int refused = refuseTarget(hostPath, status))
            return refused;
    }
    return file.open(hostPath, OpenWrite | OpenCreate | OpenTruncate, 0666);
}

int makeFolderAndParents(SystemCalls& sys, const std::string& hostFolder, unsigned mode)
{
    EntryStatus status;
    if (sys.statPath(hostFolder, status) == 0)
        return status.kind == EntryKind::Folder ? 0 : ENOTDIR;
    const std::size_t slash = hostFolder.find_last_of('/');
    if (slash != std::string::npos && slash > 0) {
        if (const int error = makeFolderAndParents(sys, hostFolder.substr(0, slash), mode))
            return error;
    }
    const int error = sys.makeFolder(hostFolder, mode);
    if (error != 0 && error != EEXIST)
        return error;
    // Made by this call or by someone else meanwhile: either way it must be a folder now.
    if (const int statError = sys.statPath(hostFolder, status))
        return statError;
    return status.kind == EntryKind::Folder ? 0 : ENOTDIR;
}

} // namespace vorpel
