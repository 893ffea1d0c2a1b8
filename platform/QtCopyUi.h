#pragma once
// The real dialogs of the copy: a progress window with Cancel, and the questions and errors
// through the Dialogs service so that window tests can script them.
//
// One window is modal at a time: the progress window never comes up while a question or an
// error box of the copy is open (its appearance waits until the box is answered), and a box
// raised while the progress window is up stands above it, so every box can be answered with
// the mouse and the keys whenever it appears.
#include "platform/CopyProgressWindow.h"
#include "system/CopyEngine.h"

#include <QPointer>
#include <QTimer>

class QWidget;

namespace vorpel {

class Dialogs;

class QtCopyUi : public CopyUi {
public:
    // showDelayMs: how long the copy runs before its progress window appears, so that a quick
    // copy flashes no window.
    QtCopyUi(Dialogs& dialogs, QWidget* owner, int showDelayMs = 500);
    ~QtCopyUi() override;
    QtCopyUi(const QtCopyUi&) = delete;
    QtCopyUi& operator=(const QtCopyUi&) = delete;

    bool confirmCreateFolder(const std::string& programFolder) override;
    ReplaceAnswer confirmReplace(const std::string& targetProgramPath) override;
    void reportError(const std::string& sourceProgramPath, const std::string& why) override;
    bool progress(std::size_t doneFiles, std::size_t totalFiles, std::uint64_t doneBytes,
                  std::uint64_t totalBytes, const std::string& currentProgramPath) override;
    // Closes the progress window; after an abort, shows the abort report.
    void finished(const CopyReport& report) override;

    // The progress window while it exists (shown or waiting to be shown), for tests.
    CopyProgressWindow* progressWindow() const { return progressWindow_; }

private:
    // Runs one box of the copy with the progress window held back.
    template <typename Ask>
    auto withBox(Ask ask);
    void showProgressWindow();
    void closeProgress();

    Dialogs& dialogs_;
    QWidget* owner_;
    // Guarded: the owner window deletes its child window if it goes first.
    QPointer<CopyProgressWindow> progressWindow_;
    QTimer showTimer_;
    int openBoxes_ = 0;
    bool showWhenBoxCloses_ = false;
};

} // namespace vorpel
