/*
 * Compares device and inode numbers together, because an inode number is unique only within its
 * device, and answers false for a failed lookup just as for two different files.
 */
#include "system/FileIdentity.h"

#include "system/FileNamespace.h"
#include "system/SystemCalls.h"

namespace vorpel {

bool sameFile(SystemCalls& sys, const std::string& hostA, const std::string& hostB)
{
    EntryStatus a;
    EntryStatus b;
    if (sys.statPath(hostA, a) != 0 || sys.statPath(hostB, b) != 0)
        return false;
    return a.device == b.device && a.inode == b.inode;
}

bool sameFileAsAny(const FileNamespace& files, const std::string& hostPath,
                   const std::vector<std::string>& programPaths)
{
    SystemCalls& sys = files.system();
    EntryStatus target;
    if (sys.statPath(hostPath, target) != 0)
        return false;
    for (const std::string& path : programPaths) {
        const std::optional<std::string> host = files.resolve(path);
        EntryStatus status;
        // A path that does not resolve or cannot be examined is passed over, and the later ones
        // are still compared.
        if (host && sys.statPath(*host, status) == 0 && status.device == target.device
            && status.inode == target.inode)
            return true;
    }
    return false;
}

} // namespace vorpel
