#include "forms/JoinWindow.h"

#include "core/JoinRules.h"
#include "core/Messages.h"
#include "core/NameHistory.h"
#include "core/Scan.h"
#include "forms/FormPlacement.h"
#include "forms/HistoryRecording.h"
#include "forms/MainWindowPort.h"
#include "forms/ScanWindow.h"
#include "forms/TypedText.h"
#include "forms/WindowLook.h"
#include "platform/ByteMarks.h"
#include "platform/Codec.h"
#include "platform/CommandBoundary.h"
#include "platform/Dialogs.h"
#include "platform/Fonts.h"
#include "platform/ScreenSaver.h"
#include "platform/Services.h"
#include "system/FileIo.h"
#include "system/FileNamespace.h"
#include "system/FileWriter.h"
#include "system/JoinEngine.h"
#include "system/TransferRecording.h"
#include "ui_JoinWindow.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QShowEvent>
#include <QStringListModel>

namespace vorpel {

namespace {

const QString kConfirm = QStringLiteral("確認");
const QString kCannotJoin = QString::fromUtf8(messages::kCannotJoin);
// The warning before a file whose text comes out empty is read line by line.
const QString kFormatWarning = QString::fromUtf8(messages::kFormatDiffers)
    + QStringLiteral("\nそのまま読み込みは可能ですが、データの一部読み込めない可能性が有ります。\n"
                     "読み込み開始は「はい(Y)」");

} // namespace

TPlusForm::TPlusForm(MainWindowPort& main, Services& services, QWidget* parent)
    : QDialog(parent), main_(main), services_(services), ui_(std::make_unique<Ui::TPlusForm>())
{
    ui_->setupUi(this);
    showFieldsInCp932Characters(*this);
    Label1 = ui_->Label1;
    ListBox1 = ui_->ListBox1;
    Label2 = ui_->Label2;
    ComboBox1 = ui_->ComboBox1;
    Button1 = ui_->Button1;
    Button2 = ui_->Button2;
    setFixedDialogBorder(*this);
    ListBox1->setFont(listFont());

    // The designed items "1" to "10" stand until the window first opens.
    QStringList designItems;
    for (int i = 1; i <= 10; ++i)
        designItems << QString::number(i);
    joinModel_ = new QStringListModel(designItems, this);
    ListBox1->setModel(joinModel_);
    ListBox1->setItemDelegate(new ByteMarkDelegate(ListBox1));

    // Typed keys reach the combo box first, which hands them to its line edit directly (past
    // any filter on the line edit), so both are watched.
    ComboBox1->installEventFilter(this);
    ComboBox1->lineEdit()->installEventFilter(this);
    connect(ComboBox1, &QComboBox::editTextChanged, this, [this] { ComboBox1Change(); });
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
}

TPlusForm::~TPlusForm() = default;

void TPlusForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

int TPlusForm::selectedJoinItem() const
{
    const QModelIndex current = ListBox1->currentIndex();
    return current.isValid() ? current.row() : -1;
}

void TPlusForm::FormShow()
{
    // Over the main window where it stands now, not where it was last remembered.
    centreOver(*this, outerTopLeft(main_.window()), main_.window());

    joinList_ = splitFoundFiles(main_.state().FoundFiles);
    joinListed_ = splitFoundFiles(main_.state().FoundFilesListed);
    QStringList shown;
    shown.reserve(static_cast<qsizetype>(joinList_.size()));
    for (const std::string& path : joinList_)
        shown << decodeCp932(path);
    joinModel_->setStringList(shown);

    Button1->setEnabled(false);
    runCommand(services_.dialogs, this, [this] { loadNameList(); });
    ComboBox1->setFocus();
}

void TPlusForm::loadNameList()
{
    SystemCalls& sys = services_.files.system();
    const std::string hostPath = services_.location.nameListPath();
    EntryStatus status;
    if (sys.statPath(hostPath, status) != 0 || status.kind != EntryKind::File)
        return; // no history file: the list and the name stay as they were
    const std::string programPath = services_.files.toProgramPath(hostPath).value_or(hostPath);
    history_ = parseNameList(readHostFile(sys, hostPath, programPath, kSmallFileLimit));
    showHistory(history_.empty() ? QString() : decodeCp932(history_.front()));
    if (!history_.empty())
        Button1->setEnabled(true);
}

void TPlusForm::showHistory(const QString& text)
{
    const QSignalBlocker quiet(ComboBox1);
    ComboBox1->clear();
    for (const std::string& name : history_)
        ComboBox1->addItem(decodeCp932(name));
    ComboBox1->setCurrentIndex(-1);
    ComboBox1->setEditText(text);
}

void TPlusForm::ComboBox1Change()
{
    Button1->setEnabled(!ComboBox1->currentText().isEmpty());
}

bool TPlusForm::eventFilter(QObject* watched, QEvent* event)
{
    if ((watched == ComboBox1 || watched == ComboBox1->lineEdit())
        && event->type() == QEvent::KeyPress)
        return ComboBox1KeyPress(static_cast<const QKeyEvent&>(*event));
    return QDialog::eventFilter(watched, event);
}

bool TPlusForm::ComboBox1KeyPress(const QKeyEvent& event)
{
    const bool enter = event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter;
    if (enter && !ComboBox1->currentText().isEmpty()) {
        Button1Click();
        return true;
    }
    const QString typed = event.text();
    if (typed.size() != 1 || typed.front().unicode() >= 0x80)
        return false;
    const char c = static_cast<char>(typed.front().unicode());
    if (IsAllowedChar(c, kJoinForbiddenChars))
        return false;
    showMessageBox(services_.dialogs, this,
                   QStringLiteral("この文字はファイル名に使えません。\n/:,;*?<>|."), kConfirm,
                   MessageIcon::Error);
    return true;
}

void TPlusForm::Button1Click()
{
    // A failed write ends the join with the system's message; Button1 stays disabled until the
    // name is edited.
    runCommand(services_.dialogs, this, [this] { join(); });
}

void TPlusForm::Button2Click()
{
    close();
}

void TPlusForm::backToNameEntry()
{
    ComboBox1->setFocus();
    Button1->setEnabled(true);
}

bool TPlusForm::typedName(std::string& out)
{
    const QString text = ComboBox1->currentText();
    // A name taken from the history keeps its bytes, also those that do not decode cleanly.
    for (const std::string& name : history_) {
        if (decodeCp932(name) == text) {
            out = name;
            return true;
        }
    }
    std::optional<std::string> encoded = typedTextToCp932(services_.dialogs, *this, text);
    if (!encoded)
        return false;
    out = std::move(*encoded);
    return true;
}

// The join window's face of the join: the overwrite question over this window, the format
// warning over the main window, each file selected in the list as it is read.
class TPlusForm::JoinFace : public JoinUi {
public:
    JoinFace(TPlusForm& window, const std::string& typed) : window_(window), typed_(typed) {}

    void outputNameAccepted(const std::string&) override
    {
        // The history changes once the name is accepted, also when the overwrite is declined.
        const QString shownText = window_.ComboBox1->currentText();
        pushJoinName(window_.history_, typed_);
        window_.showHistory(shownText);
    }
    bool replaceExisting(const std::string& outputProgramPath) override
    {
        const DialogButton answer = showWarning(
            window_.services_.dialogs, window_,
            QString::fromUtf8(messages::kAlreadyBefore) + decodeCp932(outputProgramPath)
                + QString::fromUtf8(messages::kAlreadyAfter) + QStringLiteral("\n上書きしますか？"),
            {DialogButton::Yes, DialogButton::No});
        return answer == DialogButton::Yes;
    }
    bool beforeFile(std::size_t index, const std::string&) override
    {
        const QModelIndex item = window_.joinModel_->index(static_cast<int>(index));
        window_.ListBox1->setCurrentIndex(item);
        window_.ListBox1->scrollTo(item);
        return true;
    }
    bool readEmptyTextAnyway(const std::string&) override
    {
        const DialogButton answer =
            showWarning(window_.services_.dialogs, window_.main_.window(), kFormatWarning,
                        {DialogButton::Yes, DialogButton::No});
        return answer == DialogButton::Yes;
    }

private:
    TPlusForm& window_;
    const std::string& typed_;
};

void TPlusForm::join()
{
    services_.screenSaver.inhibit();
    Button1->setEnabled(false);

    std::optional<std::string> historyFailure;
    std::string typed;
    if (!typedName(typed)) {
        backToNameEntry();
        return;
    }
    // An empty name joins nothing and still ends with the completion message.
    if (!typed.empty()) {
        JoinFace face(*this, typed);
        // With a history, the digests of what each file adds and of the whole output.
        const JoinResult result =
            joinFiles(services_.files, joinList_, typed, JoinWrite::InPlace, face,
                      services_.history ? JoinDigest::Sha256 : JoinDigest::None, &joinListed_);
        if (result.outcome == JoinOutcome::NameClash) {
            showMessageBox(services_.dialogs, this, QString::fromUtf8(messages::kJoinNameIsAnInput),
                           kConfirm, MessageIcon::Error);
            backToNameEntry();
            return;
        }
        if (result.outcome == JoinOutcome::ReplaceDeclined) {
            backToNameEntry();
            return;
        }
        if (services_.history) {
            const TransferOrigin origin =
                transferOrigin(services_.files, "vorpel", main_.linkFileEditText());
            historyFailure = recordWindowTransfer(
                services_, joinTransferRecord(origin, result.output, result.outputHost,
                                              result.sha256, result.files));
        }
    }
    showMessageBox(services_.dialogs, this, QString::fromUtf8(messages::kJoined),
                   QStringLiteral("完了"), MessageIcon::Information);
    if (historyFailure)
        showHistoryFailure(services_, this, *historyFailure);
    close();
}

void TPlusForm::done(int result)
{
    FormClose();
    QDialog::done(result);
}

void TPlusForm::FormClose()
{
    // A history that cannot be written is reported, but never keeps the window from closing
    // or the screen saver switched off.
    runCommand(services_.dialogs, this, [this] { saveNameList(); });
    services_.screenSaver.uninhibit();
}

void TPlusForm::saveNameList()
{
    // Not forced to the disk: on a journalling file system that wait takes in the whole joined
    // output written just before, holding the window open for a list of names. The rename
    // still replaces the list whole; a power cut may cost its newest entry.
    const std::string hostPath = services_.location.nameListPath();
    writeFileAtomically(services_.files.system(), hostPath, serializeNameList(history_),
                        services_.files.toProgramPath(hostPath).value_or(hostPath),
                        Durability::Cached);
}

void runJoinCommand(MainWindowPort& main, Services& services, TForm2& scanWindow,
                    TPlusForm& joinWindow)
{
    if (main.shownLines().empty()) {
        showMessageBox(services.dialogs, &main.window(), kCannotJoin, QStringLiteral("未完了"),
                       MessageIcon::Information);
        return;
    }
    main.RememberWindowRect();
    scanWindow.exec();
    if (main.state().FoundFiles.empty()) {
        showMessageBox(services.dialogs, &main.window(), kCannotJoin, QStringLiteral("未完了"),
                       MessageIcon::Information);
        return;
    }
    joinWindow.exec();
}

} // namespace vorpel
