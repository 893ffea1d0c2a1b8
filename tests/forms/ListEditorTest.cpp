/*
 * Exercises the link-list editor from opening to saving and closing, with a temporary tree as
 * drive C:, scripted dialogs and a fake main window. open() puts a path, or an empty string for a
 * new list, into main.linkEdit, runs prepareListEditor and shows the form; the tests then change
 * RichEdit1 and call the button handlers. Many of them pin down bytes: the text is edited as
 * Unicode but stored in code page 932, and what the user did not touch must be saved as it was
 * read. Dialog answers are queued beforehand, and TearDown fails a test that leaves one unused.
 */
#include "forms/ListEditor.h"
#include "platform/Codec.h"
#include "platform/ScreenSaver.h"
#include "platform/Services.h"
#include "platform/ShellOpen.h"
#include "system/DriveMap.h"
#include "system/FileNamespace.h"
#include "tests/forms/FakeMainWindow.h"
#include "tests/support/FaultySystemCalls.h"
#include "tests/support/TempTree.h"
#include "tests/support/qt/ScriptedDialogs.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>

namespace vorpel {
namespace {

using namespace std::string_literals;
using test::FakeMainWindow;
using test::ScriptedDialogs;
using test::TempTree;

// Asks whether to quit without saving. Yes therefore drops the changes and No saves them, which
// the cancel tests below depend on.
const QString dropChangesQuestion =
    QStringLiteral("リストが変更されています。\n保存せずに終了しますか？");
// The filter as the main window composes it, in UTF-8 here; the state holds code page 932.
const std::string filterText = "ﾘﾝｸﾌｧｲﾙ(*.LST;*.LNK)|*.LST;*.LNK|テキスト(*.txt)|*.TXT|"
                               "NC(*.nc)|*.nc|ﾕｰｻﾞ2(*.*)|*.*|すべて表示(*.*)|*.*|拡張子無し    |";

// Services cannot be built without a ShellOpen, but no test here looks at its calls, so they do
// nothing.
class NoShell : public ShellOpen {
public:
    void openFile(const QString&) override {}
    void openAddress(const QString&) override {}
};

// Stands in for the same reason as NoShell; the state of the screen saver is checked in the join
// window's tests.
class NoScreenSaver : public ScreenSaver {
public:
    void inhibit() override {}
    void uninhibit() override {}
};

// Maps C: and no other letter, so a path on Q: has no folder behind it. The test of a drive
// without a folder relies on this.
DriveMap driveCOn(const TempTree& tree)
{
    DriveMap drives;
    drives.set('C', tree.root().string());
    return drives;
}

// The editor over a fake main window, with drive C: in a temporary tree and list files made by
// the test; the main window's state holds the program's usual filter and user types.
class ListEditorTest : public ::testing::Test {
protected:
    ListEditorTest()
    {
        AppState& state = main.appState;
        state.FilterText = utf8ToCp932(filterText).value();
        state.Mask_No = 1;
        state.User1_Mask = "*.nc";
        state.User2_Mask = "*.*";
    }
    // A leftover answer means that a box or dialog the test expected did not come up. This check
    // catches that even where the test body does not count the messages.
    void TearDown() override
    {
        editor.hide();
        EXPECT_TRUE(dialogs.allAnswersUsed()) << dialogs.unusedAnswers().toStdString();
    }

    // Opens the editor as runEditCommand does, then shows it without a modal loop.
    void open(const std::string& linkFileField)
    {
        // A path selects edit mode and an empty string new mode; prepareListEditor reads the
        // field, so it has to be set first.
        main.linkEdit = linkFileField;
        // A failed ASSERT leaves this helper but not the calling test, which then goes on with the
        // editor not shown.
        ASSERT_TRUE(prepareListEditor(main, services, editor));
        editor.show();
    }
    // Appends at the end of the text whatever the caret or selection was. After "FILE=A" with a
    // line end the text starts a new line; without one it would continue the last line.
    void type(const QString& text)
    {
        editor.RichEdit1->moveCursor(QTextCursor::End);
        editor.RichEdit1->insertPlainText(text);
    }
    QString hostPath(const std::string& relative) const
    {
        return QString::fromStdString((tree.root() / relative).string());
    }
    bool modified() const { return editor.RichEdit1->document()->isModified(); }

    // The order of these members matters, as they are built from top to bottom: files needs tree
    // and sys, services refers to dialogs, files, shell and screenSaver, and editor needs main and
    // services. They are destroyed in reverse, so the editor goes first.
    TempTree tree;
    // Setting writeError to an errno value makes writes through files fail with it; 0 lets them
    // succeed again.
    test::FaultySystemCalls sys;
    FileNamespace files{driveCOn(tree), sys};
    ScriptedDialogs dialogs;
    NoShell shell;
    NoScreenSaver screenSaver;
    Services services{dialogs, files, shell, screenSaver, ProgramLocation{}, Pacing::none()};
    FakeMainWindow main;
    TForm3 editor{main, services};
};

// --- opening -------------------------------------------------------------------------------

TEST_F(ListEditorTest, editMode_showsTheFileWithItsPathInTheCaption)
{
    // The second line holds 表, stored as 95 5C. Its second byte is also the code of the backslash,
    // so the text comes out right only if the two bytes are decoded as a pair.
    tree.write("NC/LIST.LST", "FILE=C:\\NC\\A.NC\r\n;\x95\x5c\r\nFILE=B\0kept"s);
    // Text from an earlier use, which opening the editor must clear.
    editor.LabeledEdit1->setText(QStringLiteral("left over"));
    open("C:\\NC\\LIST.LST");

    EXPECT_EQ(editor.windowTitle(), QStringLiteral("ﾘｽﾄ編集 C:\\NC\\LIST.LST"));
    // A NUL ends a link list, but the editor writes back what it read: the bytes after it stay.
    EXPECT_EQ(editor.RichEdit1->toPlainText(),
              QStringLiteral("FILE=C:\\NC\\A.NC\n;表\nFILE=B") + QChar(0) + QStringLiteral("kept"));
    EXPECT_EQ(editor.BitBtn3->text(), QStringLiteral("更新"));
    EXPECT_EQ(main.appState.LinkFile, "C:\\NC\\LIST.LST");
    EXPECT_EQ(editor.LabeledEdit1->text(), QString());
    EXPECT_FALSE(modified());
}

TEST_F(ListEditorTest, newMode_startsEmptyAndForgetsTheLinkFile)
{
    editor.RichEdit1->setPlainText(QStringLiteral("old text"));
    // Stands for a list loaded before. If the path survived, the next save would write to that old
    // list without asking for a name.
    main.appState.LinkFile = "C:\\OLD.LST";
    open("");

    EXPECT_EQ(editor.windowTitle(), QStringLiteral("ﾘｽﾄ新規作成"));
    EXPECT_EQ(editor.RichEdit1->toPlainText(), QString());
    EXPECT_EQ(editor.BitBtn3->text(), QStringLiteral("保存"));
    EXPECT_EQ(main.appState.LinkFile, "");
}

TEST_F(ListEditorTest, editModeOfAnUnreadableFile_showsTheErrorAndDoesNotOpen)
{
    main.linkEdit = "C:\\MISSING.LST";
    dialogs.expectMessage(DialogButton::Ok);
    // Called directly, since open() asserts success and would fail the test here.
    EXPECT_FALSE(prepareListEditor(main, services, editor));

    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].kind, MessageKind::ErrorBox);
    EXPECT_EQ(dialogs.messages[0].text, QStringLiteral("ファイル C:\\MISSING.LST は開けません"));
    // The state takes over the path even though the file could not be opened.
    EXPECT_EQ(main.appState.LinkFile, "C:\\MISSING.LST");
}

TEST_F(ListEditorTest, bitBtn6Click_showsTheEditorModallyWithTheTextUnchanged)
{
    tree.write("LIST.LST", "FILE=A\r\n");
    main.linkEdit = "C:\\LIST.LST";
    // Set by hand to show that opening resets the flag; otherwise BitBtn4Click below would raise a
    // question with no answer queued.
    editor.RichEdit1->document()->setModified(true);
    bool ranInside = false;
    // Has to be queued before runEditCommand, which returns only when the editor has closed. The
    // zero timer fires inside the modal loop, and the BitBtn4Click at its end is what lets the
    // command return.
    QTimer::singleShot(0, &editor, [&] {
        ranInside = true;
        EXPECT_TRUE(editor.isVisible());
        EXPECT_TRUE(editor.isModal());
        EXPECT_FALSE(modified());
        editor.BitBtn4Click(); // unchanged: closes without asking
    });
    runEditCommand(main, services, editor);
    // Without this check the test could pass although none of the expectations inside the timer
    // were run.
    EXPECT_TRUE(ranInside);
    EXPECT_FALSE(editor.isVisible());
    EXPECT_TRUE(dialogs.messages.empty());
}

// --- saving ---------------------------------------------------------------------------------

TEST_F(ListEditorTest, editModeSave_writesCrLfShiftJisWithoutAskingAndReloads)
{
    tree.write("LIST.LST", "FILE=A\r\n");
    open("C:\\LIST.LST");
    // 表 and ソ are stored as 95 5C and 83 5C, both with the backslash's code as second byte, here
    // right beside real backslashes.
    type(QStringLiteral("FILE=C:\\表\\ソ.NC\nFILE=Z"));
    editor.BitBtn3Click();

    // Line breaks are written as CR LF, and the last line gets none because none was typed after
    // it.
    EXPECT_EQ(tree.read("LIST.LST"), "FILE=A\r\nFILE=C:\\\x95\x5c\\\x83\x5c.NC\r\nFILE=Z");
    EXPECT_EQ(main.loadedLinkFiles, std::vector<std::string>{"C:\\LIST.LST"});
    EXPECT_TRUE(dialogs.fileDialogs.empty());
    EXPECT_FALSE(editor.isVisible());
}

TEST_F(ListEditorTest, newModeSave_asksForTheNameWithTheFilterAndDefaultExtension)
{
    // The default extension depends on the filter entry and not on its pattern alone: entries 4
    // and 5 both show *.*, yet 4 gives no extension and 5 gives lst.
    struct Case {
        int maskNo;
        QString extension;
    } cases[] = {
        {1, QStringLiteral("lst")}, {2, QStringLiteral("txt")},
        {3, QStringLiteral("nc")},  {4, QString()},
        {5, QStringLiteral("lst")}, {6, QString()},
    };
    for (const auto& c : cases) {
        // A new editor for each case, because the extension and file name of the save dialog
        // outlast a use and would leak into the next case.
        TForm3 fresh(main, services);
        main.appState.Mask_No = c.maskNo;
        main.linkEdit.clear();
        ASSERT_TRUE(prepareListEditor(main, services, fresh));
        fresh.RichEdit1->setPlainText(QStringLiteral("FILE=A"));
        // nullopt stands for a dialog that the user cancelled.
        dialogs.expectFileDialog(std::nullopt);
        fresh.BitBtn3Click();

        ASSERT_FALSE(dialogs.fileDialogs.empty());
        const FileDialogRequest& request = dialogs.fileDialogs.back();
        EXPECT_EQ(request.kind, FileDialogKind::Save) << c.maskNo;
        EXPECT_EQ(request.owner, &fresh);
        EXPECT_EQ(request.filter, QString::fromUtf8(filterText));
        EXPECT_EQ(request.filterIndex, c.maskNo);
        EXPECT_EQ(request.defaultExtension, c.extension) << c.maskNo;
        EXPECT_TRUE(request.overwritePrompt);
        EXPECT_EQ(main.appState.Mask_No, c.maskNo); // a cancelled dialog changes nothing
        EXPECT_EQ(main.appState.LinkFile, "");
    }
    EXPECT_TRUE(main.loadedLinkFiles.empty());
}

TEST_F(ListEditorTest, newModeSave_writesTheChosenFileAndMakesItTheLoadedList)
{
    open("");
    type(QStringLiteral("FILE=C:\\NC\\A.NC\nFILE=C:\\NC\\B.NC\n"));
    main.appState.Mask_No = 2;
    // The 5 is the filter entry chosen in the dialog. It differs from the 2 set before, so the
    // check of Mask_No below shows that the choice is taken over.
    dialogs.expectFileDialog(FileDialogResult{hostPath("nc/NEW.txt"), 5});
    tree.mkdir("nc");
    editor.BitBtn3Click();

    EXPECT_EQ(tree.read("nc/NEW.txt"), "FILE=C:\\NC\\A.NC\r\nFILE=C:\\NC\\B.NC\r\n");
    // The dialog returns a host path; the state and the main window get it as a path on C:, with
    // the letter case found on disk.
    EXPECT_EQ(main.appState.LinkFile, "C:\\nc\\NEW.txt");
    EXPECT_EQ(main.loadedLinkFiles, std::vector<std::string>{"C:\\nc\\NEW.txt"});
    EXPECT_EQ(main.linkEdit, "C:\\nc\\NEW.txt");
    EXPECT_EQ(main.appState.Mask_No, 5);
    EXPECT_FALSE(modified());
    EXPECT_FALSE(editor.isVisible());
}

TEST_F(ListEditorTest, saveDialog_keepsItsExtensionAndFileNameBetweenUses)
{
    main.appState.Mask_No = 2;
    open("");
    dialogs.expectFileDialog(FileDialogResult{hostPath("FIRST.txt"), 2});
    editor.BitBtn3Click();

    // Outside the six entries the extension of the last use stays; the last name is offered.
    main.appState.Mask_No = 9;
    open("");
    // Cancelled, because this second dialog is opened just to see what it offers.
    dialogs.expectFileDialog(std::nullopt);
    editor.BitBtn3Click();
    ASSERT_EQ(dialogs.fileDialogs.size(), 2u);
    EXPECT_EQ(dialogs.fileDialogs[0].fileName, QString());
    EXPECT_EQ(dialogs.fileDialogs[1].defaultExtension, QStringLiteral("txt"));
    // The name is offered in the form the dialog returned it, as a host path and not as a path on
    // C:.
    EXPECT_EQ(dialogs.fileDialogs[1].fileName, hostPath("FIRST.txt"));
}

TEST_F(ListEditorTest, textCodePage932CannotHold_isRefusedAndNothingIsWritten)
{
    tree.write("LIST.LST", "FILE=A\r\n");
    open("C:\\LIST.LST");
    // The letter é has no code in code page 932. It lands on the second line, since the file's
    // single line ends with CR LF, and the message has to name that line.
    type(QStringLiteral("FILE=caf\u00e9.nc"));
    dialogs.expectMessage(DialogButton::Ok);
    editor.BitBtn3Click();

    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_TRUE(dialogs.messages[0].text.contains(QStringLiteral("\u00e9")));
    EXPECT_TRUE(dialogs.messages[0].text.contains(QStringLiteral("2 行目")));
    EXPECT_EQ(tree.read("LIST.LST"), "FILE=A\r\n");
    EXPECT_TRUE(main.loadedLinkFiles.empty());
    EXPECT_TRUE(editor.isVisible());

    // New mode asks for no name before the text can be written.
    open("");
    type(QStringLiteral("\u00e9"));
    dialogs.expectMessage(DialogButton::Ok);
    editor.BitBtn3Click();
    EXPECT_TRUE(dialogs.fileDialogs.empty());
    EXPECT_EQ(main.appState.LinkFile, "");
    EXPECT_TRUE(editor.isVisible());
}

// Every byte that forms no character of code page 932 (each lead byte alone, at a line's end
// and before a byte that makes no pair with it), Windows' own single bytes, characters the
// code page has twice in the code it has second, a NUL, and a lead byte as the file's last.
std::string listOfEveryOddByte()
{
    std::string bytes = "FILE=C:\\NC\\A.NC\r\n";
    // Covers 81 to 9F and E0 to FC and adds one line for each, 31 + 29 = 60 lines. The range
    // skipped in between holds single bytes, not lead bytes. Neither a blank nor a CR can be the
    // second byte of a pair, so both copies of the lead byte stay alone.
    for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
        if (lead >= 0xA0 && lead < 0xE0)
            continue;
        bytes += "FILE=";
        bytes += static_cast<char>(lead);
        bytes += " ;";
        bytes += static_cast<char>(lead);
        bytes += "\r\n";
    }
    bytes += "\x80\xA0\xFD\xFE\xFF\x85\x40\xEB\x9F\x95\x5C\r\n";
    // Four characters, each written with two codes: ED40 and FA5C, FA4A and 8754, 8790 and 81E0,
    // EEF9 and 81CA. Both codes of a pair show as the same character, so the bytes cannot be
    // recovered from the text alone.
    bytes += "\xED\x40\xFA\x5C \xFA\x4A\x87\x54 \x87\x90\x81\xE0 \xEE\xF9\x81\xCA\r\n";
    // The same two codes as at the start of the line before, now in the opposite order, so
    // preferring the code seen first would not restore both lines.
    bytes += "\xFA\x5C\xED\x40\r\n";
    bytes += "NUL"s + '\0' + "\r\n\r\n";
    // The file ends in a lead byte with nothing after it, not even a line end.
    bytes += "last\x9F";
    return bytes;
}

TEST_F(ListEditorTest, saveWithoutChange_writesBackEveryByteAsItWasRead)
{
    const std::string original = listOfEveryOddByte();
    tree.write("LIST.LST", original);
    open("C:\\LIST.LST");
    editor.BitBtn3Click();

    EXPECT_TRUE(dialogs.messages.empty()); // nothing refused
    // Compared as a bool, so that a failure does not print the long run of raw bytes.
    EXPECT_TRUE(tree.read("LIST.LST") == original);
    EXPECT_EQ(main.loadedLinkFiles, std::vector<std::string>{"C:\\LIST.LST"});
}

TEST_F(ListEditorTest, oneTypedCharacter_isTheOnlyChange)
{
    const std::string original = listOfEveryOddByte();
    tree.write("LIST.LST", original);
    open("C:\\LIST.LST");
    // At the start of the line of Windows' single bytes and raw bytes.
    QTextCursor cursor = editor.RichEdit1->textCursor();
    cursor.setPosition(editor.RichEdit1->document()->findBlockByNumber(61).position());
    cursor.insertText(QStringLiteral("表"));
    editor.BitBtn3Click();

    // Finds the same place in the bytes by content, so the expected result does not repeat the
    // line count used for the edit.
    const std::size_t at = original.find("\x80\xA0\xFD");
    ASSERT_NE(at, std::string::npos);
    const std::string expected = original.substr(0, at) + "\x95\x5C" + original.substr(at);
    EXPECT_TRUE(tree.read("LIST.LST") == expected);
}

TEST_F(ListEditorTest, charactersOfTheCodePageTwice_keepTheCodesTheFileWritesThemWith)
{
    tree.write("LIST.LST", "A\xED\x40\r\nB\xFA\x4A\r\nC\x87\x90\r\n");
    open("C:\\LIST.LST");
    // The user edits the middle line and adds one: the others keep their bytes, and the
    // numeral and the sign keep, or take, the codes this file writes them with.
    QTextCursor cursor = editor.RichEdit1->textCursor();
    // One past the start of the line puts the caret behind the B, so the x lands between it and
    // the numeral stored as FA 4A.
    cursor.setPosition(editor.RichEdit1->document()->findBlockByNumber(1).position() + 1);
    cursor.insertText(QStringLiteral("x"));
    type(QStringLiteral("D") + QChar(0x2252)); // the character of 0x8790, typed
    editor.BitBtn3Click();

    // The typed ≒ is stored as 87 90 because line C already writes it so, although 81 E0 is a code
    // of the same character.
    EXPECT_EQ(tree.read("LIST.LST"), "A\xED\x40\r\nBx\xFA\x4A\r\nC\x87\x90\r\nD\x87\x90");
}

// One edit of the text as the user makes it: at a place of a line, some characters removed
// (the line break after the line counts as one) and some text typed there.
struct Edit {
    int line;   // 0-based
    int column; // in UTF-16 units
    int remove;
    QString insert;
};

TEST_F(ListEditorTest, edits_keepEveryByteTheUserDidNotTouch)
{
    // Each row gives the file before the edit, the edit and the file expected after saving.
    // Literals are split after some hex escapes because an escape takes every hex digit that
    // follows it: "\x401" would be a single number. A raw byte counts as one character: in the row
    // with 諒, column 13 is 8 for "FILE=D:\", 1 for the raw EE, 1 for the kanji and 3 for ".NC".
    const struct {
        const char* what;
        std::string file;
        Edit edit;
        std::string saved;
    } cases[] = {
        // 纊 is 0xED40 and 0xFA5C: each line keeps its own code whatever happens to the other.
        {"typed before the first of a pair of lines",
         "\xED\x40"
         "1\r\n\xFA\x5C"
         "1\r\n",
         {0, 0, 0, "a"},
         "a\xED\x40"
         "1\r\n\xFA\x5C"
         "1\r\n"},
        {"typed before the first, codes the other way round",
         "\xFA\x5C"
         "1\r\n\xED\x40"
         "1",
         {0, 0, 0, "a"},
         "a\xFA\x5C"
         "1\r\n\xED\x40"
         "1"},
        {"the line between them deleted",
         "1\xED\x40\r\n2\r\n1\xFA\x5C\r\n",
         {1, 0, 2, ""},
         "1\xED\x40\r\n1\xFA\x5C\r\n"},
        {"a line inserted between",
         "\xED\x40\r\n\xFA\x5C\r\n",
         {1, 0, 0, "\xE7\xBA\x8A\n"},
         "\xED\x40\r\n\xFA\x5C\r\n\xFA\x5C\r\n"},
        // In the changed line every character the user did not touch keeps its code.
        {"typed between two codes of one character",
         "\xED\x40\xFA\x5C\x87\x54\xFA\x4A\r\n",
         {0, 1, 0, "x"},
         "\xED\x40x\xFA\x5C\x87\x54\xFA\x4A\r\n"},
        {"a character deleted between them",
         "\xFA\x4A-\x87\x54",
         {0, 1, 1, ""},
         "\xFA\x4A\x87\x54"},
        // The raw byte 0xEE before 諒 read as 0xEE87: the codec's own 0xFBA3 would pair with
        // it ("＇" and "｣").
        {"appended after a raw byte and a kanji",
         "FILE=D:\\\xEE\xEE\x87.NC\r\n",
         {0, 13, 0, " ;x"},
         "FILE=D:\\\xEE\xEE\x87.NC ;x\r\n"},
        {"raw bytes and Windows' bytes around a typed one",
         "\x85\x40\xA0\xFD\x81",
         {0, 3, 0, "x"},
         "\x85\x40\xA0x\xFD\x81"},
        // ∵ typed after a raw 0x81: 0x81E6 and 0x879A would pair with it, 0xFA5B does not.
        {"typed after a raw lead byte",
         "A\x81\r\nB",
         {0, 2, 0, "\xE2\x88\xB5"},
         "A\x81\xFA\x5B\r\nB"},
        // The blank between a raw 0x81 and ∵ read as 0x81E6 deleted: that code would now pair.
        {"kept character brought next to a raw byte",
         "\x81 \x81\xE6",
         {0, 1, 1, ""},
         "\x81\xFA\x5B"},
        {"a raw byte at a line's end kept when the next line changes",
         "\x9F\r\nB\r\n",
         {1, 1, 0, "C"},
         "\x9F\r\nBC\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        tree.write("LIST.LST", c.file);
        open("C:\\LIST.LST");
        const QTextBlock block = editor.RichEdit1->document()->findBlockByNumber(c.edit.line);
        // Guards against a row that names a line the file does not have; the cursor would then
        // edit nothing and the comparison would mislead.
        ASSERT_TRUE(block.isValid());
        QTextCursor cursor(block);
        cursor.setPosition(block.position() + c.edit.column);
        cursor.setPosition(block.position() + c.edit.column + c.edit.remove,
                           QTextCursor::KeepAnchor);
        cursor.insertText(c.edit.insert);
        editor.BitBtn3Click();

        EXPECT_TRUE(dialogs.messages.empty());
        // Compared in printed form, so that a mismatch shows the raw bytes as escapes.
        EXPECT_EQ(::testing::PrintToString(tree.read("LIST.LST")),
                  ::testing::PrintToString(c.saved));
        dialogs.messages.clear();
    }
}

// Unlike the ∵ in the table above, which can fall back on FA 5B, "A" has no second code that would
// keep it apart from the raw byte. The save is refused and the file stays as it was.
TEST_F(ListEditorTest, characterBroughtNextToARawByteItWouldPairWith_isRefused)
{
    // 0xEE and "A" would read back as the kanji 0xEE41.
    const std::string original = "FILE=\xEE A\r\n";
    tree.write("LIST.LST", original);
    open("C:\\LIST.LST");
    QTextCursor cursor = editor.RichEdit1->textCursor();
    // Position 6 is the blank: "FILE=" takes 0 to 4 and the raw byte 5. Deleting it puts the "A"
    // directly behind the raw byte.
    cursor.setPosition(6);
    cursor.deleteChar();
    dialogs.expectMessage(DialogButton::Ok);
    editor.BitBtn3Click();

    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text,
              QStringLiteral("1 行目の「A」(U+0041)は、前のバイト EE と組になって別の文字として"
                             "読まれます。\nこの文字かバイトを除いてから保存して下さい。"));
    EXPECT_EQ(tree.read("LIST.LST"), original);
    EXPECT_TRUE(editor.isVisible());
}

// The characters the text box would keep as a blank or a line break.
TEST_F(ListEditorTest, noBreakSpaceAndLineAndParagraphSeparators_areRefusedNamed)
{
    const std::string original = "FILE=A\r\n";
    const struct {
        QChar character;
        const char* number;
        bool pasted; // otherwise typed
    } cases[] = {
        {QChar(0x00A0), "U+00A0", false}, {QChar(0x00A0), "U+00A0", true},
        {QChar(0x2028), "U+2028", false}, {QChar(0x2028), "U+2028", true},
        {QChar(0x2029), "U+2029", false}, {QChar(0x2029), "U+2029", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.number) + (c.pasted ? " pasted" : " typed"));
        tree.write("LIST.LST", original);
        open("C:\\LIST.LST");
        QTextCursor caret = editor.RichEdit1->textCursor();
        // Between "FILE" and "=", so the text comes in the middle of a line and not at its end.
        caret.setPosition(4);
        editor.RichEdit1->setTextCursor(caret);
        const QString text = QStringLiteral("x") + c.character + QStringLiteral("y");
        dialogs.expectMessage(DialogButton::Ok);
        if (c.pasted) {
            QGuiApplication::clipboard()->setText(text);
            editor.EditPasteExecute();
        } else {
            // Sends one key event per character, as typing does; the x and y around the special
            // character show that ordinary input is unaffected.
            for (const QChar unit : text) {
                QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QString(unit));
                QApplication::sendEvent(editor.RichEdit1, &key);
            }
        }
        // The separator cannot stay in the text: it is refused as it comes in. The other two
        // are refused when the text is saved.
        if (c.character != QChar(0x2029))
            editor.BitBtn3Click();

        ASSERT_EQ(dialogs.messages.size(), 1u);
        EXPECT_TRUE(dialogs.messages[0].text.contains(QString::fromLatin1(c.number)))
            << dialogs.messages[0].text.toStdString();
        EXPECT_TRUE(dialogs.messages[0].text.contains(QStringLiteral("シフトJISで表せない文字")));
        EXPECT_EQ(tree.read("LIST.LST"), original);
        // Nothing was taken for a blank or a line break.
        EXPECT_FALSE(editor.RichEdit1->plainTextInLines().contains(QLatin1Char(' ')));
        // Two blocks are the line itself and the empty one after its line end. A third would mean
        // that a separator had been taken for a line break.
        EXPECT_EQ(editor.RichEdit1->document()->blockCount(), 2);
        dialogs.messages.clear();
        // The refused save leaves the editor open, so it is hidden before the next case opens it
        // again.
        editor.hide();
    }
}

// The characters iconv writes in the code of another one, the character that code reads back
// as, and the code.
struct WrittenAsAnother {
    char16_t typed;
    char16_t own;
    const char* bytes;
};
// For example, U+301C is written as 81 60, and those bytes read back as U+FF5E. Showing U+FF5E at
// once keeps the screen in step with what opening the file again would show.
constexpr WrittenAsAnother kWrittenAsAnother[] = {
    {u'\u301C', u'\uFF5E', "\x81\x60"}, {u'\u2212', u'\uFF0D', "\x81\x7C"},
    {u'\u2014', u'\u2015', "\x81\x5C"}, {u'\u2016', u'\u2225', "\x81\x61"},
    {u'\u00A2', u'\uFFE0', "\x81\x91"}, {u'\u00A3', u'\uFFE1', "\x81\x92"},
    {u'\u00AC', u'\uFFE2', "\x81\xCA"},
};

TEST_F(ListEditorTest, characterWrittenAsAnother_isShownAsThatOtherAsItComesIn)
{
    // Key presses, input-method commits and the clipboard reach a text widget by different routes
    // in Qt, so the replacement has to be tested on each.
    enum class Entry { Typed, Composed, Pasted };
    for (const WrittenAsAnother& c : kWrittenAsAnother) {
        for (const Entry entry : {Entry::Typed, Entry::Composed, Entry::Pasted}) {
            SCOPED_TRACE(::testing::Message() << std::hex << static_cast<unsigned>(c.typed) << " "
                                              << static_cast<int>(entry));
            tree.write("LIST.LST", "FILE=A\r\n");
            open("C:\\LIST.LST");
            QTextCursor caret = editor.RichEdit1->textCursor();
            // The end of "FILE=A", before the line break.
            caret.setPosition(6);
            editor.RichEdit1->setTextCursor(caret);
            const QString text = QStringLiteral("x") + QChar(c.typed) + QStringLiteral("y");
            if (entry == Entry::Pasted) {
                QGuiApplication::clipboard()->setText(text);
                editor.EditPasteExecute();
            } else if (entry == Entry::Composed) {
                QInputMethodEvent composed;
                // The commit string is the finished result of a composition, the part that enters
                // the text.
                composed.setCommitString(text);
                QApplication::sendEvent(editor.RichEdit1, &composed);
            } else {
                for (const QChar unit : text) {
                    QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QString(unit));
                    QApplication::sendEvent(editor.RichEdit1, &key);
                }
            }
            EXPECT_EQ(editor.RichEdit1->plainTextInLines(),
                      QStringLiteral("FILE=Ax") + QChar(c.own) + QStringLiteral("y\n"));
            editor.BitBtn3Click();
            EXPECT_TRUE(dialogs.messages.empty());
            // The bytes are those of the character shown, so saving changes nothing that the user
            // has not already seen.
            EXPECT_EQ(tree.read("LIST.LST"), std::string("FILE=Ax") + c.bytes + "y\r\n");
            dialogs.messages.clear();
            editor.hide();
        }
    }
}

TEST_F(ListEditorTest, characterWrittenAsAnother_typedOrPastedIntoTheField_isShownAsThatOther)
{
    open("");
    for (const WrittenAsAnother& c : kWrittenAsAnother) {
        SCOPED_TRACE(static_cast<unsigned>(c.typed));
        editor.LabeledEdit1->clear();
        QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QString(QChar(c.typed)));
        QApplication::sendEvent(editor.LabeledEdit1, &key);
        // Filled again in every round, because BitBtn2Click at the end of the loop replaces the
        // clipboard with the link line.
        QGuiApplication::clipboard()->setText(QString(QChar(c.typed)));
        editor.LabeledEdit1->paste();
        // Two copies: one from the key event and one from the paste, both already replaced.
        EXPECT_EQ(editor.LabeledEdit1->text(), QString(2, QChar(c.own)));
        editor.BitBtn2Click();
        EXPECT_EQ(QGuiApplication::clipboard()->text(),
                  QStringLiteral("FILE=") + QString(2, QChar(c.own)));
    }
}

// A line far longer than any NC list holds, so that the editor shows it as rows: count copies
// of unit after head.
std::string repeated(const std::string& head, const std::string& unit, std::size_t count)
{
    std::string line = head;
    for (std::size_t i = 0; i < count; ++i)
        line += unit;
    return line;
}

TEST_F(ListEditorTest, longLineSavedUnchanged_isWrittenBackByteForByte)
{
    // Raw bytes, Windows' single bytes and characters of two codes near the end of the line.
    const std::string oddTail = "\x85\x40\xA0\xFD\xED\x40\xFA\x5C\x87\x54"s + '\0' + "\x9F";
    // The cases place the long line first, last, between short ones and next to another long one,
    // with and without a final line end. Row breaks exist just on the screen, so none of them may
    // show up in the saved bytes.
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"among short lines, CR LF",
         "FILE=A\r\n" + repeated("FILE=", "B", 20000) + oddTail + "\r\nFILE=C\r\n"},
        {"the last line, without a line end", "FILE=A\r\n" + repeated(";", "\x95\x5c", 17000)},
        // One byte before the double-byte characters: the row ends in the middle of a pair of
        // bytes, never of a character.
        {"a double-byte character across the row's byte count",
         repeated("A", "\x95\x5c", 20000) + "\r\n"},
        // The raw lead byte 0x85 and the "@" after it stand on either side of the first row
        // break; the file ends in a lead byte.
        {"a raw lead byte before a row break",
         repeated("", "C", 4095) + "\x85\x40" + repeated("", "D", 20000) + "\x81"},
        {"two long lines in a row",
         repeated("", "E", 30000) + "\r\n" + repeated("", "\xB1", 30000) + "\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        tree.write("LONG.LST", c.bytes);
        // Successful saves add to this list, so it is emptied to let each case expect a single
        // entry.
        main.loadedLinkFiles.clear();
        open("C:\\LONG.LST");
        // Without rows the first case would have four blocks, its three lines and the empty one
        // after the last line end, and the others fewer. More than four therefore proves that a
        // long line was split.
        ASSERT_GT(editor.RichEdit1->blockCount(), 4); // shown as rows
        // Splitting into rows while loading must not count as an edit, or cancelling would ask
        // about changes nobody made.
        EXPECT_FALSE(modified());
        editor.BitBtn3Click();

        EXPECT_TRUE(dialogs.messages.empty());
        EXPECT_TRUE(tree.read("LONG.LST") == c.bytes);
        EXPECT_EQ(main.loadedLinkFiles, std::vector<std::string>{"C:\\LONG.LST"});
    }
}

TEST_F(ListEditorTest, longLine_isUnchangedUntilEditedAndThenChangesWhereEdited)
{
    const std::string head = "FILE=A\r\n";
    const std::string line =
        repeated("FILE=", "B", 20000) + "\x85\x40\xA0\xFD\xED\x40\x87\x54;\x95\x5c";
    const std::string original = head + line + "\r\nFILE=C";
    tree.write("LONG.LST", original);
    open("C:\\LONG.LST");

    // Nothing changed yet: cancelling asks nothing.
    editor.BitBtn4Click();
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_FALSE(editor.isVisible());

    // A character typed in the third row of the line, and Enter typed at the end of its first
    // row: the line gains those, every other byte stays (characters of two codes included, in
    // the code this file writes them with).
    open("C:\\LONG.LST");
    const QTextDocument& document = *editor.RichEdit1->document();
    QTextCursor caret = editor.RichEdit1->textCursor();
    // Block 0 is "FILE=A" and the long line starts at block 1, so block 3 is its third row. This
    // edit comes before Enter, which adds a block and would shift the numbers after it.
    caret.setPosition(document.findBlockByNumber(3).position() + 10);
    caret.insertText(QStringLiteral("表"));
    // The first row holds 4096 characters, so this is its end. The break there belongs to the
    // display; Enter at this place has to add a real line end to the file.
    caret.setPosition(document.findBlockByNumber(1).position() + 4096);
    editor.RichEdit1->setTextCursor(caret);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QApplication::sendEvent(editor.RichEdit1, &enter);
    EXPECT_TRUE(modified());
    editor.BitBtn3Click();

    std::string expected = line;
    // The later place is changed first, so the offset 4096 is still right for the second
    // insertion. The third row starts at 2 * 4096 = 8192, which puts 表 at byte 8202; characters
    // and bytes agree because the line has single bytes up to there.
    expected.insert(2 * 4096 + 10, "\x95\x5c");
    expected.insert(4096, "\r\n");
    EXPECT_TRUE(tree.read("LONG.LST") == head + expected + "\r\nFILE=C");
}

TEST_F(ListEditorTest, characterCodePage932CannotHold_inALongLine_isReportedOnItsLineOfTheFile)
{
    tree.write("LONG.LST", "FILE=A\r\n" + repeated("", "B", 20000) + "\r\nFILE=C");
    open("C:\\LONG.LST");
    QTextCursor caret = editor.RichEdit1->textCursor();
    // The start of "FILE=C", which is the third line of the file but a much later block: 20000
    // characters fill four rows of 4096 and part of a fifth.
    caret.setPosition(editor.RichEdit1->document()->lastBlock().position());
    caret.insertText(QStringLiteral("\u00e9"));
    dialogs.expectMessage(DialogButton::Ok);
    editor.BitBtn3Click();

    ASSERT_EQ(dialogs.messages.size(), 1u);
    // The message must count lines of the file, not rows on the screen, so it says 3.
    EXPECT_TRUE(dialogs.messages[0].text.startsWith(QStringLiteral("3 行目の「\u00e9」")))
        << dialogs.messages[0].text.toStdString();
}

TEST_F(ListEditorTest, emojiBesideRawBytes_isStillRefused)
{
    const std::string original = "FILE=\x85\x40\xA0\r\n";
    tree.write("LIST.LST", original);
    open("C:\\LIST.LST");
    // The emoji is two UTF-16 units. It has to be reported as one character with the number
    // U+1F600, not as two halves.
    type(QStringLiteral("FILE=\U0001F600"));
    dialogs.expectMessage(DialogButton::Ok);
    editor.BitBtn3Click();

    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text,
              QStringLiteral("2 行目の「\U0001F600」(U+1F600)はシフトJISで表せない文字です。\n"
                             "この文字を除いてから保存して下さい。"));
    EXPECT_EQ(tree.read("LIST.LST"), original);
    EXPECT_TRUE(editor.isVisible());
}

TEST_F(ListEditorTest, failedWrite_keepsTheEditorOpenAndTheOldFileWhole)
{
    tree.write("LIST.LST", "FILE=OLD\r\n");
    open("C:\\LIST.LST");
    type(QStringLiteral("FILE=NEW"));
    // Simulates a full disk; it is set after the editor has loaded the list.
    sys.writeError = ENOSPC;
    dialogs.expectMessage(DialogButton::Ok);
    editor.BitBtn3Click();

    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].kind, MessageKind::ErrorBox);
    EXPECT_EQ(dialogs.messages[0].text, QStringLiteral("C:\\LIST.LST に書き込めません"));
    // The old content survives the failure, so the save may not empty or overwrite the list before
    // the new text is completely written.
    EXPECT_EQ(tree.read("LIST.LST"), "FILE=OLD\r\n");
    EXPECT_TRUE(main.loadedLinkFiles.empty());
    EXPECT_TRUE(editor.isVisible());
    // The edited text is still there as well, so the user can try again or save elsewhere by
    // copying it.
    EXPECT_EQ(editor.RichEdit1->toPlainText(), QStringLiteral("FILE=OLD\nFILE=NEW"));
}

TEST_F(ListEditorTest, readOnlyList_isNotReplacedAndTheEditorStaysOpen)
{
    // The replacement needs only the folder to be writable; the file's own mode decides, for root
    // too.
    tree.write("nc/RO.LST", "FILE=OLD\r\n");
    std::filesystem::permissions(tree.root() / "nc/RO.LST",
                                 std::filesystem::perms::owner_read
                                     | std::filesystem::perms::group_read
                                     | std::filesystem::perms::others_read);
    // The folder on disk is "nc": the path is found whatever its letter case, and the message
    // below repeats it as it was entered.
    open("C:\\NC\\RO.LST");
    type(QStringLiteral("FILE=NEW\n"));
    dialogs.expectMessage(DialogButton::Ok);
    editor.BitBtn3Click();
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, QStringLiteral("C:\\NC\\RO.LST に書き込めません"));
    EXPECT_EQ(tree.read("nc/RO.LST"), "FILE=OLD\r\n");
    // The mode is checked along with the content, because a replaced file could hold the same text
    // with other permissions.
    EXPECT_EQ(test::modeOf(tree.root() / "nc/RO.LST"), 0444u);
    EXPECT_TRUE(editor.isVisible());
    EXPECT_TRUE(main.loadedLinkFiles.empty());
}

TEST_F(ListEditorTest, failedWriteInNewMode_keepsTheChosenNameForTheNextSave)
{
    open("");
    type(QStringLiteral("FILE=A"));
    sys.writeError = EIO;
    dialogs.expectFileDialog(FileDialogResult{hostPath("NEW.LST"), 1});
    dialogs.expectMessage(DialogButton::Ok);
    editor.BitBtn3Click();
    EXPECT_TRUE(editor.isVisible());
    // The chosen name is taken over before the write succeeds, which is why the second save knows
    // where to go.
    EXPECT_EQ(main.appState.LinkFile, "C:\\NEW.LST");

    sys.writeError = 0;
    editor.BitBtn3Click();
    // Still one dialog in total: the second save did not ask again.
    EXPECT_EQ(dialogs.fileDialogs.size(), 1u);
    EXPECT_EQ(tree.read("NEW.LST"), "FILE=A");
    EXPECT_FALSE(editor.isVisible());
}

TEST_F(ListEditorTest, newModeSave_toANameTheProgramCannotUse_writesNothingAndStaysOpen)
{
    // A lax conversion would write "ﾄ構NEW.LST" beside the folder, or "a\\b\\NEW.LST".
    for (const char* name : {"č/NEW.LST", "a¥b/NEW.LST"}) {
        // Creates the folder part of the name, the text before the slash, so that a missing folder
        // cannot be the reason for the refusal.
        tree.mkdir(std::string(name).substr(0, std::string(name).find('/')));
        tree.mkdir("a/b");
        // Taken after the folders are made, so any further name found later must come from the
        // save itself.
        const auto before = test::namesIn(tree.root());
        open("");
        type(QStringLiteral("FILE=A"));
        dialogs.expectFileDialog(FileDialogResult{hostPath(name), 1});
        dialogs.expectMessage(DialogButton::Ok);
        editor.BitBtn3Click();

        ASSERT_FALSE(dialogs.messages.empty()) << name;
        EXPECT_TRUE(dialogs.messages.back().text.contains(
            QStringLiteral("はこのプログラムでは扱えないファイル名です。")))
            << dialogs.messages.back().text.toStdString();
        EXPECT_TRUE(editor.isVisible()) << name;
        // Unlike a failed write, a name that cannot be converted is not kept, so the editor
        // remains in new mode.
        EXPECT_EQ(main.appState.LinkFile, "") << name;
        EXPECT_TRUE(main.loadedLinkFiles.empty()) << name;
        EXPECT_EQ(test::namesIn(tree.root()), before) << name;
        EXPECT_TRUE(test::namesIn(tree.root() / "a/b").empty()) << name;
        EXPECT_EQ(editor.RichEdit1->toPlainText(), QStringLiteral("FILE=A")) << name;
    }
}

TEST_F(ListEditorTest, driveWithoutFolder_isReportedAsAFailedWrite)
{
    open("");
    // Set after open(""), because opening this path in edit mode would already fail while reading
    // it.
    main.appState.LinkFile = "Q:\\LIST.LST"; // as if edit mode had named an unmapped drive
    type(QStringLiteral("FILE=A"));
    dialogs.expectMessage(DialogButton::Ok);
    editor.BitBtn3Click();
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, QStringLiteral("Q:\\LIST.LST に書き込めません"));
    EXPECT_TRUE(editor.isVisible());
}

// --- cancelling and closing -----------------------------------------------------------------

TEST_F(ListEditorTest, cancelWithoutChange_closesWithoutAsking)
{
    tree.write("LIST.LST", "FILE=A\r\n");
    open("C:\\LIST.LST");
    editor.BitBtn4Click();
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_FALSE(editor.isVisible());
}

TEST_F(ListEditorTest, cancelAfterChangeAndYes_dropsTheChanges)
{
    tree.write("LIST.LST", "FILE=A\r\n");
    open("C:\\LIST.LST");
    type(QStringLiteral("FILE=B"));
    // Yes agrees to quit without saving, so the file keeps its old content and the main window
    // loads nothing.
    dialogs.expectMessage(DialogButton::Yes);
    editor.BitBtn4Click();

    ASSERT_EQ(dialogs.messages.size(), 1u);
    const MessageRequest& question = dialogs.messages[0];
    EXPECT_EQ(question.kind, MessageKind::SystemBox);
    EXPECT_EQ(question.text, dropChangesQuestion);
    EXPECT_EQ(question.caption, QStringLiteral("リスト編集"));
    EXPECT_EQ(question.icon, MessageIcon::Information);
    EXPECT_EQ(question.buttons, (std::vector<DialogButton>{DialogButton::Yes, DialogButton::No}));
    EXPECT_EQ(tree.read("LIST.LST"), "FILE=A\r\n");
    EXPECT_TRUE(main.loadedLinkFiles.empty());
    EXPECT_FALSE(editor.isVisible());
}

TEST_F(ListEditorTest, cancelAfterChangeAndNo_savesFirst)
{
    tree.write("LIST.LST", "FILE=A\r\n");
    open("C:\\LIST.LST");
    type(QStringLiteral("FILE=B"));
    // No declines to quit without saving, so the list is saved and reloaded as with BitBtn3, and
    // then the editor closes.
    dialogs.expectMessage(DialogButton::No);
    editor.BitBtn4Click();
    EXPECT_EQ(tree.read("LIST.LST"), "FILE=A\r\nFILE=B");
    EXPECT_EQ(main.loadedLinkFiles, std::vector<std::string>{"C:\\LIST.LST"});
    EXPECT_FALSE(editor.isVisible());
}

TEST_F(ListEditorTest, cancelAfterChangeAndNoInNewMode_withTheSaveDialogCancelled_losesTheText)
{
    open("");
    type(QStringLiteral("FILE=B"));
    dialogs.expectMessage(DialogButton::No);
    // No leads to the save dialog because the new list has no name yet, and here that dialog is
    // cancelled. The editor closes all the same and does not return to the text.
    dialogs.expectFileDialog(std::nullopt);
    editor.BitBtn4Click();
    EXPECT_EQ(dialogs.fileDialogs.size(), 1u);
    EXPECT_EQ(main.appState.LinkFile, "");
    EXPECT_TRUE(main.loadedLinkFiles.empty());
    EXPECT_FALSE(editor.isVisible());
}

TEST_F(ListEditorTest, closeBoxAndEscape_neverAskAndNeverSave)
{
    tree.write("LIST.LST", "FILE=A\r\n");
    open("C:\\LIST.LST");
    type(QStringLiteral("FILE=B"));

    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // Escape has no effect at all: the editor stays open with the change in it.
    QApplication::sendEvent(&editor, &escape);
    EXPECT_TRUE(editor.isVisible());

    // Closing the window itself drops the change without the question that BitBtn4Click would
    // raise.
    editor.close();
    EXPECT_FALSE(editor.isVisible());
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_EQ(tree.read("LIST.LST"), "FILE=A\r\n");
}

// --- picking, clipboard, paste --------------------------------------------------------------

TEST_F(ListEditorTest, picker_putsThePickedFileAsAProgramPath)
{
    open("");
    tree.write("nc/O1.NC", "O1");
    // The dialog hands back a host path; the field must show the path on C: that a link list can
    // use.
    dialogs.expectFileDialog(FileDialogResult{hostPath("nc/O1.NC"), 2});
    editor.BitBtn1Click();

    ASSERT_EQ(dialogs.fileDialogs.size(), 1u);
    const FileDialogRequest& request = dialogs.fileDialogs[0];
    EXPECT_EQ(request.kind, FileDialogKind::OpenWithPreview);
    EXPECT_EQ(request.owner, &editor);
    EXPECT_EQ(request.title, QStringLiteral("ﾌｧｲﾙ選択"));
    EXPECT_EQ(request.filter,
              QStringLiteral("すべて表示(*.*)|*.*|ＮＣ文章(*.nc;*.nc1;*.nc0)|*.NC;*.NC1;*.NC0|"));
    EXPECT_EQ(request.filterIndex, 1);
    EXPECT_EQ(request.initialFolder, QString());
    EXPECT_EQ(request.defaultExtension, QString());
    EXPECT_EQ(editor.LabeledEdit1->text(), QStringLiteral("C:\\nc\\O1.NC"));

    dialogs.expectFileDialog(std::nullopt);
    editor.BitBtn1Click();
    // A cancelled dialog leaves the path picked before in the field.
    EXPECT_EQ(editor.LabeledEdit1->text(), QStringLiteral("C:\\nc\\O1.NC"));
}

TEST_F(ListEditorTest, picker_fileTheProgramCannotName_isRefusedAndTheFieldKept)
{
    open("");
    // The letter č has no code in code page 932, so a list could not hold this path.
    tree.write("č/O1.NC", "O1");
    editor.LabeledEdit1->setText(QStringLiteral("C:\\KEPT"));
    dialogs.expectFileDialog(FileDialogResult{hostPath("č/O1.NC"), 1});
    dialogs.expectMessage(DialogButton::Ok);
    editor.BitBtn1Click();
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].kind, MessageKind::ErrorBox);
    EXPECT_TRUE(dialogs.messages[0].text.startsWith(
        QStringLiteral("「") + hostPath("č/O1.NC")
        + QStringLiteral("」はこのプログラムでは扱えないファイル名です。")));
    // The refused pick must not overwrite or clear what the field held.
    EXPECT_EQ(editor.LabeledEdit1->text(), QStringLiteral("C:\\KEPT"));
}

TEST_F(ListEditorTest, clipboardButton_putsTheLinkLineThereAndEmptiesTheField)
{
    open("");
    const QString cases[][2] = {
        {QStringLiteral("C:\\NC\\表 1.NC"), QStringLiteral("FILE=C:\\NC\\表 1.NC")},
        {QString(), QStringLiteral("FILE=")},
    };
    for (const auto& c : cases) {
        editor.LabeledEdit1->setText(c[0]);
        editor.BitBtn2Click();
        // An empty field is not refused; it gives the bare "FILE=" prefix.
        EXPECT_EQ(QGuiApplication::clipboard()->text(), c[1]);
        EXPECT_EQ(editor.LabeledEdit1->text(), QString());
    }
    // The button serves the clipboard alone; the line enters the list when the user pastes it.
    EXPECT_EQ(editor.RichEdit1->toPlainText(), QString());
}

TEST_F(ListEditorTest, pasteFromEitherMenu_replacesTheSelectionAtTheCaret)
{
    open("");
    // Both menu entries must act alike, so each runs on the same text with the same selection.
    for (QAction* item : {editor.N1, editor.N2}) {
        editor.RichEdit1->setPlainText(QStringLiteral("AXB"));
        QTextCursor cursor = editor.RichEdit1->textCursor();
        cursor.setPosition(1);
        // Selects the "X" between the first and the second position, so the paste has something to
        // replace.
        cursor.setPosition(2, QTextCursor::KeepAnchor);
        editor.RichEdit1->setTextCursor(cursor);
        QGuiApplication::clipboard()->setText(QStringLiteral("FILE=C:\\A.NC\n"));
        EXPECT_EQ(item->text(), QStringLiteral("貼り付け"));
        item->trigger();
        // The pasted text ends with a line break, which moves the "B" to a line of its own.
        EXPECT_EQ(editor.RichEdit1->toPlainText(), QStringLiteral("AFILE=C:\\A.NC\nB"));
    }
    EXPECT_TRUE(modified());
}

} // namespace
} // namespace vorpel
