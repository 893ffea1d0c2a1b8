#include "system/BackgroundThread.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace vorpel {

namespace {

constexpr int kBackgroundNiceness = 10;

} // namespace

void yieldToForegroundThread()
{
#if defined(__linux__)
    // On Linux a nice value belongs to a thread, named by its thread id. Failing changes
    // nothing but the speed.
    const auto thread = static_cast<id_t>(::syscall(SYS_gettid));
    const int current = ::getpriority(PRIO_PROCESS, thread);
    ::setpriority(PRIO_PROCESS, thread, current + kBackgroundNiceness);
#endif
}

} // namespace vorpel
