#include "system/FileWriter.h"

#include "core/FileError.h"

#include <cerrno>
#include <csignal>
#include <fstream>
#include <sstream>
#include <string_view>
#include <unistd.h>
#include <vector>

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
int refuseTarget(SystemCalls& sys, const std::string& hostPath, const EntryStatus& existing)
{
    if (existing.kind == EntryKind::Folder)
        return EISDIR;
    // A pipe, a device or a socket is no file the user keeps: writing into a pipe waits for a
    // reader for ever, "/dev/null" stores nothing while the write reports success, and a
    // replacement would put a plain file in the place of the device.
    if (existing.kind != EntryKind::File)
        return kNotARegularFile;
    // Read-only as on the lists' home system: a file whose owner may not write it is read-only
    // for everyone, the administrator (root, who passes every access check) included. A
    // replacement needs only the folder to be writable, so without this the file would be
    // replaced silently.
    if ((existing.mode & 0200) == 0)
        return EACCES;
    return sys.checkWriteAccess(hostPath);
}

bool allDigits(std::string_view text)
{
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// The process id in a name temporaryPathFor gives (".NAME.PID-ATTEMPT.tmp"), or 0 for any other
// name.
long temporaryOwner(std::string_view name)
{
    constexpr std::string_view suffix = ".tmp";
    if (name.size() < 2 + suffix.size() || name.front() != '.' || !name.ends_with(suffix))
        return 0;
    name.remove_suffix(suffix.size());
    const std::size_t dash = name.rfind('-');
    if (dash == std::string_view::npos || !allDigits(name.substr(dash + 1)))
        return 0;
    const std::size_t dot = name.rfind('.', dash);
    if (dot == std::string_view::npos || dot < 2
        || !allDigits(name.substr(dot + 1, dash - dot - 1)))
        return 0;
    const std::string_view pid = name.substr(dot + 1, dash - dot - 1);
    if (pid.size() > 9)
        return 0;
    return std::stol(std::string(pid));
}

// When this process started, as the system counts file times.
timespec processStart()
{
    // /proc/self/stat: field 22 is the start in clock ticks after boot; /proc/stat's "btime" is
    // the boot in seconds since the epoch.
    static const timespec start = [] {
        timespec result{0, 0};
        std::ifstream stat("/proc/self/stat");
        std::string line;
        std::getline(stat, line);
        const std::size_t end = line.rfind(')'); // the command name may hold blanks
        if (end == std::string::npos)
            return result;
        std::istringstream fields(line.substr(end + 2));
        std::string field;
        unsigned long long ticks = 0;
        for (int i = 3; i <= 22 && fields >> field; ++i) {
            if (i == 22)
                ticks = std::stoull(field);
        }
        std::ifstream system("/proc/stat");
        unsigned long long boot = 0;
        while (std::getline(system, line)) {
            if (line.rfind("btime ", 0) == 0)
                boot = std::stoull(line.substr(6));
        }
        const long perSecond = ::sysconf(_SC_CLK_TCK);
        if (boot == 0 || perSecond <= 0)
            return result;
        result.tv_sec =
            static_cast<time_t>(boot + ticks / static_cast<unsigned long long>(perSecond));
        return result;
    }();
    return start;
}

bool earlier(const timespec& a, const timespec& b)
{
    return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

} // namespace

void removeStaleTemporaries(SystemCalls& sys, const std::string& hostFolder)
{
    std::vector<std::string> names;
    if (sys.listFolder(hostFolder, names) != 0)
        return;
    const timespec started = processStart();
    for (const std::string& name : names) {
        const long owner = temporaryOwner(name);
        // Only a temporary whose writer has ended: never one being written now, by this process
        // or by another program still running. A process id the system has given again meanwhile
        // keeps the file; that leftover is harmless and stays named for what it is.
        if (owner <= 0 || owner == ::getpid() || ::kill(static_cast<pid_t>(owner), 0) == 0
            || errno != ESRCH)
            continue;
        const std::string path = hostFolder + "/" + name;
        EntryStatus status;
        if (sys.lstatPath(path, status) != 0 || status.kind != EntryKind::File
            || !earlier(status.modified, started))
            continue;
        sys.unlinkPath(path);
    }
}

int checkWritableTarget(SystemCalls& sys, const std::string& hostPath)
{
    EntryStatus status;
    if (const int error = sys.statPath(hostPath, status))
        return error == ENOENT ? 0 : error;
    return refuseTarget(sys, hostPath, status);
}

int checkReplaceable(SystemCalls& sys, const std::string& hostPath)
{
    const std::string target = replacementTarget(sys, hostPath);
    if (const int refused = checkWritableTarget(sys, target))
        return refused;
    return sys.checkWriteAccess(folderOf(target));
}

std::string temporaryPathFor(const std::string& targetHostPath, int attempt)
{
    return folderOf(targetHostPath) + "/." + nameOf(targetHostPath).substr(0, kMaxNameInTemporary)
        + "." + std::to_string(::getpid()) + "-" + std::to_string(attempt) + ".tmp";
}

FileReplacement::~FileReplacement()
{
    abandon();
}

int FileReplacement::begin(const std::string& hostPath)
{
    abandon();
    target_ = replacementTarget(sys_, hostPath);
    mode_ = kNewFileMode;
    EntryStatus status;
    if (const int error = sys_.statPath(target_, status); error == 0) {
        if (const int refused = refuseTarget(sys_, target_, status))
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
    removeStaleTemporaries(sys, folderOf(replacementTarget(sys, hostPath)));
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
    if (const int refused = checkWritableTarget(file.system(), hostPath))
        return refused;
    removeStaleTemporaries(file.system(), folderOf(hostPath));
    // Should a pipe take the name between the check and the open, the open returns at once
    // (ENXIO without a reader) instead of waiting; what was opened is checked again. A pipe or a
    // device ignores the truncation.
    const int error =
        file.open(hostPath, OpenWrite | OpenCreate | OpenTruncate | OpenNonBlocking, 0666);
    if (error != 0)
        return error == ENXIO ? kNotARegularFile : error;
    EntryStatus opened;
    if (const int statusError = file.status(opened)) {
        file.close();
        return statusError;
    }
    if (opened.kind != EntryKind::File) {
        file.close();
        return kNotARegularFile;
    }
    return 0;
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
