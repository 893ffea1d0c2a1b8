#include "app/SessionEnd.h"

#include <QApplication>
#include <QPointer>
#include <QSessionManager>
#include <QSocketNotifier>
#include <QWidget>

#include <array>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace vorpel {

namespace {

constexpr std::array<int, 3> kCaughtSignals{SIGTERM, SIGHUP, SIGINT};

// The one thing a signal handler may reach: the pipe's write end. Set before the handlers are
// installed and cleared after they are removed, so a handler never sees a closed descriptor.
volatile sig_atomic_t signalPipe = -1;

extern "C" void onSignal(int number)
{
    const int savedErrno = errno;
    const char byte = static_cast<char>(number);
    // A full pipe already holds a close request; losing this byte loses nothing.
    [[maybe_unused]] const ssize_t written = ::write(signalPipe, &byte, 1);
    errno = savedErrno;
}

} // namespace

SessionEnd::SessionEnd()
{
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0)
        return; // without the pipe the signals keep their default actions
    readEnd_ = ends[0];
    writeEnd_ = ends[1];
    signalPipe = writeEnd_;

    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int number : kCaughtSignals)
        ::sigaction(number, &action, nullptr);
}

SessionEnd::~SessionEnd()
{
    if (readEnd_ < 0)
        return;
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (const int number : kCaughtSignals)
        ::sigaction(number, &action, nullptr);
    signalPipe = -1;
    ::close(readEnd_);
    ::close(writeEnd_);
}

void SessionEnd::closeOnRequest(QWidget& mainWindow)
{
    QPointer<QWidget> window(&mainWindow);
    // Closing while a command's modal window or box is open: the settings are written at once,
    // and every event loop is then told to end, so the process does not wait for an answer
    // that nobody will give.
    auto closeProgram = [window] {
        if (window && window->isVisible())
            window->close();
        if (QApplication::activeModalWidget())
            QCoreApplication::exit(0);
    };

    if (readEnd_ >= 0) {
        auto* notifier = new QSocketNotifier(readEnd_, QSocketNotifier::Read, &mainWindow);
        const int readEnd = readEnd_;
        QObject::connect(notifier, &QSocketNotifier::activated, &mainWindow,
                         [readEnd, closeProgram] {
                             char bytes[64];
                             while (::read(readEnd, bytes, sizeof bytes) > 0) {}
                             closeProgram();
                         });
    }
    if (auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        QObject::connect(application, &QGuiApplication::commitDataRequest, &mainWindow,
                         [closeProgram](QSessionManager&) { closeProgram(); });
    }
}

} // namespace vorpel
