// The File menu's shortcut commands and the Help menu.
#include "tests/app/AppHarness.h"

#include "forms/AllCopy.h"
#include "platform/QtDialogs.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <cerrno>
#include <gtest/gtest.h>
#include <string>

namespace vorpel::test {
namespace {

// The user's folders, in the test's tree.
void userFoldersIn(AppHarness& harness, const std::string& home)
{
    harness.services->userFolders = {
        harness.hostPath(home + "/Desktop"), harness.hostPath(home + "/.local/share/applications"),
        harness.hostPath(home + "/.local/share/icons/hicolor/48x48/apps")};
}

TEST(ShellCommands, shortcutsGoToTheDesktopAndTheApplicationsFolder)
{
    AppHarness harness;
    harness.tree.mkdir("home/Desktop");
    userFoldersIn(harness, "home");
    TForm1& form = harness.start().Form1;

    form.DeskTop_setClick();
    form.DeskTop_setClick(); // a second time replaces the first
    form.SendTo_setClick();

    for (const char* written :
         {"home/Desktop/Vorpel.desktop", "home/.local/share/applications/vorpel.desktop"}) {
        const std::string entry = harness.tree.read(written);
        EXPECT_NE(entry.find("Type=Application"), std::string::npos) << written;
        EXPECT_NE(entry.find("Exec=\"" + harness.hostPath("bin/vorpel") + "\" %f"),
                  std::string::npos)
            << entry;
        EXPECT_NE(entry.find("Path=" + harness.hostPath("bin")), std::string::npos) << entry;
    }
    EXPECT_TRUE(harness.dialogs.messages.empty()); // these commands report nothing
}

TEST(ShellCommands, shortcutsNameTheProgramsIconByAPathThatExistsWithoutAnInstall)
{
    AppHarness harness;
    harness.tree.mkdir("home/Desktop");
    userFoldersIn(harness, "home");
    TForm1& form = harness.start().Form1;
    form.DeskTop_setClick();
    form.SendTo_setClick();

    const std::string desktop = harness.tree.read("home/Desktop/Vorpel.desktop");
    const std::string openWith = harness.tree.read("home/.local/share/applications/vorpel.desktop");
    const std::string iconLine =
        "Icon=" + harness.hostPath("home/.local/share/icons/hicolor/48x48/apps/vorpel.png") + "\n";
    for (const std::string* entry : {&desktop, &openWith})
        EXPECT_NE(entry->find(iconLine), std::string::npos) << *entry;
    const std::string icon =
        harness.tree.read("home/.local/share/icons/hicolor/48x48/apps/vorpel.png");
    EXPECT_EQ(icon.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
}

TEST(ShellCommands, theVersionBoxAndEveryWindowShowTheProgramsIcon)
{
    AppHarness harness;
    ProgramWindows& windows = harness.start();
    EXPECT_FALSE(windows.Form1.windowIcon().isNull());
    EXPECT_FALSE(windows.Form4->windowIcon().isNull());

    // The real about box, as the version command shows it: its icon comes from the program.
    QtDialogs dialogs;
    bool sawBox = false;
    QTimer::singleShot(0, [&sawBox] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        sawBox = true;
        EXPECT_FALSE(box->iconPixmap().isNull());
        box->reject();
    });
    dialogs.about(&windows.Form1, QStringLiteral("Morvane Ver1.03"), QStringLiteral("maker"));
    EXPECT_TRUE(sawBox);
}

TEST(ShellCommands, aShortcutThatCannotBeWrittenEndsSilently)
{
    AppHarness harness;
    harness.tree.write("home/Desktop", "a file where the desktop folder should be");
    userFoldersIn(harness, "home");
    TForm1& form = harness.start().Form1;
    form.DeskTop_setClick();
    EXPECT_TRUE(harness.dialogs.messages.empty());
    EXPECT_EQ(harness.tree.read("home/Desktop"), "a file where the desktop folder should be");
}

// The commands write through the program's own system calls: a full disk there leaves the old
// entry whole, and still nothing is reported.
TEST(ShellCommands, shortcutsWriteThroughTheProgramsSystemCalls)
{
    AppHarness harness;
    harness.tree.write("home/Desktop/Vorpel.desktop", "an older entry");
    userFoldersIn(harness, "home");
    TForm1& form = harness.start().Form1;
    harness.system.writeError = ENOSPC;
    form.DeskTop_setClick();
    EXPECT_TRUE(harness.dialogs.messages.empty());
    EXPECT_EQ(harness.tree.read("home/Desktop/Vorpel.desktop"), "an older entry");
    EXPECT_EQ(namesIn(harness.tree.root() / "home/Desktop"),
              std::vector<std::string>{"Vorpel.desktop"});
}

TEST(ShellCommands, helpMenuHandsTheAddressesToTheDesktopAndShowsTheVersion)
{
    AppHarness harness;
    TForm1& form = harness.start().Form1;
    form.Menu_hpClick();
    form.Menu_addClick();
    ASSERT_EQ(harness.shell.addresses.size(), 2u);
    EXPECT_FALSE(harness.shell.addresses[0].contains(QStringLiteral("://"))); // no scheme: https
    EXPECT_TRUE(harness.shell.addresses[1].startsWith(QStringLiteral("mailto:")));

    harness.dialogs.expectAbout();
    form.Menu_verClick();
    ASSERT_EQ(harness.dialogs.abouts.size(), 1u);
    EXPECT_EQ(harness.dialogs.abouts[0].first, QStringLiteral("Morvane Ver1.03"));
    EXPECT_FALSE(harness.dialogs.abouts[0].second.isEmpty());
    EXPECT_TRUE(harness.dialogs.allAnswersUsed());
}

} // namespace
} // namespace vorpel::test
