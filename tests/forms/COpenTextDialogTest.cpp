/*
 * Drives the open dialog with a text preview, using a temporary folder, scripted answers to
 * message boxes and system calls that can be made to fail. Showing the dialog creates the check
 * box and the memo, a selection change fills or empties the memo, and closing removes both
 * controls. A test that expects a message queues its answer first, and the fixture fails when an
 * answer is left over. The last test goes through ProgramDialogs instead and runs the dialog
 * modally.
 */
#include "forms/COpenTextDialog.h"
#include "forms/ProgramDialogs.h"
#include "tests/support/FaultySystemCalls.h"
#include "tests/support/TempTree.h"
#include "tests/support/qt/ScriptedDialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QLayout>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTimer>
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>

namespace vorpel {
namespace {

using namespace std::string_literals;
using test::ScriptedDialogs;
using test::TempTree;

const QString notTextWarning =
    QStringLiteral("ファイルのプレビューが出来ません。\n(ファイルタイプが違います。)");
const QString notTextNotice = QStringLiteral("ﾌﾟﾚﾋﾞｭｰ不可");

class COpenTextDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dialog.setDirectory(QString::fromStdString(tree.root().string()));
        // The preview controls exist only while the dialog is shown, so show() has to come before
        // the null checks and before any test uses them.
        dialog.show();
        ASSERT_NE(dialog.PreviewMemo, nullptr);
        ASSERT_NE(dialog.PreviewCheckBox, nullptr);
    }
    void TearDown() override
    {
        dialog.done(QDialog::Rejected);
        EXPECT_TRUE(dialogs.allAnswersUsed()) << dialogs.unusedAnswers().toStdString();
    }

    QString file(const std::string& name, std::string_view bytes)
    {
        return QString::fromStdString(tree.write(name, bytes).string());
    }
    QString memoText() const { return dialog.PreviewMemo->toPlainText(); }

    // The dialog takes dialogs and sys in its constructor, so both are declared above it: members
    // are built in this order and destroyed in reverse, which lets the dialog go first.
    TempTree tree;
    ScriptedDialogs dialogs;
    test::FaultySystemCalls sys;
    COpenTextDialog dialog{dialogs, sys, nullptr};
};

TEST_F(COpenTextDialogTest, show_addsTheTickedCheckBoxAndTheMemoInANewStripBelow)
{
    const int height = dialog.height();
    const int width = dialog.width();
    EXPECT_TRUE(dialog.PreviewCheckBox->isChecked());
    EXPECT_EQ(dialog.PreviewCheckBox->text(), QStringLiteral("内容をﾌﾟﾚﾋﾞｭｰする。"));
    // The strip is measured from the bottom edge: the box is 25 high from height - 145, so the
    // memo starts right under it at height - 120, and its 100 pixels leave 20 free below. The
    // memo's width of width - 12 leaves 6 on either side.
    EXPECT_EQ(dialog.PreviewCheckBox->geometry(), QRect(6, height - 145, 200, 25));
    EXPECT_EQ(dialog.PreviewMemo->geometry(), QRect(6, height - 120, width - 12, 100));
    EXPECT_FALSE(dialog.PreviewMemo->isReadOnly());

    // The dialog's own controls keep out of the strip.
    const QRect own = dialog.layout()->contentsRect();
    EXPECT_LE(own.bottom(), height - 145);

    // Centred on the screen with its new height.
    const QRect screen = dialog.screen()->geometry();
    const QRect frame = dialog.frameGeometry();
    EXPECT_EQ(frame.left(), screen.left() + (screen.width() - frame.width()) / 2);
    EXPECT_EQ(frame.top(), screen.top() + (screen.height() - frame.height()) / 2);
}

TEST_F(COpenTextDialogTest, closing_removesThePreviewControls_andTheNextDialogStartsTicked)
{
    dialog.PreviewCheckBox->setChecked(false);
    dialog.done(QDialog::Rejected);
    EXPECT_EQ(dialog.PreviewMemo, nullptr);
    EXPECT_EQ(dialog.PreviewCheckBox, nullptr);
    // A selection change after closing is ignored rather than touching deleted controls.
    dialog.DoSelectionChange(file("a.txt", "A"));

    // Made after the first dialog was closed with its box unticked, so a remembered state would
    // show up here.
    COpenTextDialog next(dialogs, sys, nullptr);
    EXPECT_EQ(next.PreviewCheckBox, nullptr);
    next.show();
    ASSERT_NE(next.PreviewCheckBox, nullptr);
    EXPECT_TRUE(next.PreviewCheckBox->isChecked());
    next.done(QDialog::Rejected);
}

TEST_F(COpenTextDialogTest, textFile_isShownAsReadUpToThePreviewLimit)
{
    // Lines N0 to N9 take 15 bytes each and N10 onwards 16, so the 1023 bytes expected in the memo
    // end inside line N64: 150 + 54 * 16 = 1014, which leaves the 9 characters "N64G01X1.".
    std::string long5000;
    for (int i = 0; long5000.size() < 5000; ++i)
        long5000 += "N" + std::to_string(i) + "G01X1.0Y2.0\r\n";
    long5000.resize(5000);
    std::string nulAt101(150, 'a');
    // Index 100 is the 101st byte. The copy below also gets a NUL at index 99, the 100th byte, and
    // that alone turns the file from text into binary.
    nulAt101[100] = '\0';
    std::string nulAt100 = nulAt101;
    nulAt100[99] = '\0';

    struct Case {
        const char* name;
        std::string bytes;
        QString shown;
    } cases[] = {
        {"lines.nc", "O1\r\nG00\nM30\rX", QStringLiteral("O1\nG00\nM30\nX")},
        {"sjis.nc", "(\x83\x65\x83\x4c\x83\x58\x83\x67)\r\n\x95\x5c"s,
         QStringLiteral("(テキスト)\n表")},
        {"empty.nc", "", QString()},
        {"nul101.nc", nulAt101, QString(100, QLatin1Char('a'))},
        {"long.nc", long5000,
         QString::fromLatin1(long5000.substr(0, 1023))
             .replace(QStringLiteral("\r\n"), QStringLiteral("\n"))},
    };
    for (const auto& c : cases) {
        // Text set beforehand shows that the memo was really rewritten; without it the empty file
        // would pass even if nothing happened.
        dialog.PreviewMemo->setPlainText(QStringLiteral("before"));
        dialog.DoSelectionChange(file(c.name, c.bytes));
        EXPECT_EQ(memoText(), c.shown) << c.name;
    }
    EXPECT_TRUE(dialogs.messages.empty());

    // The 100th byte decides the other way.
    dialogs.expectMessage(DialogButton::Ok);
    dialog.DoSelectionChange(file("nul100.nc", nulAt100));
    EXPECT_EQ(memoText(), notTextNotice);
    EXPECT_EQ(dialogs.messages.size(), 1u);
}

TEST_F(COpenTextDialogTest, binaryFile_warnsEachTimeThenSaysNoPreview)
{
    const QString binary = file("tool.bin", "MZ\0\x01\x02"s);
    for (int i = 0; i < 2; ++i) {
        dialog.PreviewMemo->setPlainText(QStringLiteral("before"));
        dialogs.onMessage = [&](const MessageRequest&) {
            // The notice comes only after the warning is closed.
            EXPECT_EQ(memoText(), QStringLiteral("before"));
        };
        dialogs.expectMessage(DialogButton::Ok);
        dialog.DoSelectionChange(binary);
        EXPECT_EQ(memoText(), notTextNotice);
    }
    ASSERT_EQ(dialogs.messages.size(), 2u);
    const MessageRequest& warning = dialogs.messages.back();
    EXPECT_EQ(warning.kind, MessageKind::WarningDialog);
    EXPECT_EQ(warning.text, notTextWarning);
    EXPECT_EQ(warning.caption, QStringLiteral("警告"));
    EXPECT_EQ(warning.buttons, std::vector<DialogButton>{DialogButton::Ok});
    EXPECT_EQ(warning.position, dialog.frameGeometry().topLeft() + QPoint(50, 50));
}

TEST_F(COpenTextDialogTest, folderOrVanishedFileOrNothing_emptiesTheMemoSilently)
{
    const QString gone = file("gone.nc", "X");
    std::filesystem::remove(gone.toStdString());
    const QString folders[] = {
        QString::fromStdString(tree.mkdir("sub.nc").string()),
        gone,
        QString(),
    };
    for (const QString& path : folders) {
        dialog.PreviewMemo->setPlainText(QStringLiteral("before"));
        dialog.DoSelectionChange(path);
        EXPECT_EQ(memoText(), QString()) << path.toStdString();
    }
    EXPECT_TRUE(dialogs.messages.empty());
    // No open call was made for any of the three, so they are sorted out beforehand; a failed open
    // would show an error box and keep the memo, as the unreadable file test checks.
    EXPECT_EQ(sys.openCalls, 0);
}

TEST_F(COpenTextDialogTest, untickedBox_emptiesTheMemoWithoutReading)
{
    const QString text = file("a.nc", "O1");
    // One NUL byte makes this file binary, so reading it would bring up the warning, for which no
    // answer is queued.
    const QString binary = file("b.bin", "\0"s);
    dialog.PreviewCheckBox->setChecked(false);
    for (const QString& path : {text, binary}) {
        dialog.PreviewMemo->setPlainText(QStringLiteral("before"));
        dialog.DoSelectionChange(path);
        EXPECT_EQ(memoText(), QString());
    }
    EXPECT_EQ(sys.openCalls, 0);
    EXPECT_TRUE(dialogs.messages.empty());

    // Ticking it again has no effect of its own: the next selection shows the file.
    dialog.PreviewCheckBox->setChecked(true);
    EXPECT_EQ(memoText(), QString());
    dialog.DoSelectionChange(text);
    EXPECT_EQ(memoText(), QStringLiteral("O1"));
}

TEST_F(COpenTextDialogTest, unreadableFile_showsItsErrorAndKeepsTheMemo)
{
    const QString path = file("locked.nc", "O1");
    // Zero stands for no error, so the first case fails at opening and the second opens the file
    // and fails at reading. Both end in the same message, which speaks of opening.
    struct Case {
        int openError;
        int readError;
    } cases[] = {{EACCES, 0}, {0, EIO}};
    for (const auto& c : cases) {
        sys.openError = c.openError;
        sys.readError = c.readError;
        dialog.PreviewMemo->setPlainText(QStringLiteral("before"));
        dialogs.expectMessage(DialogButton::Ok);
        dialog.DoSelectionChange(path);
        EXPECT_EQ(memoText(), QStringLiteral("before"));
        ASSERT_FALSE(dialogs.messages.empty());
        const MessageRequest& box = dialogs.messages.back();
        EXPECT_EQ(box.kind, MessageKind::SystemBox);
        EXPECT_EQ(box.text, QStringLiteral("ファイル %1 は開けません").arg(path));
        EXPECT_EQ(box.buttons, std::vector<DialogButton>{DialogButton::Ok});
    }
}

TEST(ProgramDialogs, openWithPreview_runsThePreviewDialogConfiguredFromTheRequest)
{
    TempTree tree;
    const QString chosen = QString::fromStdString(tree.write("nc/O1.NC", "O1").string());
    tree.write("nc/LIST.LST", "FILE=O1");
    test::FaultySystemCalls sys;
    ProgramDialogs dialogs(sys);

    FileDialogRequest request;
    request.kind = FileDialogKind::OpenWithPreview;
    request.title = QStringLiteral("ﾘﾝｸﾌｧｲﾙ選択");
    // Names and patterns alternate, separated by '|'. The index counts the pairs from 1, so 1 is
    // the link file filter and the result's 2 the one for all files.
    request.filter = QStringLiteral("ﾘﾝｸﾌｧｲﾙ(*.LST;*.LNK)|*.LST;*.LNK|すべて表示(*.*)|*.*|");
    request.filterIndex = 1;
    request.initialFolder = QString::fromStdString((tree.root() / "nc").string());
    request.defaultExtension = QStringLiteral("LNK");

    bool sawPreviewDialog = false;
    // Queued before fileDialog() because that call does not return until the dialog is closed; the
    // timer fires once the dialog's own event loop runs.
    QTimer::singleShot(0, [&] {
        auto* shown = qobject_cast<COpenTextDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(shown, nullptr);
        sawPreviewDialog = true;
        EXPECT_EQ(shown->windowTitle(), request.title);
        EXPECT_EQ(shown->selectedNameFilter(), QStringLiteral("ﾘﾝｸﾌｧｲﾙ(*.LST;*.LNK)"));
        EXPECT_EQ(shown->directory().absolutePath(), request.initialFolder);
        EXPECT_NE(shown->PreviewCheckBox, nullptr);
        // O1.NC does not fit the first filter, *.LST;*.LNK, so the dialog is switched to the one
        // for all files before the file is selected.
        shown->selectNameFilter(QStringLiteral("すべて表示(*.*)"));
        shown->selectFile(chosen);
        // accept() is protected in QFileDialog, but as a slot it can be called by name.
        QMetaObject::invokeMethod(shown, "accept");
    });
    const std::optional<FileDialogResult> result = dialogs.fileDialog(request);
    EXPECT_TRUE(sawPreviewDialog);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->path, chosen);
    EXPECT_EQ(result->filterIndex, 2);
}

} // namespace
} // namespace vorpel
