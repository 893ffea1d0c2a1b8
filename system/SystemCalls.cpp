/*
 * Makes the Linux file calls behind the SystemCalls interface and hands their errors back as
 * return values. A failing call's errno is read at once, before a later call can overwrite it.
 * Opening, reading, writing and range copying start again when a signal interrupts them, and one
 * call may move fewer bytes than asked, so callers loop on the count. Out-parameters differ on
 * failure: the stat calls leave theirs untouched, while a folder listing may hold the names read
 * so far.
 */
#include "system/SystemCalls.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace vorpel {
namespace {

EntryKind kindOf(mode_t mode)
{
    if (S_ISREG(mode))
        return EntryKind::File;
    if (S_ISDIR(mode))
        return EntryKind::Folder;
    // stat has already followed a link, so this case is met through lstat.
    if (S_ISLNK(mode))
        return EntryKind::Link;
    return EntryKind::Other;
}

void fill(const struct stat& st, EntryStatus& out)
{
    out.kind = kindOf(st.st_mode);
    out.size = static_cast<std::uint64_t>(st.st_size);
    // Drops the file type and keeps the permission, setuid, setgid and sticky bits: 0100644
    // becomes 0644.
    out.mode = static_cast<unsigned>(st.st_mode & 07777);
    out.device = static_cast<std::uint64_t>(st.st_dev);
    out.inode = static_cast<std::uint64_t>(st.st_ino);
    out.accessed = st.st_atim;
    out.modified = st.st_mtim;
    out.changed = st.st_ctim;
}

// The system call has to be the argument itself, so that nothing runs between its failure and the
// reading of errno.
int result(int rc)
{
    return rc == 0 ? 0 : errno;
}

// A read or write, made again when a signal interrupts it before any byte moved: 0 and the
// count of bytes moved, or the errno.
template <typename Transfer>
int transferred(Transfer transfer, std::size_t& count)
{
    ssize_t n;
    do {
        n = transfer();
    } while (n < 0 && errno == EINTR);
    if (n < 0)
        return errno;
    // A short count is a success too; on failure count keeps its old value.
    count = static_cast<std::size_t>(n);
    return 0;
}

} // namespace

int PosixSystemCalls::statPath(const std::string& path, EntryStatus& out)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return errno;
    fill(st, out);
    return 0;
}

int PosixSystemCalls::lstatPath(const std::string& path, EntryStatus& out)
{
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0)
        return errno;
    fill(st, out);
    return 0;
}

namespace {

std::optional<EntryKind> listedKind(unsigned char type)
{
    switch (type) {
    case DT_REG:
        return EntryKind::File;
    case DT_DIR:
        return EntryKind::Folder;
    case DT_LNK:
        return EntryKind::Link;
    case DT_UNKNOWN:
        return std::nullopt; // the file system does not say: a stat will
    // Pipes, sockets and devices, as kindOf would class them.
    default:
        return EntryKind::Other;
    }
}

// When kinds is given, kinds[i] belongs to names[i]: both are cleared together, and a skipped
// entry is added to neither.
int readFolder(const std::string& path, std::vector<std::string>& names,
               std::vector<std::optional<EntryKind>>* kinds)
{
    names.clear();
    if (kinds)
        kinds->clear();
    // Closes the folder on every way out; the returned errno is copied before closedir runs, so
    // closing cannot change it.
    std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(path.c_str()), &::closedir);
    if (!dir)
        return errno;
    for (;;) {
        // readdir returns null both at the end and on an error, and leaves errno alone at the end.
        // Zeroed before each call, errno is then 0 for a complete listing.
        errno = 0;
        const dirent* entry = ::readdir(dir.get());
        if (entry == nullptr)
            return errno;
        const std::string_view name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        // Copied now, because the next readdir may overwrite the entry that name points into.
        names.emplace_back(name);
        if (kinds)
            kinds->push_back(listedKind(entry->d_type));
    }
}

} // namespace

int PosixSystemCalls::listFolder(const std::string& path, std::vector<std::string>& names)
{
    return readFolder(path, names, nullptr);
}

int PosixSystemCalls::listFolderKinds(const std::string& path, std::vector<std::string>& names,
                                      std::vector<std::optional<EntryKind>>& kinds)
{
    return readFolder(path, names, &kinds);
}

int PosixSystemCalls::openFile(const std::string& path, unsigned flags, unsigned mode, int& fd)
{
    // Access is read-only or write-only, never both. OpenWrite | OpenCreate | OpenExclusive (1 + 2
    // + 4 = 7) gives O_WRONLY | O_CREAT | O_EXCL.
    int osFlags = (flags & OpenWrite) ? O_WRONLY : O_RDONLY;
    if (flags & OpenCreate)
        osFlags |= O_CREAT;
    if (flags & OpenExclusive)
        osFlags |= O_EXCL;
    if (flags & OpenTruncate)
        osFlags |= O_TRUNC;
    if (flags & OpenNonBlocking)
        osFlags |= O_NONBLOCK;
    // Keeps the descriptor from being inherited by a program started with exec.
    osFlags |= O_CLOEXEC;
    int opened;
    do {
        // mode counts only when the call creates the file, and the umask takes bits away from it.
        opened = ::open(path.c_str(), osFlags, static_cast<mode_t>(mode));
    } while (opened < 0 && errno == EINTR);
    if (opened < 0)
        return errno;
    fd = opened;
    return 0;
}

int PosixSystemCalls::readFile(int fd, char* buffer, std::size_t size, std::size_t& got)
{
    return transferred([&] { return ::read(fd, buffer, size); }, got);
}

int PosixSystemCalls::readFileAt(int fd, std::uint64_t offset, char* buffer, std::size_t size,
                                 std::size_t& got)
{
    return transferred([&] { return ::pread(fd, buffer, size, static_cast<off_t>(offset)); }, got);
}

int PosixSystemCalls::writeFile(int fd, const char* data, std::size_t size, std::size_t& written)
{
    return transferred([&] { return ::write(fd, data, size); }, written);
}

int PosixSystemCalls::syncFile(int fd)
{
    return result(::fsync(fd));
}

int PosixSystemCalls::closeFile(int fd)
{
    // A close interrupted by a signal has still released the descriptor on Linux: no retry.
    const int rc = ::close(fd);
    // Other errors, such as EIO from a delayed write, are still reported.
    return rc == 0 || errno == EINTR ? 0 : errno;
}

int PosixSystemCalls::statFile(int fd, EntryStatus& out)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return errno;
    fill(st, out);
    return 0;
}

int PosixSystemCalls::changeMode(int fd, unsigned mode)
{
    return result(::fchmod(fd, static_cast<mode_t>(mode)));
}

int PosixSystemCalls::setFileTimes(int fd, timespec accessed, timespec modified)
{
    // futimens takes the access time first, then the modification time.
    const timespec times[2] = {accessed, modified};
    return result(::futimens(fd, times));
}

int PosixSystemCalls::renamePath(const std::string& from, const std::string& to)
{
    // An existing file at the new name is replaced in one step; another file system gives EXDEV.
    return result(::rename(from.c_str(), to.c_str()));
}

int PosixSystemCalls::unlinkPath(const std::string& path)
{
    return result(::unlink(path.c_str()));
}

int PosixSystemCalls::makeFolder(const std::string& path, unsigned mode)
{
    return result(::mkdir(path.c_str(), static_cast<mode_t>(mode)));
}

int PosixSystemCalls::checkWriteAccess(const std::string& path)
{
    return ::access(path.c_str(), W_OK) == 0 ? 0 : errno;
}

int PosixSystemCalls::realPath(const std::string& path, std::string& out)
{
    // Given a null buffer, realpath allocates the result with malloc, hence free.
    std::unique_ptr<char, void (*)(void*)> resolved(::realpath(path.c_str(), nullptr), &std::free);
    if (!resolved)
        return errno;
    out = resolved.get();
    return 0;
}

int PosixSystemCalls::currentFolder(std::string& out)
{
    std::unique_ptr<char, void (*)(void*)> folder(::getcwd(nullptr, 0), &std::free);
    if (!folder)
        return errno;
    out = folder.get();
    return 0;
}

namespace {

// copy_file_range(2) from the input's own offset (inOffset null) or from *inOffset.
int copyFileRange(int inFd, loff_t* inOffset, int outFd, std::size_t size, std::size_t& copied)
{
    ssize_t n;
    do {
        // The null output offset makes the kernel write at outFd's own position and advance it.
        n = ::copy_file_range(inFd, inOffset, outFd, nullptr, size, 0);
    } while (n < 0 && errno == EINTR);
    if (n < 0) {
        copied = 0;
        return errno;
    }
    copied = static_cast<std::size_t>(n);
    return 0;
}

} // namespace

int PosixSystemCalls::copyRange(int inFd, int outFd, std::size_t size, std::size_t& copied)
{
    return copyFileRange(inFd, nullptr, outFd, size, copied);
}

int PosixSystemCalls::copyRangeAt(int inFd, std::uint64_t inOffset, int outFd, std::size_t size,
                                  std::size_t& copied)
{
    // The kernel advances this local copy, not the caller's value: after 1000 bytes from 4096, the
    // caller must pass 5096 next.
    auto offset = static_cast<loff_t>(inOffset);
    return copyFileRange(inFd, &offset, outFd, size, copied);
}

int PosixSystemCalls::startWriteback(int fd, std::uint64_t offset, std::uint64_t size)
{
    // Starts writing data pages only, so it does not replace syncFile for durability.
    if (::sync_file_range(fd, static_cast<off_t>(offset), static_cast<off_t>(size),
                          SYNC_FILE_RANGE_WRITE)
        != 0)
        return errno;
    return 0;
}

int PosixSystemCalls::dropCachedPages(int fd)
{
    // posix_fadvise returns the error number itself and does not set errno, so result() would not
    // fit. Length 0 means up to the end of the file.
    return ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
}

int PosixSystemCalls::duplicateFile(int fd, int& out)
{
    // On failure out becomes -1. The duplicate shares its file offset with fd, so a plain read on
    // one moves the other.
    out = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    return out < 0 ? errno : 0;
}

} // namespace vorpel
