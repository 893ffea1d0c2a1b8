#include "platform/QtCopyUi.h"

#include "tests/support/ScriptedDialogs.h"

#include <QProgressDialog>
#include <QWidget>
#include <gtest/gtest.h>

namespace vorpel {
namespace {

using test::ScriptedDialogs;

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
        ScriptedDialogs dialogs;
        QtCopyUi ui(dialogs, &owner);
        dialogs.expectMessage(c.button);
        EXPECT_EQ(ui.confirmReplace(kTablePath), c.answer);
        ASSERT_EQ(dialogs.messages.size(), 1u);
        const MessageRequest& asked = dialogs.messages[0];
        EXPECT_EQ(asked.text, QStringLiteral("C:\\OUT\\表.NC は既に有ります。\n置き換えますか？"));
        EXPECT_EQ(asked.buttons, (std::vector<DialogButton>{DialogButton::Yes, DialogButton::YesToAll,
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
    ui.finished(CopyReport{false, 1, 1, 0}); // a finished copy says nothing more
    dialogs.expectMessage(DialogButton::Ok);
    ui.finished(CopyReport{true, 0, 0, 0});

    ASSERT_EQ(dialogs.messages.size(), 2u);
    EXPECT_EQ(dialogs.messages[0].icon, MessageIcon::Error);
    EXPECT_TRUE(dialogs.messages[0].text.contains(QStringLiteral("C:\\OUT\\表.NC")));
    EXPECT_TRUE(dialogs.messages[0].text.contains(QStringLiteral("ディスクの空き領域が足りません。")));
    EXPECT_EQ(dialogs.messages[1].text, QStringLiteral("ファイルのコピーを中止しました。"));
    EXPECT_TRUE(dialogs.allAnswersUsed());
}

TEST(QtCopyUi, progress_goesOnUntilCancelIsPressed)
{
    QWidget owner;
    ScriptedDialogs dialogs;
    QtCopyUi ui(dialogs, &owner);
    EXPECT_TRUE(ui.progress(0, 2, 0, 10, "C:\\A.NC"));
    auto* progressDialog = owner.findChild<QProgressDialog*>();
    ASSERT_NE(progressDialog, nullptr);
    EXPECT_TRUE(ui.progress(1, 2, 5, 10, "C:\\B.NC"));
    progressDialog->cancel();
    EXPECT_FALSE(ui.progress(1, 2, 7, 10, "C:\\B.NC"));
    ui.finished(CopyReport{false, 2, 0, 0});
    EXPECT_EQ(owner.findChild<QProgressDialog*>(), nullptr);
}

} // namespace
} // namespace vorpel
