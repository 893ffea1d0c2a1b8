#include "platform/DirectoryCache.h"

#include "core/Cp932Text.h"
#include "platform/Codec.h"

#include <algorithm>

namespace vorpel {

DirectoryCache::Listing DirectoryCache::read(SystemCalls& system, const std::string& hostFolder)
{
    Listing listing;
    std::vector<std::string> names;
    listing.error = system.listFolder(hostFolder, names);
    if (listing.error != 0)
        return listing;
    std::sort(names.begin(), names.end());
    listing.names.reserve(names.size());
    for (std::string& name : names) {
        listing.names.insert(name);
        // A host name that code page 932 cannot hold can only be matched exactly; it takes no
        // part in the case-blind lookup.
        std::optional<std::string> programName = utf8ToCp932(name);
        if (!programName)
            continue;
        listing.byUpperName[cp932::upperCase(*programName)].push_back(std::move(name));
    }
    return listing;
}

const DirectoryCache::Listing& DirectoryCache::listing(const std::string& hostFolder)
{
    auto found = listings_.find(hostFolder);
    if (found != listings_.end())
        return found->second;
    return listings_.emplace(hostFolder, read(system_, hostFolder)).first->second;
}

} // namespace vorpel
