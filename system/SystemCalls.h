#pragma once
// The seam for every system call the system services make on files, so that a test can make any
// one of them fail. Each call returns 0 on success or the errno value of the failure; results
// come back through out-parameters.
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

namespace vorpel {

enum class EntryKind { File, Folder, Link, Other };

struct EntryStatus {
    EntryKind kind = EntryKind::Other;
    std::uint64_t size = 0;
    unsigned mode = 0;        // permission bits (07777)
    std::uint64_t device = 0; // with inode: tells whether two paths are the same file
    std::uint64_t inode = 0;
    timespec accessed{};
    timespec modified{};
    timespec changed{}; // of the status (ctime): moves with every write, chmod, link or rename
};

// Flags for openFile; combined with "|".
enum OpenFlags : unsigned {
    OpenRead = 0,
    OpenWrite = 1u << 0,
    OpenCreate = 1u << 1,
    OpenExclusive = 1u << 2, // with OpenCreate: fail with EEXIST when the name exists
    OpenTruncate = 1u << 3,
    // O_NONBLOCK: opening a pipe or a device returns at once instead of waiting for the other
    // side. Reading and writing a regular file are not changed by it.
    OpenNonBlocking = 1u << 4,
};

class SystemCalls {
public:
    virtual ~SystemCalls() = default;

    // stat(2): follows symbolic links.
    virtual int statPath(const std::string& path, EntryStatus& out) = 0;
    // lstat(2): a symbolic link is reported as EntryKind::Link.
    virtual int lstatPath(const std::string& path, EntryStatus& out) = 0;
    // The names in a folder, without "." and "..", in the order the system gives them.
    virtual int listFolder(const std::string& path, std::vector<std::string>& names) = 0;
    // The same names, each with its kind as the listing tells it without a stat (a symbolic
    // link is Link, whatever it points to), or none where the file system does not say.
    virtual int listFolderKinds(const std::string& path, std::vector<std::string>& names,
                                std::vector<std::optional<EntryKind>>& kinds)
    {
        const int error = listFolder(path, names);
        kinds.assign(names.size(), std::nullopt);
        return error;
    }

    virtual int openFile(const std::string& path, unsigned flags, unsigned mode, int& fd) = 0;
    // Reads up to size bytes; got == 0 at the end of the file. EINTR is retried inside.
    virtual int readFile(int fd, char* buffer, std::size_t size, std::size_t& got) = 0;
    // pread(2): up to size bytes from offset, the file's own offset unchanged; got == 0 at the
    // end of the file.
    virtual int readFileAt(int fd, std::uint64_t offset, char* buffer, std::size_t size,
                           std::size_t& got) = 0;
    // Writes up to size bytes; written may be less than size. EINTR is retried inside.
    virtual int writeFile(int fd, const char* data, std::size_t size, std::size_t& written) = 0;
    virtual int syncFile(int fd) = 0;
    virtual int closeFile(int fd) = 0;
    virtual int statFile(int fd, EntryStatus& out) = 0;
    virtual int changeMode(int fd, unsigned mode) = 0;                          // fchmod
    virtual int setFileTimes(int fd, timespec accessed, timespec modified) = 0; // futimens

    virtual int renamePath(const std::string& from, const std::string& to) = 0;
    virtual int unlinkPath(const std::string& path) = 0;
    virtual int makeFolder(const std::string& path, unsigned mode) = 0;
    // realpath(3).
    virtual int realPath(const std::string& path, std::string& out) = 0;
    // access(2) with W_OK: whether this process may write the file (root may write any file).
    virtual int checkWriteAccess(const std::string& path) = 0;
    // getcwd(3).
    virtual int currentFolder(std::string& out) = 0;
    // copy_file_range(2) from the current offsets: the copy stays inside the kernel. A system
    // (or test double) without it answers ENOSYS, and callers copy blocks through readFile and
    // writeFile instead, where a test can make them fail.
    virtual int copyRange(int inFd, int outFd, std::size_t size, std::size_t& copied)
    {
        (void)inFd;
        (void)outFd;
        (void)size;
        copied = 0;
        return ENOSYS;
    }
    // copy_file_range(2) of size bytes of the input from inOffset (its own offset unchanged) to
    // the output at its current offset, which moves on by what was copied. copied == 0 with no
    // error: the input ends before inOffset. A system (or test double) without it answers
    // ENOSYS, and the caller writes the bytes it already holds instead.
    virtual int copyRangeAt(int inFd, std::uint64_t inOffset, int outFd, std::size_t size,
                            std::size_t& copied)
    {
        (void)inFd;
        (void)inOffset;
        (void)outFd;
        (void)size;
        copied = 0;
        return ENOSYS;
    }
    // sync_file_range(2) with SYNC_FILE_RANGE_WRITE: starts storing that part of the file on
    // the disk without waiting for it. Only advice: a system without it answers ENOSYS.
    virtual int startWriteback(int fd, std::uint64_t offset, std::uint64_t size)
    {
        (void)fd;
        (void)offset;
        (void)size;
        return ENOSYS;
    }
    // posix_fadvise(POSIX_FADV_DONTNEED) over the whole file: its clean pages leave the page
    // cache, so the next read comes from the device. Only advice: ENOSYS where not supported.
    virtual int dropCachedPages(int fd)
    {
        (void)fd;
        return ENOSYS;
    }
    // fcntl(F_DUPFD_CLOEXEC): a second descriptor of the same open file, for a thread that reads
    // it with pread while another copies from it.
    virtual int duplicateFile(int fd, int& out) = 0;
};

// Errors by which the kernel declines to copy between this pair of files (another file system,
// an old kernel, a file system or a kind of file without it): the bytes then go through this
// process instead.
inline bool kernelCopyDeclined(int rc)
{
    return rc == EXDEV || rc == ENOSYS || rc == EINVAL || rc == EOPNOTSUPP || rc == EBADF;
}

// The real calls.
class PosixSystemCalls : public SystemCalls {
public:
    int statPath(const std::string& path, EntryStatus& out) override;
    int lstatPath(const std::string& path, EntryStatus& out) override;
    int listFolder(const std::string& path, std::vector<std::string>& names) override;
    int listFolderKinds(const std::string& path, std::vector<std::string>& names,
                        std::vector<std::optional<EntryKind>>& kinds) override;
    int openFile(const std::string& path, unsigned flags, unsigned mode, int& fd) override;
    int readFile(int fd, char* buffer, std::size_t size, std::size_t& got) override;
    int readFileAt(int fd, std::uint64_t offset, char* buffer, std::size_t size,
                   std::size_t& got) override;
    int writeFile(int fd, const char* data, std::size_t size, std::size_t& written) override;
    int syncFile(int fd) override;
    int closeFile(int fd) override;
    int statFile(int fd, EntryStatus& out) override;
    int changeMode(int fd, unsigned mode) override;
    int setFileTimes(int fd, timespec accessed, timespec modified) override;
    int renamePath(const std::string& from, const std::string& to) override;
    int unlinkPath(const std::string& path) override;
    int makeFolder(const std::string& path, unsigned mode) override;
    int realPath(const std::string& path, std::string& out) override;
    int checkWriteAccess(const std::string& path) override;
    int currentFolder(std::string& out) override;
    int copyRange(int inFd, int outFd, std::size_t size, std::size_t& copied) override;
    int copyRangeAt(int inFd, std::uint64_t inOffset, int outFd, std::size_t size,
                    std::size_t& copied) override;
    int startWriteback(int fd, std::uint64_t offset, std::uint64_t size) override;
    int dropCachedPages(int fd) override;
    int duplicateFile(int fd, int& out) override;
};

} // namespace vorpel
