/*
 * Checks the real Qt message boxes, file dialogs and folder dialogs by operating them as a user
 * would. Each dialog call blocks in its own event loop, so a test first queues its actions with
 * whenModal and only then opens the dialog; the actions run inside that loop, and the returned
 * result is checked afterwards. One fixture supplies a folder of files for the name filters, the
 * other a tree whose folders stand for drive letters. The dialogs are Qt's own widgets, not native
 * ones, which lets the tests find the name field, side panel and buttons among their children.
 */
#include "platform/QtDialogs.h"

#include "platform/QtTranslations.h"
#include "system/FileNamespace.h"
#include "tests/support/FaultySystemCalls.h"
#include "tests/support/TempTree.h"
#include "tests/support/qt/KeyboardUser.h"

#include <QAbstractButton>
#include <QAbstractProxyModel>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPixmap>
#include <QPointer>
#include <QRegularExpression>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace vorpel {
namespace {

// Runs act on the dialog of type W once it is the active modal widget, from the event loop of
// the dialog's own exec(). Whatever act does, the dialog is closed afterwards so that a failed
// expectation cannot leave the test waiting.
template <typename W>
void whenModal(std::function<void(W&)> act)
{
    // The function lies behind a shared pointer because it must outlive this call and pass itself
    // on to the next timer. It also captures that pointer, so it keeps itself alive until it is
    // set to null on one of the two ways out.
    auto attempt = std::make_shared<std::function<void(int)>>();
    *attempt = [attempt, act](int triesLeft) {
        auto* dialog = qobject_cast<W*>(QApplication::activeModalWidget());
        if (dialog && dialog->isVisible()) {
            // Becomes null if act leads to the dialog being deleted, so the check after act does
            // not touch a dead object.
            QPointer<W> guard(dialog);
            act(*dialog);
            // A dialog that act already accepted or rejected is hidden by now and keeps its
            // result. The call goes through QDialog because QFileDialog declares done as
            // protected; being virtual, it still reaches the override.
            if (guard && guard->isVisible())
                static_cast<QDialog*>(guard.data())->done(QDialog::Rejected);
            *attempt = nullptr; // breaks the self-reference
            return;
        }
        // The count starts at 1000 and is checked after the look at the active dialog, so there
        // are up to 1001 looks before the test is failed.
        if (triesLeft == 0) {
            ADD_FAILURE() << "no modal dialog appeared";
            *attempt = nullptr;
            return;
        }
        // A timer of zero lets the event loop handle what is pending, such as showing the dialog,
        // before the next look.
        QTimer::singleShot(0, [attempt, triesLeft] { (*attempt)(triesLeft - 1); });
    };
    // Returns at once, having only queued the first look. Therefore whenModal must come before the
    // blocking dialog call; placed after it, nothing would operate the dialog.
    QTimer::singleShot(0, [attempt] { (*attempt)(1000); });
}

// The button texts of a box from left to right, as the user sees them.
QStringList buttonTextsInOrder(QMessageBox& box)
{
    // The list from the box need not follow the layout on the screen, so the buttons are sorted by
    // their global x position.
    QList<QAbstractButton*> buttons = box.buttons();
    std::sort(buttons.begin(), buttons.end(), [](QAbstractButton* a, QAbstractButton* b) {
        return a->mapToGlobal(QPoint()).x() < b->mapToGlobal(QPoint()).x();
    });
    QStringList texts;
    for (QAbstractButton* button : buttons)
        texts << button->text();
    return texts;
}

// Clicks the button whose text equals the given one, mnemonic included: "はい(&Y)" is found, "はい"
// would not be. If there is none the test fails, and whenModal then closes the box.
void clickButton(QMessageBox& box, const QString& text)
{
    for (QAbstractButton* button : box.buttons()) {
        if (button->text() == text) {
            button->click();
            // The click may close the box, so the loop over its buttons ends here.
            return;
        }
    }
    ADD_FAILURE() << "no button " << text.toStdString();
}

// Delivers the key directly to the widget and returns when it has been handled, so neither
// keyboard focus nor an active window is needed.
void pressEscape(QWidget& widget)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&widget, &press);
}

TEST(QtDialogsTest, warningDialog_hasItsCaptionIconButtonsAndPlace)
{
    QtDialogs dialogs;
    QWidget owner;
    // A place away from the screen's corner, so that a box put relative to the owner differs from
    // one put at the origin.
    owner.setGeometry(120, 80, 640, 540);
    owner.show(); // its frame is known once it is on the screen, as the main window always is

    whenModal<QMessageBox>([&](QMessageBox& box) {
        EXPECT_EQ(box.windowTitle(), QStringLiteral("警告"));
        EXPECT_EQ(box.icon(), QMessageBox::Warning);
        EXPECT_EQ(box.text(),
                  QStringLiteral("ディレクトリが有りません。\nC:\\OUTを作成しますか？"));
        EXPECT_EQ(buttonTextsInOrder(box), (QStringList{"はい(&Y)", "いいえ(&N)"}));
        // The box is placed relative to the owner's outer frame. If that frame starts at (120,
        // 80), the box must start at (170, 130).
        EXPECT_EQ(box.frameGeometry().topLeft(), owner.frameGeometry().topLeft() + QPoint(50, 50));
        clickButton(box, QStringLiteral("はい(&Y)"));
    });
    // Blocks here while the queued actions check the box and click it; the answer is that of the
    // clicked button.
    const DialogButton answer = showWarning(
        dialogs, owner, QStringLiteral("ディレクトリが有りません。\nC:\\OUTを作成しますか？"),
        {DialogButton::Yes, DialogButton::No});

    EXPECT_EQ(answer, DialogButton::Yes);
}

TEST(QtDialogsTest, systemBox_hasTheGivenCaptionAndIconAndIsCentredOnTheScreen)
{
    QtDialogs dialogs;

    whenModal<QMessageBox>([&](QMessageBox& box) {
        EXPECT_EQ(box.windowTitle(), QStringLiteral("未完了"));
        EXPECT_EQ(box.icon(), QMessageBox::Information);
        EXPECT_EQ(buttonTextsInOrder(box), QStringList{"OK"});
        // The available area leaves out task bars and the like, so its centre may differ from that
        // of the whole screen.
        const QPoint screenCentre = QGuiApplication::primaryScreen()->availableGeometry().center();
        const QPoint boxCentre = box.frameGeometry().center();
        // Centring halves whole numbers, so a pixel may be lost in each direction; the sum of both
        // distances may be 2 at most.
        EXPECT_LE((boxCentre - screenCentre).manhattanLength(), 2)
            << "box centre " << boxCentre.x() << "," << boxCentre.y();
        clickButton(box, QStringLiteral("OK"));
    });
    const DialogButton answer =
        showMessageBox(dialogs, nullptr, QStringLiteral("ファイルをコピー出来ません。"),
                       QStringLiteral("未完了"), MessageIcon::Information);

    EXPECT_EQ(answer, DialogButton::Ok);
}

TEST(QtDialogsTest, errorBox_carriesTheApplicationTitleAndTheErrorIcon)
{
    QtDialogs dialogs;
    MessageRequest request;
    request.kind = MessageKind::ErrorBox;
    // The name looks like a tag with an entity in it. Read as rich text, part of it would vanish
    // from the box.
    request.text = QStringLiteral("ファイル <A&B>.NC は開けません");
    request.buttons = {DialogButton::Ok};

    whenModal<QMessageBox>([&](QMessageBox& box) {
        EXPECT_EQ(box.windowTitle(), QStringLiteral("Vorpel"));
        EXPECT_EQ(box.icon(), QMessageBox::Critical);
        EXPECT_EQ(box.textFormat(), Qt::PlainText); // a path is never read as markup
        EXPECT_EQ(box.text(), request.text);
        clickButton(box, QStringLiteral("OK"));
    });
    EXPECT_EQ(dialogs.message(request), DialogButton::Ok);
}

TEST(QtDialogsTest, aPathOfMegabytes_isShownByItsStartAndEndAroundAnEllipsis)
{
    QtDialogs dialogs;
    QWidget owner;
    owner.setGeometry(120, 80, 640, 540);
    owner.show();
    // More than four million characters without a space or line break, so wrapping cannot bring
    // the box to a usable size; the text itself has to be shortened.
    const QString path =
        QStringLiteral("C:\\NC\\") + QString(4'000'000, QLatin1Char('A')) + QStringLiteral("Z.NC");
    const QString text = path + QStringLiteral("のﾌｧｲﾙが有りません。");

    whenModal<QMessageBox>([&](QMessageBox& box) {
        EXPECT_LE(box.text().size(), 512);
        EXPECT_TRUE(box.text().startsWith(QStringLiteral("C:\\NC\\AAA")))
            << box.text().left(20).toStdString();
        // The end kept must hold the tail of the path and the whole sentence after it, for that
        // sentence tells the user what is wrong.
        EXPECT_TRUE(box.text().endsWith(QStringLiteral("AZ.NCのﾌｧｲﾙが有りません。")));
        EXPECT_TRUE(box.text().contains(QStringLiteral("…")));
        clickButton(box, QStringLiteral("OK"));
    });
    EXPECT_EQ(showWarning(dialogs, owner, text, {DialogButton::Ok}), DialogButton::Ok);

    // Lines of an ordinary length are shown as given.
    whenModal<QMessageBox>([&](QMessageBox& box) {
        // The line break and the second line must survive too, not just the length of the text.
        EXPECT_EQ(box.text(), QStringLiteral("C:\\NC\\A.NCのﾌｧｲﾙが有りません。\n2"));
        clickButton(box, QStringLiteral("OK"));
    });
    showWarning(dialogs, owner, QStringLiteral("C:\\NC\\A.NCのﾌｧｲﾙが有りません。\n2"),
                {DialogButton::Ok});
}

TEST(QtDialogsTest, message_answersTheButtonClickedInTheOrderGiven)
{
    // One table serves three purposes: the order of the request, the order expected on the screen,
    // and the answer expected for each button.
    const std::vector<std::pair<DialogButton, QString>> buttons = {
        {DialogButton::Yes, "はい(&Y)"},
        {DialogButton::YesToAll, "すべてはい(&A)"},
        {DialogButton::No, "いいえ(&N)"},
        {DialogButton::Cancel, "キャンセル"},
    };
    QtDialogs dialogs;
    MessageRequest request;
    request.kind = MessageKind::SystemBox;
    request.caption = QStringLiteral("確認");
    request.icon = MessageIcon::Question;
    QStringList texts;
    for (const auto& [button, text] : buttons) {
        request.buttons.push_back(button);
        texts << text;
    }

    for (const auto& [button, text] : buttons) {
        // The text is copied into label because a lambda cannot capture a structured binding
        // directly in C++17.
        whenModal<QMessageBox>([&, label = text](QMessageBox& box) {
            EXPECT_EQ(box.icon(), QMessageBox::Question);
            // Checked on each round, so the order is shown not to depend on which button was
            // clicked before.
            EXPECT_EQ(buttonTextsInOrder(box), texts);
            clickButton(box, label);
        });
        EXPECT_EQ(dialogs.message(request), button) << text.toStdString();
    }
}

TEST(QtDialogsTest, message_escapeAnswersCancelElseNoElseOk)
{
    // Each row lists the buttons and the answer expected for Escape. The second row shows that
    // YesToAll does not change the fallback to No, and the last that a lone OK is the answer
    // itself.
    const std::vector<std::pair<std::vector<DialogButton>, DialogButton>> table = {
        {{DialogButton::Yes, DialogButton::No, DialogButton::Cancel}, DialogButton::Cancel},
        {{DialogButton::Yes, DialogButton::YesToAll, DialogButton::No}, DialogButton::No},
        {{DialogButton::Yes, DialogButton::No}, DialogButton::No},
        {{DialogButton::Ok}, DialogButton::Ok},
    };
    QtDialogs dialogs;
    QWidget owner;
    for (const auto& [buttons, expected] : table) {
        whenModal<QMessageBox>([](QMessageBox& box) { pressEscape(box); });
        EXPECT_EQ(showWarning(dialogs, owner, QStringLiteral("?"), buttons), expected)
            << buttons.size() << " buttons";
    }
}

// A folder with files of every kind the filters must tell apart.
class QtFileDialogTest : public ::testing::Test {
protected:
    // Creates five empty files and one folder, six entries in all, which is the number kept in
    // entries. Adding a name here means raising that constant as well as the lists the tests
    // expect.
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        for (const char* name : {"a.lst", "B.LNK", "O9500", "c.nc", "notes.txt"}) {
            QFile file(folder.filePath(QString::fromLatin1(name)));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
        // A folder with a dot in its name: it must stay listed under both the extension filter and
        // the no-extension filter, so folders cannot be judged by their names.
        ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("SUB.DIR")));
    }

    // The names the dialog lists in its folder once the folder has been read.
    static QStringList listedNames(QFileDialog& dialog, int entriesOnDisk)
    {
        // Two models are involved: the file system model holds what was read from disk, and the
        // proxy on top of it decides what the dialog shows.
        auto* files = dialog.findChild<QFileSystemModel*>();
        auto* proxy = dialog.proxyModel();
        if (!files || !proxy) {
            ADD_FAILURE() << "dialog without its models";
            return {};
        }
        const QModelIndex folderIndex = files->index(dialog.directory().absolutePath());
        // The count is taken from the source model, because the proxy hides names by filter and
        // might never show all six.
        if (files->rowCount(folderIndex) < entriesOnDisk) {
            QEventLoop loop;
            // The model reads folders on a thread of its own and signals when one is loaded, so
            // the rows may not be there yet when the dialog opens.
            QObject::connect(files, &QFileSystemModel::directoryLoaded, &loop, &QEventLoop::quit);
            QTimer::singleShot(10000, &loop, &QEventLoop::quit); // a guard, not a pause
            while (files->rowCount(folderIndex) < entriesOnDisk && loop.exec() == 0
                   && files->rowCount(folderIndex) < entriesOnDisk) {}
        }
        // The proxy has its own indexes; the folder must be translated before its rows can be read
        // there.
        const QModelIndex shownFolder = proxy->mapFromSource(folderIndex);
        QStringList names;
        for (int row = 0; row < proxy->rowCount(shownFolder); ++row)
            names << proxy->index(row, 0, shownFolder).data().toString();
        // Sorting makes the result independent of the view's order. It goes by character code, so
        // capitals precede small letters: B.LNK, SUB.DIR, a.lst.
        names.sort();
        return names;
    }

    QTemporaryDir folder;
    static constexpr int entries = 6;
};

TEST_F(QtFileDialogTest, open_showsTitleFiltersFolderAndListsByTheSelectedFilter)
{
    QtDialogs dialogs;
    FileDialogRequest request;
    request.kind = FileDialogKind::Open;
    request.title = QStringLiteral("ﾘﾝｸﾌｧｲﾙ選択");
    // Labels and patterns alternate, separated by bars. The last label has an empty pattern, which
    // stands for names without an extension, and its trailing spaces must not reach the dialog.
    request.filter =
        QStringLiteral("ﾘﾝｸﾌｧｲﾙ(*.LST;*.LNK)|*.LST;*.LNK|すべて表示(*.*)|*.*|拡張子無し    |");
    // The filter index counts from 1, so this selects the link file entry; the third entry comes
    // back as 3 below.
    request.filterIndex = 1;
    request.initialFolder = folder.path();
    request.defaultExtension = QStringLiteral("LNK");

    whenModal<QFileDialog>([&](QFileDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), request.title);
        EXPECT_TRUE(dialog.testOption(QFileDialog::DontUseNativeDialog));
        EXPECT_EQ(dialog.nameFilters(),
                  (QStringList{"ﾘﾝｸﾌｧｲﾙ(*.LST;*.LNK)", "すべて表示(*.*)", "拡張子無し"}));
        EXPECT_EQ(dialog.selectedNameFilter(), QStringLiteral("ﾘﾝｸﾌｧｲﾙ(*.LST;*.LNK)"));
        // Both sides are resolved first, since the temporary folder may be reached through a
        // symbolic link.
        EXPECT_EQ(QDir(dialog.directory()).canonicalPath(), QDir(folder.path()).canonicalPath());
        // letter case ignored; folders stay listed so the user can move about
        EXPECT_EQ(listedNames(dialog, entries), (QStringList{"B.LNK", "SUB.DIR", "a.lst"}));

        // the user picks the no-extension entry
        dialog.selectNameFilter(QStringLiteral("拡張子無し"));
        // Selecting a filter from code does not send this signal, which Qt sends when the user
        // picks one, so the test sends it itself.
        emit dialog.filterSelected(QStringLiteral("拡張子無し"));
        EXPECT_EQ(listedNames(dialog, entries), (QStringList{"O9500", "SUB.DIR"}));

        // the user types the name of a listed file that has no extension
        auto* nameEdit = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        // A failed ASSERT in here leaves only the lambda. whenModal then closes the dialog, and
        // the test goes on after the fileDialog call.
        ASSERT_NE(nameEdit, nullptr);
        nameEdit->setText(QStringLiteral("O9500"));
        static_cast<QDialog&>(dialog).accept(); // QFileDialog's own accept checks the name
        static_cast<QDialog&>(dialog).accept(); // QFileDialog's own accept checks the name
    });
    const std::optional<FileDialogResult> result = dialogs.fileDialog(request);

    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(QFileInfo(result->path).canonicalFilePath(),
              QFileInfo(folder.filePath(QStringLiteral("O9500"))).canonicalFilePath());
    // The index follows the filter the user changed to, not the 1 given in the request.
    EXPECT_EQ(result->filterIndex, 3);
}

TEST_F(QtFileDialogTest, open_addsTheDefaultExtensionOnlyWhenTheTypedNameNamesNoFile)
{
    QtDialogs dialogs;
    FileDialogRequest request;
    request.kind = FileDialogKind::OpenWithPreview; // the plain open dialog stands in for it here
    request.filter = QStringLiteral("すべて表示(*.*)|*.*|");
    request.initialFolder = folder.path();
    request.defaultExtension = QStringLiteral("LNK");

    const std::vector<std::pair<QString, QString>> typedAndOpened = {
        {"O9500", "O9500"}, // an existing file without an extension stays itself
        {"NEW", "NEW.LNK"}, // a name that names no file gets the extension
        {"a.lst", "a.lst"}, // a name with an extension is left alone
    };
    for (const auto& [typed, opened] : typedAndOpened) {
        whenModal<QFileDialog>([&, name = typed](QFileDialog& dialog) {
            EXPECT_EQ(dialog.acceptMode(), QFileDialog::AcceptOpen);
            auto* nameEdit = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(nameEdit, nullptr);
            nameEdit->setText(name);
            // QFileDialog declares accept as protected, so it is called through QDialog; the
            // virtual call still runs QFileDialog's version.
            static_cast<QDialog&>(dialog).accept();
        });
        const std::optional<FileDialogResult> result = dialogs.fileDialog(request);

        ASSERT_TRUE(result.has_value()) << typed.toStdString();
        // Only the file name is compared. NEW.LNK does not exist in the folder, and the dialog
        // returns it all the same.
        EXPECT_EQ(QFileInfo(result->path).fileName(), opened);
        EXPECT_EQ(result->filterIndex, 1);
    }
}

TEST_F(QtFileDialogTest, save_addsTheDefaultExtensionToATypedNameWithoutOne)
{
    QtDialogs dialogs;
    FileDialogRequest request;
    request.kind = FileDialogKind::Save;
    request.title = QStringLiteral("save");
    // The second pattern is in capitals while the default extension is in small letters. The
    // expected PART.txt shows that the added extension is taken from defaultExtension and not from
    // the pattern.
    request.filter = QStringLiteral("ﾘﾝｸﾌｧｲﾙ(*.LST;*.LNK)|*.LST;*.LNK|テキスト(*.txt)|*.TXT|");
    request.filterIndex = 2;
    request.initialFolder = folder.path();
    request.defaultExtension = QStringLiteral("txt");

    // PART has no extension and gets one. PART.NC keeps its own, although it fits neither of the
    // two filters.
    const std::vector<std::pair<QString, QString>> typedAndSaved = {
        {"PART", "PART.txt"},
        {"PART.NC", "PART.NC"},
    };
    for (const auto& [typed, saved] : typedAndSaved) {
        whenModal<QFileDialog>([&, name = typed](QFileDialog& dialog) {
            EXPECT_EQ(dialog.acceptMode(), QFileDialog::AcceptSave);
            EXPECT_EQ(dialog.selectedNameFilter(), QStringLiteral("テキスト(*.txt)"));
            auto* nameEdit = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(nameEdit, nullptr);
            nameEdit->setText(name);
            static_cast<QDialog&>(dialog).accept(); // QFileDialog's own accept checks the name
        });
        const std::optional<FileDialogResult> result = dialogs.fileDialog(request);

        ASSERT_TRUE(result.has_value()) << typed.toStdString();
        EXPECT_EQ(QFileInfo(result->path).fileName(), saved);
        // The filter selected at the start is reported back even when the saved name does not
        // match it.
        EXPECT_EQ(result->filterIndex, 2);
    }
}

TEST_F(QtFileDialogTest, save_inJapaneseWithTheTitleOfItsKindWhenGivenNone)
{
    // Without the catalogues the dialog would appear in English and the checks below would fail
    // for an unclear reason, so the next line stops the test with a plain message.
    const QtTranslations translations = installQtTranslations();
    ASSERT_FALSE(translations.empty()) << "Qt's Japanese catalogues are not installed";
    QtDialogs dialogs;
    FileDialogRequest request;
    request.kind = FileDialogKind::Save;
    request.initialFolder = folder.path();

    // Filled while the dialog is open and judged after it has closed.
    QString title;
    QStringList buttons;
    whenModal<QFileDialog>([&](QFileDialog& dialog) {
        title = dialog.windowTitle();
        // The mnemonic mark is removed, because "&Save" would not equal "Save" and English text
        // could slip through the check.
        for (QAbstractButton* button : dialog.findChild<QDialogButtonBox*>()->buttons())
            buttons << button->text().remove(QLatin1Char('&'));
        dialog.reject();
    });
    dialogs.fileDialog(request);

    EXPECT_FALSE(title.isEmpty());
    // Neither the application's name nor Qt's English title may appear when the request gives no
    // title.
    EXPECT_NE(title, QStringLiteral("Vorpel"));
    EXPECT_NE(title, QStringLiteral("Save As"));
    ASSERT_EQ(buttons.size(), 2);
    for (const QString& english : {QStringLiteral("Save"), QStringLiteral("Cancel")})
        EXPECT_FALSE(buttons.contains(english)) << buttons.join(QLatin1Char(',')).toStdString();
}

TEST(QtDialogsTest, aBoxWhoseOwnerIsBelowAnotherModalWindow_standsOnTopAndIsAnswerable)
{
    QWidget owner;
    owner.show();
    QDialog later(&owner); // came up after the owner: a scan window, an open dialog
    later.setObjectName(QStringLiteral("later"));
    // Modal to its parent window, so it blocks the owner. A box placed merely above the owner
    // could end up beneath this window, out of the user's reach.
    later.setWindowModality(Qt::WindowModal);
    later.show();

    test::KeyboardUser user;
    user.answerBox(QStringLiteral("置き換えますか"), Qt::Key_N);
    QtDialogs dialogs;
    MessageRequest request;
    // The request names the blocked window on purpose; the box has to find its place above the
    // later one by itself.
    request.owner = &owner;
    request.text = QStringLiteral("A.NC は既に有ります。\n置き換えますか？");
    request.caption = QStringLiteral("確認");
    request.buttons = {DialogButton::Yes, DialogButton::No};
    EXPECT_EQ(dialogs.message(request), DialogButton::No);
    EXPECT_TRUE(user.problems.isEmpty()) << user.problems.join(QLatin1Char('\n')).toStdString();
    // The one box seen must have had the later window beneath it.
    EXPECT_EQ(user.windowsUnderBoxes, QStringList{QStringLiteral("later")});
}

TEST_F(QtFileDialogTest, fileDialog_cancelledGivesNothing)
{
    QtDialogs dialogs;
    whenModal<QFileDialog>([](QFileDialog& dialog) { dialog.reject(); });

    // A request with nothing filled in must still open a dialog, and cancelling it gives an empty
    // result instead of an empty path.
    EXPECT_FALSE(dialogs.fileDialog(FileDialogRequest{}).has_value());
}

TEST_F(QtFileDialogTest, browseFolder_startsInAnExistingFolderAndGivesTheChoice)
{
    QtDialogs dialogs;
    FolderRequest request;
    request.title = QStringLiteral("現ﾃﾞｨﾚｸﾄﾘ ") + folder.path();
    request.startFolder = folder.path();

    whenModal<QFileDialog>([&](QFileDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), request.title);
        EXPECT_EQ(dialog.fileMode(), QFileDialog::Directory);
        EXPECT_TRUE(dialog.testOption(QFileDialog::DontUseNativeDialog));
        EXPECT_EQ(QDir(dialog.directory()).canonicalPath(), QDir(folder.path()).canonicalPath());
        // Nothing was typed or selected, so accepting gives the folder the dialog started in.
        static_cast<QDialog&>(dialog).accept(); // QFileDialog's own accept checks the name
    });
    const std::optional<QString> chosen = dialogs.browseFolder(request);

    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(QDir(*chosen).canonicalPath(), QDir(folder.path()).canonicalPath());

    // The same request again, this time cancelled, so the empty result comes from the cancelling
    // and not from the request.
    whenModal<QFileDialog>([](QFileDialog& dialog) { dialog.reject(); });
    EXPECT_FALSE(dialogs.browseFolder(request).has_value());
}

TEST_F(QtFileDialogTest, browseFolder_ignoresAStartFolderThatDoesNotExist)
{
    QtDialogs dialogs;
    FolderRequest request;
    // This folder is never created. The test does not fix where the dialog starts instead, only
    // that it opens somewhere else and can be cancelled.
    request.startFolder = folder.filePath(QStringLiteral("gone"));

    whenModal<QFileDialog>([&](QFileDialog& dialog) {
        EXPECT_NE(QDir(dialog.directory()).absolutePath(), request.startFolder);
        dialog.reject();
    });
    EXPECT_FALSE(dialogs.browseFolder(request).has_value());
}

TEST(QtDialogsTest, about_showsProductMakerAndTheProgramIcon)
{
    QPixmap iconPixmap(32, 32);
    iconPixmap.fill(Qt::red);
    // The window icon belongs to the whole application, so the former one is kept and put back at
    // the end for the tests that run later.
    const QIcon previousIcon = QApplication::windowIcon();
    QApplication::setWindowIcon(QIcon(iconPixmap));
    QtDialogs dialogs;

    whenModal<QMessageBox>([](QMessageBox& box) {
        EXPECT_TRUE(box.text().contains(QStringLiteral("Morvane Ver1.03")));
        EXPECT_TRUE(box.text().contains(QStringLiteral("maker line")));
        // The box must carry a picture, which it can take from the icon set above.
        EXPECT_FALSE(box.iconPixmap().isNull());
        clickButton(box, QStringLiteral("OK"));
    });
    dialogs.about(nullptr, QStringLiteral("Morvane Ver1.03"), QStringLiteral("maker line"));

    QApplication::setWindowIcon(previousIcon);
}

// Drives C:, D: and Z: on folders of a temporary tree, with a list's file on D:.
class DriveDialogTest : public ::testing::Test {
protected:
    DriveDialogTest()
    {
        // Writing this file also provides the folders of drive D:. The drives C: and Z: hold
        // nothing at first, so their folders are made separately.
        tree.write("d/NC/JOB1/JOB1.LST", "FILE=D:\\NC\\JOB1\\O1.NC\r\n");
        tree.mkdir("c");
        tree.mkdir("z");
        drives.set('C', host("c"));
        drives.set('D', host("d"));
        drives.set('Z', host("z"));
        // Built after the three drives are set, and before the dialogs, which receive a plain
        // pointer to it.
        files = std::make_unique<FileNamespace>(drives, system);
        dialogs = std::make_unique<QtDialogs>(files.get());
    }

    // Gives the real path on this machine for a path relative to the tree; qhost gives the same as
    // a Qt string.
    std::string host(const std::string& relative) const
    {
        return (tree.root() / relative).string();
    }
    QString qhost(const std::string& relative) const
    {
        return QString::fromStdString(host(relative));
    }

    // Reads the labels from the side panel's model, top to bottom, so the order of the drives is
    // checked along with their names.
    static QStringList sidebarLabels(QFileDialog& dialog)
    {
        auto* sidebar = dialog.findChild<QListView*>(QStringLiteral("sidebar"));
        if (!sidebar || !sidebar->model()) {
            ADD_FAILURE() << "dialog without its side panel";
            return {};
        }
        QStringList labels;
        for (int row = 0; row < sidebar->model()->rowCount(); ++row)
            labels << sidebar->model()->index(row, 0).data().toString();
        return labels;
    }

    static void typeAndAccept(QFileDialog& dialog, const QString& typed)
    {
        auto* nameEdit = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(nameEdit, nullptr);
        nameEdit->setText(typed);
        static_cast<QDialog&>(dialog).accept(); // the button's own path: QFileDialog::accept
    }

    // Members are destroyed in reverse order: the dialogs go before the namespace they point to,
    // and the tree with its files goes last.
    test::TempTree tree;
    test::FaultySystemCalls system;
    DriveMap drives;
    std::unique_ptr<FileNamespace> files;
    std::unique_ptr<QtDialogs> dialogs;
};

TEST_F(DriveDialogTest, everyDialog_listsTheDrivesByLetterAndKeepsTheLettersWhenQtRenames)
{
    const QStringList letters{"C:", "D:", "Z:"};
    // Used for the open, save and folder dialogs alike. It never accepts or rejects, so whenModal
    // closes the dialog and each call returns an empty result.
    auto check = [&](QFileDialog& dialog) {
        EXPECT_EQ(sidebarLabels(dialog), letters);
        // Qt names a place after its folder again whenever the folder's entry changes; this
        // is the call it makes then.
        auto* sidebar = dialog.findChild<QListView*>(QStringLiteral("sidebar"));
        ASSERT_NE(sidebar, nullptr);
        sidebar->model()->setData(sidebar->model()->index(1, 0), QUrl::fromLocalFile(qhost("d")));
        // Row 1 is drive D:. After the rename its label must still be the letter and not the
        // folder's name "d".
        EXPECT_EQ(sidebarLabels(dialog), letters);
        // Clicking a drive shows its folder.
        sidebar->setCurrentIndex(sidebar->model()->index(1, 0));
        EXPECT_EQ(QDir(dialog.directory()).canonicalPath(), QDir(qhost("d")).canonicalPath());
    };

    for (const FileDialogKind kind : {FileDialogKind::Open, FileDialogKind::Save}) {
        FileDialogRequest request;
        request.kind = kind;
        request.filter = QStringLiteral("すべて表示(*.*)|*.*|");
        request.initialFolder = qhost("c");
        whenModal<QFileDialog>(check);
        EXPECT_FALSE(dialogs->fileDialog(request).has_value());
    }
    whenModal<QFileDialog>(check);
    EXPECT_FALSE(
        dialogs->browseFolder(FolderRequest{nullptr, QStringLiteral("t"), qhost("c")}).has_value());
}

TEST_F(DriveDialogTest, aDriveSharingAFolderWithAnother_isNamedWithIt)
{
    // D: and E: now lead to the same folder. The side panel shows one place for it, labelled with
    // both letters, so three entries remain for four drives.
    drives.set('E', host("d"));
    // This destroys the namespace that the fixture's dialogs point to, so the test works with
    // dialogs of its own, built on the new one.
    files = std::make_unique<FileNamespace>(drives, system);
    QtDialogs shared(files.get());
    whenModal<QFileDialog>([&](QFileDialog& dialog) {
        EXPECT_EQ(sidebarLabels(dialog), (QStringList{"C:", "D: E:", "Z:"}));
    });
    shared.browseFolder(FolderRequest{nullptr, QStringLiteral("t"), qhost("c")});
}

TEST_F(DriveDialogTest, aProgramPathTypedAsTheName_opensTheFileItNames)
{
    FileDialogRequest request;
    request.kind = FileDialogKind::Open;
    request.filter = QStringLiteral("ﾘﾝｸﾌｧｲﾙ(*.LST;*.LNK)|*.LST;*.LNK|");
    request.initialFolder = qhost("c");
    // The same file spelled three ways: as on disk, in small letters, and with forward slashes in
    // mixed case. The dialog starts on C:, so the drive letter alone must lead to D:.
    for (const QString& typed :
         {QStringLiteral("D:\\NC\\JOB1\\JOB1.LST"), QStringLiteral("d:\\nc\\job1\\job1.lst"),
          QStringLiteral("d:/nc/job1/JOB1.LST")}) {
        whenModal<QFileDialog>([&](QFileDialog& dialog) { typeAndAccept(dialog, typed); });
        const std::optional<FileDialogResult> result = dialogs->fileDialog(request);
        ASSERT_TRUE(result.has_value()) << typed.toStdString();
        // The path is compared as plain text, so it must have the letter case found on disk
        // whatever case was typed.
        EXPECT_EQ(result->path.toStdString(), host("d/NC/JOB1/JOB1.LST")) << typed.toStdString();
        // The way back: the host path turns into the program's own form, with drive letter and
        // backslashes.
        EXPECT_EQ(files->incomingProgramPath(result->path.toStdString()), "D:\\NC\\JOB1\\JOB1.LST");
    }
}

TEST_F(DriveDialogTest, aProgramPathTypedInSaveAndFolderDialogs_namesTheNewFileAndTheFolder)
{
    FileDialogRequest save;
    save.kind = FileDialogKind::Save;
    save.filter = QStringLiteral("ﾘﾝｸﾌｧｲﾙ(*.LST;*.LNK)|*.LST;*.LNK|");
    save.initialFolder = qhost("c");
    save.defaultExtension = QStringLiteral("LST");
    // Part of the path exists and part does not: nc takes the spelling NC from the disk, job2
    // keeps the typed case, and the default extension is added, giving d/NC/job2.LST.
    whenModal<QFileDialog>([&](QFileDialog& dialog) { typeAndAccept(dialog, "d:\\nc\\job2"); });
    const std::optional<FileDialogResult> saved = dialogs->fileDialog(save);
    ASSERT_TRUE(saved.has_value());
    EXPECT_EQ(saved->path.toStdString(), host("d/NC/job2.LST"));

    whenModal<QFileDialog>([&](QFileDialog& dialog) {
        auto* nameEdit = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        auto* buttons = dialog.findChild<QDialogButtonBox*>();
        ASSERT_TRUE(nameEdit && buttons);
        nameEdit->setText(QStringLiteral("D:\\NC\\JOB1"));
        // Qt takes the text for a name in the shown folder and would turn the button off.
        for (QAbstractButton* button : buttons->buttons()) {
            // Only the accepting button matters here; the state of Cancel is left out of the
            // check.
            if (buttons->buttonRole(button) == QDialogButtonBox::AcceptRole) {
                EXPECT_TRUE(button->isEnabled());
            }
        }
        static_cast<QDialog&>(dialog).accept();
    });
    const std::optional<QString> folder =
        dialogs->browseFolder(FolderRequest{nullptr, QStringLiteral("t"), qhost("c")});
    ASSERT_TRUE(folder.has_value());
    // The typed drive path comes back as the host folder, although the dialog was showing C: when
    // it was accepted.
    EXPECT_EQ(folder->toStdString(), host("d/NC/JOB1"));
}

TEST_F(DriveDialogTest, fileList_inJapaneseUnderTheCLocale)
{
    const QtTranslations translations = installQtTranslations();
    // Eleven control bytes under a name without an extension: neither name nor content tells the
    // kind of the file, and the length is what "11 バイト" below refers to.
    tree.write("c/O9500", "\x01\x02\x03\x04\x05\x06\x07\x08\x0E\x0F\x10");
    tree.mkdir("c/SUB");
    FileDialogRequest request;
    request.kind = FileDialogKind::Open;
    request.filter = QStringLiteral("すべて表示(*.*)|*.*|");
    request.initialFolder = qhost("c");
    QStringList file;
    QStringList folder;
    whenModal<QFileDialog>([&](QFileDialog& dialog) {
        auto* model = dialog.findChild<QFileSystemModel*>();
        QAbstractProxyModel* proxy = dialog.proxyModel();
        ASSERT_TRUE(model && proxy);
        // Looks up the source model by path and maps to the proxy, so the text read is the one the
        // dialog shows and not the raw value of the model.
        auto shown = [&](const std::string& relative, int column) {
            return proxy->mapFromSource(model->index(qhost(relative), column)).data().toString();
        };
        // The kinds and dates are read on Qt's own thread; the guard ends a wait that never
        // ends, it is not a pause.
        QTimer guard;
        guard.setSingleShot(true);
        guard.start(10000);
        // Column 2, the kind, stays empty until it has been read. Each pass sleeps until an event
        // arrives; the guard's own timeout is such an event, so it wakes the loop and ends it.
        while ((shown("c/SUB", 2).isEmpty() || shown("c/O9500", 2).isEmpty()) && guard.isActive())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        // Columns 1 to 3 are size, kind and date, with the name in column 0 left out. They land at
        // positions 0 to 2, so file[1] is the kind.
        for (int column = 1; column < 4; ++column) {
            file << shown("c/O9500", column);
            folder << shown("c/SUB", column);
        }
    });
    dialogs->fileDialog(request);

    // The lambda may have left early on a failed ASSERT, in which case the list is empty and must
    // not be indexed.
    ASSERT_EQ(file.size(), 3);
    EXPECT_EQ(file[0], QStringLiteral("11 バイト")) << file[0].toStdString();
    EXPECT_EQ(file[1], QStringLiteral("不明")); // data of no known kind
    EXPECT_EQ(folder[1], QStringLiteral("フォルダー"));
    // The Japanese short form: year/month/day.
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy/MM/dd"));
    // The file was written by this test, so its date is today's. Only the start is compared,
    // because the time of day follows.
    EXPECT_TRUE(file[2].startsWith(today)) << file[2].toStdString();
    // Three or more Latin letters in a row would be an English word, such as the name of a month
    // or "Folder"; shorter runs are let through.
    for (const QString& text : file + folder)
        EXPECT_FALSE(text.contains(QRegularExpression(QStringLiteral("[A-Za-z]{3,}"))))
            << text.toStdString();
}

} // namespace
} // namespace vorpel
