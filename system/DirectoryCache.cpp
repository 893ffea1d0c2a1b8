/*
 * Reads host folders through SystemCalls and answers repeated lookups from memory. listing()
 * stores what read() returns, failures included, so an error is not retried by the same cache.
 * byUpperName() derives the case-blind index from a listing's names on first request.
 */
#include "system/DirectoryCache.h"

#include "core/Cp932Text.h"
#include "system/Cp932Codec.h"

#include <algorithm>
#include <utility>

namespace vorpel {

DirectoryCache::Listing DirectoryCache::read(SystemCalls& system, const std::string& hostFolder)
{
    Listing listing;
    std::vector<std::string> names;
    std::vector<std::optional<EntryKind>> kinds;
    listing.error = system.listFolderKinds(hostFolder, names, kinds);
    if (listing.error != 0)
        return listing;
    listing.names.reserve(names.size());
    // kinds may be shorter than names; an entry beyond its end gets no kind.
    for (std::size_t i = 0; i < names.size(); ++i)
        listing.names.emplace(std::move(names[i]), i < kinds.size() ? kinds[i] : std::nullopt);
    return listing;
}

const DirectoryCache::UpperNames& DirectoryCache::Listing::byUpperName() const
{
    if (byUpperName_)
        return *byUpperName_;
    std::vector<std::string> sorted;
    sorted.reserve(names.size());
    for (const auto& entry : names)
        sorted.push_back(entry.first);
    // names has no fixed order, so sorting here puts "A.txt" before "a.txt" (0x41 < 0x61) in their
    // shared group.
    std::sort(sorted.begin(), sorted.end());
    UpperNames upper;
    for (std::string& name : sorted) {
        // A host name that code page 932 cannot hold can only be matched exactly; it takes no
        // part in the case-blind lookup.
        std::optional<std::string> programName = utf8ToCp932(name);
        if (!programName)
            continue;
        upper[cp932::upperCase(*programName)].push_back(std::move(name));
    }
    return byUpperName_.emplace(std::move(upper));
}

DirectoryCache::UpperNames& DirectoryCache::Listing::byUpperName()
{
    // The const overload fills byUpperName_ if needed, which makes the dereference below valid.
    std::as_const(*this).byUpperName();
    return *byUpperName_;
}

const DirectoryCache::Listing& DirectoryCache::listing(const std::string& hostFolder)
{
    auto found = listings_.find(hostFolder);
    if (found != listings_.end())
        return found->second;
    // References to unordered_map elements survive rehashing, so earlier listings stay valid as
    // folders are added.
    return listings_.emplace(hostFolder, read(system_, hostFolder)).first->second;
}

} // namespace vorpel
