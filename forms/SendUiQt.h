#pragma once
// The window's face of a send to a machine: a progress window with a stop button, and the
// replace question through the Dialogs service so that window tests can script it.
//
// The progress window is up from before the connection to the end of the send; a question
// stands above it (the dialogs go on the topmost modal window), so every question can be
// answered whenever it appears, and stop can be pressed between any two of the channel's blocks.
#include "machine/SendEngine.h"

#include <QDialog>
#include <QPointer>
#include <QString>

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
    QtSendUi(Dialogs& dialogs, QWidget* owner);
    ~QtSendUi() override;
    QtSendUi(const QtSendUi&) = delete;
    QtSendUi& operator=(const QtSendUi&) = delete;

    // Brings the progress window up at once, naming where the send goes, before the channel
    // connects: a control slow to answer shows a window saying so rather than a frozen one.
    void connecting(const std::string& destination);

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

    // The progress window while it is up, for tests.
    SendProgressWindow* progressWindow() const { return progressWindow_; }

private:
    SendProgressWindow& shownProgressWindow();

    Dialogs& dialogs_;
    QWidget* owner_;
    // Guarded: the owner window deletes its child window if it goes first.
    QPointer<SendProgressWindow> progressWindow_;
    bool stopRequested_ = false;
};

// Text from outside the program (a name from the list, a control's reply) as a window shows it:
// every control character written out as "^X" (or "<XX>" past the C0 range), so that none moves
// the text about or hides a part of it. Line breaks stay only in a message that may have lines
// (a control's reply); a name is one line.
enum class LineBreaks { Escape, Keep };
QString shownPlain(const QString& text, LineBreaks breaks = LineBreaks::Escape);

} // namespace vorpel
