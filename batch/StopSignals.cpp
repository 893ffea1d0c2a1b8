#include "batch/StopSignals.h"

#include <csignal>
#include <initializer_list>

namespace vorpel {
namespace {

// A signal handler can only leave a mark where the program will look for it: this one flag is
// the process's only mutable global.
volatile std::sig_atomic_t stopSignal = 0;

void rememberStopSignal(int signal)
{
    stopSignal = signal;
}

} // namespace

void installStopSignals()
{
    struct sigaction action {};
    action.sa_handler = rememberStopSignal;
    sigemptyset(&action.sa_mask);
    // Interrupted reads and writes are restarted: the commands look at the flag between files.
    action.sa_flags = SA_RESTART;
    for (const int signal : {SIGINT, SIGTERM, SIGHUP})
        sigaction(signal, &action, nullptr);
    std::signal(SIGPIPE, SIG_IGN);
}

int receivedStopSignal()
{
    return stopSignal;
}

} // namespace vorpel
