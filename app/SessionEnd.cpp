#include "app/SessionEnd.h"

#include "platform/CopyProgressWindow.h"
#include "system/EndingSignals.h"

#include <QApplication>
#include <QSessionManager>
#include <QSocketNotifier>

#include <array>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

namespace vorpel {

namespace {

// The one thing a signal handler may reach: the pipe's write end. Set before the handlers are
// installed and cleared after they are removed, so a handler never sees a closed descriptor.
volatile sig_atomic_t signalPipe = -1;

extern "C" void onSignal(int number, siginfo_t* info, void*)
{
    if (!asksToEnd(number, info))
        return;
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
    action.sa_sigaction = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART | SA_SIGINFO;
    for (std::size_t i = 0; i < kEndingSignals.size(); ++i)
        ::sigaction(kEndingSignals[i], &action, &previous_[i]);
}

SessionEnd::~SessionEnd()
{
    if (readEnd_ < 0)
        return;
    for (std::size_t i = 0; i < kEndingSignals.size(); ++i)
        ::sigaction(kEndingSignals[i], &previous_[i], nullptr);
    signalPipe = -1;
    ::close(readEnd_);
    ::close(writeEnd_);
}

void SessionEnd::listen()
{
    auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (application == nullptr)
        return;
    if (readEnd_ >= 0) {
        // A child of the application: it goes before the event dispatcher does.
        auto* notifier = new QSocketNotifier(readEnd_, QSocketNotifier::Read, application);
        const int readEnd = readEnd_;
        QObject::connect(notifier, &QSocketNotifier::activated, application, [this, readEnd] {
            char bytes[64];
            while (::read(readEnd, bytes, sizeof bytes) > 0) {}
            onRequest();
        });
    }
    QObject::connect(application, &QGuiApplication::commitDataRequest, application,
                     [this](QSessionManager&) { onRequest(); });
}

void SessionEnd::closeOnRequest(std::function<bool()> closeWindow)
{
    closeWindow_ = std::move(closeWindow);
}

void SessionEnd::onRequest()
{
    requested_ = true;
    // A copy running in a window stops before its next block, as on Cancel: the file being
    // written is dropped and the files written are already in the history.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (auto* progress = dynamic_cast<CopyProgressWindow*>(window))
            progress->reject();
    }
    if (closeWindow_ && !closeWindow_())
        closeFailed_ = true;
    // Every event loop is told to end, a modal window's or a box's too (during start-up there
    // is no main window to close yet), and one started after this returns at once, so the
    // process does not wait for an answer that nobody will give.
    QCoreApplication::exit(0);
}

} // namespace vorpel
