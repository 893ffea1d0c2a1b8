// Whole commands with the program's real dialogs, answered with the mouse and the keys by a user
// who can only reach the window on top. A box that another modal window hides or blocks is never
// answered, and the test fails.
#include "app/ProgramWindows.h"
#include "forms/CopyWindow.h"
#include "forms/JoinWindow.h"
#include "forms/ListEditor.h"
#include "tests/app/AppHarness.h"
#include "tests/support/qt/KeyboardUser.h"

#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace vorpel::test {
namespace {

using namespace std::string_literals;

// The copy window: the destination typed into its field, then "開始" clicked.
std::function<void(QWidget&)> startCopyInto(const QString& destination)
{
    return [destination](QWidget& copyWindow) {
        auto* field = copyWindow.findChild<QLineEdit*>(QStringLiteral("LabeledEdit1"));
        auto* start = copyWindow.findChild<QPushButton*>(QStringLiteral("Button1"));
        ASSERT_TRUE(field && start);
        field->setFocus();
        QTest::keyClicks(field, destination);
        QTest::mouseClick(start, Qt::LeftButton);
    };
}

TEST(RealDialogs, copyIntoAFolderHoldingSomeOfTheFiles_everyQuestionIsAnsweredByTheUser)
{
    AppHarness harness(true);
    harness.tree.write("c/job.lst",
                       "FILE=C:\\NC\\A.NC\r\nFILE=C:\\NC\\B.NC\r\nFILE=C:\\NC\\C.NC\r\n");
    harness.tree.write("c/nc/a.nc", "new A");
    harness.tree.write("c/nc/c.nc", "new C");
    harness.tree.write("c/out/a.nc", "old A");
    harness.tree.write("c/out/c.nc", "old C");
    TForm1& form = harness.start().Form1;
    form.show();
    form.LoadLinkFile("C:\\JOB.LST");

    {
        KeyboardUser user;
        user.actOn(QStringLiteral("Form4"), startCopyInto(QStringLiteral("C:\\OUT")));
        user.answerBox(QStringLiteral("C:\\NC\\B.NCのﾌｧｲﾙが有りません。"),
                       Qt::Key_Return); // the scan
        user.answerBox(QStringLiteral("a.nc は既に有ります"), Qt::Key_N);
        user.answerBox(QStringLiteral("c.nc は既に有ります"), Qt::Key_Y);
        user.answerBox(QStringLiteral("ファイルをコピーしました。"), Qt::Key_Return);
        form.BitBtn4Click();

        EXPECT_TRUE(user.problems.isEmpty()) << user.problems.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(user.allStepsDone());
        EXPECT_EQ(harness.tree.read("c/out/a.nc"), "old A");
        EXPECT_EQ(harness.tree.read("c/out/c.nc"), "new C");
        EXPECT_EQ(form.state().CopyPath, "C:\\OUT");
    }

    // Into a folder that does not exist yet: the copy window's own question first.
    KeyboardUser again;
    again.actOn(QStringLiteral("Form4"), startCopyInto(QStringLiteral("C:\\NEW")));
    again.answerBox(QStringLiteral("を作成しますか？"), Qt::Key_Y);
    again.answerBox(QStringLiteral("B.NCのﾌｧｲﾙが有りません。"), Qt::Key_Return);
    again.answerBox(QStringLiteral("ファイルをコピーしました。"), Qt::Key_Return);
    form.BitBtn4Click();

    EXPECT_TRUE(again.problems.isEmpty()) << again.problems.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(again.allStepsDone());
    EXPECT_EQ(harness.tree.read("c/NEW/a.nc"), "new A");
    EXPECT_EQ(harness.tree.read("c/NEW/c.nc"), "new C");
}

TEST(RealDialogs, joinWithTheOverwriteQuestionAndTheFormatWarning_everyBoxIsAnswered)
{
    AppHarness harness(true);
    harness.tree.write("c/job.lst",
                       "FILE=C:\\NC\\A.NC\r\nFILE=C:\\NC\\B.NC\r\nFILE=C:\\NC\\E.NC\r\n");
    harness.tree.write("c/nc/a.nc", "A\r\n");
    harness.tree.write("c/nc/e.nc", ""); // empty: the format warning, raised on the main window
    harness.tree.write("c/out.nc", "old");
    TForm1& form = harness.start().Form1;
    form.show();
    form.LoadLinkFile("C:\\JOB.LST");

    KeyboardUser user;
    user.answerBox(QStringLiteral("B.NCのﾌｧｲﾙが有りません。"), Qt::Key_Return); // the scan
    user.actOn(QStringLiteral("PlusForm"), [&harness](QWidget& joinWindow) {
        auto* name = joinWindow.findChild<QComboBox*>(QStringLiteral("ComboBox1"));
        ASSERT_NE(name, nullptr);
        // The output as a host path: the name box refuses ":" and "." when they are typed.
        name->setEditText(QString::fromStdString(harness.hostPath("c/out"))
                              .replace(QLatin1Char('/'), QLatin1Char('\\')));
        name->setFocus();
        QTest::keyClick(name->lineEdit(), Qt::Key_Return);
    });
    user.answerBox(QStringLiteral("上書きしますか？"), Qt::Key_Y);
    user.answerBox(QStringLiteral("ファイル形式が違います。"), Qt::Key_Y);
    user.answerBox(QStringLiteral("ファイル結合完了しました。"), Qt::Key_Return);
    form.BitBtn2Click();

    EXPECT_TRUE(user.problems.isEmpty()) << user.problems.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(user.allStepsDone());
    EXPECT_EQ(harness.tree.read("c/out.nc").rfind("A\r\n", 0), 0u);
}

// A history that cannot be written is told in a box of its own after the command's completion
// box, while the copy or join window is still up: the user must be able to reach and answer
// both, and the window must close afterwards with everything written.
TEST(RealDialogs, copyAndJoinWithAnUnwritableHistory_bothBoxesAreAnsweredAndTheWindowCloses)
{
    AppHarness harness(true);
    harness.tree.write("c/job.lst", "FILE=C:\\NC\\A.NC\r\nFILE=C:\\NC\\B.NC\r\n");
    harness.tree.write("c/nc/a.nc", "A\r\n");
    harness.tree.write("c/nc/b.nc", "B1\r\nB2\r\n");
    harness.tree.mkdir("c/out");
    // A file where the history's folder would be made: no record can be written.
    harness.tree.write("state/vorpel", "not a folder");
    harness.services->history = HistoryPlace{harness.hostPath("state/vorpel/history.sqlite3")};
    ProgramWindows& program = harness.start();
    program.Form1.show();
    program.Form1.LoadLinkFile("C:\\JOB.LST");
    const QString historyFailure = QStringLiteral("転送履歴を記録出来ませんでした。");

    {
        SCOPED_TRACE("copy");
        KeyboardUser user;
        user.actOn(QStringLiteral("Form4"), startCopyInto(QStringLiteral("C:\\OUT")));
        user.answerBox(QStringLiteral("ファイルをコピーしました。"), Qt::Key_Return);
        user.answerBox(historyFailure, Qt::Key_Return);
        program.Form1.BitBtn4Click();

        EXPECT_TRUE(user.problems.isEmpty()) << user.problems.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(user.allStepsDone());
        ASSERT_EQ(user.boxTexts.size(), 2);
        EXPECT_TRUE(user.boxTexts[1].contains(historyFailure));
        // The history's box came up over the copy window, which the user could not reach.
        EXPECT_TRUE(user.windowsUnderBoxes[1].split(QLatin1Char(',')).contains("Form4"))
            << user.windowsUnderBoxes[1].toStdString();
        EXPECT_FALSE(program.Form4->isVisible());
        EXPECT_EQ(harness.tree.read("c/out/a.nc"), "A\r\n");
        EXPECT_EQ(harness.tree.read("c/out/b.nc"), "B1\r\nB2\r\n");
    }

    SCOPED_TRACE("join");
    KeyboardUser user;
    user.actOn(QStringLiteral("PlusForm"), [&harness](QWidget& joinWindow) {
        auto* name = joinWindow.findChild<QComboBox*>(QStringLiteral("ComboBox1"));
        ASSERT_NE(name, nullptr);
        name->setEditText(QString::fromStdString(harness.hostPath("c/all"))
                              .replace(QLatin1Char('/'), QLatin1Char('\\')));
        name->setFocus();
        QTest::keyClick(name->lineEdit(), Qt::Key_Return);
    });
    user.answerBox(QStringLiteral("ファイル結合完了しました。"), Qt::Key_Return);
    user.answerBox(historyFailure, Qt::Key_Return);
    program.Form1.BitBtn2Click();

    EXPECT_TRUE(user.problems.isEmpty()) << user.problems.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(user.allStepsDone());
    ASSERT_EQ(user.boxTexts.size(), 2);
    EXPECT_TRUE(user.windowsUnderBoxes[1].split(QLatin1Char(',')).contains("PlusForm"))
        << user.windowsUnderBoxes[1].toStdString();
    EXPECT_FALSE(program.PlusForm->isVisible());
    EXPECT_EQ(harness.tree.read("c/all.NC"),
              "A\r\nB1\r\nB2\r\n"); // ".NC" added to a name without one
}

TEST(RealDialogs, editorWithItsQuestionSaveDialogAndReplaceQuestion_everyBoxIsAnswered)
{
    AppHarness harness(true);
    harness.tree.write("c/lists/job.lst", "old\r\n");
    TForm1& form = harness.start().Form1;
    form.show();

    KeyboardUser user;
    user.actOn(QStringLiteral("TForm3"), [](QWidget& editor) {
        auto* text = editor.findChild<QPlainTextEdit*>(QStringLiteral("RichEdit1"));
        ASSERT_NE(text, nullptr);
        text->setFocus();
        QTest::keyClicks(text, QStringLiteral("FILE=C:\\A.NC"));
        QTest::mouseClick(editor.findChild<QPushButton*>(QStringLiteral("BitBtn4")),
                          Qt::LeftButton);
    });
    user.answerBox(QStringLiteral("保存せずに終了しますか？"), Qt::Key_N); // No: save it
    user.actOn(QStringLiteral("QFileDialog"), [&harness](QWidget& dialog) {
        auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        name->setFocus();
        name->setText(QString::fromStdString(harness.hostPath("c/lists/job.lst")));
        QTest::keyClick(name, Qt::Key_Return);
    });
    user.answerBox(QStringLiteral("job.lst"), Qt::Key_Y); // the save dialog's replace question
    form.BitBtn6Click();

    EXPECT_TRUE(user.problems.isEmpty()) << user.problems.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(user.allStepsDone());
    EXPECT_EQ(harness.tree.read("c/lists/job.lst"), "FILE=C:\\A.NC");
    EXPECT_EQ(form.shownLines(), std::vector<std::string>{"FILE=C:\\A.NC"});
}

TEST(RealDialogs, openDialogWithThePreviewWarning_theWarningIsAnsweredAndTheDialogGoesOn)
{
    AppHarness harness(true);
    harness.tree.write("c/nc/job.lst", "FILE=C:\\NC\\A.NC\r\n");
    harness.tree.write("c/nc/binary.lst", "\0\x01\x02\x03"s + "binary");
    TForm1& form = harness.start().Form1;
    form.show();
    form.state().DirPath = "C:\\NC";

    KeyboardUser user;
    // The user selects the binary file in the dialog's list: its preview warns.
    user.actOn(QStringLiteral("vorpel::COpenTextDialog"), [&harness](QWidget& dialog) {
        emit static_cast<QFileDialog&>(dialog).currentChanged(
            QString::fromStdString(harness.hostPath("c/nc/binary.lst")));
    });
    user.answerBox(QStringLiteral("ファイルのプレビューが出来ません。"), Qt::Key_Return);
    user.actOn(QStringLiteral("vorpel::COpenTextDialog"), [&harness](QWidget& dialog) {
        auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        name->setFocus();
        // Set, not typed: typing opens the name completer's list, which would take the Return.
        name->setText(QString::fromStdString(harness.hostPath("c/nc/job.lst")));
        QTest::keyClick(name, Qt::Key_Return);
    });
    form.BitBtn1Click();

    EXPECT_TRUE(user.problems.isEmpty()) << user.problems.join(QLatin1Char('\n')).toStdString()
                                         << user.boxTexts.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(user.allStepsDone());
    EXPECT_EQ(form.shownLines(), std::vector<std::string>{"FILE=C:\\NC\\A.NC"});
}

// The list editor's file picker: the drives in its side panel, and a path typed the way the
// lists write it, in lower case and with "/", found through the drive map.
TEST(RealDialogs, editorPicker_listsTheDrivesAndTakesATypedProgramPath)
{
    AppHarness harness(true);
    harness.tree.write("c/nc/JOB1/JOB1.LST", "FILE=C:\\NC\\A.NC\r\n");
    ProgramWindows& program = harness.start();
    program.Form1.show();
    ASSERT_NE(program.Form3, nullptr);

    for (const QString& typed :
         {QStringLiteral("C:\\NC\\JOB1\\JOB1.LST"), QStringLiteral("c:/nc/job1/job1.lst")}) {
        KeyboardUser user;
        QStringList labels;
        user.actOn(QStringLiteral("vorpel::COpenTextDialog"), [&](QWidget& dialog) {
            auto* sidebar = dialog.findChild<QListView*>(QStringLiteral("sidebar"));
            ASSERT_TRUE(sidebar && sidebar->model());
            for (int row = 0; row < sidebar->model()->rowCount(); ++row)
                labels << sidebar->model()->index(row, 0).data().toString();
            auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(name, nullptr);
            name->setFocus();
            name->setText(typed); // set, not typed: the completer's list would take the Return
            QTest::keyClick(name, Qt::Key_Return);
        });
        program.Form3->BitBtn1Click();

        EXPECT_TRUE(user.problems.isEmpty()) << user.problems.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(user.allStepsDone());
        EXPECT_EQ(labels, (QStringList{"C:", "Z:"}));
        // The program path names the file as the disk spells it.
        EXPECT_EQ(program.Form3->LabeledEdit1->text(), QStringLiteral("C:\\nc\\JOB1\\JOB1.LST"))
            << typed.toStdString();
    }
}

} // namespace
} // namespace vorpel::test
