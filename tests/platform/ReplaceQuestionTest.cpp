#include "platform/ReplaceQuestion.h"

#include "platform/QtDialogs.h"
#include "tests/support/qt/KeyboardUser.h"

#include <QMessageBox>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

namespace vorpel {
namespace {

// The real box, answered from the keyboard as a user would: each button's key gives its own
// answer, and a box put away with Escape gives Cancel, so that a copy or a send stops.
TEST(ReplaceQuestion, realBox_eachKeyGivesItsAnswerAndEscapeCancels)
{
    struct Case {
        int key;
        ReplaceAnswer answer;
    } cases[] = {
        {Qt::Key_Y, ReplaceAnswer::Yes},
        {Qt::Key_A, ReplaceAnswer::YesToAll},
        {Qt::Key_N, ReplaceAnswer::No},
        {Qt::Key_Escape, ReplaceAnswer::Cancel},
    };
    QtDialogs dialogs;
    QWidget owner;
    owner.show();
    for (const Case& c : cases) {
        test::KeyboardUser user;
        QString title;
        QString text;
        user.actOn(QStringLiteral("QMessageBox"), [&](QWidget& shown) {
            auto& box = static_cast<QMessageBox&>(shown);
            title = box.windowTitle();
            text = box.text();
            QTest::keyClick(&box, Qt::Key(c.key));
        });

        EXPECT_EQ(
            askReplace(dialogs, &owner, QStringLiteral("O1000.NC"), QStringLiteral("機械へ送信")),
            c.answer)
            << c.key;
        EXPECT_TRUE(user.problems.isEmpty()) << user.problems.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(user.allStepsDone());
        EXPECT_EQ(title, QStringLiteral("機械へ送信"));
        EXPECT_EQ(text, QStringLiteral("O1000.NC は既に有ります。\n置き換えますか？"));
    }
}

} // namespace
} // namespace vorpel
