#pragma once
// Maps the program's Windows paths ("D:\NC\TW\O9500.NC0", code page 932) onto the host file
// system the way Windows would have understood them: drive map, "\" and "/" separators, "." and
// ".." folded, trailing blanks and dots ignored, names compared ignoring case (exact match
// first), regular-file test. Host paths are UTF-8.
#include "platform/DriveMap.h"
#include "platform/SystemCalls.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace vorpel {

class DirectoryCache;

class FileNamespace {
public:
    FileNamespace(DriveMap drives, SystemCalls& system);
    ~FileNamespace();
    FileNamespace(const FileNamespace&) = delete;
    FileNamespace& operator=(const FileNamespace&) = delete;

    // Host path of the existing entry the program path names, or none.
    std::optional<std::string> resolve(std::string_view programPath) const;
    // A regular file exists there (symbolic links followed; a folder does not count).
    bool isFile(std::string_view programPath) const;
    bool isFolder(std::string_view programPath) const;
    // Host path at which to create the program path: the existing part resolved as above,
    // the rest with the names as written. None when the path cannot be mapped (no drive).
    std::optional<std::string> hostPathForCreate(std::string_view programPath) const;
    // A host path coming in (dialogs, drops, command line) as a program path: the drive whose
    // folder is the longest prefix wins.
    std::string toProgramPath(std::string_view hostPath) const;

    // While a scope lives, folder listings are read once and reused: the scan, copy and join
    // look up thousands of paths in the same few folders.
    class CacheScope {
    public:
        explicit CacheScope(const FileNamespace& owner);
        ~CacheScope();
        CacheScope(const CacheScope&) = delete;
        CacheScope& operator=(const CacheScope&) = delete;

    private:
        const FileNamespace& owner_;
    };

    const DriveMap& drives() const { return drives_; }
    SystemCalls& system() const { return system_; }

private:
    friend class CacheScope;
    // The host name in hostFolder that a program name stands for, or none.
    std::optional<std::string> findName(const std::string& hostFolder,
                                        const std::string& programName) const;

    DriveMap drives_;
    SystemCalls& system_;
    mutable std::unique_ptr<DirectoryCache> cache_; // set while a CacheScope lives
    mutable int cacheDepth_ = 0;
};

} // namespace vorpel
