/*
 * Checks how a failing command ends in a message box: errorText words a FileError, and runCommand
 * runs a callable, catches what it throws, shows the text through the given dialogs and returns
 * whether the callable finished. With ScriptedDialogs a test first queues answers through
 * expectMessage, then runs the command, then reads the recorded requests from messages.
 */
#include "platform/CommandBoundary.h"

#include "tests/support/qt/ScriptedDialogs.h"

#include <QWidget>
#include <gtest/gtest.h>
#include <new>
#include <stdexcept>

namespace vorpel {
namespace {

TEST(CommandBoundaryTest, errorText_putsTheDecodedPathIntoTheSystemText)
{
    // "表" is 0x95 0x5C: its trail byte is a backslash, and must not be read as one.
    const std::string path = "C:\\NC\\\x95\x5C.NC";

    EXPECT_EQ(errorText(FileError::cannotOpen(path, 2)),
              QStringLiteral("ファイル C:\\NC\\表.NC は開けません"));
    EXPECT_EQ(errorText(FileError::cannotWrite(path, 13)),
              QStringLiteral("C:\\NC\\表.NC に書き込めません"));
}

TEST(CommandBoundaryTest, errorText_leavesAPercentSInThePathAlone)
{
    // Using the path as a format string would consume the %s here.
    EXPECT_EQ(errorText(FileError::cannotOpen("C:\\%s.NC", 2)),
              QStringLiteral("ファイル C:\\%s.NC は開けません"));
}

TEST(CommandBoundaryTest, runCommand_showsAFileErrorInTheErrorBoxAndGoesOn)
{
    test::ScriptedDialogs dialogs;
    dialogs.expectMessage(DialogButton::Ok);
    QWidget owner;
    bool afterThrow = false;

    const bool completed = runCommand(dialogs, &owner, [&] {
        throw FileError::cannotOpen("D:\\NC\\A.NC", 2);
        // Reached only if the throw failed to leave the lambda, so a flag still false shows the
        // command was cut short there.
        afterThrow = true;
    });

    EXPECT_FALSE(completed);
    EXPECT_FALSE(afterThrow);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    const MessageRequest& box = dialogs.messages[0];
    EXPECT_EQ(box.kind, MessageKind::ErrorBox);
    EXPECT_EQ(box.owner, &owner);
    EXPECT_EQ(box.text, QStringLiteral("ファイル D:\\NC\\A.NC は開けません"));
    EXPECT_EQ(box.icon, MessageIcon::Error);
    EXPECT_EQ(box.buttons, std::vector<DialogButton>{DialogButton::Ok});
}

TEST(CommandBoundaryTest, runCommand_showsOtherErrorsTooAndNeverLetsThemOut)
{
    test::ScriptedDialogs dialogs;
    // One answer for each of the three failing commands below, as each opens its own box.
    dialogs.expectMessage(DialogButton::Ok);
    dialogs.expectMessage(DialogButton::Ok);

    dialogs.expectMessage(DialogButton::Ok);

    EXPECT_FALSE(runCommand(dialogs, nullptr, [] { throw std::bad_alloc(); }));
    EXPECT_FALSE(runCommand(dialogs, nullptr, [] { throw std::runtime_error("失敗しました。"); }));
    EXPECT_FALSE(runCommand(dialogs, nullptr, [] { throw 42; }));

    // Ends the test on a wrong count, since the indexing below would run past the vector.
    ASSERT_EQ(dialogs.messages.size(), 3u);
    for (const MessageRequest& box : dialogs.messages)
        EXPECT_EQ(box.kind, MessageKind::ErrorBox);
    // A failed allocation reads as a sentence, not as the library's "std::bad_alloc".
    EXPECT_EQ(dialogs.messages[0].text, QStringLiteral("メモリが足りません。"));
    EXPECT_EQ(dialogs.messages[1].text, QStringLiteral("失敗しました。"));
    // An int carries no message, so the box still appears, but with empty text.
    EXPECT_TRUE(dialogs.messages[2].text.isEmpty());
}

TEST(CommandBoundaryTest, runCommand_showsNothingWhenTheCommandSucceeds)
{
    test::ScriptedDialogs dialogs;
    int runs = 0;

    EXPECT_TRUE(runCommand(dialogs, nullptr, [&] { ++runs; }));

    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(dialogs.messages.empty());
}

} // namespace
} // namespace vorpel
