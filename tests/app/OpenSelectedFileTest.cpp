// "選択ﾌｧｲﾙ編集" and a double click: the selected line's file goes to the desktop's handler,
// or the user is told it is not there.
#include "tests/app/AppHarness.h"

#include <QItemSelectionModel>
#include <QListView>
#include <gtest/gtest.h>

#include "ui_MainForm.h"

namespace vorpel::test {
namespace {

// Loads one list whose rows each stand for a case, then selects rows by number and runs the open
// command. The outcome is read from what the harness recorded: files handed to the shell, or
// message boxes shown. Row numbers in the tests are the zero-based ones beside the list text, so a
// line inserted there shifts them. SetUp must start the program before form is used.
class OpenSelectedFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        harness.tree.write("c/nc/o1000.nc", "%\r\n");
        harness.tree.write("c/nc/tw/o9500.nc0", "%\r\n");
        harness.tree.mkdir("c/nc/sub");
        harness.tree.write("c/job.lst",
                           "file=c:\\nc\\o1000.nc ;lower case on the line\r\n" // 0
                           ";FILE=C:\\NC\\O1000.NC\r\n"       // 1 keyword only in the comment
                           "FILE=C:\\NC\\MISSING.NC\r\n"      // 2
                           "FILE=C:\\NC\\SUB\r\n"             // 3 a folder
                           "a remark without the keyword\r\n" // 4
                           "\r\n"                             // 5
                           "FILE=C:\\NC\\REL\\O9500\r\n"      // 6 special entry
                           "FILE=C:\\NC\\REL\\O1234\r\n"      // 7 no table row
                           "FILE=C:\\NC\\O 1000.NC\r\n");     // 8 blanks removed
        form = &harness.start().Form1;
        form->LoadLinkFile("C:\\JOB.LST");
    }

    // Changing the current index from code does not emit clicked, so the signal is sent by hand,
    // after the selection has moved, as with a real click.
    void select(int row)
    {
        QListView* list = form->ui().ListBox1;
        const QModelIndex index = list->model()->index(row, 0);
        list->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
        emit list->clicked(index);
    }

    AppHarness harness;
    TForm1* form = nullptr;
};

TEST_F(OpenSelectedFile, existingFilesOpenThroughTheDesktopHandler)
{
    // Row 6 names REL\O9500 and ends at tw/o9500.nc0; row 8 loses the blank in "O 1000.NC" and so
    // opens the same file as row 0.
    for (int row : {0, 6, 8}) {
        select(row);
        form->BitBtn3Click();
    }
    ASSERT_EQ(harness.shell.files.size(), 3u);
    EXPECT_EQ(harness.shell.files[0].toStdString(), harness.hostPath("c/nc/o1000.nc"));
    EXPECT_EQ(harness.shell.files[1].toStdString(), harness.hostPath("c/nc/tw/o9500.nc0"));
    EXPECT_EQ(harness.shell.files[2].toStdString(), harness.hostPath("c/nc/o1000.nc"));
    EXPECT_TRUE(harness.dialogs.messages.empty());
}

TEST_F(OpenSelectedFile, doubleClickOpensLikeTheButton)
{
    select(0);
    form->ListBox1DblClick();
    ASSERT_EQ(harness.shell.files.size(), 1u);
    EXPECT_EQ(form->label1Text(), QStringLiteral("")); // "file=" in small letters: no label
}

TEST_F(OpenSelectedFile, linesNamingNoExistingFileWarnAtTheWindowsCorner)
{
    // Row 1 warns although O1000.NC exists, because its keyword stands behind the ";"; row 3 warns
    // because a folder does not count as a file.
    for (int row : {1, 2, 3, 7}) {
        select(row);
        // The answer is queued before the click that raises the box.
        harness.dialogs.expectMessage(DialogButton::Ok);
        form->BitBtn3Click();
    }
    ASSERT_EQ(harness.dialogs.messages.size(), 4u);
    for (const MessageRequest& warning : harness.dialogs.messages) {
        EXPECT_EQ(warning.kind, MessageKind::WarningDialog);
        EXPECT_EQ(warning.text, QStringLiteral("ﾌｧｲﾙが有りません。"));
        EXPECT_EQ(warning.caption, QStringLiteral("警告"));
        EXPECT_EQ(warning.buttons, std::vector<DialogButton>{DialogButton::Ok});
        // A frame at (200, 100) puts the box at (250, 150).
        EXPECT_EQ(warning.position, form->frameGeometry().topLeft() + QPoint(50, 50));
    }
    EXPECT_TRUE(harness.shell.files.empty());
    EXPECT_EQ(form->selectedLine(), 7);
}

TEST_F(OpenSelectedFile, linesWithoutTheKeywordOrNoSelectionDoNothing)
{
    for (int row : {4, 5}) {
        select(row);
        form->BitBtn3Click();
    }
    // After this click the list has no selection, the second case in the test's name.
    form->BitBtn7Click();
    form->BitBtn3Click();
    EXPECT_TRUE(harness.dialogs.messages.empty());
    EXPECT_TRUE(harness.shell.files.empty());
}

} // namespace
} // namespace vorpel::test
