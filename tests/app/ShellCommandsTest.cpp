// The File menu's shortcut commands and the Help menu.
#include "tests/app/AppHarness.h"

#include "forms/CopyWindow.h"
#include "platform/QtDialogs.h"
#include "tests/support/qt/DesktopDatabase.h"

#include <QApplication>
#include <QMessageBox>
#include <QProcess>
#include <QTimer>
#include <cerrno>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>

namespace vorpel::test {
namespace {

// The user's folders, in the test's tree.
void userFoldersIn(AppHarness& harness, const std::string& home)
{
    // Assigning the whole set at once also replaces systemApplications and config, so a test that
    // needs those must set them after calling this.
    harness.services->userFolders = {
        harness.hostPath(home + "/Desktop"), harness.hostPath(home + "/.local/share/applications"),
        harness.hostPath(home + "/.local/share/icons/hicolor/48x48/apps")};
}

// Runs both shortcut commands into an empty user tree and holds the two entries to the same
// expectations, because only the place differs between them.
TEST(ShellCommands, shortcutsGoToTheDesktopAndTheApplicationsFolder)
{
    AppHarness harness;
    // Only the desktop folder is made beforehand. The applications folder does not exist yet, so
    // the second command has to create it before it can write its entry.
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
        // The quotes keep a program path with spaces in one argument, and %f is where the desktop
        // puts the single file being opened. Without %f, opening a list from the desktop would
        // start the program with no file.
        EXPECT_NE(entry.find("Exec=\"" + harness.hostPath("bin/vorpel") + "\" %f"),
                  std::string::npos)
            << entry;
        // Path is the working directory the desktop starts the program in.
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
    // The icon is given as an absolute path, so no icon theme lookup is needed. The closing
    // newline makes the match cover the end of the line too: a longer file name that only begins
    // like this one would fail.
    const std::string iconLine =
        "Icon=" + harness.hostPath("home/.local/share/icons/hicolor/48x48/apps/vorpel.png") + "\n";
    for (const std::string* entry : {&desktop, &openWith})
        EXPECT_NE(entry->find(iconLine), std::string::npos) << *entry;
    const std::string icon =
        harness.tree.read("home/.local/share/icons/hicolor/48x48/apps/vorpel.png");
    // Every PNG file begins with these eight bytes, so this shows that a real image was written
    // and not just a file of that name. A shorter or empty file gives a shorter string and fails
    // as well.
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
    // The timer has to be set before about() is called, because that call blocks in the box's own
    // event loop. The callback runs inside that loop, while the box is the active modal widget.
    QTimer::singleShot(0, [&sawBox] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        // The icon check lives in the callback and would be skipped unnoticed if no box came up,
        // so the flag is checked after about() returns.
        sawBox = true;
        EXPECT_FALSE(box->iconPixmap().isNull());
        // Closing the box ends its event loop. Without this, about() would wait for a user and the
        // test would hang.
        box->reject();
    });
    dialogs.about(&windows.Form1, QStringLiteral("Morvane Ver1.03"), QStringLiteral("maker"));
    EXPECT_TRUE(sawBox);
}

// What the desktop's own tool says is the user's program for link lists.
QString linkListProgram()
{
    // The child process inherits this process's environment, so the answer follows the desktop
    // folders in force for the test. If the tool cannot start, the result is empty and the
    // callers' comparisons fail.
    QProcess query;
    query.start(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("default"),
                                             QStringLiteral("text/x-vorpel-link-list")});
    query.waitForFinished();
    return QString::fromUtf8(query.readAllStandardOutput()).trimmed();
}

// A packaged Vorpel: its entry lies among the system's applications. "SendTo(送る)に登録"
// writes no second entry beside it; it makes the installed one the user's program for link
// lists, keeps the user's other choices, and says what it did.
TEST(ShellCommands, sendToWithAnInstalledEntry_makesItTheUsersProgramForLinkListsAndWritesNoEntry)
{
    DesktopDatabase desktop;
    // Both entries claim the link list type, so which of them is the default is decided by the
    // user's mimeapps.list and not by there being only one candidate.
    desktop.addRecordingEntry(DesktopDatabase::Folder::System, "vorpel.desktop",
                              "text/x-vorpel-link-list;");
    desktop.addRecordingEntry(DesktopDatabase::Folder::System, "lister.desktop",
                              "text/x-vorpel-link-list;");
    // The list holds one line the command must change, with another default before it and a second
    // section after it, so that damage to the neighbouring choices would show.
    const std::string others = "[Default Applications]\ntext/plain=editor.desktop\n"
                               "text/x-vorpel-link-list=lister.desktop\n\n"
                               "[Added Associations]\nimage/png=viewer.desktop;\n";
    desktop.tree().write("config/mimeapps.list", others);
    AppHarness harness;
    userFoldersIn(harness, "home");
    harness.services->userFolders.systemApplications = {desktop.host("system/applications")};
    harness.services->userFolders.config = desktop.configHome();
    TForm1& form = harness.start().Form1;
    // The starting point is checked with the desktop's own tool. If it did not name lister.desktop
    // here, the same question after the command would prove nothing.
    ASSERT_EQ(linkListProgram(), QStringLiteral("lister.desktop"));
    harness.dialogs.expectMessage(DialogButton::Ok);

    form.SendTo_setClick();

    // Not even the folder may appear: the command has to choose the installed entry before it
    // prepares any place for its own.
    EXPECT_FALSE(std::filesystem::exists(harness.tree.root() / "home/.local/share/applications"));
    const std::string list = desktop.tree().read("config/mimeapps.list");
    // The expected text runs from the section heading through both lines, so the new value must
    // stand where lister.desktop stood, directly after the untouched text/plain line.
    EXPECT_NE(list.find("[Default Applications]\ntext/plain=editor.desktop\n"
                        "text/x-vorpel-link-list=vorpel.desktop\n"),
              std::string::npos)
        << list;
    EXPECT_NE(list.find("[Added Associations]\nimage/png=viewer.desktop;\n"), std::string::npos)
        << list;
    // Asking the tool again shows that the rewritten file is understood by the desktop, which the
    // text comparisons alone cannot tell.
    EXPECT_EQ(linkListProgram(), QStringLiteral("vorpel.desktop"));
    ASSERT_EQ(harness.dialogs.messages.size(), 1u);
    const MessageRequest& box = harness.dialogs.messages[0];
    EXPECT_EQ(box.kind, MessageKind::SystemBox);
    EXPECT_EQ(box.caption, QStringLiteral("完了"));
    EXPECT_EQ(box.icon, MessageIcon::Information);
    EXPECT_TRUE(box.text.contains(QStringLiteral("Vorpel にしました。"))) << box.text.toStdString();
}

// A build run from its own folder has no installed entry: the command writes its own entry, as
// it always has, and changes no choice of the user's.
TEST(ShellCommands, sendToWithoutAnInstalledEntry_writesTheProgramsOwnEntry)
{
    DesktopDatabase desktop;
    // The system folder has an entry, but under another name and for another type, so finding some
    // installed entry must not be taken for finding the program's own.
    desktop.addRecordingEntry(DesktopDatabase::Folder::System, "other.desktop", "text/plain;");
    AppHarness harness;
    userFoldersIn(harness, "home");
    harness.services->userFolders.systemApplications = {desktop.host("system/applications")};
    harness.services->userFolders.config = desktop.configHome();
    TForm1& form = harness.start().Form1;

    form.SendTo_setClick();

    const std::string entry = harness.tree.read("home/.local/share/applications/vorpel.desktop");
    EXPECT_NE(entry.find("Exec=\"" + harness.hostPath("bin/vorpel") + "\" %f"), std::string::npos)
        << entry;
    // The file did not exist before, so its absence shows that no default was recorded.
    EXPECT_FALSE(std::filesystem::exists(desktop.tree().root() / "config/mimeapps.list"));
    EXPECT_TRUE(harness.dialogs.messages.empty());
}

TEST(ShellCommands, aShortcutThatCannotBeWrittenEndsSilently)
{
    AppHarness harness;
    // A regular file stands under the folder's name, so nothing can be created beneath it, whoever
    // runs the test, root included. Permissions alone would not stop root.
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
    // Set after the start, so that only the command and not the start-up meets the full disk.
    harness.system.writeError = ENOSPC;
    form.DeskTop_setClick();
    EXPECT_TRUE(harness.dialogs.messages.empty());
    EXPECT_EQ(harness.tree.read("home/Desktop/Vorpel.desktop"), "an older entry");
    // The folder must hold the old entry alone: a half-written temporary file left beside it would
    // show up as a second name.
    EXPECT_EQ(namesIn(harness.tree.root() / "home/Desktop"),
              std::vector<std::string>{"Vorpel.desktop"});
}

TEST(ShellCommands, helpMenuHandsTheAddressesToTheDesktopAndShowsTheVersion)
{
    AppHarness harness;
    TForm1& form = harness.start().Form1;
    form.Menu_hpClick();
    form.Menu_addClick();
    // The addresses are kept in call order: index 0 comes from Menu_hpClick and index 1 from
    // Menu_addClick.
    ASSERT_EQ(harness.shell.addresses.size(), 2u);
    EXPECT_FALSE(harness.shell.addresses[0].contains(QStringLiteral("://"))); // no scheme: https
    EXPECT_TRUE(harness.shell.addresses[1].startsWith(QStringLiteral("mailto:")));

    // The scripted answer has to be queued before the command asks for the box. The last check of
    // this test shows that it was used up.
    harness.dialogs.expectAbout();
    form.Menu_verClick();
    ASSERT_EQ(harness.dialogs.abouts.size(), 1u);
    EXPECT_EQ(harness.dialogs.abouts[0].first, QStringLiteral("Morvane Ver1.03"));
    EXPECT_FALSE(harness.dialogs.abouts[0].second.isEmpty());
    EXPECT_TRUE(harness.dialogs.allAnswersUsed());
}

} // namespace
} // namespace vorpel::test
