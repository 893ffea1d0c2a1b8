#include "forms/CopyWindow.h"

#include "core/CopyCounts.h"
#include "core/Messages.h"
#include "core/Scan.h"
#include "forms/FormPlacement.h"
#include "forms/HistoryRecording.h"
#include "forms/MainWindowPort.h"
#include "forms/ScanWindow.h"
#include "forms/TypedText.h"
#include "forms/UiPause.h"
#include "forms/WindowLook.h"
#include "platform/Codec.h"
#include "platform/CommandBoundary.h"
#include "platform/Dialogs.h"
#include "platform/QtCopyUi.h"
#include "platform/Services.h"
#include "system/CopyEngine.h"
#include "system/FileNamespace.h"
#include "system/TransferRecording.h"
#include "ui_CopyWindow.h"

#include <QShowEvent>
#include <QStyle>

namespace vorpel {

namespace {

const QString kSelectFolder = QStringLiteral("ｺﾋﾟｰ先の\nﾌｫﾙﾀﾞを選択して下さい。");
const QString kCannotCopy = QString::fromUtf8(messages::kCannotCopy);
const QString kNotCompleted = QStringLiteral("未完了");

} // namespace

TForm4::TForm4(MainWindowPort& main, Services& services, TForm2& scanWindow, QWidget* parent)
    : QDialog(parent), main_(main), services_(services), scanWindow_(scanWindow),
      ui_(std::make_unique<Ui::TForm4>())
{
    ui_->setupUi(this);
    showFieldsInCp932Characters(*this);
    LabeledEdit1 = ui_->LabeledEdit1;
    BitBtn1 = ui_->BitBtn1;
    Button1 = ui_->Button1;
    Button2 = ui_->Button2;
    setFixedDialogBorder(*this);
    BitBtn1->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));

    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
}

TForm4::~TForm4() = default;

void TForm4::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void TForm4::FormShow()
{
    centreOver(*this, main_.state().WindowRect, main_.window());
    LabeledEdit1->clear();
    chosenShown_.clear();
    chosenBytes_.clear();
}

void TForm4::BitBtn1Click()
{
    const std::string copyPath = main_.state().CopyPath;
    FileNamespace& files = services_.files;
    // The browser deals in host folders; CopyPath is a program path.
    const bool copyPathExists = !copyPath.empty() && files.isFolder(copyPath);
    FolderRequest request;
    request.owner = this;
    request.title = QStringLiteral("現ﾃﾞｨﾚｸﾄﾘ ") + decodeCp932(copyPath);
    if (copyPathExists) {
        if (auto host = files.resolve(copyPath))
            request.startFolder = QString::fromStdString(*host);
    }

    const std::optional<QString> answer = services_.dialogs.browseFolder(request);
    // A folder the program cannot name is refused with its message and the field keeps what it
    // had: copying into it would create another folder beside it.
    runCommand(services_.dialogs, this, [&] {
        std::string chosen;
        if (answer) {
            chosen = files.incomingProgramPath(answer->toStdString());
        } else if (copyPathExists) {
            // Cancelling still offers the last destination, when it is there.
            chosen = copyPath;
        }
        if (!chosen.empty()) {
            chosenShown_ = decodeCp932(chosen);
            chosenBytes_ = chosen;
            LabeledEdit1->setText(chosenShown_);
        }
    });
}

std::optional<std::string> TForm4::destinationText()
{
    // A chosen folder whose name does not decode cleanly keeps its bytes while it stands
    // unedited in the field.
    if (!chosenShown_.isEmpty() && LabeledEdit1->text() == chosenShown_)
        return chosenBytes_;
    return typedTextToCp932(services_.dialogs, *this, LabeledEdit1->text());
}

void TForm4::Button1Click()
{
    runCommand(services_.dialogs, this, [this] { startCopy(); });
}

void TForm4::Button2Click()
{
    close();
}

void TForm4::askForFolder()
{
    showWarning(services_.dialogs, *this, kSelectFolder);
}

void TForm4::startCopy()
{
    const std::optional<std::string> typed = destinationText();
    if (!typed)
        return;
    const std::string& destination = *typed;
    if (destination.empty()) {
        askForFolder();
        return;
    }

    AppState& state = main_.state();
    FileNamespace& files = services_.files;
    if (!files.isFolder(destination)) {
        const DialogButton answer =
            showWarning(services_.dialogs, *this,
                        QStringLiteral("ディレクトリが有りません。\n") + decodeCp932(destination)
                            + QStringLiteral("を作成しますか？"),
                        {DialogButton::Yes, DialogButton::No});
        if (answer != DialogButton::Yes) {
            askForFolder();
            return;
        }
        // One level only, under a parent that has to exist. A failure is left to the copy,
        // which meets the missing folder and asks again before it creates it.
        if (const auto host = files.hostPathForCreate(destination))
            files.system().makeFolder(*host, 0777);
    }
    state.CopyPath = destination;

    main_.RememberWindowRect();
    scanWindow_.exec();

    if (state.FoundFiles.empty()) {
        showMessageBox(services_.dialogs, this, kCannotCopy, kNotCompleted,
                       MessageIcon::Information);
        close();
        return;
    }

    const std::vector<std::string> sources = splitFoundFiles(state.FoundFiles);
    // The history keeps each file as the list spells it; the copy looks up the scan's paths.
    const std::vector<std::string> listed = splitFoundFiles(state.FoundFilesListed);
    pauseKeepingUiAlive(services_.pacing.beforeCopyMs);
    QtCopyUi face(services_.dialogs, this);
    // Each file goes into the history as it is written, so a copy stopped part way (Cancel, the
    // end of the session, the process killed) leaves every file it wrote recorded.
    const std::string listProgram = main_.linkFileEditText();
    RecordingCopyUi copyUi(face, services_, [&files, copyPath = state.CopyPath, listProgram] {
        const TransferOrigin origin = transferOrigin(files, "vorpel", listProgram);
        return copyTransferRecord(origin, copyPath, files.resolve(copyPath).value_or(""), {});
    });
    CopyOptions options;
    options.hash = services_.history.has_value(); // the history keeps each file's digest
    options.listedPaths = &listed;
    const CopyReport report = copyFiles(files, sources, state.CopyPath, copyUi, options);
    state.FoundFiles.clear();
    state.FoundFilesListed.clear();
    const std::optional<std::string> historyFailure = copyUi.endRecord();

    if (!report.aborted) {
        // A file that could not be copied never ends in the success message: the end says how
        // many arrived and how many did not.
        if (report.failed > 0) {
            showMessageBox(services_.dialogs, this,
                           QString::fromStdString(copyFailedText(report.copied, report.failed)),
                           kNotCompleted, MessageIcon::Warning);
        } else {
            showMessageBox(services_.dialogs, this, QString::fromUtf8(messages::kCopied),
                           QStringLiteral("完了"), MessageIcon::Information);
        }
    }
    if (historyFailure)
        showHistoryFailure(services_, this, *historyFailure);
    if (!report.aborted)
        close();
}

void runCopyCommand(MainWindowPort& main, Services& services, TForm4& copyWindow)
{
    if (main.shownLines().empty()) {
        showMessageBox(services.dialogs, &main.window(), kCannotCopy, kNotCompleted,
                       MessageIcon::Information);
        return;
    }
    main.RememberWindowRect();
    copyWindow.exec();
}

} // namespace vorpel
