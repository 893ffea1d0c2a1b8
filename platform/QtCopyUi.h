#pragma once
// The real dialogs of the copy: a progress dialog with Cancel, and the questions and errors
// through the Dialogs service so that window tests can script them.
#include "platform/CopyEngine.h"

#include <QPointer>
#include <QProgressDialog>

class QWidget;

namespace vorpel {

class Dialogs;

class QtCopyUi : public CopyUi {
public:
    QtCopyUi(Dialogs& dialogs, QWidget* owner);
    ~QtCopyUi() override;
    QtCopyUi(const QtCopyUi&) = delete;
    QtCopyUi& operator=(const QtCopyUi&) = delete;

    bool confirmCreateFolder(const std::string& programFolder) override;
    ReplaceAnswer confirmReplace(const std::string& targetProgramPath) override;
    void reportError(const std::string& sourceProgramPath, const std::string& why) override;
    bool progress(std::size_t doneFiles, std::size_t totalFiles, std::uint64_t doneBytes,
                  std::uint64_t totalBytes, const std::string& currentProgramPath) override;
    // Closes the progress dialog; after an abort, shows the abort report.
    void finished(const CopyReport& report) override;

private:
    void closeProgress();

    Dialogs& dialogs_;
    QWidget* owner_;
    // Guarded: the owner window deletes its child dialog if it goes first.
    QPointer<QProgressDialog> progressDialog_;
};

} // namespace vorpel
