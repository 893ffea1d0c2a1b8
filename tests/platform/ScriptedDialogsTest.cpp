/*
 * Checks the ScriptedDialogs test double itself: a test queues answers with the expect calls, runs
 * code that asks through the dialogs, then looks at the recorded requests. Messages, file dialogs,
 * folders and about boxes are each answered from a queue of their own. A call with no answer
 * queued must fail the running test and still return a cancelled result. Answers left over show up
 * in allAnswersUsed and unusedAnswers.
 */
#include "tests/support/qt/ScriptedDialogs.h"

#include <QWidget>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

namespace vorpel::test {
namespace {

MessageRequest systemBox(const QString& text, const QString& caption = {})
{
    MessageRequest request;
    request.kind = MessageKind::SystemBox;
    request.text = text;
    request.caption = caption;
    return request;
}

TEST(ScriptedDialogsTest, answersEachKindFromItsOwnQueueInOrder)
{
    ScriptedDialogs dialogs;
    // The script's order differs from the order of the calls below: a folder is queued second but
    // asked for fourth. That works because order counts only within one kind.
    dialogs.expectMessage(DialogButton::Yes);
    dialogs.expectFolder(QStringLiteral("/tmp/out"));
    dialogs.expectMessage(DialogButton::No);
    dialogs.expectFileDialog(FileDialogResult{QStringLiteral("/tmp/a.lst"), 2});
    // An empty optional scripts a dialog that the user cancels.
    dialogs.expectFileDialog(std::nullopt);
    dialogs.expectFolder(std::nullopt);
    dialogs.expectAbout();
    QWidget owner;

    EXPECT_EQ(showMessageBox(dialogs, &owner, "first", "確認", MessageIcon::Question,
                             {DialogButton::Yes, DialogButton::No}),
              DialogButton::Yes);
    const std::optional<FileDialogResult> chosen = dialogs.fileDialog({});
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(chosen->path, QStringLiteral("/tmp/a.lst"));
    EXPECT_EQ(chosen->filterIndex, 2);
    EXPECT_EQ(showWarning(dialogs, owner, "second", {DialogButton::Yes, DialogButton::No}),
              DialogButton::No);
    EXPECT_EQ(dialogs.browseFolder({}), std::optional<QString>(QStringLiteral("/tmp/out")));
    EXPECT_FALSE(dialogs.fileDialog({}).has_value());
    EXPECT_FALSE(dialogs.browseFolder({}).has_value());
    dialogs.about(&owner, "product", "maker");

    EXPECT_TRUE(dialogs.allAnswersUsed()) << dialogs.unusedAnswers().toStdString();
}

TEST(ScriptedDialogsTest, recordsEveryRequestWithItsDetails)
{
    ScriptedDialogs dialogs;
    dialogs.expectMessage(DialogButton::Ok);
    dialogs.expectFolder(std::nullopt);
    dialogs.expectAbout();
    QWidget owner;
    // Moves the owner off the origin, so that a position taken from the owner can be told from a
    // fixed one. With the frame at (200, 100) the box is expected at (250, 150).
    owner.move(200, 100);

    // No buttons are passed here; the checks below expect a lone Ok and the warning caption.
    showWarning(dialogs, owner, "ﾌｧｲﾙが有りません。");
    FolderRequest folder;
    folder.title = QStringLiteral("現ﾃﾞｨﾚｸﾄﾘ C:\\");
    dialogs.browseFolder(folder);
    dialogs.about(&owner, "Morvane Ver1.03", "maker line");

    ASSERT_EQ(dialogs.messages.size(), 1u);
    const MessageRequest& message = dialogs.messages[0];
    EXPECT_EQ(message.kind, MessageKind::WarningDialog);
    EXPECT_EQ(message.owner, &owner);
    EXPECT_EQ(message.text, QStringLiteral("ﾌｧｲﾙが有りません。"));
    EXPECT_EQ(message.caption, QStringLiteral("警告"));
    EXPECT_EQ(message.buttons, std::vector<DialogButton>{DialogButton::Ok});
    EXPECT_EQ(message.position,
              std::optional<QPoint>(owner.frameGeometry().topLeft() + QPoint(50, 50)));
    EXPECT_EQ(dialogs.messageTexts(), QStringList{QStringLiteral("ﾌｧｲﾙが有りません。")});
    ASSERT_EQ(dialogs.folders.size(), 1u);
    EXPECT_EQ(dialogs.folders[0].title, folder.title);
    ASSERT_EQ(dialogs.abouts.size(), 1u);
    EXPECT_EQ(dialogs.abouts[0],
              std::make_pair(QStringLiteral("Morvane Ver1.03"), QStringLiteral("maker line")));
}

TEST(ScriptedDialogsTest, unscriptedCallsFailTheTestAndActAsCancelled)
{
    ScriptedDialogs dialogs;
    // Starts as something other than Cancel, so the check below passes only if the call really
    // returned Cancel.
    DialogButton answer = DialogButton::Ok;
    // The macro expects exactly one non-fatal failure whose message holds the given text, and
    // keeps that failure from counting against this test.
    EXPECT_NONFATAL_FAILURE(answer = dialogs.message(systemBox("unexpected text", "未完了")),
                            "unexpected text");
    EXPECT_EQ(answer, DialogButton::Cancel);

    // Starts with a value, so that only the call can have emptied it; the folder below does the
    // same.
    std::optional<FileDialogResult> file = FileDialogResult{};
    FileDialogRequest fileRequest;
    fileRequest.title = QStringLiteral("ﾘﾝｸﾌｧｲﾙ選択");
    EXPECT_NONFATAL_FAILURE(file = dialogs.fileDialog(fileRequest), "ﾘﾝｸﾌｧｲﾙ選択");
    EXPECT_FALSE(file.has_value());

    std::optional<QString> folder = QString();
    EXPECT_NONFATAL_FAILURE(folder = dialogs.browseFolder({}), "unscripted folder browser");
    EXPECT_FALSE(folder.has_value());

    EXPECT_NONFATAL_FAILURE(dialogs.about(nullptr, "product", "maker"), "unscripted about box");

    // Unscripted calls are still recorded, so the test can show what was asked.
    EXPECT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.fileDialogs.size(), 1u);
}

TEST(ScriptedDialogsTest, allAnswersUsed_isFalseWhileAnAnswerWaits)
{
    ScriptedDialogs dialogs;
    dialogs.expectMessage(DialogButton::Yes);
    dialogs.expectFolder(std::nullopt);

    EXPECT_FALSE(dialogs.allAnswersUsed());
    // Each waiting answer is listed with its kind, and an empty optional reads as "cancel".
    EXPECT_EQ(dialogs.unusedAnswers(), QStringLiteral("message -> Yes; folder -> cancel"));
    dialogs.message({});
    dialogs.browseFolder({});
    EXPECT_TRUE(dialogs.allAnswersUsed());
}

TEST(ScriptedDialogsTest, onMessage_runsBeforeTheAnswerIsReturned)
{
    ScriptedDialogs dialogs;
    dialogs.expectMessage(DialogButton::Ok);
    // Zero would remain if the hook did not run at all, and 2 would show that it ran after message
    // had returned.
    int stateSeenByHook = 0;
    int state = 1;
    dialogs.onMessage = [&](const MessageRequest& request) {
        stateSeenByHook = state;
        EXPECT_EQ(request.text, QStringLiteral("mid-command"));
    };

    dialogs.message(systemBox("mid-command"));
    state = 2;

    EXPECT_EQ(stateSeenByHook, 1);
}

} // namespace
} // namespace vorpel::test
