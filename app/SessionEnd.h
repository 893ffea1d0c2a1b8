#pragma once
// The end of a session as a close request: SIGTERM (what a session or the service manager sends
// at shutdown), SIGHUP (the terminal went away), SIGINT (Ctrl+C) and the session manager's
// end-of-session request all close the main window the ordinary way, so its close handler
// writes the settings as it does for the close box.

class QWidget;

namespace vorpel {

class SessionEnd {
public:
    // Catches the three signals from now on. The handler only writes the signal's number into a
    // pipe; a signal that arrives before the event loop runs waits there.
    SessionEnd();
    // The signals' default actions back, the pipe closed.
    ~SessionEnd();
    SessionEnd(const SessionEnd&) = delete;
    SessionEnd& operator=(const SessionEnd&) = delete;

    // From the event loop on, each caught signal and the session manager's request close
    // mainWindow. Lives as long as mainWindow.
    void closeOnRequest(QWidget& mainWindow);

private:
    int readEnd_ = -1;
    int writeEnd_ = -1;
};

} // namespace vorpel
