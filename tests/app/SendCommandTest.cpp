// The main window's "送信" menu and the send window it opens, against a machine reached through a
// folder (a real temporary folder standing for a control's share), once with the scripted
// dialogs and once with the program's real dialogs answered from the keyboard.
#include "app/ProgramWindows.h"
#include "forms/SendWindow.h"
#include "tests/app/AppHarness.h"
#include "tests/support/qt/KeyboardUser.h"
#include "ui_MainForm.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

namespace vorpel::test {
namespace {

// The send window once it is shown, if it is.
SendWindow* shownSendWindow()
{
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (auto* send = qobject_cast<SendWindow*>(window); send && send->isVisible())
            return send;
    }
    return nullptr;
}

// Runs look on the send window as soon as it is up (inside its modal exec), then closes it.
// Watches only while it lives: a test's watch never reaches into the next test.
class SendWindowWatch {
public:
    explicit SendWindowWatch(std::function<void(SendWindow&)> look) : look_(std::move(look))
    {
        QObject::connect(&poll_, &QTimer::timeout, [this] {
            if (SendWindow* window = shownSendWindow()) {
                poll_.stop();
                look_(*window);
                window->close();
            }
        });
        poll_.start(0);
    }

private:
    std::function<void(SendWindow&)> look_;
    QTimer poll_;
};

// A share the control reads its programs from, and a job of three programs, two of which the
// control holds already.
void writeJobAndShare(AppHarness& harness)
{
    harness.tree.write("bin/vorpel.INI",
                       "[Machine.SHARE]\r\nChannel=folder\r\nFolder=C:\\OUT\r\n"
                       "ONumbers=1-8999\r\nAscii=1\r\n");
    harness.tree.write(
        "c/job.lst", "FILE=C:\\NC\\O1000.NC\r\nFILE=C:\\NC\\O2000.NC\r\nFILE=C:\\NC\\O3000.NC\r\n");
    harness.tree.write("c/NC/O1000.NC", "%\r\nO1000\r\nG0X1.\r\nM30\r\n%\r\n");
    harness.tree.write("c/NC/O2000.NC", "%\r\nO2000\r\nG0X2.\r\nM30\r\n%\r\n");
    harness.tree.write("c/NC/O3000.NC", "%\r\nO3000\r\nG0X3.\r\nM30\r\n%\r\n");
    harness.tree.write("c/OUT/O1000.NC", "old 1000");
    harness.tree.write("c/OUT/O3000.NC", "old 3000");
}

TEST(SendCommand, menu_offersTheSendToMachinesReachableByItsMnemonic)
{
    AppHarness harness;
    TForm1& form = harness.start().Form1;

    EXPECT_EQ(form.ui().Menu_send->title(), QStringLiteral("送信(&T)"));
    EXPECT_EQ(form.ui().Send_machine->text(), QStringLiteral("機械へ送信…"));
    EXPECT_TRUE(form.ui().Menu_send->actions().contains(form.ui().Send_machine));
    EXPECT_TRUE(form.ui().MainMenu1->actions().contains(form.ui().Menu_send->menuAction()));
}

TEST(SendCommand, withNoListLoaded_explainsInABoxAndOpensNoWindow)
{
    AppHarness harness;
    TForm1& form = harness.start().Form1;
    harness.dialogs.expectMessage(DialogButton::Ok);
    bool windowShown = false;
    SendWindowWatch watch([&](SendWindow&) { windowShown = true; });

    form.ui().Send_machine->trigger();
    QCoreApplication::processEvents(); // a window that came up would have been seen by now

    ASSERT_EQ(harness.dialogs.messages.size(), 1u);
    EXPECT_EQ(harness.dialogs.messages[0].text,
              QStringLiteral("機械へ送信出来ません。\n送信するリンクファイルを読み込んで下さい。"));
    EXPECT_EQ(harness.dialogs.messages[0].caption, QStringLiteral("未完了"));
    EXPECT_FALSE(windowShown);
}

// The menu opens the window on the loaded list with the settings file's profiles, checked.
TEST(SendCommand, withAListLoaded_opensTheWindowOnTheSettingsProfiles)
{
    AppHarness harness;
    writeJobAndShare(harness);
    TForm1& form = harness.start().Form1;
    form.LoadLinkFile("C:\\JOB.LST");
    QStringList profiles;
    int rows = -1;
    bool sendEnabled = false;
    SendWindowWatch watch([&](SendWindow& window) {
        for (int i = 0; i < window.ProfileBox->count(); ++i)
            profiles << window.ProfileBox->itemText(i);
        rows = window.PreflightTable->rowCount();
        sendEnabled = window.SendButton->isEnabled();
    });

    form.ui().Send_machine->trigger();

    EXPECT_EQ(profiles, QStringList{QStringLiteral("SHARE (folder)")});
    EXPECT_EQ(rows, 3);
    EXPECT_TRUE(sendEnabled);
    EXPECT_TRUE(harness.dialogs.messages.empty());
}

// Sent with the real dialogs: the replace questions come up over the send's progress window and
// are answered with the keys, as is the end box; いいえ keeps the control's program.
TEST(SendCommand, realDialogs_replaceQuestionsOverTheProgressWindowAreAnsweredByTheUser)
{
    AppHarness harness(true);
    writeJobAndShare(harness);
    TForm1& form = harness.start().Form1;
    form.show();
    form.LoadLinkFile("C:\\JOB.LST");
    SendWindow window(form, *harness.services, settingsProfiles(*harness.services),
                      machineChannelMaker(*harness.services), &form);

    KeyboardUser user;
    user.actOn(QStringLiteral("SendWindow"), [](QWidget& shown) {
        auto* send = shown.findChild<QPushButton*>(QStringLiteral("SendButton"));
        ASSERT_NE(send, nullptr);
        ASSERT_TRUE(send->isEnabled());
        QTest::keyClick(&shown, Qt::Key_S, Qt::AltModifier);
    });
    user.answerBox(QStringLiteral("O1000.NC は既に有ります"), Qt::Key_Y);
    user.answerBox(QStringLiteral("O3000.NC は既に有ります"), Qt::Key_N);
    user.answerBox(QStringLiteral("機械へ送信しました。"), Qt::Key_Return);
    window.exec();

    EXPECT_TRUE(user.problems.isEmpty()) << user.problems.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(user.allStepsDone());
    EXPECT_EQ(harness.tree.read("c/OUT/O1000.NC"), harness.tree.read("c/NC/O1000.NC"));
    EXPECT_EQ(harness.tree.read("c/OUT/O2000.NC"), harness.tree.read("c/NC/O2000.NC"));
    EXPECT_EQ(harness.tree.read("c/OUT/O3000.NC"), "old 3000");
    ASSERT_EQ(user.boxTexts.size(), 3);
    // Both questions came while the progress window was up, and stood above it.
    for (int box : {0, 1})
        EXPECT_TRUE(user.windowsUnderBoxes[box].split(QLatin1Char(',')).contains("SendProgress"))
            << user.windowsUnderBoxes[box].toStdString();
    EXPECT_FALSE(window.isVisible());
}

} // namespace
} // namespace vorpel::test
