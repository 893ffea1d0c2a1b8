#include "platform/QtCopyUi.h"

#include "platform/Codec.h"
#include "platform/CopyProgressWindow.h"
#include "platform/Dialogs.h"
#include "platform/ReplaceQuestion.h"

#include <QCoreApplication>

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

QtCopyUi::QtCopyUi(Dialogs& dialogs, QWidget* owner, int showDelayMs)
    : dialogs_(dialogs), owner_(owner)
{
    showTimer_.setSingleShot(true);
    showTimer_.setInterval(showDelayMs);
    QObject::connect(&showTimer_, &QTimer::timeout, [this] {
        // The timer runs in whatever event loop is turning, a box's own included: a window
        // that came up over an open box would block it.
        if (openBoxes_ > 0)
            showWhenBoxCloses_ = true;
        else
            showProgressWindow();
    });
}

QtCopyUi::~QtCopyUi()
{
    closeProgress();
}

template <typename Ask>
auto QtCopyUi::withBox(Ask ask)
{
    ++openBoxes_;
    struct Closing {
        QtCopyUi& ui;
        ~Closing()
        {
            if (--ui.openBoxes_ == 0 && ui.showWhenBoxCloses_) {
                ui.showWhenBoxCloses_ = false;
                ui.showProgressWindow();
            }
        }
    } closing{*this};
    return ask();
}

bool QtCopyUi::confirmCreateFolder(const std::string& programFolder)
{
    const QString text = QStringLiteral("フォルダ %1 が有りません。\n作成しますか？")
                             .arg(decodeCp932(programFolder));
    return withBox([&] {
               return showMessageBox(dialogs_, owner_, text, kCaption, MessageIcon::Question,
                                     {DialogButton::Yes, DialogButton::No});
           })
        == DialogButton::Yes;
}

ReplaceAnswer QtCopyUi::confirmReplace(const std::string& targetProgramPath)
{
    return withBox(
        [&] { return askReplace(dialogs_, owner_, decodeCp932(targetProgramPath), kCaption); });
}

void QtCopyUi::reportError(const std::string& sourceProgramPath, const std::string& why)
{
    const QString text = QStringLiteral("%1 をコピーできません。\n%2")
                             .arg(decodeCp932(sourceProgramPath), QString::fromUtf8(why));
    withBox([&] { return showMessageBox(dialogs_, owner_, text, kCaption, MessageIcon::Error); });
}

bool QtCopyUi::progress(std::size_t doneFiles, std::size_t totalFiles, std::uint64_t doneBytes,
                        std::uint64_t totalBytes, const std::string& currentProgramPath)
{
    // Let Cancel be pressed while the copy runs on this thread. Until the window is up there
    // is nothing of the copy to press, and the window that started it must not take a second
    // command meanwhile.
    const bool shown = progressWindow_ && progressWindow_->isVisible();
    QCoreApplication::processEvents(shown ? QEventLoop::AllEvents
                                          : QEventLoop::ExcludeUserInputEvents);
    if (!progressWindow_) {
        progressWindow_ = new CopyProgressWindow(owner_);
        showTimer_.start();
    }
    progressWindow_->setStep(QStringLiteral("%1 / %2\n%3")
                                 .arg(doneFiles + 1 > totalFiles ? totalFiles : doneFiles + 1)
                                 .arg(totalFiles)
                                 .arg(decodeCp932(currentProgramPath)),
                             progressValue(doneFiles, totalFiles, doneBytes, totalBytes),
                             kProgressSteps);
    return !progressWindow_->cancelled();
}

void QtCopyUi::finished(const CopyReport& report)
{
    closeProgress();
    if (report.aborted)
        showMessageBox(dialogs_, owner_, QStringLiteral("ファイルのコピーを中止しました。"),
                       kCaption, MessageIcon::Information);
}

void QtCopyUi::showProgressWindow()
{
    if (progressWindow_ && !progressWindow_->isVisible()) {
        progressWindow_->show();
        progressWindow_->raise();
    }
}

void QtCopyUi::closeProgress()
{
    showTimer_.stop();
    showWhenBoxCloses_ = false;
    if (progressWindow_) {
        progressWindow_->hide(); // close() would count as Cancel
        delete progressWindow_.data();
    }
}

} // namespace vorpel
