/*
 * Carries one descriptor from open() to close(), with fd_ at -1 while none is held. Both full
 * reads share one loop and differ only in the system call they repeat, while writeAll() loops over
 * what is left to write. A failure part way returns its errno at once and undoes nothing already
 * read or written.
 */
#include "system/File.h"

#include <algorithm>
#include <cerrno>

namespace vorpel {

File::~File()
{
    if (fd_ >= 0)
        sys_.closeFile(fd_);
}

int File::open(const std::string& hostPath, unsigned flags, unsigned mode)
{
    close();
    int fd = -1;
    if (const int error = sys_.openFile(hostPath, flags, mode, fd))
        return error;
    // Set only on success: after a failed open the File holds nothing and isOpen() is false.
    fd_ = fd;
    return 0;
}

int File::read(char* buffer, std::size_t size, std::size_t& got)
{
    got = 0;
    return sys_.readFile(fd_, buffer, size, got);
}

namespace {

// Reads until size bytes are in or the file ends; readMore(done, piece) reads the next part,
// done bytes in.
template <typename ReadMore>
int readUntilFullOrEnd(std::size_t size, std::size_t& got, ReadMore readMore)
{
    got = 0;
    while (got < size) {
        std::size_t piece = 0;
        if (const int error = readMore(got, piece))
            return error;
        if (piece == 0)
            break; // the file ended (or shrank since it was measured)
        // The running total is also where the next piece goes: with size 100 and a first piece of
        // 60, the second call starts at 60 and asks for 40.
        got += piece;
    }
    return 0;
}

} // namespace

int File::readFully(char* buffer, std::size_t size, std::size_t& got)
{
    return readUntilFullOrEnd(size, got, [&](std::size_t done, std::size_t& piece) {
        return sys_.readFile(fd_, buffer + done, size - done, piece);
    });
}

int File::readFullyAt(std::uint64_t offset, char* buffer, std::size_t size, std::size_t& got)
{
    return readUntilFullOrEnd(size, got, [&](std::size_t done, std::size_t& piece) {
        return sys_.readFileAt(fd_, offset + done, buffer + done, size - done, piece);
    });
}

int File::writeAll(std::string_view bytes)
{
    while (!bytes.empty()) {
        std::size_t written = 0;
        const std::size_t piece = std::min(bytes.size(), kWritePiece);
        if (const int error = sys_.writeFile(fd_, bytes.data(), piece, written))
            return error;
        if (written == 0)
            return EIO; // no progress and no error: never spin on it
        bytes.remove_prefix(written);
    }
    return 0;
}

int File::sync()
{
    return sys_.syncFile(fd_);
}

int File::status(EntryStatus& out)
{
    return sys_.statFile(fd_, out);
}

int File::changeMode(unsigned mode)
{
    return sys_.changeMode(fd_, mode);
}

int File::setTimes(timespec accessed, timespec modified)
{
    return sys_.setFileTimes(fd_, accessed, modified);
}

int File::close()
{
    if (fd_ < 0)
        return 0;
    const int fd = fd_;
    // Cleared before the system call, so that a close that fails is not repeated by the destructor
    // on a number the system may have reused.
    fd_ = -1;
    return sys_.closeFile(fd);
}

} // namespace vorpel
