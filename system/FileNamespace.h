#pragma once
// Maps the program's Windows paths ("D:\NC\TW\O9500.NC0", code page 932) onto the host file
// system the way Windows would have understood them: drive map, "\" and "/" separators, "." and
// ".." folded, trailing blanks and dots ignored, names compared ignoring case (exact match
// first), regular-file test. Host paths are UTF-8.
#include "system/DriveMap.h"
#include "system/SystemCalls.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace vorpel {

class DirectoryCache;
struct ParsedPath;

// Why a host path coming in has no program path of its own.
struct HostPathRefusal {
    std::string hostName;  // the host name (UTF-8) to blame; empty when the whole path is
    std::string character; // the character of hostName code page 932 lacks or turns into another
    std::string becomes;   // what that character would come back as; empty when it has no form
    std::string otherName; // the host name the program path would reach instead
};

struct IncomingPath {
    std::string programPath;                // set when the path is accepted
    std::optional<HostPathRefusal> refusal; // set when it is refused
    bool accepted() const { return !refusal.has_value(); }
};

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
    // The host path of the regular file the program path names (symbolic links followed), or
    // none: isFile and resolve in one lookup, for the scan of a long list.
    std::optional<std::string> resolveFile(std::string_view programPath) const;
    bool isFolder(std::string_view programPath) const;
    // Host path at which to create the program path: the existing part resolved as above,
    // the rest with the names as written. None when the path cannot be mapped (no drive).
    std::optional<std::string> hostPathForCreate(std::string_view programPath) const;
    // A host path coming in (dialogs, drops, command line) as a program path: the drive whose
    // folder is the longest prefix wins. Every conversion is checked by converting back: a host
    // path that the program path would not name again (a name code page 932 cannot hold, "¥" or
    // "‾" that would become "\" or "~", a trailing dot the lookup ignores, another file that
    // differs only in letter case) has no program path, and refusal says why.
    IncomingPath checkIncoming(std::string_view hostPath) const;
    // The program path, or none when checkIncoming refuses the host path.
    std::optional<std::string> toProgramPath(std::string_view hostPath) const;
    // The program path, or UnusablePathError naming the host path: the one check every entry
    // point (command line, open and save dialogs, drop, folder browser, picker) goes through,
    // so nothing is loaded, created or written for a path the program cannot name.
    std::string incomingProgramPath(std::string_view hostPath) const;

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

    // A name found in a folder, with its kind when the folder listing told it.
    struct FoundName {
        std::string hostName;
        std::optional<EntryKind> listedKind;
    };

private:
    friend class CacheScope;
    // listedKind, when given, receives the kind the folder listing told for the last name
    // looked up (none when it told none, or nothing was looked up).
    std::optional<std::string> resolveParsed(const ParsedPath& parsed,
                                             std::optional<EntryKind>* listedKind = nullptr) const;
    // The host path spelled exactly as the program path, when it exists (one stat), outside
    // any cache scope; status receives what stat reported.
    std::optional<std::string> exactMatch(const ParsedPath& parsed, EntryStatus& status) const;
    // What the path names after symbolic links (stat), or none.
    std::optional<EntryKind> kindOf(std::string_view programPath) const;
    struct Entry {
        std::string hostPath;
        EntryKind kind;
    };
    // Where the path leads and what it names there, or none.
    std::optional<Entry> entryOf(std::string_view programPath) const;
    // The host name in hostFolder that a program name stands for, or none.
    std::optional<FoundName> findName(const std::string& hostFolder,
                                      const std::string& programName) const;

    DriveMap drives_;
    SystemCalls& system_;
    mutable std::unique_ptr<DirectoryCache> cache_; // set while a CacheScope lives
    mutable int cacheDepth_ = 0;
};

} // namespace vorpel
