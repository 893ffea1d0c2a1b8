/*
 * Checks how the user interface of a file copy turns copy events into dialogs and answers. The
 * first tests replace the dialogs with scripted ones: each expected answer is queued first, then
 * the call is made, and the recorded request is inspected. The later tests run a real copy on a
 * temporary tree with real dialogs, while a simulated keyboard user, given its steps in advance,
 * answers the boxes from inside the copy. They check the files left on disk as well as which
 * windows lay under each box.
 */
#include "platform/QtCopyUi.h"

#include "platform/CopyProgressWindow.h"
#include "platform/QtDialogs.h"
#include "system/DriveMap.h"
#include "system/FileNamespace.h"
#include "system/SystemCalls.h"
#include "tests/support/TempTree.h"
#include "tests/support/qt/KeyboardUser.h"
#include "tests/support/qt/ScriptedDialogs.h"

#include <QWidget>
#include <gtest/gtest.h>

namespace vorpel {
namespace {

using test::ScriptedDialogs;

// The path is in Shift-JIS bytes: 0x95 0x5C is one character, yet 0x5C alone is the backslash.
// Code that searched the path byte by byte would cut the name there, and the texts expected below
// would not match.
const std::string kTablePath = "C:\\OUT\\\x95\x5C.NC"; // "表" holds the byte 0x5C

TEST(QtCopyUi, replaceQuestion_offersFourAnswersAndNamesTheTarget)
{
    struct Case {
        DialogButton button;
        ReplaceAnswer answer;
    } cases[] = {
        {DialogButton::Yes, ReplaceAnswer::Yes},
        {DialogButton::YesToAll, ReplaceAnswer::YesToAll},
        {DialogButton::No, ReplaceAnswer::No},
        {DialogButton::Cancel, ReplaceAnswer::Cancel},
    };
    QWidget owner;
    for (const Case& c : cases) {
        // New dialogs for each case, so the record holds one message and index 0 belongs to the
        // answer being tried.
        ScriptedDialogs dialogs;
        QtCopyUi ui(dialogs, &owner);
        dialogs.expectMessage(c.button);
        EXPECT_EQ(ui.confirmReplace(kTablePath), c.answer);
        // An ASSERT, because the next line indexes the record and must not run on an empty one.
        ASSERT_EQ(dialogs.messages.size(), 1u);
        const MessageRequest& asked = dialogs.messages[0];
        EXPECT_EQ(asked.text, QStringLiteral("C:\\OUT\\表.NC は既に有ります。\n置き換えますか？"));
        EXPECT_EQ(asked.buttons,
                  (std::vector<DialogButton>{DialogButton::Yes, DialogButton::YesToAll,
                                             DialogButton::No, DialogButton::Cancel}));
        EXPECT_EQ(asked.owner, &owner);
    }
}

TEST(QtCopyUi, createFolderQuestion_isYesOrNo)
{
    QWidget owner;
    ScriptedDialogs dialogs;
    QtCopyUi ui(dialogs, &owner);
    dialogs.expectMessage(DialogButton::Yes);
    // Answers are used up in the order they are queued: the first question gets Yes, the second
    // No.
    dialogs.expectMessage(DialogButton::No);
    EXPECT_TRUE(ui.confirmCreateFolder("C:\\NEW"));
    EXPECT_FALSE(ui.confirmCreateFolder("C:\\NEW"));
    ASSERT_EQ(dialogs.messages.size(), 2u);
    EXPECT_TRUE(dialogs.messages[0].text.contains(QStringLiteral("C:\\NEW")));
    EXPECT_EQ(dialogs.messages[0].buttons,
              (std::vector<DialogButton>{DialogButton::Yes, DialogButton::No}));
}

TEST(QtCopyUi, errorsAndAbort_areShownAsMessages)
{
    QWidget owner;
    ScriptedDialogs dialogs;
    QtCopyUi ui(dialogs, &owner);
    dialogs.expectMessage(DialogButton::Ok);
    ui.reportError(kTablePath, "ディスクの空き領域が足りません。");
    // The first field of the report separates the two endings: false is silent here, true below
    // brings the abort message. The only queued answer has gone to the error by now, and a box
    // from this call would raise the count of 2 checked further down.
    ui.finished(CopyReport{false, 1, 1, 0}); // a finished copy says nothing more
    dialogs.expectMessage(DialogButton::Ok);
    ui.finished(CopyReport{true, 0, 0, 0});

    ASSERT_EQ(dialogs.messages.size(), 2u);
    EXPECT_EQ(dialogs.messages[0].icon, MessageIcon::Error);
    EXPECT_TRUE(dialogs.messages[0].text.contains(QStringLiteral("C:\\OUT\\表.NC")));
    EXPECT_TRUE(
        dialogs.messages[0].text.contains(QStringLiteral("ディスクの空き領域が足りません。")));
    EXPECT_EQ(dialogs.messages[1].text, QStringLiteral("ファイルのコピーを中止しました。"));
    EXPECT_TRUE(dialogs.allAnswersUsed());
}

TEST(QtCopyUi, progress_goesOnUntilCancelIsPressed)
{
    QWidget owner;
    ScriptedDialogs dialogs;
    QtCopyUi ui(dialogs, &owner);
    EXPECT_TRUE(ui.progress(0, 2, 0, 10, "C:\\A.NC"));
    // The first progress call has created the window; the test needs the pointer to press Cancel
    // on it.
    CopyProgressWindow* window = ui.progressWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(ui.progress(1, 2, 5, 10, "C:\\B.NC"));
    // The press itself stops nothing. The copy learns of it from the next progress call, which
    // returns false.
    window->reject(); // Cancel, Escape and the close box
    EXPECT_FALSE(ui.progress(1, 2, 7, 10, "C:\\B.NC"));
    ui.finished(CopyReport{false, 2, 0, 0});
    // Looked up straight after finished, so the window must already be gone from its owner's
    // children when that call returns.
    EXPECT_EQ(owner.findChild<CopyProgressWindow*>(), nullptr);
}

// The copy with the real dialogs, answered with keys by a user who can only reach the window on
// top: every box of the copy must be that window whether it comes before the progress window,
// while the progress window is due to come up, or over it.
class RealCopyDialogs : public ::testing::Test {
protected:
    RealCopyDialogs() : files(DriveMap::defaults(tree.root().string() + "/c"), system)
    {
        // The name by which the keyboard user reports this window in windowsUnderBoxes.
        owner.setObjectName(QStringLiteral("Form4"));
        owner.show();
    }

    CopyReport copy(const std::vector<std::string>& sources, const std::string& destination)
    {
        // No delay before the progress window: it is due at the copy's first turn of events.
        QtCopyUi ui(dialogs, &owner, 0);
        // Blocks until the copy ends, so the user's steps must be queued before copy is called.
        return copyFiles(files, sources, destination, ui);
    }

    // The order of these members matters: files is built from the root of tree and from system, so
    // both must be declared before it.
    test::TempTree tree;
    PosixSystemCalls system;
    FileNamespace files;
    QtDialogs dialogs;
    QWidget owner;
    test::KeyboardUser user;
};

TEST_F(RealCopyDialogs, replaceAndErrorBoxes_areAnsweredBeforeAndOverTheProgressWindow)
{
    tree.write("c/src/A.NC", "new A");
    tree.write("c/src/B.NC", "new B");
    tree.write("c/src/C.NC", "new C");
    tree.write("c/out/A.NC", "old A");
    tree.write("c/out/C.NC", "old C");
    tree.write("c/out/D.NC", "D itself");
    // The first box opens while the progress window is due; the others come when it is up.
    user.answerBox(QStringLiteral("A.NC は既に有ります"), Qt::Key_Y);
    // B.NC gets no step because c/out holds no file of that name, so nothing is asked about it.
    user.answerBox(QStringLiteral("C.NC は既に有ります"), Qt::Key_N);
    // D.NC is copied into the folder it already lies in. That gives an error box instead of a
    // replace question, and the copy still counts as not aborted.
    user.answerBox(QStringLiteral("D.NC をコピーできません"), Qt::Key_Return);

    const CopyReport report =
        copy({"C:\\SRC\\A.NC", "C:\\SRC\\B.NC", "C:\\SRC\\C.NC", "C:\\OUT\\D.NC"}, "C:\\OUT");

    EXPECT_TRUE(user.problems.isEmpty()) << user.problems.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(user.allStepsDone());
    EXPECT_FALSE(report.aborted);
    EXPECT_EQ(tree.read("c/out/A.NC"), "new A");
    EXPECT_EQ(tree.read("c/out/B.NC"), "new B");
    EXPECT_EQ(tree.read("c/out/C.NC"), "old C");
    EXPECT_EQ(tree.read("c/out/D.NC"), "D itself");
    ASSERT_EQ(user.windowsUnderBoxes.size(), 3);
    EXPECT_EQ(user.windowsUnderBoxes[0],
              QStringLiteral("Form4")); // held back while the box is open
    EXPECT_EQ(user.windowsUnderBoxes[1], QStringLiteral("CopyProgress,Form4"));
    EXPECT_EQ(user.windowsUnderBoxes[2], QStringLiteral("CopyProgress,Form4"));
}

TEST_F(RealCopyDialogs, createFolderQuestion_comesBeforeTheProgressWindowAndIsAnswerable)
{
    tree.write("c/src/A.NC", "A");
    user.answerBox(QStringLiteral("NEW が有りません"), Qt::Key_Y);
    const CopyReport report = copy({"C:\\SRC\\A.NC"}, "C:\\NEW");
    EXPECT_TRUE(user.problems.isEmpty()) << user.problems.join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(report.aborted);
    EXPECT_EQ(tree.read("c/NEW/A.NC"), "A");
    // One entry means one box, and with the main window alone beneath it.
    EXPECT_EQ(user.windowsUnderBoxes, QStringList{QStringLiteral("Form4")});
}

TEST_F(RealCopyDialogs, escapeOnTheProgressWindow_abortsBetweenFilesAndTheReportIsAnswerable)
{
    // Each file contains its own name, so the loop at the end can check any subset that was
    // copied.
    for (const char* name : {"A.NC", "B.NC", "C.NC", "D.NC"})
        tree.write(std::string("c/src/") + name, name);
    // The target folder exists beforehand; otherwise the question about creating it would come
    // first and no step would answer it.
    tree.mkdir("c/out");
    user.pressOn(QStringLiteral("CopyProgress"), Qt::Key_Escape);
    user.answerBox(QStringLiteral("ファイルのコピーを中止しました。"), Qt::Key_Return);

    const CopyReport report =
        copy({"C:\\SRC\\A.NC", "C:\\SRC\\B.NC", "C:\\SRC\\C.NC", "C:\\SRC\\D.NC"}, "C:\\OUT");

    EXPECT_TRUE(user.problems.isEmpty()) << user.problems.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(user.allStepsDone());
    EXPECT_TRUE(report.aborted);
    const std::vector<std::string> copied = test::namesIn(tree.root() / "c/out");
    // How many files get through before the key is handled depends on timing, so only an upper
    // bound is checked.
    EXPECT_LT(copied.size(), 4u); // every name there is a whole file: no temporary is left
    for (const std::string& name : copied)
        EXPECT_EQ(tree.read("c/out/" + name), name);
}

} // namespace
} // namespace vorpel
