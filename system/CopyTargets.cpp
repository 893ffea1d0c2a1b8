/*
 * Maps a source path to the path it is written to in one destination folder. targetFor takes the
 * last name and asks existing for an entry to replace, first on disk, then in the listing keyed by
 * upper-cased code page 932 name. The listing is read once, so each newly created target must be
 * passed to added, or later sources differing only in case miss it.
 */
#include "system/CopyTargets.h"

#include "core/Cp932Text.h"
#include "system/Cp932Codec.h"
#include "system/SystemCalls.h"

#include <algorithm>

namespace vorpel {
namespace {

// Empty when the name has no code page 932 form; such a name can only match exactly.
std::optional<std::string> upperKey(const std::string& hostName)
{
    const std::optional<std::string> programName = utf8ToCp932(hostName);
    if (!programName)
        return std::nullopt;
    return cp932::upperCase(*programName);
}

} // namespace

std::string lastHostName(const std::string& hostPath)
{
    const std::size_t slash = hostPath.find_last_of('/');
    return slash == std::string::npos ? hostPath : hostPath.substr(slash + 1);
}

std::string hostChild(const std::string& folder, const std::string& name)
{
    return folder.empty() || folder.back() == '/' ? folder + name : folder + "/" + name;
}

// listing_ reads from hostFolder_, so hostFolder_ must stay declared before it.
CopyTargetNames::CopyTargetNames(SystemCalls& sys, std::string hostFolder)
    : sys_(sys), hostFolder_(std::move(hostFolder)),
      listing_(DirectoryCache::read(sys, hostFolder_))
{}

std::optional<std::string> CopyTargetNames::existing(const std::string& hostName) const
{
    EntryStatus status;
    if (sys_.lstatPath(hostChild(hostFolder_, hostName), status) == 0)
        return hostName;
    const std::optional<std::string> key = upperKey(hostName);
    if (!key)
        return std::nullopt;
    const auto found = listing_.byUpperName().find(*key);
    if (found == listing_.byUpperName().end() || found->second.empty())
        return std::nullopt;
    return found->second.front();
}

CopyTargetNames::Target CopyTargetNames::targetFor(const std::string& sourceHost) const
{
    Target target;
    target.name = lastHostName(sourceHost);
    target.existingName = existing(target.name);
    // With song.mid present, /in/SONG.MID goes to song.mid.
    target.hostPath = hostChild(hostFolder_, target.existingName.value_or(target.name));
    return target;
}

void CopyTargetNames::added(const std::string& hostName)
{
    const std::optional<std::string> key = upperKey(hostName);
    if (!key)
        return;
    std::vector<std::string>& names = listing_.byUpperName()[*key];
    // Keeps byte order, which existing relies on when it takes front().
    names.insert(std::upper_bound(names.begin(), names.end(), hostName), hostName);
}

} // namespace vorpel
