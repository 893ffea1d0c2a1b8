#include "batch/StopSignals.h"

#include "system/EndingSignals.h"

#include <csignal>

namespace vorpel {
namespace {

// A signal handler can only leave a mark where the program will look for it: this one flag is
// the process's only mutable global.
volatile std::sig_atomic_t stopSignal = 0;

extern "C" void rememberStopSignal(int signal, siginfo_t* info, void*)
{
    if (asksToEnd(signal, info))
        stopSignal = signal;
}

} // namespace

void installStopSignals()
{
    struct sigaction action {};
    action.sa_sigaction = rememberStopSignal;
    sigemptyset(&action.sa_mask);
    // Interrupted reads and writes are restarted: the commands look at the flag between files.
    action.sa_flags = SA_RESTART | SA_SIGINFO;
    for (const int signal : kEndingSignals)
        sigaction(signal, &action, nullptr);
}

int receivedStopSignal()
{
    return stopSignal;
}

} // namespace vorpel
