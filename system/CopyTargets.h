#pragma once
// Where the copy writes each file in its destination folder: the rule the copy follows and
// vorpel-batch verify looks its targets up by.
#include "system/DirectoryCache.h"

#include <optional>
#include <string>

namespace vorpel {

class SystemCalls;

// The last name of a host path.
std::string lastHostName(const std::string& hostPath);
// folder/name, with one "/" between.
std::string hostChild(const std::string& folder, const std::string& name);

// The names already in a destination folder, so that a target differing only in letter case
// from an existing file replaces that file (as the program's file names are compared
// everywhere). Read once and kept up to date with the targets a copy creates.
class CopyTargetNames {
public:
    CopyTargetNames(SystemCalls& sys, std::string hostFolder);

    // The existing entry the host name stands for: exact name first, else the first name in
    // byte order that matches ignoring case. Trailing blanks and dots count: the copy writes
    // the source's own name, never one that merely reads the same.
    std::optional<std::string> existing(const std::string& hostName) const;

    struct Target {
        std::string name;                        // the source's own last name
        std::optional<std::string> existingName; // the entry in the folder it stands for
        std::string hostPath;                    // where the copy writes it
    };
    // Where the copy writes the file at sourceHost: over the existing entry its name stands
    // for, else under its own name. Only the file's own name: nothing in a list can place a
    // file outside the destination.
    Target targetFor(const std::string& sourceHost) const;

    void added(const std::string& hostName);

    const std::string& hostFolder() const { return hostFolder_; }

private:
    SystemCalls& sys_;
    std::string hostFolder_;
    DirectoryCache::Listing listing_;
};

} // namespace vorpel
