#include "app/MainForm.h"

#include "ui_MainForm.h"

#include "app/DeferredIcon.h"
#include "app/LineWidthMeter.h"
#include "app/LinkRowDelegate.h"
#include "app/MainFormFonts.h"
#include "app/MakerInfo.h"
#include "app/ProgramIcon.h"
#include "core/Cp932Text.h"
#include "core/EntryPath.h"
#include "core/FileError.h"
#include "core/FilterText.h"
#include "core/LinkText.h"
#include "core/PathText.h"
#include "core/RecentFiles.h"
#include "core/Settings.h"
#include "core/SettingsKeys.h"
#include "forms/CopyWindow.h"
#include "forms/FindCommand.h"
#include "forms/FindDialog.h"
#include "forms/JoinWindow.h"
#include "forms/ListEditor.h"
#include "forms/ScanWindow.h"
#include "forms/SendWindow.h"
#include "forms/TypedText.h"
#include "forms/UserTypesWindow.h"
#include "platform/ByteMarks.h"
#include "platform/Codec.h"
#include "platform/CommandBoundary.h"
#include "platform/Dialogs.h"
#include "platform/ScreenPlaces.h"
#include "platform/ShellOpen.h"
#include "platform/Shortcuts.h"
#include "system/ArgumentPath.h"
#include "system/FileIo.h"
#include "system/FileNamespace.h"
#include "system/FileWriter.h"
#include "system/UnusablePathError.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QStyle>
#include <QUrl>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <new>

namespace vorpel {

namespace {

constexpr int kMinimumOuterWidth = 640;
constexpr int kMinimumOuterHeight = 540;

QString shown(std::string_view bytes)
{
    return decodeCp932(bytes);
}

// Label1 is 590 pixels wide: this many bytes of a line (at least two thousand characters of
// some pixels each) fill it on any font, and decoding a label of megabytes would hold up every
// click on a long line.
constexpr std::size_t kLabelShownBytes = 4096;

// "SendTo(送る)に登録" with an installed Vorpel: what changed, since no new entry appears.
constexpr char kLinkListsOpenInVorpel[] =
    "リンクファイル (.lst, .lnk) を開くプログラムを Vorpel にしました。\n"
    "ファイルマネージャでリンクファイルを開くと Vorpel に送られます。";

// The wait cursor while a list is read and measured, back to normal however the load ends.
class BusyCursor {
public:
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

} // namespace

TForm1::TForm1(Services& services, QWidget* parent)
    : QMainWindow(parent), services_(services), ui_(std::make_unique<Ui::TForm1>())
{
    ui_->setupUi(this);
    showFieldsInCp932Characters(*this);
    applyMainFormFonts(*this, *ui_);
    ui_->ListBox1->setModel(&model_);
    ui_->ListBox1->setItemDelegate(
        new LinkRowDelegate(model_, ui_->ListBox1->font(), ui_->ListBox1));
    ui_->StatusBar1->setFixedHeight(24);

    // The buttons' pictures are the style's own, read when the buttons are first drawn.
    const auto stylePicture = [](QStyle::StandardPixmap which) {
        return deferredIcon([which] { return QApplication::style()->standardIcon(which); });
    };
    ui_->BitBtn1->setIcon(stylePicture(QStyle::SP_DialogOpenButton));
    ui_->BitBtn3->setIcon(stylePicture(QStyle::SP_FileIcon));
    ui_->BitBtn4->setIcon(stylePicture(QStyle::SP_DriveHDIcon));
    ui_->BitBtn2->setIcon(stylePicture(QStyle::SP_FileDialogListView));
    ui_->BitBtn8->setIcon(stylePicture(QStyle::SP_FileDialogContentsView));
    ui_->BitBtn6->setIcon(stylePicture(QStyle::SP_FileDialogDetailedView));
    ui_->BitBtn7->setIcon(stylePicture(QStyle::SP_DialogResetButton));

    // Both separators around the recent files stand even while no recent file is shown;
    // Qt would merge the two into one.
    ui_->N1->setSeparatorsCollapsible(false);
    // A file dropped on the path field loads the list like a drop anywhere else on the window:
    // the field would take the drag's text instead, since file managers send both.
    ui_->LabeledEdit1->setAcceptDrops(false);
    ui_->ListBox1->viewport()->installEventFilter(this);
    ui_->ListBox1->installEventFilter(this);

    recentActions_ = {ui_->MenuFile0, ui_->MenuFile1, ui_->MenuFile2, ui_->MenuFile3,
                      ui_->MenuFile4};
    setMinimumSize(kMinimumOuterWidth, kMinimumOuterHeight);
    connectControls();
}

TForm1::~TForm1() = default;

void TForm1::connectControls()
{
    connect(ui_->BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    connect(ui_->BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
    connect(ui_->BitBtn3, &QPushButton::clicked, this, [this] { BitBtn3Click(); });
    connect(ui_->BitBtn4, &QPushButton::clicked, this, [this] { BitBtn4Click(); });
    connect(ui_->BitBtn5, &QPushButton::clicked, this, [this] { BitBtn5Click(); });
    connect(ui_->BitBtn6, &QPushButton::clicked, this, [this] { BitBtn6Click(); });
    connect(ui_->BitBtn7, &QPushButton::clicked, this, [this] { BitBtn7Click(); });
    connect(ui_->BitBtn8, &QPushButton::clicked, this, [this] { BitBtn8Click(); });
    // A click, or moving the selection with the keyboard, shows the entry in Label1; the
    // program's own selection changes go through selectLineQuietly and raise nothing.
    connect(ui_->ListBox1, &QListView::clicked, this, [this] { ListBox1Click(); });
    connect(ui_->ListBox1->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] {
        if (!quietSelection_)
            ListBox1Click();
    });
    connect(ui_->ListBox1, &QListView::doubleClicked, this, [this] { ListBox1DblClick(); });
    connect(ui_->FileExit1, &QAction::triggered, this, [this] { FileExit1Click(); });
    connect(ui_->DeskTop_set, &QAction::triggered, this, [this] { DeskTop_setClick(); });
    connect(ui_->SendTo_set, &QAction::triggered, this, [this] { SendTo_setClick(); });
    connect(ui_->User_op, &QAction::triggered, this, [this] { User_opClick(); });
    connect(ui_->Send_machine, &QAction::triggered, this, [this] { Send_machineClick(); });
    connect(ui_->Menu_hp, &QAction::triggered, this, [this] { Menu_hpClick(); });
    connect(ui_->Menu_add, &QAction::triggered, this, [this] { Menu_addClick(); });
    connect(ui_->Menu_ver, &QAction::triggered, this, [this] { Menu_verClick(); });
    for (int i = 0; i < 5; ++i)
        connect(recentActions_[static_cast<std::size_t>(i)], &QAction::triggered, this,
                [this, i] { MenuFileClick(i); });
}

void TForm1::attachWindows(TForm2& form2, TUser& user, TForm3& form3, TForm4& form4,
                           TPlusForm& plusForm)
{
    form2_ = &form2;
    user_ = &user;
    form3_ = &form3;
    form4_ = &form4;
    plusForm_ = &plusForm;
}

FindDialog& TForm1::findDialog()
{
    // Made when first shown: the main window appears without it.
    if (!findDialog_) {
        findDialog_ = std::make_unique<FindDialog>(this);
        connect(findDialog_.get(), &FindDialog::findNext, this, [this] {
            runGuarded([this] { findInList(*this, services_.dialogs, *findDialog_); });
        });
    }
    return *findDialog_;
}

void TForm1::needWindows()
{
    if (!form2_ && windowMaker_)
        windowMaker_();
}

void TForm1::runGuarded(const std::function<void()>& command)
{
    runCommand(services_.dialogs, this, command);
}

std::string TForm1::hostToProgramPath(const QString& hostPath) const
{
    return services_.files.incomingProgramPath(hostPath.toStdString());
}

// ---- start-up ------------------------------------------------------------------------------

void TForm1::FormCreate(const QStringList& arguments)
{
    ReadSettings();
    BuildFilterText();
    setLabel("");
    state_.VersionText = VORPEL_VERSION;
    setWindowTitle(QStringLiteral("Vorpel Ver") + shown(state_.VersionText));

    // A host path ("/tmp/job.lst") arrives from the file manager or a shell; it becomes the
    // program path ("Z:\tmp\job.lst") before the rule "first argument with a backslash" applies.
    // An argument the program cannot name is refused at once: loading anything else for it
    // would open the wrong file.
    runGuarded([this, &arguments] {
        for (const QString& argument : arguments) {
            std::string programPath;
            try {
                programPath = argumentProgramPath(services_.files, argument.toStdString());
            } catch (const UnusablePathError&) {
                // Refused when it is the argument that would be loaded (a path); any other
                // argument the program cannot name is passed over like any without a backslash.
                if (argument.contains(QLatin1Char('\\')) || argument.contains(QLatin1Char('/')))
                    throw;
                continue;
            }
            if (programPath.find('\\') == std::string::npos)
                continue;
            setLinkFileEditText(programPath);
            LoadLinkFile(linkFileEditText());
            break;
        }
    });
}

void TForm1::FormShow()
{
    setAcceptDrops(true);
    RefreshRecentMenu();
}

void TForm1::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    adoptFrame();
    if (!shownOnce_) {
        shownOnce_ = true;
        FormShow();
    }
}

// ---- settings ------------------------------------------------------------------------------

void TForm1::ReadSettings()
{
    // Read once at start, with the drive map: a missing or unreadable file means the defaults.
    // A file refused for its size means them too, once the user has been told why.
    if (services_.settingsRefusal)
        runGuarded([this] { throw *services_.settingsRefusal; });
    const Settings settings = readSettings(services_.settings);
    // The place is kept for the close: where the platform cannot tell a window's place, the
    // user's place must go back to the file as it came.
    storedPlace_ = ScreenPoint{settings.Left, settings.Top};
    move(reachableOuterPlace(QRect(settings.Left, settings.Top, settings.Width, settings.Height)));
    requestedOuterSize_ = QSize(settings.Width, settings.Height);
    applyOuterGeometry();
    keepSettings(settings, state_);
}

void TForm1::WriteSettings()
{
    Settings settings = keptSettings(state_);
    const QRect outer = frameGeometry();
    const ScreenPoint place = placeToStore(platformReportsWindowPlace(), storedPlace_,
                                           ScreenPoint{outer.left(), outer.top()});
    settings.Left = place.left;
    settings.Top = place.top;
    settings.Width = outer.width();
    settings.Height = outer.height();
    writeSettingsFile(services_.files.system(), services_.location.settingsPath(), settings);
}

void TForm1::BuildFilterText()
{
    state_.FilterText = composeFilterText(state_.User1_Name, state_.User1_Mask, state_.User2_Name,
                                          state_.User2_Mask);
}

// ---- window geometry -----------------------------------------------------------------------

void TForm1::applyOuterGeometry()
{
    // The settings and the minimum size speak of the outer size; Qt sizes the inside. The
    // frame is known only once the window system has framed the window.
    // The minimum first: the one set before the frame was known is larger by the frame, and
    // would hold the window at the minimum plus the frame.
    const QSize frame = frameGeometry().size() - geometry().size();
    setMinimumSize(QSize(kMinimumOuterWidth, kMinimumOuterHeight) - frame);
    resize(requestedOuterSize_ - frame);
}

void TForm1::adoptFrame()
{
    if (!frameKnown_ && isVisible() && frameGeometry().size() != geometry().size()) {
        frameKnown_ = true;
        applyOuterGeometry();
    }
}

void TForm1::moveEvent(QMoveEvent* event)
{
    QMainWindow::moveEvent(event);
    adoptFrame();
}

void TForm1::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    if (isVisible())
        requestedOuterSize_ = frameGeometry().size();
    adoptFrame();
}

void TForm1::RememberWindowRect()
{
    if (!isActiveWindow())
        return;
    const QPoint topLeft = frameGeometry().topLeft();
    state_.WindowRect = ScreenPoint{topLeft.x(), topLeft.y()};
}

// ---- the link list -------------------------------------------------------------------------

int TForm1::selectedLine() const
{
    const QModelIndex current = ui_->ListBox1->selectionModel()->currentIndex();
    if (!current.isValid() || !ui_->ListBox1->selectionModel()->isSelected(current))
        return -1;
    return current.row();
}

void TForm1::selectLineQuietly(int index)
{
    quietSelection_ = true;
    if (index < 0 || index >= model_.rowCount()) {
        ui_->ListBox1->selectionModel()->clear();
    } else {
        const QModelIndex row = model_.index(index);
        ui_->ListBox1->selectionModel()->setCurrentIndex(row, QItemSelectionModel::ClearAndSelect);
        ui_->ListBox1->scrollTo(row);
    }
    quietSelection_ = false;
}

std::string TForm1::linkFileEditText() const
{
    const QString text = ui_->LabeledEdit1->text();
    if (text == linkEditShown_)
        return linkEditBytes_;
    return encodeCp932(text).bytes;
}

void TForm1::setLinkFileEditText(const std::string& text)
{
    linkEditBytes_ = text;
    linkEditShown_ = shown(text);
    ui_->LabeledEdit1->setText(linkEditShown_);
}

void TForm1::setLabel(std::string_view text, const LinkLines& owner)
{
    // The whole text stays where it is, in the list's bytes, which the label keeps alive: a
    // line of megabytes is neither copied nor decoded for a click.
    label1Owner_ = owner;
    label1Text_ = text;
    if (text.size() <= kLabelShownBytes) {
        ui_->Label1->setText(shown(text));
        return;
    }
    // Only what the label can show: whole characters up to the bound.
    std::size_t end = 0;
    while (end < kLabelShownBytes)
        end += cp932::charLength(text, end);
    ui_->Label1->setText(shown(std::string_view(text).substr(0, end)));
}

QString TForm1::label1Text() const
{
    return shown(label1Text_);
}

void TForm1::LoadLinkFile(const std::string& path)
{
    if (!services_.files.isFile(path))
        return;
    const auto beginLoad = [&] {
        setLabel("");
        setLinkFileEditText(path);
        state_.DirPath = folderOfPath(linkFileEditText());
    };
    // The new lines are made before anything shown changes: a file too large for memory, or
    // larger than any list, ends the load with its message and the window as it was. A file
    // that cannot be read ends it where the load would have read it: the path shown and the
    // list empty. The file's bytes are kept once: ListBox2's raw lines are offsets into them,
    // and ListBox1 shows the same bytes, with text of its own only for the lines with a TAB.
    const BusyCursor busy;
    LinkLines raw = readLinkLinesForWindow(services_.files, path, [&] {
        beginLoad();
        model_.clear();
    });
    LinkLines lines;
    try {
        lines = raw.withTabsExpanded();
    } catch (const std::bad_alloc&) {
        throw FileError::outOfMemory(path);
    }
    beginLoad();
    ListBox2_ = std::move(raw);
    AddRecentFile(path);

    const int widest = LineWidthMeter(font()).widest(lines);
    model_.setLines(std::move(lines));
    model_.setHorizontalExtent(static_cast<int>(std::min<long long>(widest * 3LL / 2, INT_MAX)));
    selectLineQuietly(model_.rowCount() > 0 ? 0 : -1);
}

void TForm1::ListBox1Click()
{
    const int index = selectedLine();
    if (index < 0)
        return;
    setLabel(labelText(model_.lines()[static_cast<std::size_t>(index)]), model_.lines());
}

bool TForm1::eventFilter(QObject* watched, QEvent* event)
{
    // The list holds one selected line, and a click always selects the line clicked: a Ctrl+click
    // (or Ctrl+Space) on the selected line would otherwise deselect it, and a click below the
    // last line would clear the selection, leaving "選択ﾌｧｲﾙ編集" with nothing to open.
    QListView* list = ui_->ListBox1;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
        if (watched == list->viewport()) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (event->type() != QEvent::MouseMove
                && !list->indexAt(mouse->position().toPoint()).isValid())
                return true;
            mouse->setModifiers(mouse->modifiers() & ~Qt::ControlModifier);
        }
        break;
    case QEvent::KeyPress:
        if (watched == list) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Space || key->key() == Qt::Key_Select)
                key->setModifiers(key->modifiers() & ~Qt::ControlModifier);
        }
        break;
    default:
        break;
    }
    return QMainWindow::eventFilter(watched, event);
}

void TForm1::ListBox1DblClick()
{
    BitBtn3Click();
}

void TForm1::BitBtn1Click()
{
    runGuarded([this] {
        FileDialogRequest request;
        request.kind = FileDialogKind::OpenWithPreview;
        request.owner = this;
        request.title = QStringLiteral("ﾘﾝｸﾌｧｲﾙ選択");
        request.filter = shown(state_.FilterText);
        request.filterIndex = state_.Mask_No;
        request.fileName = QString();
        if (const auto folder = services_.files.resolve(state_.DirPath))
            request.initialFolder = QString::fromStdString(*folder);
        request.defaultExtension = QStringLiteral("LNK");
        const auto chosen = services_.dialogs.fileDialog(request);
        if (!chosen)
            return;
        const std::string path = hostToProgramPath(chosen->path);
        // A file that exists but cannot be read ends the command here: the link file and the
        // filter stay as they were. A name that names no file loads nothing and goes on.
        LoadLinkFile(path);
        state_.LinkFile = path;
        state_.Mask_No = chosen->filterIndex;
    });
}

void TForm1::BitBtn7Click()
{
    setLabel("");
    setLinkFileEditText("");
    model_.clear();
}

void TForm1::WMDropFiles(const QStringList& hostPaths)
{
    runGuarded([this, &hostPaths] {
        if (hostPaths.size() != 1) {
            showWarning(services_.dialogs, *this, QStringLiteral("複数は不可です。"));
            return;
        }
        // The whole path is taken: cutting a long path at a fixed length would name another
        // file, or none.
        const std::string path = hostToProgramPath(hostPaths.front());
        // As for a load: a file too large for memory changes nothing; one that cannot be read
        // leaves its path and folder shown.
        const auto showPath = [&] {
            setLinkFileEditText(path);
            state_.DirPath = folderOfPath(linkFileEditText());
        };
        const BusyCursor busy;
        LinkLines lines = readLinkLinesForWindow(services_.files, path, showPath);
        showPath();
        model_.setLines(std::move(lines));
        state_.LinkFile = linkFileEditText();
        setLabel("");
        AddRecentFile(state_.LinkFile);
    });
}

void TForm1::dragEnterEvent(QDragEnterEvent* event)
{
    if (acceptDrops() && event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void TForm1::dropEvent(QDropEvent* event)
{
    QStringList paths;
    for (const QUrl& url : event->mimeData()->urls()) {
        if (url.isLocalFile())
            paths << url.toLocalFile();
    }
    if (paths.isEmpty())
        return;
    event->acceptProposedAction();
    WMDropFiles(paths);
}

// ---- recent files --------------------------------------------------------------------------

void TForm1::AddRecentFile(const std::string& path)
{
    pushRecentFile(state_.RecentFiles, path);
    RefreshRecentMenu();
}

void TForm1::RefreshRecentMenu()
{
    for (int i = 0; i < 5; ++i) {
        const std::string& path = state_.RecentFiles[static_cast<std::size_t>(i)];
        if (path.empty())
            continue; // an item once shown stays shown for the rest of the run
        QAction* item = recentActions_[static_cast<std::size_t>(i)];
        item->setVisible(true);
        item->setText(shown(recentMenuCaption(i, path)));
    }
}

void TForm1::MenuFileClick(int slotIndex)
{
    runGuarded([this, slotIndex] {
        const std::string path = state_.RecentFiles[static_cast<std::size_t>(slotIndex)];
        LoadLinkFile(path);
        state_.LinkFile = path;
    });
}

// ---- opening the selected file -------------------------------------------------------------

void TForm1::BitBtn3Click()
{
    runGuarded([this] {
        const int index = selectedLine();
        if (index < 0)
            return;
        const std::string_view line = model_.lines()[static_cast<std::size_t>(index)];
        if (!cp932::contains(cp932::upperCase(line), "FILE="))
            return;
        const std::string path = EntryPath(line, EntryVariant::Open);
        if (!path.empty() && services_.files.isFile(path)) {
            OpenDocument(path);
            return;
        }
        showWarning(services_.dialogs, *this, QStringLiteral("ﾌｧｲﾙが有りません。"));
    });
}

void TForm1::OpenDocument(const std::string& path)
{
    if (const auto host = services_.files.resolve(path))
        services_.shell.openFile(QString::fromStdString(*host));
}

// ---- the other windows' commands -----------------------------------------------------------

void TForm1::BitBtn2Click()
{
    needWindows();
    runGuarded([this] { runJoinCommand(*this, services_, *form2_, *plusForm_); });
}

void TForm1::BitBtn4Click()
{
    needWindows();
    runGuarded([this] { runCopyCommand(*this, services_, *form4_); });
}

void TForm1::BitBtn6Click()
{
    needWindows();
    runGuarded([this] { runEditCommand(*this, services_, *form3_); });
}

void TForm1::BitBtn8Click()
{
    openFindDialog(findDialog());
}

void TForm1::User_opClick()
{
    needWindows();
    runGuarded([this] { runUserTypesCommand(*this, *user_); });
}

void TForm1::Send_machineClick()
{
    runGuarded([this] { runSendCommand(*this, services_, machineChannelMaker(services_)); });
}

// ---- exit ----------------------------------------------------------------------------------

void TForm1::BitBtn5Click()
{
    close();
}

void TForm1::FileExit1Click()
{
    close();
}

bool TForm1::FormCloseQuery()
{
    if (!endingSession_) {
        runGuarded([this] { WriteSettings(); });
        return true;
    }
    closedAtSessionEnd_ = true;
    std::optional<QString> failure;
    try {
        WriteSettings();
    } catch (const FileError& error) {
        failure = errorText(error);
    } catch (const std::exception& error) {
        failure = QString::fromLocal8Bit(error.what());
    }
    if (failure) {
        settingsWrittenAtSessionEnd_ = false;
        const QByteArray line = (QStringLiteral("vorpel: ") + *failure + u'\n').toLocal8Bit();
        std::fwrite(line.constData(), 1, static_cast<std::size_t>(line.size()), stderr);
        std::fflush(stderr);
    }
    return true;
}

bool TForm1::closeAtSessionEnd()
{
    if (closedAtSessionEnd_)
        return settingsWrittenAtSessionEnd_;
    endingSession_ = true;
    // A main window that is not shown yet (a request during start-up) gets no close event.
    if (isVisible())
        close();
    else
        FormCloseQuery();
    return settingsWrittenAtSessionEnd_;
}

void TForm1::closeEvent(QCloseEvent* event)
{
    if (FormCloseQuery())
        event->accept();
    else
        event->ignore();
}

// ---- shortcuts and help --------------------------------------------------------------------

void TForm1::CreateShortcut(int kind, const std::string& linkName, const std::string& workDir,
                            const std::string& targetPath)
{
    writeShortcut(services_.files.system(), services_.userFolders, static_cast<ShortcutKind>(kind),
                  linkName, workDir, targetPath,
                  shortcutIconPath(services_.files.system(), services_.userFolders.icons));
}

void TForm1::DeskTop_setClick()
{
    CreateShortcut(1, maker::kShortcutName, services_.location.folder(),
                   services_.location.executablePath);
}

// A Vorpel installed by a package already has its entry among the system's applications, where
// the file manager offers it for link files: a second entry of the user's under the same ID would
// hide it (and outlive an upgrade that moves the program). So the command only makes the
// installed entry the user's program for link lists, and says so, as nothing else shows it. A
// build run from its own folder has no installed entry and gets one of its own, as ever.
void TForm1::SendTo_setClick()
{
    if (!installedEntryFile(services_.userFolders).empty()) {
        if (makeInstalledEntryTheDefault(services_.userFolders))
            showMessageBox(services_.dialogs, this, QString::fromUtf8(kLinkListsOpenInVorpel),
                           QStringLiteral("完了"), MessageIcon::Information);
        return;
    }
    CreateShortcut(2, maker::kShortcutName, services_.location.folder(),
                   services_.location.executablePath);
}

void TForm1::Menu_hpClick()
{
    services_.shell.openAddress(QString::fromLatin1(maker::kHomePage));
}

void TForm1::Menu_addClick()
{
    services_.shell.openAddress(QString::fromLatin1(maker::kMailUrl));
}

void TForm1::Menu_verClick()
{
    services_.dialogs.about(this,
                            QString::fromLatin1(maker::kProductName) + shown(state_.VersionText),
                            QString::fromUtf8(maker::kMakerLine));
}

} // namespace vorpel
