#pragma once
// The one test double of SystemCalls: the real calls, with chosen ones made to fail, cut short
// or counted. It makes the failures a test cannot provoke on a real file system (tests run as
// root, which ignores permission bits, and no disk fills up on request), and keeps every
// relative path inside the test's tree. Every field left at its default lets the real call run.
#include "system/SystemCalls.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace vorpel::test {

class FaultySystemCalls : public PosixSystemCalls {
public:
    // errno to return from each call; 0 lets the real call run.
    int openError = 0;
    int writeError = 0;
    int syncError = 0;
    int closeError = 0; // the descriptor is still released
    int renameError = 0;
    int changeModeError = 0;
    int readError = 0;
    // Opening one of these host paths fails with EACCES: root reads every file, so an unreadable
    // file has to be made this way.
    std::set<std::string> refusedOpens;
    // access(2) refuses writing these host paths (EACCES): root may write every folder, so a
    // folder the user may not write has to be made this way.
    std::set<std::string> unwritable;
    // A size reported for a path in place of its real one: a file far larger than memory,
    // without making one.
    std::map<std::string, std::uint64_t> claimedSizes;
    // When set, writeFile writes at most this many bytes per call.
    std::size_t writeChunk = 0;
    // When set, the bytes the disk still takes, for all files together: a write beyond them is
    // cut short, and the next one fails with ENOSPC, as on a disk that fills up.
    std::optional<std::uint64_t> diskSpace;
    // writeFile reports success but writes nothing.
    bool writesStall = false;
    // When set, the "current folder" every relative path starts from, so that no test changes
    // the process's own.
    std::optional<std::string> currentFolderOverride;
    // false: copyRange declines (ENOSYS), so a copy's data goes through readFile and writeFile,
    // where the failures above are injected. true: the kernel copies, as on the real system.
    bool kernelCopy = false;
    // Folder listings tell no kinds, as on a file system that leaves d_type unknown.
    bool listingTellsNoKinds = false;
    // With kernelCopy, copyRangeAt (the join's copy of unchanged pieces) copies this many bytes
    // in all, then answers rangeCopyError; a rangeCopyError of 0 then copies nothing, as for an
    // input that was cut short since it was read.
    std::optional<std::uint64_t> rangeCopyBudget;
    int rangeCopyError = 0;
    int rangeCopyCalls = 0;
    // readFileAt finds every file at its end, as for an input cut short after it was read.
    bool positionalReadsFindTheEnd = false;

    // Called where a written file is dropped from the page cache before it is read back: a test
    // changes the file there, as a failing disk or another writer would.
    std::function<void(int fd)> beforeReadBack;

    int openCalls = 0;
    int listFolderCalls = 0;
    int unlinkCalls = 0;
    int syncCalls = 0;
    // Every part of a file handed to the disk early (offset, size).
    std::vector<std::pair<std::uint64_t, std::uint64_t>> writebacks;
    int statCalls = 0;
    int lstatCalls = 0;

    int checkWriteAccess(const std::string& path) override
    {
        if (unwritable.count(path) != 0)
            return EACCES;
        return PosixSystemCalls::checkWriteAccess(path);
    }

    int lstatPath(const std::string& path, EntryStatus& out) override
    {
        ++lstatCalls;
        return PosixSystemCalls::lstatPath(path, out);
    }

    int openFile(const std::string& path, unsigned flags, unsigned mode, int& fd) override
    {
        ++openCalls;
        if (openError)
            return openError;
        if (refusedOpens.count(path) != 0)
            return EACCES;
        return PosixSystemCalls::openFile(path, flags, mode, fd);
    }
    int statPath(const std::string& path, EntryStatus& out) override
    {
        ++statCalls;
        const int rc = PosixSystemCalls::statPath(path, out);
        if (const auto claimed = claimedSizes.find(path); rc == 0 && claimed != claimedSizes.end())
            out.size = claimed->second;
        return rc;
    }
    int listFolder(const std::string& path, std::vector<std::string>& names) override
    {
        ++listFolderCalls;
        return PosixSystemCalls::listFolder(path, names);
    }
    int listFolderKinds(const std::string& path, std::vector<std::string>& names,
                        std::vector<std::optional<EntryKind>>& kinds) override
    {
        if (listingTellsNoKinds)
            return SystemCalls::listFolderKinds(path, names, kinds); // through listFolder
        ++listFolderCalls;
        return PosixSystemCalls::listFolderKinds(path, names, kinds);
    }
    int readFile(int fd, char* buffer, std::size_t size, std::size_t& got) override
    {
        return readError ? readError : PosixSystemCalls::readFile(fd, buffer, size, got);
    }
    int readFileAt(int fd, std::uint64_t offset, char* buffer, std::size_t size,
                   std::size_t& got) override
    {
        got = 0;
        if (readError)
            return readError;
        if (positionalReadsFindTheEnd)
            return 0;
        return PosixSystemCalls::readFileAt(fd, offset, buffer, size, got);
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
    int copyRange(int inFd, int outFd, std::size_t size, std::size_t& copied) override
    {
        if (kernelCopy)
            return PosixSystemCalls::copyRange(inFd, outFd, size, copied);
        copied = 0;
        return ENOSYS;
    }
    int copyRangeAt(int inFd, std::uint64_t inOffset, int outFd, std::size_t size,
                    std::size_t& copied) override
    {
        copied = 0;
        if (!kernelCopy)
            return ENOSYS;
        ++rangeCopyCalls;
        if (rangeCopyBudget) {
            if (*rangeCopyBudget == 0)
                return rangeCopyError;
            size = static_cast<std::size_t>(std::min<std::uint64_t>(size, *rangeCopyBudget));
        }
        const int error = PosixSystemCalls::copyRangeAt(inFd, inOffset, outFd, size, copied);
        if (error == 0 && rangeCopyBudget)
            *rangeCopyBudget -= copied;
        return error;
    }
    int startWriteback(int fd, std::uint64_t offset, std::uint64_t size) override
    {
        writebacks.emplace_back(offset, size);
        return PosixSystemCalls::startWriteback(fd, offset, size);
    }
    int dropCachedPages(int fd) override
    {
        if (beforeReadBack)
            beforeReadBack(fd);
        return PosixSystemCalls::dropCachedPages(fd);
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
