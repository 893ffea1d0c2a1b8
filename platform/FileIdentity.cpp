/*
 * Compares status records, not spellings; inode numbers repeat between file systems, so the device
 * must match too.
 */
#include "platform/FileIdentity.h"

#include "platform/SystemCalls.h"

namespace vorpel {

bool sameFile(SystemCalls& sys, const std::string& hostA, const std::string& hostB)
{
    EntryStatus a;
    EntryStatus b;
    if (sys.statPath(hostA, a) != 0 || sys.statPath(hostB, b) != 0)
        return false;
    return a.device == b.device && a.inode == b.inode;
}

} // namespace vorpel
