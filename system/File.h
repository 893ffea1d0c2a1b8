#pragma once
// One open file descriptor, owned: closed on every way out, so no caller keeps a flag of its own
// to remember whether it still has to close. Every call goes through the SystemCalls seam and
// answers 0 or the errno of the failure, the way the seam does; the callers turn that into the
// program's messages (FileError, the copy's report, a silent false).
//
// Writing a file the user keeps goes through FileWriter.h, not through open() here: that is
// where the temporary file, the replacement and the checks before a write live.
#include "system/SystemCalls.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace vorpel {

class File {
public:
    explicit File(SystemCalls& sys) : sys_(sys) {}
    // Closes a descriptor still open; the error of that close is lost, so a writer calls
    // close() itself before it counts the data as stored.
    ~File();
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    // open(2). A descriptor already held is closed first.
    int open(const std::string& hostPath, unsigned flags, unsigned mode = 0);
    bool isOpen() const { return fd_ >= 0; }
    int descriptor() const { return fd_; }
    SystemCalls& system() const { return sys_; }

    // Reads up to size bytes; got == 0 at the end of the file.
    int read(char* buffer, std::size_t size, std::size_t& got);
    // Reads until size bytes are in or the file ends; got says how many arrived.
    int readFully(char* buffer, std::size_t size, std::size_t& got);
    // The same from offset, the file's own offset unchanged: for a thread that reads a part of
    // a file another thread is reading on from its offset.
    int readFullyAt(std::uint64_t offset, char* buffer, std::size_t size, std::size_t& got);
    // Writes every byte, handed to the system in pieces of at most kWritePiece. A write that
    // makes no progress and reports no error is EIO: it is never retried for ever.
    int writeAll(std::string_view bytes);
    int sync();
    int status(EntryStatus& out);
    int changeMode(unsigned mode);
    int setTimes(timespec accessed, timespec modified);
    // Releases the descriptor and answers the error of close(2): a delayed write error (a full
    // disk on a network file system) shows up only here. Closing a closed File answers 0.
    int close();

    // Texts are handed to the system in pieces of this size rather than megabytes at once: a
    // large write makes the kernel look for page cache blocks as large as the write, and finding
    // them (on a virtual machine, memory it has never used) cost ten times the copy itself.
    static constexpr std::size_t kWritePiece = 256 * 1024;

private:
    SystemCalls& sys_;
    int fd_ = -1;
};

} // namespace vorpel
