#pragma once
// The signals whose default action ends the process (and that a program may catch): both faces
// catch every one of them, so that whatever ends a run ends it between files, with what was
// written recorded and no partial or temporary file left. SIGKILL and SIGSTOP cannot be caught;
// a run killed by SIGKILL still leaves its files recorded up to the one in flight.
#include <array>
#include <csignal>
#include <unistd.h>

namespace vorpel {

inline constexpr std::array<int, 12> kEndingSignals{SIGINT,  SIGTERM, SIGHUP,    SIGQUIT,
                                                    SIGUSR1, SIGUSR2, SIGALRM,   SIGPIPE,
                                                    SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF};

// Whether a caught ending signal asks the run to end. SIGPIPE and SIGXFSZ that the system sends
// a process for its own write (to a closed pipe, past a file-size limit; Linux marks them as
// sent by the process itself) do not: that write fails with EPIPE or EFBIG instead, and is
// reported like any other failed write. Async-signal-safe.
inline bool asksToEnd(int signal, const siginfo_t* info)
{
    if (signal != SIGPIPE && signal != SIGXFSZ)
        return true;
    return info == nullptr || info->si_code != SI_USER || info->si_pid != ::getpid();
}

} // namespace vorpel
