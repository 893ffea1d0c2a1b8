#include "platform/QtCopyUi.h"

#include "platform/Codec.h"
#include "platform/Dialogs.h"

#include <QCoreApplication>
#include <QProgressDialog>

namespace vorpel {
namespace {

const QString kCaption = QStringLiteral("ファイルのコピー");
constexpr int kProgressSteps = 1000; // bytes as parts per thousand: an int cannot hold them

int progressValue(std::size_t doneFiles, std::size_t totalFiles, std::uint64_t doneBytes,
                  std::uint64_t totalBytes)
{
    if (totalBytes > 0)
        return static_cast<int>(doneBytes * kProgressSteps / totalBytes);
    if (totalFiles > 0)
        return static_cast<int>(doneFiles * kProgressSteps / totalFiles);
    return 0;
}

} // namespace

QtCopyUi::QtCopyUi(Dialogs& dialogs, QWidget* owner) : dialogs_(dialogs), owner_(owner) {}

QtCopyUi::~QtCopyUi() { closeProgress(); }

bool QtCopyUi::confirmCreateFolder(const std::string& programFolder)
{
    const QString text = QStringLiteral("フォルダ %1 が有りません。\n作成しますか？")
                             .arg(decodeCp932(programFolder));
    return showMessageBox(dialogs_, owner_, text, kCaption, MessageIcon::Question,
                          {DialogButton::Yes, DialogButton::No}) == DialogButton::Yes;
}

ReplaceAnswer QtCopyUi::confirmReplace(const std::string& targetProgramPath)
{
    const QString text = QStringLiteral("%1 は既に有ります。\n置き換えますか？")
                             .arg(decodeCp932(targetProgramPath));
    switch (showMessageBox(dialogs_, owner_, text, kCaption, MessageIcon::Question,
                           {DialogButton::Yes, DialogButton::YesToAll, DialogButton::No,
                            DialogButton::Cancel})) {
    case DialogButton::Yes:
        return ReplaceAnswer::Yes;
    case DialogButton::YesToAll:
        return ReplaceAnswer::YesToAll;
    case DialogButton::No:
        return ReplaceAnswer::No;
    default:
        return ReplaceAnswer::Cancel; // the close box counts as Cancel
    }
}

void QtCopyUi::reportError(const std::string& sourceProgramPath, const std::string& why)
{
    const QString text = QStringLiteral("%1 をコピーできません。\n%2")
                             .arg(decodeCp932(sourceProgramPath), QString::fromUtf8(why));
    showMessageBox(dialogs_, owner_, text, kCaption, MessageIcon::Error);
}

bool QtCopyUi::progress(std::size_t doneFiles, std::size_t totalFiles, std::uint64_t doneBytes,
                        std::uint64_t totalBytes, const std::string& currentProgramPath)
{
    if (!progressDialog_) {
        progressDialog_ = new QProgressDialog(owner_);
        progressDialog_->setWindowTitle(kCaption);
        progressDialog_->setCancelButtonText(QStringLiteral("キャンセル"));
        progressDialog_->setRange(0, kProgressSteps);
        progressDialog_->setWindowModality(Qt::WindowModal);
        progressDialog_->setAutoClose(false);
        progressDialog_->setAutoReset(false);
        progressDialog_->setMinimumDuration(500); // a quick copy flashes no window
    }
    progressDialog_->setLabelText(QStringLiteral("%1 / %2\n%3")
                                      .arg(doneFiles + 1 > totalFiles ? totalFiles : doneFiles + 1)
                                      .arg(totalFiles)
                                      .arg(decodeCp932(currentProgramPath)));
    progressDialog_->setValue(progressValue(doneFiles, totalFiles, doneBytes, totalBytes));
    // Let the Cancel button be pressed while the copy runs on this thread.
    QCoreApplication::processEvents();
    return !progressDialog_->wasCanceled();
}

void QtCopyUi::finished(const CopyReport& report)
{
    closeProgress();
    if (report.aborted)
        showMessageBox(dialogs_, owner_, QStringLiteral("ファイルのコピーを中止しました。"),
                       kCaption, MessageIcon::Information);
}

void QtCopyUi::closeProgress()
{
    if (progressDialog_) {
        progressDialog_->close();
        delete progressDialog_.data();
    }
}

} // namespace vorpel
