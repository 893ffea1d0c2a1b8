/*
 * Sets one signal disposition for the whole process, all threads included.
 */
#include "system/FileSizeSignal.h"

#include <csignal>

namespace vorpel {

void ignoreFileSizeSignal()
{
    // SIG_IGN, unlike a handler, also survives exec into child programs.
    std::signal(SIGXFSZ, SIG_IGN);
}

} // namespace vorpel
