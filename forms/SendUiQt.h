#pragma once
// The window's face of a send to a machine: a progress window with a stop button, and the
// replace question through the Dialogs service so that window tests can script it.
//
// As with the copy, one window is modal at a time: the progress window never comes up while a
// question is open (it waits until the question is answered), and a question raised while the
// progress window is up stands above it, so every question can be answered whenever it appears.
#include "machine/SendEngine.h"

#include <QDialog>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;
class QWidget;

namespace vorpel {

class Dialogs;

class SendProgressWindow : public QDialog {
public:
    explicit SendProgressWindow(QWidget* owner);

    void setStep(const QString& text, int value, int maximum);
    // The stop button, Escape or the close box was used: the program on its way is broken off
    // at the channel's next block, and nothing after it is sent.
    bool stopped() const { return stopped_; }

    void reject() override; // keeps the window up until the send has stopped

    QPushButton* StopButton = nullptr;

private:
    QLabel* label_;
    QProgressBar* bar_;
    bool stopped_ = false;
};

class QtSendUi : public SendUi {
public:
    // showDelayMs: how long the send runs before its progress window appears, so that a quick
    // send flashes no window.
    QtSendUi(Dialogs& dialogs, QWidget* owner, int showDelayMs = 300);
    ~QtSendUi() override;
    QtSendUi(const QtSendUi&) = delete;
    QtSendUi& operator=(const QtSendUi&) = delete;

    ReplaceAnswer confirmReplace(const std::string& targetName) override;
    bool progress(std::size_t donePrograms, std::size_t totalPrograms, std::uint64_t doneBytes,
                  std::uint64_t totalBytes, const std::string& currentTarget) override;
    void programDone(const SentProgram& program) override;

    // Each program's end, for the window's table.
    std::function<void(const SentProgram&)> onProgramDone;

    // Closes the progress window (the send has ended).
    void closeProgress();
    // Whether the user pressed stop during the send.
    bool stopRequested() const { return stopRequested_; }

    // The progress window while it exists (shown or waiting to be shown), for tests.
    SendProgressWindow* progressWindow() const { return progressWindow_; }

private:
    template <typename Ask>
    auto withBox(Ask ask);
    void showProgressWindow();

    Dialogs& dialogs_;
    QWidget* owner_;
    QPointer<SendProgressWindow> progressWindow_;
    QTimer showTimer_;
    int openBoxes_ = 0;
    bool showWhenBoxCloses_ = false;
    bool stopRequested_ = false;
};

// Text from outside the program (a name from the list, a control's reply) as a window shows it:
// every control character written out as "^X" (or "<XX>" past the C0 range), so that none moves
// the text about or hides a part of it. Line breaks stay only in a message that may have lines
// (a control's reply); a name is one line.
enum class LineBreaks { Escape, Keep };
QString shownPlain(const QString& text, LineBreaks breaks = LineBreaks::Escape);

} // namespace vorpel
