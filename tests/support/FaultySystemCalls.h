#pragma once
// The real system calls, with chosen ones made to fail or counted: failures that a test cannot
// provoke on a real file system (tests run as root, which ignores permission bits).
#include "platform/SystemCalls.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <optional>
#include <string>

namespace vorpel::test {

class FaultySystemCalls : public PosixSystemCalls {
public:
    // errno to return from each call; 0 lets the real call run.
    int writeError = 0;
    int syncError = 0;
    int closeError = 0;
    int renameError = 0;
    int changeModeError = 0;
    int readError = 0;
    // When set, writeFile writes at most this many bytes per call.
    std::size_t writeChunk = 0;
    // When set, the bytes the disk still takes, for all files together: a write beyond them is
    // cut short, and the next one fails with ENOSPC, as on a disk that fills up.
    std::optional<std::uint64_t> diskSpace;
    // writeFile reports success but writes nothing.
    bool writesStall = false;
    // When set, the "current folder" every relative path starts from.
    std::optional<std::string> currentFolderOverride;

    int listFolderCalls = 0;
    int unlinkCalls = 0;
    int syncCalls = 0;

    int listFolder(const std::string& path, std::vector<std::string>& names) override
    {
        ++listFolderCalls;
        return PosixSystemCalls::listFolder(path, names);
    }
    int readFile(int fd, char* buffer, std::size_t size, std::size_t& got) override
    {
        return readError ? readError : PosixSystemCalls::readFile(fd, buffer, size, got);
    }
    int writeFile(int fd, const char* data, std::size_t size, std::size_t& written) override
    {
        if (writeError)
            return writeError;
        if (writesStall) {
            written = 0;
            return 0;
        }
        if (writeChunk)
            size = std::min(size, writeChunk);
        if (diskSpace) {
            if (*diskSpace == 0)
                return ENOSPC;
            size = static_cast<std::size_t>(std::min<std::uint64_t>(size, *diskSpace));
        }
        const int error = PosixSystemCalls::writeFile(fd, data, size, written);
        if (error == 0 && diskSpace)
            *diskSpace -= written;
        return error;
    }
    // Data always goes through readFile and writeFile here, where failures are injected.
    int copyRange(int, int, std::size_t, std::size_t& copied) override
    {
        copied = 0;
        return ENOSYS;
    }
    int syncFile(int fd) override
    {
        ++syncCalls;
        return syncError ? syncError : PosixSystemCalls::syncFile(fd);
    }
    int closeFile(int fd) override
    {
        const int real = PosixSystemCalls::closeFile(fd); // never leak the descriptor
        return closeError ? closeError : real;
    }
    int changeMode(int fd, unsigned mode) override
    {
        return changeModeError ? changeModeError : PosixSystemCalls::changeMode(fd, mode);
    }
    int renamePath(const std::string& from, const std::string& to) override
    {
        return renameError ? renameError : PosixSystemCalls::renamePath(from, to);
    }
    int unlinkPath(const std::string& path) override
    {
        ++unlinkCalls;
        return PosixSystemCalls::unlinkPath(path);
    }
    int currentFolder(std::string& out) override
    {
        if (!currentFolderOverride)
            return PosixSystemCalls::currentFolder(out);
        out = *currentFolderOverride;
        return 0;
    }
};

} // namespace vorpel::test
