/*
 * Writes desktop entries into temporary folders with writeShortcut and checks their content, file
 * modes and leftovers, for both the desktop and the "open with" kind. One group goes as far as
 * running the Exec line through a real shell, to see which arguments reach the program. Another
 * makes single system calls fail through FaultySystemCalls and expects the old entry to survive.
 * The rest checks how folders are found from environment variables, which are changed for one test
 * and then put back.
 */
#include "platform/Shortcuts.h"

#include "tests/support/FaultySystemCalls.h"
#include "tests/support/TempTree.h"
#include "tests/support/qt/DesktopDatabase.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace vorpel {
namespace {

namespace fs = std::filesystem;
using test::TempTree;

using test::modeOf;
using test::namesIn;

// Gives the raw text after "key=", with escapes left in. The search starts at a newline, so "Path"
// is not found inside a longer key, but a key on the very first line is not found either. A
// missing key and an empty value both give an empty string.
std::string valueOf(const std::string& entry, const std::string& key)
{
    const std::size_t start = entry.find("\n" + key + "=");
    if (start == std::string::npos)
        return {};
    // Skips the newline, the key and the equals sign. For "\nPath=/new\n" found at 0 that is 0 + 4
    // + 2 = 6, the slash. Without a closing newline, substr simply runs to the end of the text.
    const std::size_t from = start + key.size() + 2;
    return entry.substr(from, entry.find('\n', from) - from);
}

// A string value with the desktop-entry escapes (\s \n \t \r \\) undone.
std::string unescaped(const std::string& value)
{
    std::string text;
    for (std::size_t i = 0; i < value.size(); ++i) {
        // A backslash at the very end has nothing to escape and is kept as it is.
        if (value[i] == '\\' && i + 1 < value.size()) {
            const char next = value[++i];
            // The last branch also handles the doubled backslash: the second one stands for
            // itself.
            text += next == 's' ? ' '
                : next == 'n'   ? '\n'
                : next == 't'   ? '\t'
                : next == 'r'   ? '\r'
                                : next;
        } else {
            text += value[i];
        }
    }
    return text;
}

// What a launcher makes of an Exec value: the string escapes undone, "%%" turned into "%", and
// "%f" into the chosen file; the result is then read by the shell's quoting rules, which the
// desktop-entry rules follow.
std::string commandLineOf(const std::string& exec, const std::string& chosenFile)
{
    // The string escapes have to go first, as a backslash passes through two layers. Four in the
    // file become two here, and the shell turns those into one inside double quotes.
    const std::string text = unescaped(exec);
    std::string expanded;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 1 < text.size()) {
            const char code = text[++i];
            // The single quotes keep the file one shell word, as long as its path holds no single
            // quote. Any other code just loses its percent sign: "%%" gives "%", but a "%u" that
            // was not escaped gives "u" and so a wrong program path.
            expanded += code == 'f' ? "'" + chosenFile + "'" : std::string(1, code);
        } else {
            expanded += text[i];
        }
    }
    return expanded;
}

// The tree must be declared before the folders, whose initializer uses it. The desktop folder is
// created here while the applications folder is only named, so an "open with" write has to create
// it.
struct Folders {
    PosixSystemCalls system;
    TempTree tree;
    ShortcutFolders folders{tree.mkdir("Desktop").string(),
                            (tree.root() / "share" / "applications").string()};
};

class ShortcutLaunch : public ::testing::TestWithParam<const char*> {};

// The parameter is the name of the program's folder. A small shell script plays the program and
// writes down its argument count, then each argument on its own line, so a correct launch leaves
// "1" and the chosen file.
TEST_P(ShortcutLaunch, entryRunsOnlyTheProgramWithTheChosenFileAsItsOneArgument)
{
    Folders f;
    const fs::path programFolder = f.tree.mkdir(std::string("programs/") + GetParam());
    const fs::path program = programFolder / "vorpel";
    f.tree.write(fs::relative(program, f.tree.root()).string(),
                 "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > \"$VORPEL_ARGS\"\n");
    // The shell can start the script only if it has the execute bit.
    fs::permissions(program, fs::perms::owner_all);

    ASSERT_TRUE(writeShortcut(f.system, f.folders, ShortcutKind::Desktop, "Vorpel.lnk",
                              programFolder.string(), program.string(),
                              "/usr/share/icons/vorpel.png"));
    const std::string entry = f.tree.read("Desktop/Vorpel.desktop");
    const fs::path chosen = f.tree.write("work/O9500.LST", "FILE=C:\\A.NC\r\n");
    const fs::path args = f.tree.root() / "args.txt";

    QProcess shell;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The output file travels in the environment, so that the argument list holds nothing but what
    // the Exec line put there.
    environment.insert("VORPEL_ARGS", QString::fromStdString(args.string()));
    shell.setProcessEnvironment(environment);
    // A "touch INJECTED" that ran from a folder name would leave its file here, which is where the
    // check below looks.
    shell.setWorkingDirectory(QString::fromStdString(f.tree.root().string()));
    shell.start(
        "/bin/sh",
        {"-c", QString::fromStdString(commandLineOf(valueOf(entry, "Exec"), chosen.string()))});
    ASSERT_TRUE(shell.waitForFinished(30000));
    EXPECT_EQ(shell.exitCode(), 0) << shell.readAllStandardError().toStdString();

    EXPECT_EQ(f.tree.read("args.txt"), "1\n" + chosen.string() + "\n");
    EXPECT_FALSE(fs::exists(f.tree.root() / "INJECTED")) << "a folder name ran as a command";
    EXPECT_EQ(unescaped(valueOf(entry, "Path")), programFolder.string());
}

// Each name but the first puts a strain on one of the layers: blanks, quotes, command substitution
// and semicolons on the shell, the backslash on both levels of escaping, percent signs on the
// field codes, and the last on bytes outside ASCII.
INSTANTIATE_TEST_SUITE_P(ProgramFolders, ShortcutLaunch,
                         ::testing::Values("plain", "my NC tools",
                                           "a\"b$(touch INJECTED)`touch INJECTED`c",
                                           "it's; touch INJECTED", "back\\slash", "100%f %u",
                                           "\xE5\xB7\xA5\xE5\x85\xB7" /* UTF-8 "工具" */));

TEST(WriteShortcut, desktopTakesTheLinkNameAndOpenWithTheInstalledEntrysId)
{
    Folders f;
    ASSERT_TRUE(writeShortcut(f.system, f.folders, ShortcutKind::Desktop, "Vorpel.lnk", "/opt/v",
                              "/opt/v/vorpel", "/i.png"));
    ASSERT_TRUE(writeShortcut(f.system, f.folders, ShortcutKind::OpenWith, "Vorpel.lnk", "/opt/v",
                              "/opt/v/vorpel", "/i.png"));

    EXPECT_EQ(namesIn(f.folders.desktop), std::vector<std::string>{"Vorpel.desktop"});
    // The cache through which file managers offer the entry for link files.
    EXPECT_EQ(namesIn(f.folders.applications),
              (std::vector<std::string>{"mimeinfo.cache", "vorpel.desktop"}));
    // The cache line ties the link list's type to the entry's file name, ending in a semicolon as
    // list values do.
    EXPECT_NE(f.tree.read("share/applications/mimeinfo.cache")
                  .find("text/x-vorpel-link-list=vorpel.desktop;"),
              std::string::npos);
    // Launchers trust only executable entries on the desktop; menu entries need no execute bit.
    EXPECT_EQ(modeOf(fs::path(f.folders.desktop) / "Vorpel.desktop"), 0755u);
    EXPECT_EQ(modeOf(fs::path(f.folders.applications) / "vorpel.desktop"), 0644u);
    const std::string entry = f.tree.read("share/applications/vorpel.desktop");
    EXPECT_EQ(valueOf(entry, "Name"), "Vorpel");
    EXPECT_EQ(valueOf(entry, "Icon"), "/i.png");
    EXPECT_EQ(valueOf(entry, "Type"), "Application");
    EXPECT_EQ(valueOf(entry, "MimeType"), "text/x-vorpel-link-list;");
    // It takes the installed entry's place for this user, menus included.
    EXPECT_EQ(valueOf(entry, "NoDisplay"), "");
}

TEST(WriteShortcut, secondWriteReplacesTheFirstAndLeavesNoTemporaryFile)
{
    Folders f;
    ASSERT_TRUE(writeShortcut(f.system, f.folders, ShortcutKind::Desktop, "Vorpel.lnk", "/old",
                              "/old/vorpel", "/old.png"));
    ASSERT_TRUE(writeShortcut(f.system, f.folders, ShortcutKind::Desktop, "Vorpel.lnk", "/new",
                              "/new/vorpel", "/new.png"));

    // The whole folder is listed, so a temporary file under any name would show up here.
    EXPECT_EQ(namesIn(f.folders.desktop), std::vector<std::string>{"Vorpel.desktop"});
    const std::string entry = f.tree.read("Desktop/Vorpel.desktop");
    // The program stands in double quotes and "%f" outside them, so that the chosen file becomes
    // an argument of its own.
    EXPECT_EQ(valueOf(entry, "Exec"), "\"/new/vorpel\" %f");
    EXPECT_EQ(valueOf(entry, "Path"), "/new");
}

TEST(WriteShortcut, missingApplicationsFolderIsCreatedButAMissingDesktopIsAFailure)
{
    TempTree tree;
    PosixSystemCalls system;
    // None of the three levels exists yet, so the parents have to be created as well.
    const ShortcutFolders folders{(tree.root() / "NoDesktop").string(),
                                  (tree.root() / "a" / "b" / "apps").string()};
    EXPECT_FALSE(writeShortcut(system, folders, ShortcutKind::Desktop, "Vorpel.lnk", "/w",
                               "/w/vorpel", "/i.png"));
    EXPECT_FALSE(fs::exists(folders.desktop));
    EXPECT_TRUE(writeShortcut(system, folders, ShortcutKind::OpenWith, "Vorpel.lnk", "/w",
                              "/w/vorpel", "/i.png"));
    EXPECT_TRUE(fs::is_regular_file(fs::path(folders.applications) / "vorpel.desktop"));
}

TEST(WriteShortcut, folderBehindARegularFileFailsWithoutWritingAnything)
{
    TempTree tree;
    PosixSystemCalls system;
    // A regular file stands where a parent folder is needed, so nothing can be created below it,
    // not even by root.
    tree.write("file", "not a folder");
    const ShortcutFolders folders{(tree.root() / "file" / "Desktop").string(),
                                  (tree.root() / "file" / "applications").string()};
    EXPECT_FALSE(writeShortcut(system, folders, ShortcutKind::Desktop, "Vorpel.lnk", "/w",
                               "/w/vorpel", "/i.png"));
    EXPECT_FALSE(writeShortcut(system, folders, ShortcutKind::OpenWith, "Vorpel.lnk", "/w",
                               "/w/vorpel", "/i.png"));
    EXPECT_EQ(namesIn(tree.root()), std::vector<std::string>{"file"});
    EXPECT_EQ(tree.read("file"), "not a folder");
}

TEST(WriteShortcut, badLinkNamesAndKindsWriteNothing)
{
    Folders f;
    // The first two leave no name once the extension is gone; the other two hold a slash and would
    // lead out of the desktop folder itself.
    for (const char* name : {"", ".lnk", "../Vorpel.lnk", "sub/Vorpel.lnk"})
        EXPECT_FALSE(
            writeShortcut(f.system, f.folders, ShortcutKind::Desktop, name, "/w", "/w/v", "/i.png"))
            << name;
    EXPECT_FALSE(writeShortcut(f.system, f.folders, static_cast<ShortcutKind>(3), "Vorpel.lnk",
                               "/w", "/w/v", "/i.png"));
    EXPECT_TRUE(namesIn(f.folders.desktop).empty());
    // Only the desktop folder may be there: no entry written one level up by "../", and no
    // applications folder made for the refused kind.
    EXPECT_EQ(namesIn(f.tree.root()), std::vector<std::string>{"Desktop"});
}

// The failures root cannot be stopped by: a full disk, an I/O error, a rename refused.
struct FailureCase {
    // Becomes the last part of the test's name, so it must be unique and hold only letters, digits
    // or underscores.
    const char* what;
    // Points to the FaultySystemCalls field that holds the error for one call, so the same test
    // body can break a different call each time.
    int test::FaultySystemCalls::*call;
};

class ShortcutFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(ShortcutFailure, failedWriteKeepsTheOldEntryWholeAndRemovesTheTemporary)
{
    Folders f;
    // The first write goes through the working system calls, so that there is an old entry to
    // lose.
    ASSERT_TRUE(writeShortcut(f.system, f.folders, ShortcutKind::Desktop, "Vorpel.lnk", "/old",
                              "/old/vorpel", "/old.png"));
    const std::string old = f.tree.read("Desktop/Vorpel.desktop");

    test::FaultySystemCalls system;
    // Only the chosen call gets an error; the fields of the other calls stay as they were
    // constructed.
    system.*(GetParam().call) = EIO;
    EXPECT_FALSE(writeShortcut(system, f.folders, ShortcutKind::Desktop, "Vorpel.lnk", "/new",
                               "/new/vorpel", "/new.png"));
    EXPECT_EQ(f.tree.read("Desktop/Vorpel.desktop"), old);
    EXPECT_EQ(namesIn(f.folders.desktop), std::vector<std::string>{"Vorpel.desktop"});
}

// The cases cover the steps from filling the temporary file to renaming it over the entry. A
// failure at any of them must have the same outcome: false, the old bytes and no extra file.
INSTANTIATE_TEST_SUITE_P(
    Calls, ShortcutFailure,
    ::testing::Values(FailureCase{"write", &test::FaultySystemCalls::writeError},
                      FailureCase{"mode", &test::FaultySystemCalls::changeModeError},
                      FailureCase{"sync", &test::FaultySystemCalls::syncError},
                      FailureCase{"close", &test::FaultySystemCalls::closeError},
                      FailureCase{"rename", &test::FaultySystemCalls::renameError}),
    [](const auto& testCase) { return std::string(testCase.param.what); });

TEST(WriteShortcut, writesInShortPiecesWhenTheSystemTakesFewBytesAtATime)
{
    Folders f;
    test::FaultySystemCalls system;
    // A write may take fewer bytes than it was offered, so the writer has to go on from where it
    // stopped. At 7 bytes a time, a text of 20 bytes needs three calls: 7, 7 and 6.
    system.writeChunk = 7;
    ASSERT_TRUE(writeShortcut(system, f.folders, ShortcutKind::OpenWith, "Vorpel.lnk", "/w",
                              "/w/vorpel", "/i.png"));
    // The same entry written without the limit, in a tree of its own. The two can be compared byte
    // for byte because both get the same arguments.
    Folders reference;
    ASSERT_TRUE(writeShortcut(reference.system, reference.folders, ShortcutKind::OpenWith,
                              "Vorpel.lnk", "/w", "/w/vorpel", "/i.png"));
    EXPECT_EQ(f.tree.read("share/applications/vorpel.desktop"),
              reference.tree.read("share/applications/vorpel.desktop"));
}

TEST(WriteShortcut, anEntryInTheWayThatIsAFolderIsLeftAloneAndTheWriteFails)
{
    Folders f;
    // A folder already has the entry's name, and a file cannot be renamed over a folder.
    f.tree.write("Desktop/Vorpel.desktop/keep.txt", "mine");
    EXPECT_FALSE(writeShortcut(f.system, f.folders, ShortcutKind::Desktop, "Vorpel.lnk", "/w",
                               "/w/vorpel", "/i.png"));
    EXPECT_EQ(f.tree.read("Desktop/Vorpel.desktop/keep.txt"), "mine");
    // The refused write must not leave its temporary file beside the folder either.
    EXPECT_EQ(namesIn(f.folders.desktop), std::vector<std::string>{"Vorpel.desktop"});
}

TEST(ShortcutFileName, replacesTheLinkExtensionInAnyCase)
{
    EXPECT_EQ(shortcutFileName("Vorpel.lnk"), "Vorpel.desktop");
    EXPECT_EQ(shortcutFileName("Vorpel.LNK"), "Vorpel.desktop");
    EXPECT_EQ(shortcutFileName("Vorpel"), "Vorpel.desktop");
    // Only an extension at the very end is replaced; one in the middle belongs to the name.
    EXPECT_EQ(shortcutFileName("a.lnk.txt"), "a.lnk.txt.desktop");
}

// Sets environment variables for one test and puts the old values back.
class EnvironmentOverride {
public:
    void set(const char* name, const std::string& value)
    {
        const char* old = std::getenv(name);
        // The old value is copied before the change, since setenv may invalidate the pointer that
        // getenv gave. An empty optional records that the variable was not set, which differs from
        // being set to an empty text.
        saved_.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
        ::setenv(name, value.c_str(), 1);
    }
    void unset(const char* name)
    {
        const char* old = std::getenv(name);
        saved_.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
        ::unsetenv(name);
    }
    ~EnvironmentOverride()
    {
        // Goes backwards, so that a variable changed twice ends with its first value. Changed from
        // "a" to "b" to "c", it has "a" and "b" saved, and is put back to "b", then "a".
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->second)
                ::setenv(it->first.c_str(), it->second->c_str(), 1);
            else
                ::unsetenv(it->first.c_str());
        }
    }

private:
    // Names with their old values, in the order of the changes; a name appears once for each
    // change.
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST(ShortcutFolders, userDirsFileAndDataHomeNameTheFolders)
{
    TempTree tree;
    // Declared after the tree, so the variables are back to normal before the tree they point into
    // is destroyed.
    EnvironmentOverride environment;
    environment.set("HOME", tree.root().string());
    environment.set("XDG_CONFIG_HOME", (tree.root() / "config").string());
    environment.set("XDG_DATA_HOME", (tree.root() / "data").string());
    tree.mkdir("Schreibtisch");
    // The desktop's name differs from the default, and "$HOME" has to be expanded for the check
    // below to hold.
    tree.write("config/user-dirs.dirs", "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n");

    const ShortcutFolders folders = ShortcutFolders::forCurrentUser();
    EXPECT_EQ(folders.desktop, (tree.root() / "Schreibtisch").string());
    EXPECT_EQ(folders.applications, (tree.root() / "data" / "applications").string());
}

TEST(ShortcutFolders, withoutUserDirsFileOrDataHomeTheHomeFoldersAreUsed)
{
    TempTree tree;
    EnvironmentOverride environment;
    environment.set("HOME", tree.root().string());
    // Points to a folder that holds no user-dirs file, so that the one of whoever runs the test is
    // not read.
    environment.set("XDG_CONFIG_HOME", (tree.root() / "config").string());
    // A value inherited from the environment would otherwise decide the applications folder.
    environment.unset("XDG_DATA_HOME");

    const ShortcutFolders folders = ShortcutFolders::forCurrentUser();
    EXPECT_EQ(folders.desktop, (tree.root() / "Desktop").string());
    EXPECT_EQ(folders.applications, (tree.root() / ".local" / "share" / "applications").string());
}

// The installed entry is the one in the system's folders ($XDG_DATA_DIRS): an entry the user
// wrote (an older "SendTo(送る)に登録") does not make the program count as installed.
TEST(InstalledEntry, isLookedForInTheSystemsApplicationFoldersOnly)
{
    // Has to exist before forCurrentUser is called, because the folders that call finds are
    // expected to be those of this database.
    test::DesktopDatabase desktop;
    desktop.addRecordingEntry(test::DesktopDatabase::Folder::User, "vorpel.desktop",
                              "text/x-vorpel-link-list;");
    ShortcutFolders folders = ShortcutFolders::forCurrentUser();
    EXPECT_EQ(folders.systemApplications,
              std::vector<std::string>{desktop.host("system/applications")});
    EXPECT_EQ(folders.config, desktop.configHome());
    // The user's own entry is already in place here, and still nothing counts as installed.
    EXPECT_EQ(installedEntryFile(folders), "");

    const std::string installed = desktop.addRecordingEntry(
        test::DesktopDatabase::Folder::System, "vorpel.desktop", "text/x-vorpel-link-list;");
    EXPECT_EQ(installedEntryFile(folders), installed);
    // The installed entry is still on disk, but with no system folders to look in it is no longer
    // found: the search goes by this list.
    folders.systemApplications.clear();
    EXPECT_EQ(installedEntryFile(folders), "");
}

} // namespace
} // namespace vorpel
