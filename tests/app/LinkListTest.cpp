// Loading and showing a link list: LoadLinkFile, the label, the open dialog, drops, clear-all,
// and the recent-file menu.
#include "tests/app/AppHarness.h"

#include "core/FileError.h"
#include "platform/Codec.h"

#include <QAction>
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFontMetrics>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>
#include <QTest>
#include <QUrl>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>

#include "ui_MainForm.h"

namespace vorpel::test {
namespace {

using namespace std::string_literals;

// The user selects a line (as a click or the arrow keys do): the click event follows.
void userSelects(TForm1& form, int row)
{
    QListView* list = form.ui().ListBox1;
    const QModelIndex index = list->model()->index(row, 0);
    // Moves the current row and the selection together, so that the form finds the same row
    // whichever of the two it asks for.
    list->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    // Emitted by hand, because a selection set through the model raises no click and the label is
    // filled in only on the click.
    emit list->clicked(index);
}

// CR LF, a lone LF and a lone CR each end a line, so "\r\r" leaves an empty line between "ab\tY"
// and "last". Tabs fill up to the next multiple of eight columns: "\tX" gets eight spaces, and in
// "ab\tY" the tab starts at column 2 and gets six.
TEST(LoadLinkFile, showsTheLinesWithTabsExpandedAndSelectsTheFirst)
{
    AppHarness harness;
    harness.tree.write("c/nc/job.lst", "FILE=C:\\NC\\A.NC ;main\r\n\tX\nab\tY\r\rlast");
    TForm1& form = harness.start().Form1;
    // The file on disk is c/nc/job.lst; the upper-case name still finds it, and the form keeps the
    // path in the case given here.
    form.LoadLinkFile("C:\\NC\\JOB.LST");

    const std::vector<std::string> shown = {"FILE=C:\\NC\\A.NC ;main", "        X", "ab      Y", "",
                                            "last"};
    EXPECT_EQ(form.shownLines(), shown);
    const std::vector<std::string> raw = {"FILE=C:\\NC\\A.NC ;main", "\tX", "ab\tY", "", "last"};
    // ListBox2 holds the lines as the file has them, tabs included, row for row with the expanded
    // ones on show.
    EXPECT_EQ(form.ListBox2(), raw);
    EXPECT_EQ(form.selectedLine(), 0);
    EXPECT_TRUE(form.label1Text().isEmpty()); // selected without a click event
    EXPECT_EQ(form.linkFileEditText(), "C:\\NC\\JOB.LST");
    EXPECT_EQ(form.state().DirPath, "C:\\NC");
    EXPECT_EQ(form.state().RecentFiles[0], "C:\\NC\\JOB.LST");
    EXPECT_EQ(form.state().LinkFile, ""); // LoadLinkFile itself leaves it

    const QFontMetrics metrics(form.font());
    int widest = 0;
    for (const auto& line : shown)
        widest = std::max(widest, metrics.horizontalAdvance(QString::fromStdString(line)));
    // Half as much again as the widest line, in whole pixels and multiplied before dividing: a
    // widest line of 101 gives 303 / 2 = 151.
    EXPECT_EQ(form.horizontalExtent(), widest * 3 / 2);
}

// An empty file counts as a successful load: path, folder and recent entry are all updated, and
// only the list, its extent and the selection show that there are no lines.
TEST(LoadLinkFile, emptyFileShowsNothingButStillBecomesTheLoadedFile)
{
    AppHarness harness;
    harness.tree.write("c/empty.lst", "");
    TForm1& form = harness.start().Form1;
    form.LoadLinkFile("C:\\EMPTY.LST");
    EXPECT_TRUE(form.shownLines().empty());
    EXPECT_EQ(form.horizontalExtent(), 0);
    EXPECT_EQ(form.selectedLine(), -1);
    EXPECT_EQ(form.linkFileEditText(), "C:\\EMPTY.LST");
    EXPECT_EQ(form.state().DirPath, "C:\\");
    EXPECT_EQ(form.state().RecentFiles[0], "C:\\EMPTY.LST");
}

TEST(LoadLinkFile, pathNamingNoFile_changesNothing)
{
    AppHarness harness;
    harness.tree.write("c/a.lst", "one\r\n");
    harness.tree.mkdir("c/folder.lst");
    TForm1& form = harness.start().Form1;
    // Loads a real file first, so that the checks below can tell "left alone" from "cleared".
    form.LoadLinkFile("C:\\A.LST");
    // One path for each way of naming no file: a missing name, a folder, a drive that is not
    // mapped and an empty string.
    for (const char* path : {"C:\\MISSING.LST", "C:\\FOLDER.LST", "Q:\\A.LST", ""}) {
        form.LoadLinkFile(path);
        EXPECT_EQ(form.linkFileEditText(), "C:\\A.LST") << path;
        EXPECT_EQ(form.shownLines(), std::vector<std::string>{"one"}) << path;
        EXPECT_EQ(form.state().DirPath, "C:\\") << path;
    }
    // These paths are passed over in silence; a message box here would have been recorded.
    EXPECT_TRUE(harness.dialogs.messages.empty());
}

// The checks pin the order of the steps: the path, the folder and the emptied list come before the
// open, while the raw lines and the recent files change only after a successful read.
TEST(LoadLinkFile, unreadableFile_endsWithTheOpenErrorAndKeepsWhatThePartLeaves)
{
    AppHarness harness;
    harness.tree.write("c/a.lst", "one\r\n");
    harness.tree.write("c/nc/locked.lst", "two\r\n");
    TForm1& form = harness.start().Form1;
    form.LoadLinkFile("C:\\A.LST");
    // Refused only after the first load, and by host path, the form in which the system calls see
    // the name.
    harness.system.refusedOpens.insert(harness.hostPath("c/nc/locked.lst"));

    // Called directly, the load lets the error out; when it runs from a command such as
    // BitBtn1Click, the user gets a message box instead.
    EXPECT_THROW(form.LoadLinkFile("C:\\NC\\LOCKED.LST"), FileError);
    EXPECT_TRUE(form.shownLines().empty());
    EXPECT_EQ(form.linkFileEditText(), "C:\\NC\\LOCKED.LST");
    EXPECT_EQ(form.state().DirPath, "C:\\NC");
    EXPECT_EQ(form.ListBox2(), std::vector<std::string>{"one"});
    EXPECT_EQ(form.state().RecentFiles[0], "C:\\A.LST");
}

TEST(LoadLinkFile, handlesBinaryBytesAndAHugeLine)
{
    AppHarness harness;
    std::string bytes = "\x81\x5C\xFF\xFE\x80\r\n";
    bytes += std::string(10 * 1024 * 1024, 'A');
    bytes += "\r\nafter\0hidden"s; // the NUL and what follows it are part of the file
    bytes.push_back('\0');
    // The view is given its length explicitly; built from a plain character pointer it would stop
    // at the first NUL.
    harness.tree.write("c/odd.lst", std::string_view(bytes.data(), bytes.size()));
    TForm1& form = harness.start().Form1;
    form.LoadLinkFile("C:\\ODD.LST");
    ASSERT_EQ(form.shownLines().size(), 3u);
    // The lines are kept as bytes, so a sequence that is no valid text comes through unchanged.
    EXPECT_EQ(form.shownLines()[0], "\x81\x5C\xFF\xFE\x80");
    EXPECT_EQ(form.shownLines()[1].size(), 10u * 1024 * 1024);
    EXPECT_EQ(form.shownLines()[2], "after"); // a NUL byte ends the text
    EXPECT_GT(form.horizontalExtent(), 0);
}

// Row 0 has a lead byte before a space (0x81), a pair with no character assigned (0x85 0x40, shown
// as a raw byte and "@") and the single bytes 0xA0, 0xFD and 0x80. Rows 1 and 2 end in a lead
// byte, cut off by the line's end and by the file's end.
TEST(LoadLinkFile, showsEachByteThatFormsNoCharacterAsOneOfItsOwn)
{
    AppHarness harness;
    harness.tree.write("c/odd.lst", "A\x81 \x85\x40\xA0\xFD\x80\r\nB\x82\r\n\x95\x5C\x9F");
    TForm1& form = harness.start().Form1;
    form.LoadLinkFile("C:\\ODD.LST");
    const QAbstractItemModel* model = form.ui().ListBox1->model();
    ASSERT_EQ(model->rowCount(), 3);
    const auto shown = [&](int row) { return model->index(row, 0).data().toString(); };
    // A stray byte is shown as the character at kRawByteBase plus its value, so each byte keeps a
    // character of its own.
    const auto rawByte = [](char16_t byte) {
        return QChar(static_cast<char16_t>(kRawByteBase + byte));
    };

    EXPECT_EQ(shown(0),
              QStringLiteral("A") + rawByte(0x81) + QStringLiteral(" ") + rawByte(0x85)
                  + QStringLiteral("@") + QChar(0xF8F0) + QChar(0xF8F1) + QChar(0x80));
    EXPECT_EQ(shown(1), QStringLiteral("B") + rawByte(0x82));
    EXPECT_EQ(shown(2), QStringLiteral("表") + rawByte(0x9F));
    for (int row = 0; row < 3; ++row) {
        EXPECT_FALSE(shown(row).contains(QChar::ReplacementCharacter));
        EXPECT_EQ(encodeCp932(shown(row)).bytes, form.shownLines()[static_cast<std::size_t>(row)]);
    }
}

TEST(ListBox1Click, showsTheEntryWithoutItsComment)
{
    struct Case {
        const char* line;
        const char* label;
    } cases[] = {
        {"FILE=C:\\NC\\A.NC ;main", "FILE=C:\\NC\\A.NC "},
        {"FILE=A;B/*Z", "FILE=A;B"},
        {";FILE=X", ""},
        {"file=c:\\nc\\a.nc", ""},
        {"N10 FILE=C:\\A.NC", "N10 FILE=C:\\A.NC"},
    };
    AppHarness harness;
    std::string text;
    for (const auto& c : cases)
        text += std::string(c.line) + "\r\n";
    harness.tree.write("c/job.lst", text);
    TForm1& form = harness.start().Form1;
    form.LoadLinkFile("C:\\JOB.LST");
    // Each case was written as one line of the file, so the row number is also the index of its
    // case.
    for (int row = 0; row < static_cast<int>(std::size(cases)); ++row) {
        userSelects(form, row);
        EXPECT_EQ(form.label1Text().toStdString(), cases[row].label) << cases[row].line;
    }
}

// A line of megabytes: the label's text is the whole entry for whoever reads it, but the label
// shows only what a screen can hold, and the list draws it without decoding it whole.
TEST(ListBox1Click, aHugeEntry_isKeptWholeButShownOnlyAsFarAsTheLabelReaches)
{
    AppHarness harness;
    const std::string path = "C:\\NC\\" + std::string(3'000'000, 'P') + ".NC";
    harness.tree.write("c/huge.lst", "FILE=C:\\A.NC\r\nFILE=" + path + " ;comment\r\n");
    TForm1& form = harness.start().Form1;
    // Shown before the load, so that the label has its laid-out width for the comparison below.
    form.show();
    form.LoadLinkFile("C:\\HUGE.LST");
    userSelects(form, 1);

    // label1Text gives the entry whole, up to the semicolon, while the widget's own text is the
    // shortened one.
    EXPECT_EQ(form.label1Text().toStdString(), "FILE=" + path + " ");
    const QString shown = form.ui().Label1->text();
    EXPECT_LE(shown.size(), 4096);
    EXPECT_TRUE(shown.startsWith(QStringLiteral("FILE=C:\\NC\\PPPP")));
    // Wider than the label: the pixels the label has are all covered by what it shows.
    EXPECT_GT(QFontMetrics(form.ui().Label1->font()).horizontalAdvance(shown),
              form.ui().Label1->width());
    // The list is painted (scrolled into the long line) without trouble.
    form.ui().ListBox1->horizontalScrollBar()->setValue(
        form.ui().ListBox1->horizontalScrollBar()->maximum() / 2);
    // repaint draws at once instead of waiting for the event loop, so trouble in painting the long
    // line would surface inside this test.
    form.ui().ListBox1->viewport()->repaint();

    // Back on a short entry the widget and label1Text agree again: nothing of the shortened text
    // is left over.
    userSelects(form, 0);
    EXPECT_EQ(form.label1Text().toStdString(), "FILE=C:\\A.NC");
    EXPECT_EQ(form.ui().Label1->text(), QStringLiteral("FILE=C:\\A.NC"));
}

// A link file larger than any real one is refused by its size with a message naming it and the
// bound; nothing was read, so the window stays as it was.
TEST(LoadLinkFile, aFileOverTheBound_isRefusedBeforeItIsRead)
{
    AppHarness harness;
    harness.tree.write("c/big.lst", "");
    // One byte past the bound: 256 << 20 is 268,435,456, and the file grows to 268,435,457 without
    // the test writing any contents.
    std::filesystem::resize_file(harness.tree.root() / "c/big.lst", (256ull << 20) + 1);
    harness.tree.write("c/a.lst", "FILE=C:\\A.NC\r\n");
    TForm1& form = harness.start().Form1;
    form.LoadLinkFile("C:\\A.LST");
    // Put in by hand, since a file that cannot be loaded never enters the recent files and the
    // menu item needs a path to open.
    form.state().RecentFiles[0] = "C:\\BIG.LST";
    harness.dialogs.expectMessage(DialogButton::Ok);
    form.MenuFileClick(0);

    ASSERT_EQ(harness.dialogs.messages.size(), 1u);
    EXPECT_EQ(harness.dialogs.messages[0].text,
              QStringLiteral("ファイル C:\\BIG.LST は大きすぎて開けません（256 MB まで）"));
    EXPECT_EQ(form.shownLines(), std::vector<std::string>{"FILE=C:\\A.NC"});
    EXPECT_EQ(form.linkFileEditText(), "C:\\A.LST");
}

TEST(BitBtn1Click, loadsTheChosenFileAndKeepsTheChosenFilter)
{
    AppHarness harness;
    harness.tree.write("c/nc/a.lst", "FILE=C:\\NC\\A.NC\r\n");
    TForm1& form = harness.start().Form1;
    // Sets the folder the dialog should open in; the request below must carry it as a host path.
    form.state().DirPath = "C:\\NC";
    // The answer is queued before the click, because the dialog is asked and answered within that
    // call. The 5 is the filter the user leaves selected.
    harness.dialogs.expectFileDialog(
        FileDialogResult{QString::fromStdString(harness.hostPath("c/nc/a.lst")), 5});
    form.BitBtn1Click();

    ASSERT_EQ(harness.dialogs.fileDialogs.size(), 1u);
    const FileDialogRequest& request = harness.dialogs.fileDialogs[0];
    EXPECT_EQ(request.kind, FileDialogKind::OpenWithPreview);
    EXPECT_EQ(request.title, QStringLiteral("ﾘﾝｸﾌｧｲﾙ選択"));
    // The dialog opens on the filter in force before, 1; the chosen 5 reaches Mask_No only
    // afterwards.
    EXPECT_EQ(request.filterIndex, 1);
    EXPECT_EQ(request.defaultExtension, QStringLiteral("LNK"));
    EXPECT_EQ(request.initialFolder.toStdString(), harness.hostPath("c/nc"));
    EXPECT_TRUE(request.filter.startsWith(QStringLiteral("ﾘﾝｸﾌｧｲﾙ(*.LST;*.LNK)|")));

    EXPECT_EQ(form.shownLines(), std::vector<std::string>{"FILE=C:\\NC\\A.NC"});
    // The path comes from the host path the dialog returned, so it has the disk's lower case and
    // not the "C:\\NC" set in DirPath.
    EXPECT_EQ(form.state().LinkFile, "C:\\nc\\a.lst");
    EXPECT_EQ(form.linkFileEditText(), "C:\\nc\\a.lst");
    EXPECT_EQ(form.state().Mask_No, 5);
}

// The filter and LinkFile are stored after the load returns. A missing file loads nothing but
// returns normally, so both are stored; an open error leaves the command early, and Mask_No stays
// 1 and LinkFile empty.
TEST(BitBtn1Click, filterIsTakenAfterTheLoad_anUnreadableFileEndsTheCommandFirst)
{
    struct Case {
        const char* name;
        const char* chosen; // under the tree
        bool unreadable;
        int expectedMaskNo;
        const char* expectedLinkFile;
    } cases[] = {
        {"a name that names no file loads nothing and goes on", "c/nc/none.lst", false, 5,
         "C:\\nc\\none.lst"},
        {"a file that cannot be read keeps the filter", "c/nc/locked.lst", true, 1, ""},
    };
    for (const Case& c : cases) {
        AppHarness harness;
        harness.tree.write("c/nc/locked.lst", "one\r\n");
        harness.system.refusedOpens.insert(harness.hostPath("c/nc/locked.lst"));
        TForm1& form = harness.start().Form1;
        harness.dialogs.expectFileDialog(
            FileDialogResult{QString::fromStdString(harness.hostPath(c.chosen)), 5});
        // Only the unreadable file leads to a message; the check that all answers were used then
        // proves that it was shown.
        if (c.unreadable)
            harness.dialogs.expectMessage(DialogButton::Ok);
        form.BitBtn1Click();
        EXPECT_EQ(form.state().Mask_No, c.expectedMaskNo) << c.name;
        EXPECT_EQ(form.state().LinkFile, c.expectedLinkFile) << c.name;
        EXPECT_TRUE(harness.dialogs.allAnswersUsed()) << c.name;
    }
}

// The list must always keep a selected line. By default Qt lets a Ctrl+click on the selected row
// deselect it, which is why each combination is clicked twice.
TEST(ListBox1, aClickWithOrWithoutModifiersSelectsTheClickedLine)
{
    AppHarness harness;
    harness.tree.write("c/a.lst", "FILE=C:\\A.NC\r\nFILE=C:\\B.NC ;b\r\n");
    TForm1& form = harness.start().Form1;
    form.show();
    form.LoadLinkFile("C:\\A.LST");
    QListView* list = form.ui().ListBox1;
    // Row positions exist only once the list is shown and filled, so this must follow show and the
    // load.
    const QPoint second = list->visualRect(list->model()->index(1, 0)).center();
    const QPoint belowTheLines = QPoint(second.x(), list->viewport()->height() - 2);
    // Makes sure the point really lies under the last row; otherwise the clicks meant for empty
    // space would hit a line.
    ASSERT_GT(belowTheLines.y(), list->visualRect(list->model()->index(1, 0)).bottom());

    for (const Qt::KeyboardModifiers modifiers :
         {Qt::KeyboardModifiers(Qt::NoModifier), Qt::KeyboardModifiers(Qt::ControlModifier),
          Qt::KeyboardModifiers(Qt::ShiftModifier), Qt::ControlModifier | Qt::ShiftModifier}) {
        // A second click on the selected line keeps it selected.
        for (int click = 0; click < 2; ++click) {
            QTest::mouseClick(list->viewport(), Qt::LeftButton, modifiers, second);
            EXPECT_EQ(form.selectedLine(), 1) << int(modifiers) << " click " << click;
        }
        EXPECT_EQ(form.label1Text(), QStringLiteral("FILE=C:\\B.NC ")) << int(modifiers);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, modifiers, belowTheLines);
        EXPECT_EQ(form.selectedLine(), 1) << int(modifiers) << " below the lines";
    }
    // Ctrl+Space is the keyboard's way to toggle the current row, so it is held to the same rule
    // as the mouse.
    QTest::keyClick(list, Qt::Key_Space, Qt::ControlModifier);
    EXPECT_EQ(form.selectedLine(), 1);
}

// With no recent file between them the two separators are neighbours, and a QMenu by default
// collapses neighbouring separators into one.
TEST(FileMenu, bothSeparatorsAroundTheRecentFilesAreShownWhileNoneIs)
{
    AppHarness harness;
    TForm1& form = harness.start().Form1;
    form.show();
    QMenu* file = form.ui().N1;
    // A collapsed separator has an empty rectangle, so a height above zero shows that it is drawn.
    const QRect upper = file->actionGeometry(form.ui().FileNone4);
    const QRect lower = file->actionGeometry(form.ui().FileNone3);
    EXPECT_GT(upper.height(), 0);
    EXPECT_GT(lower.height(), 0);
    EXPECT_LT(upper.bottom(), lower.top());
}

// U+301C and U+2212 are typed, and the field must hold U+FF5E and U+FF0D, the characters code page
// 932 has in their place.
TEST(PathField, characterCodePage932WritesAsAnother_isTypedAsTheCodePagesOwn)
{
    AppHarness harness;
    TForm1& form = harness.start().Form1;
    QLineEdit& field = *form.ui().LabeledEdit1;
    field.clear();
    for (const QChar unit : QStringLiteral("C:\\\u301C\u2212.LST")) {
        // The character travels as the event's text with no key code, since a line edit inserts
        // that text; one event per character imitates typing.
        QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QString(unit));
        QApplication::sendEvent(&field, &key);
    }
    EXPECT_EQ(field.text(), QStringLiteral("C:\\\uFF5E\uFF0D.LST"));
}

TEST(Drop, aFileDraggedWithItsPathAsTextLoadsTheListAndThePathFieldTakesNoText)
{
    AppHarness harness;
    harness.tree.write("c/nc/drop.lst", "one\r\n");
    TForm1& form = harness.start().Form1;
    form.show();
    // File managers send the file's address and its path as text; Qt hands a drag to the
    // widget under the pointer that accepts drops, or its nearest parent that does.
    const QString hostPath = QString::fromStdString(harness.hostPath("c/nc/drop.lst"));
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(hostPath)});
    data.setText(hostPath);
    // As the field declines drops, Qt passes the drag on to the form; a field that accepted it
    // would insert the path as text.
    EXPECT_FALSE(form.ui().LabeledEdit1->acceptDrops());
    // Both events are sent straight to the form, so the point inside the field is converted to the
    // form's coordinates.
    const QPoint onField = form.ui().LabeledEdit1->mapTo(&form, QPoint(5, 5));
    QDragEnterEvent enter(onField, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&form, &enter);
    // Qt delivers a drop only after an accepted enter, so the drop below would mean nothing
    // without this.
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(onField), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&form, &drop);
    EXPECT_EQ(form.shownLines(), std::vector<std::string>{"one"});
    EXPECT_EQ(form.linkFileEditText(), "C:\\nc\\drop.lst");
}

TEST(BitBtn1Click, cancelChangesNothing)
{
    AppHarness harness;
    TForm1& form = harness.start().Form1;
    // No result stands for a cancelled dialog.
    harness.dialogs.expectFileDialog(std::nullopt);
    form.BitBtn1Click();
    EXPECT_EQ(form.state().Mask_No, 1);
    EXPECT_EQ(form.state().LinkFile, "");
    EXPECT_TRUE(form.linkFileEditText().empty());
}

TEST(BitBtn7Click, clearsTheListButKeepsTheFolderAndTheRecentFiles)
{
    AppHarness harness;
    harness.tree.write("c/nc/a.lst", "one\r\ntwo\r\n");
    TForm1& form = harness.start().Form1;
    form.LoadLinkFile("C:\\NC\\A.LST");
    userSelects(form, 0);
    form.BitBtn7Click();
    EXPECT_TRUE(form.shownLines().empty());
    EXPECT_TRUE(form.linkFileEditText().empty());
    EXPECT_TRUE(form.label1Text().isEmpty());
    EXPECT_EQ(form.state().DirPath, "C:\\NC");
    // ListBox2 still has both raw lines: only what is on show is cleared.
    EXPECT_EQ(form.ListBox2().size(), 2u);
    EXPECT_EQ(form.state().RecentFiles[0], "C:\\NC\\A.LST");
}

// A drop differs from LoadLinkFile: tabs stay as they are, no line is selected, ListBox2 is not
// filled, and LinkFile is set along with the path.
TEST(WMDropFiles, oneFileShowsItsRawLinesWithNothingSelected)
{
    AppHarness harness;
    harness.tree.write("c/nc/drop.lst", "a\tb\r\nFILE=C:\\X\r\n");
    TForm1& form = harness.start().Form1;
    form.WMDropFiles({QString::fromStdString(harness.hostPath("c/nc/drop.lst"))});
    EXPECT_EQ(form.shownLines(), (std::vector<std::string>{"a\tb", "FILE=C:\\X"}));
    EXPECT_EQ(form.selectedLine(), -1);
    EXPECT_EQ(form.linkFileEditText(), "C:\\nc\\drop.lst");
    EXPECT_EQ(form.state().LinkFile, "C:\\nc\\drop.lst");
    EXPECT_EQ(form.state().DirPath, "C:\\nc");
    EXPECT_EQ(form.state().RecentFiles[0], "C:\\nc\\drop.lst");
    EXPECT_TRUE(form.ListBox2().empty());
    EXPECT_TRUE(harness.dialogs.messages.empty());
}

TEST(WMDropFiles, twoFilesAreRefusedWithAWarning)
{
    AppHarness harness;
    harness.tree.write("c/a.lst", "one\r\n");
    TForm1& form = harness.start().Form1;
    form.LoadLinkFile("C:\\A.LST");
    harness.dialogs.expectMessage(DialogButton::Ok);
    // The same valid file twice: the number of files alone causes the refusal, not anything about
    // them.
    form.WMDropFiles({QString::fromStdString(harness.hostPath("c/a.lst")),
                      QString::fromStdString(harness.hostPath("c/a.lst"))});
    ASSERT_EQ(harness.dialogs.messages.size(), 1u);
    const MessageRequest& warning = harness.dialogs.messages[0];
    EXPECT_EQ(warning.kind, MessageKind::WarningDialog);
    EXPECT_EQ(warning.text, QStringLiteral("複数は不可です。"));
    EXPECT_EQ(warning.caption, QStringLiteral("警告"));
    // The warning is placed 50 pixels right of and below the corner of the window's frame, title
    // bar included.
    EXPECT_EQ(warning.position, form.frameGeometry().topLeft() + QPoint(50, 50));
    EXPECT_EQ(form.shownLines(), std::vector<std::string>{"one"});
}

// A dropped folder is reported, whereas LoadLinkFile passes over one in silence. The path field
// already shows the folder's name, but LinkFile and the recent files are left alone.
TEST(WMDropFiles, aFolderShowsTheOpenErrorAndKeepsTheList)
{
    AppHarness harness;
    harness.tree.write("c/a.lst", "one\r\n");
    harness.tree.mkdir("c/dir");
    TForm1& form = harness.start().Form1;
    form.LoadLinkFile("C:\\A.LST");
    harness.dialogs.expectMessage(DialogButton::Ok);
    form.WMDropFiles({QString::fromStdString(harness.hostPath("c/dir"))});
    ASSERT_EQ(harness.dialogs.messages.size(), 1u);
    EXPECT_EQ(harness.dialogs.messages[0].kind, MessageKind::ErrorBox);
    EXPECT_EQ(harness.dialogs.messages[0].text, QStringLiteral("ファイル C:\\dir は開けません"));
    EXPECT_EQ(form.linkFileEditText(), "C:\\dir");
    EXPECT_EQ(form.state().DirPath, "C:\\");
    EXPECT_EQ(form.shownLines(), std::vector<std::string>{"one"});
    EXPECT_EQ(form.state().LinkFile, "");
    EXPECT_EQ(form.state().RecentFiles[0], "C:\\A.LST");
}

// The load (here through the open dialog) and the drop read a list through one reader: the same
// bad file gets the same message from both. A file refused by its size leaves the window as it
// was; one that cannot be opened or read leaves its path and folder on show.
TEST(LoadAndDrop, refuseTheSameBadFilesWithTheSameMessage)
{
    enum class Face { Load, Drop };
    const struct {
        const char* what;
        std::function<void(AppHarness&)> spoil;
        QString message; // empty: the reason depends on the system's text; both faces agree
        bool pathShown;
    } cases[] = {
        {"larger than any list",
         [](AppHarness& h) {
             // Only the reported size is changed, to one byte over the bound; the file itself
             // stays a single short line.
             h.system.claimedSizes[h.hostPath("c/nc/bad.lst")] = (256ull << 20) + 1;
         },
         QStringLiteral("ファイル C:\\nc\\bad.lst は大きすぎて開けません（256 MB まで）"), false},
        {"larger than memory",
         [](AppHarness& h) { h.system.claimedSizes[h.hostPath("c/nc/bad.lst")] = 1ull << 63; },
         QStringLiteral("メモリが足りないため C:\\nc\\bad.lst を読み込めません。"), false},
        {"open refused",
         [](AppHarness& h) { h.system.refusedOpens.insert(h.hostPath("c/nc/bad.lst")); }, QString(),
         true},
        {"read fails", [](AppHarness& h) { h.system.readError = EIO; }, QString(), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<QString> messages;
        for (const Face face : {Face::Load, Face::Drop}) {
            // A fresh harness for each face, so that the drop starts from the same window and the
            // same scripted answers as the load.
            AppHarness harness;
            harness.tree.write("c/a.lst", "one\r\n");
            harness.tree.write("c/nc/bad.lst", "FILE=C:\\B.NC\r\n");
            TForm1& form = harness.start().Form1;
            form.LoadLinkFile("C:\\A.LST");
            // Spoiled only after A.LST is in: the read error is not tied to a path and would make
            // that first load fail too.
            c.spoil(harness);
            const QString bad = QString::fromStdString(harness.hostPath("c/nc/bad.lst"));
            harness.dialogs.expectMessage(DialogButton::Ok);
            if (face == Face::Load) {
                harness.dialogs.expectFileDialog(FileDialogResult{bad, 1});
                form.BitBtn1Click();
            } else {
                form.WMDropFiles({bad});
            }

            ASSERT_EQ(harness.dialogs.messages.size(), 1u);
            EXPECT_EQ(harness.dialogs.messages[0].kind, MessageKind::ErrorBox);
            messages.push_back(harness.dialogs.messages[0].text);
            EXPECT_TRUE(messages.back().contains(QStringLiteral("C:\\nc\\bad.lst")))
                << messages.back().toStdString();
            EXPECT_EQ(form.linkFileEditText(), c.pathShown ? "C:\\nc\\bad.lst" : "C:\\A.LST");
            EXPECT_EQ(form.state().DirPath, c.pathShown ? "C:\\nc" : "C:\\");
            // LinkFile stays empty in every case, even where the bad path is on show: it is set
            // only once a file has been read.
            EXPECT_EQ(form.state().LinkFile, "");
            EXPECT_EQ(form.state().RecentFiles[0], "C:\\A.LST");
            EXPECT_EQ(form.state().RecentFiles[1], "");
            // Checked only for the size refusals, because after an open error the two faces
            // differ: the load has already emptied the list, the drop keeps it.
            if (!c.pathShown) {
                EXPECT_EQ(form.shownLines(), std::vector<std::string>{"one"});
            }
        }
        ASSERT_EQ(messages.size(), 2u);
        EXPECT_EQ(messages[0], messages[1]);
        // The two size refusals have fixed wording; for the others it is enough that both faces
        // say the same.
        if (!c.message.isEmpty()) {
            EXPECT_EQ(messages[0], c.message);
        }
    }
}

TEST(RecentFiles, loadsAreShownInTheMenuAndAnItemLoadsItsFile)
{
    AppHarness harness;
    harness.tree.write("c/a.lst", "a\r\n");
    harness.tree.write("c/b.lst", "b\r\n");
    harness.tree.write("c/c.lst", "c\r\n");
    TForm1& form = harness.start().Form1;
    form.show();
    form.LoadLinkFile("C:\\A.LST");
    form.LoadLinkFile("C:\\B.LST");
    form.LoadLinkFile("C:\\C.LST");
    EXPECT_TRUE(form.recentAction(0)->isVisible());
    // The newest load comes first, and the numbers in the menu count from 1 while the actions
    // count from 0.
    EXPECT_EQ(form.recentAction(0)->text(), QStringLiteral("&1 C:\\C.LST"));
    EXPECT_EQ(form.recentAction(2)->text(), QStringLiteral("&3 C:\\A.LST"));
    EXPECT_FALSE(form.recentAction(3)->isVisible());

    // Opens the third item, A.LST, which moves to the front without being listed twice: C, B, A
    // becomes A, C, B.
    form.MenuFileClick(2);
    EXPECT_EQ(form.shownLines(), std::vector<std::string>{"a"});
    EXPECT_EQ(form.state().LinkFile, "C:\\A.LST");
    EXPECT_EQ(form.recentAction(0)->text(), QStringLiteral("&1 C:\\A.LST"));
    EXPECT_EQ(form.recentAction(1)->text(), QStringLiteral("&2 C:\\C.LST"));
    EXPECT_EQ(form.recentAction(2)->text(), QStringLiteral("&3 C:\\B.LST"));
}

TEST(RecentFiles, anItemWhoseFileIsGoneLoadsNothingAndStays)
{
    AppHarness harness;
    // Written before start, which reads the settings file while it builds the program.
    harness.tree.write("bin/vorpel.INI", "[Recent File List]\r\nFile1=C:\\GONE.LST\r\n");
    TForm1& form = harness.start().Form1;
    form.show();
    EXPECT_TRUE(form.recentAction(0)->isVisible());
    form.MenuFileClick(0);
    EXPECT_TRUE(form.shownLines().empty());
    // The failed load neither removes the entry nor reorders the menu, so the item works again if
    // the file comes back.
    EXPECT_EQ(form.recentAction(0)->text(), QStringLiteral("&1 C:\\GONE.LST"));
    EXPECT_TRUE(harness.dialogs.messages.empty());
}

} // namespace
} // namespace vorpel::test
