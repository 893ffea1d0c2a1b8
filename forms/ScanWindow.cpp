/*
 * Showing the dialog arms a timer, and its handler runs the whole scan on the GUI thread before
 * accepting the dialog. With no worker thread, the window stays alive only through the event
 * processing in showPath() and the pauses. That processing can deliver a close request in
 * mid-scan, so scanning_ makes reject() and closeEvent() refuse until the results are in the main
 * window's AppState.
 */
#include "forms/ScanWindow.h"

#include "core/Messages.h"
#include "core/Scan.h"
#include "forms/AnimationSpinner.h"
#include "forms/FormPlacement.h"
#include "forms/MainWindowPort.h"
#include "forms/UiPause.h"
#include "forms/WindowLook.h"
#include "platform/Codec.h"
#include "platform/Dialogs.h"
#include "platform/Fonts.h"
#include "platform/Services.h"
#include "system/FileNamespace.h"
#include "ui_ScanWindow.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>

namespace vorpel {

TForm2::TForm2(MainWindowPort& main, Services& services, QWidget* parent)
    : QDialog(parent), main_(main), services_(services), ui_(std::make_unique<Ui::TForm2>())
{
    ui_->setupUi(this);
    Label1 = ui_->Label1;
    Animate1 = ui_->Animate1;
    setFixedDialogBorder(*this);
    Label1->setFont(listFont());

    Timer1.setObjectName(QStringLiteral("Timer1"));
    Timer1.setSingleShot(true);
    connect(&Timer1, &QTimer::timeout, this, &TForm2::Timer1Timer);
}

TForm2::~TForm2() = default;

void TForm2::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A spontaneous show comes from the window system, such as a restore after minimizing; running
    // FormShow() for it would arm a second scan.
    if (!event->spontaneous())
        FormShow();
}

void TForm2::FormShow()
{
    centreOver(*this, main_.state().WindowRect, main_.window());
    // From here until the scan ends the window cannot be closed: it closes itself.
    scanning_ = true;
    Label1->clear();
    Animate1->start();
    // Starting through the timer lets this show event return before the scan occupies the thread.
    Timer1.start(services_.pacing.scanStartMs);
}

void TForm2::Timer1Timer()
{
    Timer1.stop();
    // Set here too, so a direct call without FormShow() is also guarded.
    scanning_ = true;
    QCoreApplication::processEvents();
    Animate1->start();
    AppState& state = main_.state();
    state.FoundFiles.clear();
    state.FoundFilesListed.clear();

    {
        // One directory cache for the whole scan: thousands of lines name files in a few folders.
        FileNamespace::CacheScope cache(services_.files);
        ScanServices scan;
        scan.fileExists = [this](const std::string& path) { return services_.files.isFile(path); };
        scan.showProgress = [this](const std::string& path) { showPath(path); };
        scan.afterFound = [this] { pauseKeepingUiAlive(services_.pacing.afterFoundFileMs); };
        scan.reportMissing = [this](const std::string& path) { reportMissing(path); };
        ScanResult found = runScanAsListed(main_.shownLines(), scan);
        state.FoundFiles = std::move(found.foundFiles);
        state.FoundFilesListed = std::move(found.listedFiles);
    }

    pauseKeepingUiAlive(services_.pacing.afterLastLineMs);
    Animate1->stop();
    scanning_ = false;
    // Accepted even when nothing was found, so the dialog result says nothing about the lists.
    accept();
}

void TForm2::showPath(const std::string& path)
{
    QCoreApplication::processEvents();
    Label1->setText(decodeCp932(path));
    // repaint() draws at once; update() would wait for the next event processing.
    Label1->repaint();
}

void TForm2::reportMissing(const std::string& path)
{
    // The path is code page 932 and the message UTF-8, so each is decoded separately before
    // joining.
    showWarning(services_.dialogs, *this,
                decodeCp932(path) + QString::fromUtf8(messages::kFileMissing));
}

// Escape arrives here without a close event, so the check in closeEvent() alone would not stop it.
void TForm2::reject()
{
    if (!scanning_)
        QDialog::reject();
}

void TForm2::closeEvent(QCloseEvent* event)
{
    if (scanning_) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

} // namespace vorpel
