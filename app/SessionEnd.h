#pragma once
// The end of a session as a close request: every signal that would end the process
// (system/EndingSignals: SIGTERM, what a session or the service manager sends at shutdown, SIGHUP,
// the terminal went away, SIGINT, Ctrl+C, SIGQUIT, ...) and the session manager's end-of-session
// request all close the main window the ordinary way, so its close handler
// writes the settings as it does for the close box. Nobody is there to answer a box at such an
// end, so none is waited for: every event loop is told to end.
#include "system/EndingSignals.h"

#include <csignal>
#include <functional>

namespace vorpel {

class SessionEnd {
public:
    // Catches the ending signals from now on. The handler only writes the signal's number into a
    // pipe; a signal that arrives before the event loop runs waits there.
    SessionEnd();
    // The signals' actions before back, the pipe closed.
    ~SessionEnd();
    SessionEnd(const SessionEnd&) = delete;
    SessionEnd& operator=(const SessionEnd&) = delete;

    // Once the application object exists: from now on a request (a caught signal, including
    // one that is waiting, or the session manager's) is taken as soon as any event loop runs,
    // a box shown during start-up included, which it ends.
    void listen();
    // A request has come.
    bool requested() const { return requested_; }
    // From now on each request calls closeWindow (which closes the main window without
    // asking anything; false when the settings could not be written), and ends every event
    // loop still running, a command's modal window or box among them. A request that came
    // before is not repeated: the caller looks at requested().
    void closeOnRequest(std::function<bool()> closeWindow);
    // The settings could not be written at a requested close.
    bool closeFailed() const { return closeFailed_; }

private:
    void onRequest();

    std::array<struct sigaction, kEndingSignals.size()> previous_{};
    int readEnd_ = -1;
    int writeEnd_ = -1;
    bool requested_ = false;
    bool closeFailed_ = false;
    std::function<bool()> closeWindow_;
};

} // namespace vorpel
