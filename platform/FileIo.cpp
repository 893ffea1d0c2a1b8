#include "platform/FileIo.h"

#include "core/FileError.h"

#include <cerrno>
#include <unistd.h>

namespace vorpel {
namespace {

constexpr std::size_t kReadChunk = 1 << 16;
constexpr unsigned kNewFileMode = 0644;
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

// The file a replacement must land on: a symbolic link is kept and its target replaced.
std::string replacementTarget(SystemCalls& sys, const std::string& hostPath)
{
    EntryStatus status;
    std::string target;
    if (sys.lstatPath(hostPath, status) == 0 && status.kind == EntryKind::Link
        && sys.realPath(hostPath, target) == 0)
        return target;
    return hostPath;
}

int writeAll(SystemCalls& sys, int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        std::size_t written = 0;
        if (const int error = sys.writeFile(fd, bytes.data(), bytes.size(), written))
            return error;
        if (written == 0)
            return EIO; // no progress and no error: never spin on it
        bytes.remove_prefix(written);
    }
    return 0;
}

} // namespace

std::string readHostFile(SystemCalls& sys, const std::string& hostPath,
                         std::string_view programPathForMessage)
{
    std::string bytes;
    readHostFileInto(sys, hostPath, programPathForMessage, bytes);
    return bytes;
}

void readHostFileInto(SystemCalls& sys, const std::string& hostPath,
                      std::string_view programPathForMessage, std::string& bytes)
{
    const auto fail = [&](int error) {
        return FileError::cannotOpen(std::string(programPathForMessage), error);
    };
    EntryStatus status;
    if (const int error = sys.statPath(hostPath, status))
        throw fail(error);
    if (status.kind == EntryKind::Folder)
        throw fail(EISDIR);
    // A pipe or a device could block the program for ever: only regular files are read.
    if (status.kind != EntryKind::File)
        throw fail(EINVAL);

    int fd = -1;
    if (const int error = sys.openFile(hostPath, OpenRead, 0, fd))
        throw fail(error);
    // Read straight into the result: joined files are megabytes long. A file that grows while
    // it is read is read to its new end. Room for one more chunk is kept from the start so that
    // the read which finds the end does not move megabytes to a larger block.
    const auto expected = static_cast<std::size_t>(status.size);
    bytes.reserve(expected + kReadChunk);
    bytes.resize(expected);
    std::size_t filled = 0;
    for (;;) {
        if (filled == bytes.size())
            bytes.resize(filled + kReadChunk);
        std::size_t got = 0;
        if (const int error = sys.readFile(fd, bytes.data() + filled, bytes.size() - filled, got)) {
            sys.closeFile(fd);
            throw fail(error);
        }
        if (got == 0)
            break;
        filled += got;
    }
    bytes.resize(filled);
    sys.closeFile(fd);
}

std::string readProgramFile(const FileNamespace& files, std::string_view programPath)
{
    std::string bytes;
    readProgramFileInto(files, programPath, bytes);
    return bytes;
}

void readProgramFileInto(const FileNamespace& files, std::string_view programPath, std::string& bytes)
{
    const std::optional<std::string> hostPath = files.resolve(programPath);
    if (!hostPath)
        throw FileError::cannotOpen(std::string(programPath), ENOENT);
    readHostFileInto(files.system(), *hostPath, programPath, bytes);
}

void writeFileAtomically(SystemCalls& sys, const std::string& hostPath, std::string_view bytes,
                         std::string_view pathForMessage, Durability durability)
{
    const bool onDisk = durability == Durability::OnDisk;
    const auto fail = [&](int error) {
        return FileError::cannotWrite(std::string(pathForMessage), error);
    };
    const std::string target = replacementTarget(sys, hostPath);

    unsigned mode = kNewFileMode;
    EntryStatus status;
    if (const int error = sys.statPath(target, status); error == 0) {
        if (status.kind == EntryKind::Folder)
            throw fail(EISDIR);
        mode = status.mode;
    } else if (error != ENOENT) {
        throw fail(error);
    }

    // The temporary lies beside the target so that the rename stays on one file system and
    // replaces the old file in one step.
    const std::string folder = folderOf(target);
    const std::string name = nameOf(target).substr(0, kMaxNameInTemporary);
    std::string temporary;
    int fd = -1;
    int openError = EEXIST;
    for (int attempt = 0; attempt < kTemporaryNameAttempts && openError == EEXIST; ++attempt) {
        temporary = folder + "/." + name + "." + std::to_string(::getpid()) + "-"
                    + std::to_string(attempt) + ".tmp";
        openError = sys.openFile(temporary, OpenWrite | OpenCreate | OpenExclusive, mode, fd);
    }
    if (openError != 0)
        throw fail(openError);

    bool open = true;
    int error = sys.changeMode(fd, mode); // the umask must not narrow the kept mode
    if (error == 0)
        error = writeAll(sys, fd, bytes);
    if (error == 0 && onDisk)
        error = sys.syncFile(fd);
    if (error == 0) {
        open = false;
        error = sys.closeFile(fd);
    }
    if (error == 0)
        error = sys.renamePath(temporary, target);
    if (error != 0) {
        if (open)
            sys.closeFile(fd);
        sys.unlinkPath(temporary);
        throw fail(error);
    }

    // Make the rename itself durable; the new file is already complete, so a failure here
    // changes nothing the user could act on.
    int folderFd = -1;
    if (onDisk && sys.openFile(folder, OpenRead, 0, folderFd) == 0) {
        sys.syncFile(folderFd);
        sys.closeFile(folderFd);
    }
}

} // namespace vorpel
