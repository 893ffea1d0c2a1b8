#include "system/SourceState.h"

#include "system/File.h"

namespace vorpel {
namespace {

bool sameTime(const timespec& a, const timespec& b)
{
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

} // namespace

bool sameFileState(const EntryStatus& a, const EntryStatus& b)
{
    return a.size == b.size && sameTime(a.modified, b.modified) && sameTime(a.changed, b.changed)
        && a.device == b.device && a.inode == b.inode;
}

bool unchangedSinceOpened(SystemCalls& sys, File& opened, const std::string& hostPath,
                          const EntryStatus& before)
{
    // The name is asked only which file it names: when it is still the open file, its size and
    // times are the open file's.
    EntryStatus now;
    EntryStatus named;
    return opened.status(now) == 0 && sameFileState(now, before)
        && sys.statPath(hostPath, named) == 0 && named.device == before.device
        && named.inode == before.inode;
}

} // namespace vorpel
