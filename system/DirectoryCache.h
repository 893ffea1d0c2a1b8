#pragma once
// Folder listings kept for the length of one command: the scan, copy and join look up thousands
// of paths in the same few folders, and each folder should be read once.
#include "system/SystemCalls.h"

#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace vorpel {

class DirectoryCache {
public:
    using UpperNames = std::unordered_map<std::string, std::vector<std::string>>;

    // A folder's names, grouped by their upper-cased code page 932 form.
    class Listing {
    public:
        int error = 0; // errno of the failed read, 0 when read
        // Every host name as it is on disk, for the exact match that wins over any other, with
        // its kind as the listing told it (none when it did not).
        std::unordered_map<std::string, std::optional<EntryKind>> names;

        // Upper-cased program name -> host names (UTF-8) with that form, in byte order. Made on
        // first use: most lookups find the name spelled exactly and never need it.
        const UpperNames& byUpperName() const;
        UpperNames& byUpperName();

    private:
        mutable std::optional<UpperNames> byUpperName_;
    };

    explicit DirectoryCache(SystemCalls& system) : system_(system) {}

    // The listing of a host folder, read on first use.
    const Listing& listing(const std::string& hostFolder);

    // Builds a listing without keeping it (the lookups made outside any cache scope).
    static Listing read(SystemCalls& system, const std::string& hostFolder);

private:
    SystemCalls& system_;
    std::unordered_map<std::string, Listing> listings_;
};

} // namespace vorpel
