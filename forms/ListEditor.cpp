#include "forms/ListEditor.h"

#include "core/EditorRules.h"
#include "core/FileError.h"
#include "forms/FormPlacement.h"
#include "forms/MainWindowPort.h"
#include "forms/TypedText.h"
#include "platform/ByteMarkTextEdit.h"
#include "platform/Codec.h"
#include "platform/CommandBoundary.h"
#include "platform/Dialogs.h"
#include "platform/Fonts.h"
#include "platform/Services.h"
#include "system/EditorBytes.h"
#include "system/FileIo.h"
#include "system/FileNamespace.h"
#include "system/FileWriter.h"
#include "ui_ListEditor.h"

#include <QAction>
#include <QClipboard>
#include <QCoreApplication>
#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QStyle>
#include <QTextDocument>
#include <QVBoxLayout>

#include <cerrno>

namespace vorpel {

namespace {

const QString kPickerTitle = QStringLiteral("ﾌｧｲﾙ選択");
const QString kPickerFilter =
    QStringLiteral("すべて表示(*.*)|*.*|ＮＣ文章(*.nc;*.nc1;*.nc0)|*.NC;*.NC1;*.NC0|");
const QString kDropChangesQuestion =
    QStringLiteral("リストが変更されています。\n保存せずに終了しますか？");
const QString kEditorCaption = QStringLiteral("リスト編集");

// "00A0" for U+00A0: the character's number as a user looks it up.
QString unicodeNumber(const QString& character)
{
    return QString::number(character.toUcs4().value(0), 16)
        .toUpper()
        .rightJustified(4, QLatin1Char('0'));
}

// The character as a message names it: "「é」(U+00E9)"; one that shows as nothing or breaks the
// line (a no-break space, the line and paragraph separators, controls) by its number alone.
QString namedCharacter(const QString& character)
{
    const QChar first = character.at(0);
    const bool visible = !first.isSpace() && first.category() != QChar::Separator_Line
        && first.category() != QChar::Separator_Paragraph
        && first.category() != QChar::Other_Control && first.category() != QChar::Other_Format;
    const QString number = QStringLiteral("U+") + unicodeNumber(character);
    return visible ? QStringLiteral("「%1」(%2)").arg(character, number)
                   : QStringLiteral("文字 %1 ").arg(number);
}

// Where the 1-based line starts in text.
qsizetype lineStartOf(const QString& text, int line)
{
    qsizetype start = 0;
    for (int n = 1; n < line; ++n)
        start = text.indexOf(QLatin1Char('\n'), start) + 1;
    return start;
}

} // namespace

TForm3::TForm3(MainWindowPort& main, Services& services, QWidget* parent)
    : QDialog(parent), main_(main), services_(services), ui_(std::make_unique<Ui::TForm3>())
{
    ui_->setupUi(this);
    showFieldsInCp932Characters(*this);
    RichEdit1 = ui_->RichEdit1;
    LabeledEdit1 = ui_->LabeledEdit1;
    BitBtn1 = ui_->BitBtn1;
    BitBtn2 = ui_->BitBtn2;
    GroupBox1 = ui_->GroupBox1;
    BitBtn3 = ui_->BitBtn3;
    BitBtn4 = ui_->BitBtn4;

    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                   | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFont(windowFont());

    RichEdit1->setFont(listFont());
    RichEdit1->setLineWrapMode(QPlainTextEdit::NoWrap);
    RichEdit1->setFocusPolicy(Qt::ClickFocus); // not a tab stop
    BitBtn1->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));

    EditPaste = new QAction(QStringLiteral("貼り付け"), this);
    EditPaste->setObjectName(QStringLiteral("EditPaste"));
    connect(EditPaste, &QAction::triggered, this, &TForm3::EditPasteExecute);

    // The menu bar sits above the designed client area, as a window's menu does.
    MainMenu1 = new QMenuBar(this);
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    N1 = MainMenu1->addAction(EditPaste->text());
    N1->setObjectName(QStringLiteral("N1"));
    connect(N1, &QAction::triggered, EditPaste, &QAction::trigger);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    N2 = PopupMenu1->addAction(EditPaste->text());
    N2->setObjectName(QStringLiteral("N2"));
    connect(N2, &QAction::triggered, EditPaste, &QAction::trigger);
    RichEdit1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(RichEdit1, &QWidget::customContextMenuRequested, this, &TForm3::showRichEditMenu);

    auto* frame = new QVBoxLayout(this);
    frame->setContentsMargins(0, 0, 0, 0);
    frame->setSpacing(0);
    frame->setMenuBar(MainMenu1);
    ui_->ClientArea->setFixedSize(474, 510);
    frame->addWidget(ui_->ClientArea);
    frame->setSizeConstraint(QLayout::SetFixedSize);
    // Its fixed place, moved onto a screen where that would leave its title bar out of reach
    // (a small screen, or screens that do not start at the desktop's corner), as every window
    // of the program is.
    placeAt(*this, ScreenPoint{230, 126}, main_.window());

    connect(BitBtn1, &QPushButton::clicked, this, &TForm3::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TForm3::BitBtn2Click);
    connect(BitBtn3, &QPushButton::clicked, this, &TForm3::BitBtn3Click);
    connect(BitBtn4, &QPushButton::clicked, this, &TForm3::BitBtn4Click);
    connect(RichEdit1, &ByteMarkTextEdit::textRefused, this, &TForm3::showTypedRefusal);
}

TForm3::~TForm3() = default;

void TForm3::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void TForm3::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TForm3::showRichEditMenu(const QPoint& position)
{
    PopupMenu1->popup(RichEdit1->viewport()->mapToGlobal(position));
}

void TForm3::showLoadedText(std::string editorText)
{
    loadedText_ = std::move(editorText);
    RichEdit1->setPlainTextInRows(decodeCp932(loadedText_));
}

void TForm3::FormShow()
{
    RichEdit1->document()->setModified(false);
}

void TForm3::BitBtn1Click()
{
    FileDialogRequest request;
    request.kind = FileDialogKind::OpenWithPreview;
    request.owner = this;
    request.title = kPickerTitle;
    request.filter = kPickerFilter;
    request.filterIndex = 1;
    const std::optional<FileDialogResult> chosen = services_.dialogs.fileDialog(request);
    if (!chosen)
        return;
    // The list names its files the way the shop's machines do: drive letters, not host paths.
    // A file the program cannot name is refused: its entry would name another file, or none.
    runCommand(services_.dialogs, this, [&] {
        LabeledEdit1->setText(
            decodeCp932(services_.files.incomingProgramPath(chosen->path.toStdString())));
    });
}

void TForm3::BitBtn2Click()
{
    // "FILE=" is plain ASCII, the same bytes in UTF-8 and code page 932, so the entry can be
    // made from the field's text as it stands.
    LabeledEdit1->setText(QString::fromUtf8(clipboardEntry(LabeledEdit1->text().toStdString())));
    LabeledEdit1->selectAll();
    QGuiApplication::clipboard()->setText(LabeledEdit1->selectedText());
    LabeledEdit1->clear();
}

void TForm3::EditPasteExecute()
{
    RichEdit1->paste();
}

void TForm3::BitBtn3Click()
{
    if (saveList())
        close();
}

void TForm3::BitBtn4Click()
{
    if (RichEdit1->document()->isModified()) {
        const DialogButton answer =
            showMessageBox(services_.dialogs, this, kDropChangesQuestion, kEditorCaption,
                           MessageIcon::Information, {DialogButton::Yes, DialogButton::No});
        if (answer != DialogButton::Yes) {
            BitBtn3Click();
            return;
        }
    }
    close();
}

bool TForm3::saveList()
{
    // The text is checked before anything is asked or written: a character code page 932
    // cannot hold would otherwise reach the file as "?" and corrupt the list. Raw bytes of the
    // file are characters of their own in the text and pass. Every line and character the user
    // did not touch keeps the bytes it was read with.
    const QString text = RichEdit1->plainTextInLines();
    const EditorBytes saved =
        editorFileBytes(std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()),
                                            static_cast<std::size_t>(text.size())),
                        loadedText_);
    if (saved.refusal) {
        showRefusal(unencodableAt(text, static_cast<qsizetype>(saved.refusedAt), *saved.refusal),
                    text);
        return false;
    }
    const std::string& bytes = saved.bytes;

    AppState& state = main_.state();
    if (!state.LinkFile.empty()) {
        return runCommand(services_.dialogs, this, [&] {
            writeLinkFile(bytes);
            main_.LoadLinkFile(state.LinkFile);
        });
    }

    if (const std::optional<std::string> extension =
            saveDefaultExtension(state.Mask_No, state.User1_Mask, state.User2_Mask))
        saveDialogExtension_ = decodeCp932(*extension);

    FileDialogRequest request;
    request.kind = FileDialogKind::Save;
    request.owner = this;
    request.filter = decodeCp932(state.FilterText);
    request.filterIndex = state.Mask_No;
    request.fileName = saveDialogFileName_;
    request.defaultExtension = saveDialogExtension_;
    request.overwritePrompt = true;
    const std::optional<FileDialogResult> chosen = services_.dialogs.fileDialog(request);
    if (!chosen)
        return true; // nothing written; the editor closes all the same

    QCoreApplication::processEvents();
    saveDialogFileName_ = chosen->path;
    // A name the program cannot use is refused before anything is written: the list would be
    // stored under another name. The editor stays open with its text.
    std::optional<std::string> programPath;
    if (!runCommand(services_.dialogs, this, [&] {
            programPath = services_.files.incomingProgramPath(chosen->path.toStdString());
        }))
        return false;
    // From here on the name is kept even if the write fails, so the next save goes there.
    state.LinkFile = *programPath;
    return runCommand(services_.dialogs, this, [&] {
        writeLinkFile(bytes);
        main_.LoadLinkFile(state.LinkFile);
        RichEdit1->document()->setModified(false);
        state.Mask_No = chosen->filterIndex;
        main_.setLinkFileEditText(state.LinkFile);
    });
}

void TForm3::showRefusal(const UnencodableChar& bad, const QString& text)
{
    const QString place = QStringLiteral("%1 行目の").arg(bad.line) + namedCharacter(bad.character);
    if (bad.reason == Cp932Refusal::JoinsRawByte) {
        // The character stands right after a raw byte it would pair with: the file would read
        // as another character.
        const qsizetype at = lineStartOf(text, bad.line) + bad.column - 1;
        const std::optional<unsigned char> byte = byteShownAsMark(text.at(at - 1));
        showWarning(
            services_.dialogs, *this,
            place
                + QStringLiteral("は、前のバイト %1 と組になって別の文字として"
                                 "読まれます。\nこの文字かバイトを除いてから保存して下さい。")
                      .arg(QString::number(byte.value_or(0), 16).toUpper()));
        return;
    }
    showWarning(services_.dialogs, *this,
                place
                    + QStringLiteral("はシフトJISで表せない文字です。\n"
                                     "この文字を除いてから保存して下さい。"));
}

void TForm3::showTypedRefusal(const QString& character)
{
    showWarning(services_.dialogs, *this,
                namedCharacter(character)
                    + QStringLiteral("はシフトJISで表せない文字です。\n"
                                     "この文字を除いてから入力して下さい。"));
}

void TForm3::writeLinkFile(const std::string& bytes)
{
    const std::string& linkFile = main_.state().LinkFile;
    const std::optional<std::string> hostPath = services_.files.hostPathForCreate(linkFile);
    if (!hostPath)
        throw FileError::cannotWrite(linkFile, ENOENT); // a drive that names no folder
    writeFileAtomically(services_.files.system(), *hostPath, bytes, linkFile);
}

bool prepareListEditor(MainWindowPort& main, Services& services, TForm3& editor)
{
    editor.LabeledEdit1->clear();
    AppState& state = main.state();
    const std::string path = main.linkFileEditText();
    if (path.empty()) {
        editor.setWindowTitle(QStringLiteral("ﾘｽﾄ新規作成"));
        editor.showLoadedText({});
        state.LinkFile.clear();
        editor.BitBtn3->setText(QStringLiteral("保存"));
        return true;
    }

    state.LinkFile = path;
    editor.setWindowTitle(QStringLiteral("ﾘｽﾄ編集 ") + decodeCp932(path));
    editor.showLoadedText({});
    const bool loaded = runCommand(services.dialogs, &main.window(), [&] {
        const std::string bytes = readLinkFile(services.files, path);
        editor.showLoadedText(editorTextFromFile(bytes));
    });
    if (!loaded)
        return false;
    editor.BitBtn3->setText(QStringLiteral("更新"));
    return true;
}

void runEditCommand(MainWindowPort& main, Services& services, TForm3& editor)
{
    if (prepareListEditor(main, services, editor))
        editor.exec();
}

} // namespace vorpel
