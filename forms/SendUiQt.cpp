#include "forms/SendUiQt.h"

#include "platform/ReplaceQuestion.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace vorpel {
namespace {

const QString kCaption = QStringLiteral("機械へ送信");
constexpr int kProgressSteps = 1000; // bytes as parts per thousand: an int cannot hold them

int progressValue(std::size_t donePrograms, std::size_t totalPrograms, std::uint64_t doneBytes,
                  std::uint64_t totalBytes)
{
    if (totalBytes > 0)
        return static_cast<int>((doneBytes > totalBytes ? totalBytes : doneBytes) * kProgressSteps
                                / totalBytes);
    if (totalPrograms > 0)
        return static_cast<int>(donePrograms * kProgressSteps / totalPrograms);
    return 0;
}

} // namespace

QString shownPlain(const QString& text, LineBreaks breaks)
{
    QString shown;
    shown.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x20 && !(u == u'\n' && breaks == LineBreaks::Keep))
            shown += QLatin1Char('^') + QChar(char16_t(u + 0x40));
        else if (u == 0x7F)
            shown += QStringLiteral("^?");
        else if (u >= 0x80 && u < 0xA0)
            shown += QStringLiteral("<%1>").arg(int(u), 2, 16, QLatin1Char('0')).toUpper();
        else
            shown += c;
    }
    return shown;
}

SendProgressWindow::SendProgressWindow(QWidget* owner)
    : QDialog(owner), label_(new QLabel(this)), bar_(new QProgressBar(this))
{
    setObjectName(QStringLiteral("SendProgress"));
    setWindowTitle(kCaption);
    // Modal to the send window only: the send's own questions stack above it.
    setWindowModality(Qt::WindowModal);
    label_->setTextFormat(Qt::PlainText); // names may hold "<" or "&"
    label_->setMinimumWidth(360);
    auto* buttons = new QDialogButtonBox(this);
    StopButton = buttons->addButton(QStringLiteral("停止(&S)"), QDialogButtonBox::RejectRole);
    StopButton->setObjectName(QStringLiteral("StopButton"));
    StopButton->setDefault(true);
    connect(buttons, &QDialogButtonBox::rejected, this, &SendProgressWindow::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label_);
    layout->addWidget(bar_);
    layout->addWidget(buttons);
}

void SendProgressWindow::setStep(const QString& text, int value, int maximum)
{
    label_->setText(text);
    bar_->setRange(0, maximum);
    bar_->setValue(value);
}

void SendProgressWindow::reject()
{
    stopped_ = true;
    StopButton->setEnabled(false);
    label_->setText(QStringLiteral("停止しています…"));
}

QtSendUi::QtSendUi(Dialogs& dialogs, QWidget* owner) : dialogs_(dialogs), owner_(owner) {}

QtSendUi::~QtSendUi()
{
    closeProgress();
}

SendProgressWindow& QtSendUi::shownProgressWindow()
{
    if (!progressWindow_)
        progressWindow_ = new SendProgressWindow(owner_);
    if (!progressWindow_->isVisible()) {
        progressWindow_->show();
        progressWindow_->raise();
    }
    return *progressWindow_;
}

void QtSendUi::connecting(const std::string& destination)
{
    shownProgressWindow().setStep(
        QStringLiteral("接続しています…\n%1").arg(shownPlain(QString::fromStdString(destination))),
        0, 0);
    // Drawn before the connection may hold this thread for the profile's time-out.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

ReplaceAnswer QtSendUi::confirmReplace(const std::string& targetName)
{
    // The copy's own question, with the program's name at the control.
    return askReplace(dialogs_, owner_, shownPlain(QString::fromStdString(targetName)), kCaption);
}

bool QtSendUi::progress(std::size_t donePrograms, std::size_t totalPrograms,
                        std::uint64_t doneBytes, std::uint64_t totalBytes,
                        const std::string& currentTarget)
{
    // Let stop be pressed while the send runs on this thread: the channel asks between its
    // blocks, so a press breaks the program off at once. The progress window is modal to the
    // send window, which takes no second command meanwhile.
    SendProgressWindow& window = shownProgressWindow();
    QCoreApplication::processEvents();
    if (!progressWindow_) // closed with its owner meanwhile
        return false;
    if (window.stopped()) {
        stopRequested_ = true;
        return false;
    }
    const std::size_t current = donePrograms + 1 > totalPrograms ? totalPrograms : donePrograms + 1;
    window.setStep(QStringLiteral("%1 / %2\n%3")
                       .arg(current)
                       .arg(totalPrograms)
                       .arg(shownPlain(QString::fromStdString(currentTarget))),
                   progressValue(donePrograms, totalPrograms, doneBytes, totalBytes),
                   kProgressSteps);
    return true;
}

void QtSendUi::programDone(const SentProgram& program)
{
    if (onProgramDone)
        onProgramDone(program);
}

void QtSendUi::closeProgress()
{
    if (progressWindow_) {
        if (progressWindow_->stopped())
            stopRequested_ = true;
        progressWindow_->hide(); // close() would count as stop
        delete progressWindow_.data();
    }
}

} // namespace vorpel
