#include "system/FileNamespace.h"

#include "system/Cp932Codec.h"
#include "system/UnusablePathError.h"
#include "tests/support/FaultySystemCalls.h"
#include "tests/support/TempTree.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <sys/stat.h>

namespace vorpel {
namespace {

namespace fs = std::filesystem;

// Program paths in the tests are written in UTF-8 for reading and turned into code page 932.
std::string sjis(const std::string& utf8)
{
    const std::optional<std::string> bytes = utf8ToCp932(utf8);
    if (!bytes)
        throw std::runtime_error("test text not in code page 932: " + utf8);
    return *bytes;
}

// C: is the temporary tree; D: is mapped to a folder that does not exist.
class FileNamespaceTest : public ::testing::Test {
protected:
    FileNamespaceTest() : files(makeDrives(), system) {}

    DriveMap makeDrives() const
    {
        DriveMap drives;
        drives.set('C', tree.root().string());
        drives.set('D', (tree.root() / "no-such-folder").string());
        return drives;
    }
    std::string host(const std::string& relative) const
    {
        return relative.empty() ? tree.root().string() : (tree.root() / relative).string();
    }

    test::TempTree tree;
    test::FaultySystemCalls system;
    FileNamespace files;
};

struct ResolveCase {
    const char* programPath; // UTF-8, converted to code page 932
    const char* expected;    // relative host path, nullptr when nothing is named
};

void PrintTo(const ResolveCase& c, std::ostream* out)
{
    *out << c.programPath;
}

class FileNamespaceResolveTest
    : public FileNamespaceTest,
      public ::testing::WithParamInterface<std::tuple<ResolveCase, bool>> {
protected:
    void SetUp() override
    {
        tree.write("NC/A.NC", "a");
        tree.write("NC/O9500", "o");
        tree.write("NC/SUB/C.NC", "c");
        tree.write("表示/b.nc", "b");   // 表 is 0x95 0x5C in code page 932
        tree.write("ａｂｃ/x.nc", "x"); // full-width small letters
        tree.write("ソフト/y.nc", "y"); // ソ is 0x83 0x5C
        tree.write("NC/表", "t");       // a name whose last byte is 0x5C
    }
};

// Each path is looked up once without and once with the per-command cache: both must agree.
TEST_P(FileNamespaceResolveTest, resolve_mapsProgramPathsTheWayWindowsWould)
{
    const auto& [testCase, cached] = GetParam();
    std::optional<FileNamespace::CacheScope> scope;
    if (cached)
        scope.emplace(files);
    const std::optional<std::string> resolved = files.resolve(sjis(testCase.programPath));
    if (testCase.expected == nullptr)
        EXPECT_EQ(resolved, std::nullopt);
    else
        EXPECT_EQ(resolved, std::optional<std::string>(host(testCase.expected)));
}

const ResolveCase kResolveCases[] = {
    {"C:\\NC\\A.NC", "NC/A.NC"},
    {"c:\\nc\\a.nc", "NC/A.NC"},
    {"C:/NC/A.NC", "NC/A.NC"},
    {"C:\\NC/A.NC", "NC/A.NC"},
    {"C:\\\\NC\\\\\\A.NC", "NC/A.NC"},
    {"C:\\NC\\A.NC ", "NC/A.NC"},
    {"C:\\NC\\A.NC. . ", "NC/A.NC"},
    {"C:\\NC\\O9500.", "NC/O9500"},
    {"C:\\NC.\\A.NC", "NC/A.NC"},
    {"C:\\NC..\\A.NC", nullptr}, // only one final dot of a folder name goes
    {"C:\\NC \\A.NC", nullptr},  // a folder name keeps its trailing blank
    {"C:\\NC\\ A.NC", nullptr},  // leading blanks are significant
    {" C:\\NC\\A.NC", nullptr},
    {"C:\\NC\\SUB\\..\\A.NC", "NC/A.NC"},
    {"C:\\NC\\.\\SUB\\.\\C.NC", "NC/SUB/C.NC"},
    {"C:\\..\\..\\NC\\A.NC", "NC/A.NC"},      // ".." stops at the drive's root
    {"C:\\MISSING\\..\\NC\\A.NC", "NC/A.NC"}, // folded before the disk is looked at
    {"C:\\NC\\SUB", "NC/SUB"},
    {"C:\\NC\\SUB\\", "NC/SUB"},
    {"C:\\NC\\A.NC\\", nullptr}, // a trailing separator asks for a folder
    {"C:\\NC\\表", "NC/表"},
    {"C:\\", ""},
    {"C:", ""},
    {"C:\\NC\\MISSING.NC", nullptr},
    {"C:\\NC\\A.NC\\X", nullptr},
    {"D:\\NC\\A.NC", nullptr}, // drive mapped to a folder that does not exist
    {"Q:\\NC\\A.NC", nullptr}, // drive without a folder
    {"\\\\server\\share\\A.NC", nullptr},
    {"", nullptr},
    {"C:\\表示\\B.NC", "表示/b.nc"},
    {"C:\\表示\\b.nc", "表示/b.nc"},
    {"C:\\ソフト\\Y.NC", "ソフト/y.nc"},
    {"C:\\ＡＢＣ\\X.NC", "ａｂｃ/x.nc"},
};

INSTANTIATE_TEST_SUITE_P(Table, FileNamespaceResolveTest,
                         ::testing::Combine(::testing::ValuesIn(kResolveCases), ::testing::Bool()));

TEST_F(FileNamespaceTest, resolve_nulInPath_namesNothing)
{
    tree.write("A.NC", "a");
    EXPECT_EQ(files.resolve(std::string("C:\\A.NC\0X", 9)), std::nullopt);
}

TEST_F(FileNamespaceTest, resolve_exactSpellingWinsOverOtherCases)
{
    tree.write("nc/a.nc", "1");
    tree.write("nc/A.NC", "2");
    tree.write("nc/A.nc", "3");
    for (const bool cached : {false, true}) {
        std::optional<FileNamespace::CacheScope> scope;
        if (cached)
            scope.emplace(files);
        SCOPED_TRACE(cached ? "cached" : "uncached");
        EXPECT_EQ(files.resolve("C:\\nc\\A.nc"), host("nc/A.nc"));
        EXPECT_EQ(files.resolve("C:\\nc\\a.nc"), host("nc/a.nc"));
        // No exact spelling: the first of the host names in byte order.
        EXPECT_EQ(files.resolve("C:\\NC\\a.Nc"), host("nc/A.NC"));
    }
}

TEST_F(FileNamespaceTest, resolve_hostAbsolutePathsWithEitherSeparator)
{
    tree.write("NC/A.NC", "a");
    std::string backslashed = tree.root().string();
    for (char& c : backslashed) {
        if (c == '/')
            c = '\\';
    }
    EXPECT_EQ(files.resolve(tree.root().string() + "/nc/a.nc"), host("NC/A.NC"));
    EXPECT_EQ(files.resolve(backslashed + "\\NC\\A.NC"), host("NC/A.NC"));
}

TEST_F(FileNamespaceTest, resolve_relativePathStartsAtCurrentFolder)
{
    tree.write("NC/SUB/C.NC", "c");
    tree.write("NC/A.NC", "a");
    system.currentFolderOverride = host("NC");
    EXPECT_EQ(files.resolve("sub\\c.nc"), host("NC/SUB/C.NC"));
    EXPECT_EQ(files.resolve("SUB\\..\\a.nc"), host("NC/A.NC"));
    EXPECT_EQ(files.resolve(".\\A.NC"), host("NC/A.NC"));
    EXPECT_EQ(files.resolve("..\\NC\\A.NC"), host("NC/A.NC"));
}

TEST_F(FileNamespaceTest, resolve_hostNameOutsideCodePage932_matchesOnlyItsOwnBytes)
{
    tree.write("NC/é.nc", "e");
    // "é" is no code page 932 character: the program can only name the file by its exact bytes.
    EXPECT_EQ(files.resolve("C:\\NC\\é.nc"), host("NC/é.nc"));
    EXPECT_EQ(files.resolve("C:\\NC\\É.NC"), std::nullopt);
}

TEST_F(FileNamespaceTest, isFile_onlyRegularFilesCountAfterFollowingLinks)
{
    tree.write("NC/A.NC", "a");
    tree.mkdir("NC/FOLDER.NC");
    fs::create_symlink(host("NC/A.NC"), host("NC/LINK.NC"));
    fs::create_symlink(host("NC/GONE.NC"), host("NC/DANGLING.NC"));
    fs::create_directory_symlink(host("NC"), host("LINKED"));

    EXPECT_TRUE(files.isFile("C:\\NC\\A.NC"));
    EXPECT_FALSE(files.isFile("C:\\NC\\FOLDER.NC"));
    EXPECT_TRUE(files.isFile("C:\\NC\\link.nc"));
    EXPECT_FALSE(files.isFile("C:\\NC\\DANGLING.NC"));
    EXPECT_TRUE(files.isFile("C:\\linked\\a.nc"));
    EXPECT_FALSE(files.isFile("C:\\NC\\MISSING.NC"));
    EXPECT_FALSE(files.isFile("Q:\\NC\\A.NC"));

    EXPECT_TRUE(files.isFolder("C:\\NC\\FOLDER.NC"));
    EXPECT_TRUE(files.isFolder("C:\\LINKED"));
    EXPECT_FALSE(files.isFolder("C:\\NC\\A.NC"));
}

// The scan asks once for the file and where it lies: the answer is isFile's, the place resolve's,
// inside a command's cache and outside it.
TEST_F(FileNamespaceTest, resolveFile_answersAsIsFileAndResolveTogether)
{
    tree.write("NC/A.NC", "a");
    tree.mkdir("NC/FOLDER.NC");
    fs::create_symlink(host("NC/A.NC"), host("NC/LINK.NC"));
    fs::create_symlink(host("NC/GONE.NC"), host("NC/DANGLING.NC"));
    fs::create_directory_symlink(host("NC"), host("LINKED"));
    const char* const paths[] = {"C:\\NC\\A.NC",       "c:\\nc\\a.nc",        "C:\\NC\\FOLDER.NC",
                                 "C:\\NC\\link.nc",    "C:\\NC\\DANGLING.NC", "C:\\linked\\a.nc",
                                 "C:\\NC\\MISSING.NC", "C:\\NC\\A.NC\\",      "Q:\\NC\\A.NC"};
    for (const bool cached : {false, true}) {
        std::optional<FileNamespace::CacheScope> scope;
        if (cached)
            scope.emplace(files);
        for (const char* path : paths) {
            SCOPED_TRACE(std::string(path) + (cached ? " (cached)" : ""));
            const std::optional<std::string> expected =
                files.isFile(path) ? files.resolve(path) : std::nullopt;
            EXPECT_EQ(files.resolveFile(path), expected);
        }
    }
    EXPECT_EQ(files.resolveFile("c:\\nc\\a.nc"), host("NC/A.NC"));
}

TEST_F(FileNamespaceTest, hostPathForCreate_resolvesExistingPartAndKeepsTheRestAsWritten)
{
    tree.mkdir("NC/Out");
    EXPECT_EQ(files.hostPathForCreate("c:\\nc\\OUT\\PART."), host("NC/Out/PART"));
    EXPECT_EQ(files.hostPathForCreate("C:\\NC\\New.\\Sub\\x.nc "), host("NC/New/Sub/x.nc"));
    EXPECT_EQ(files.hostPathForCreate(sjis("C:\\nc\\表示\\結合.NC")), host("NC/表示/結合.NC"));
    EXPECT_EQ(files.hostPathForCreate("C:\\NC\\OUT\\..\\J.NC"), host("NC/J.NC"));
    EXPECT_EQ(files.hostPathForCreate("Q:\\J.NC"), std::nullopt);
    EXPECT_EQ(files.hostPathForCreate("\\\\server\\share\\J.NC"), std::nullopt);
}

TEST_F(FileNamespaceTest, hostPathForCreate_existingFileKeepsItsSpelling)
{
    tree.write("NC/Part.nc", "old");
    EXPECT_EQ(files.hostPathForCreate("C:\\NC\\PART.NC"), host("NC/Part.nc"));
}

TEST_F(FileNamespaceTest, cacheScope_readsEachFolderOnceForManyLookups)
{
    tree.write("NC/A.NC", "a");
    tree.write("NC/B.NC", "b");
    tree.write("OTHER/C.NC", "c");
    {
        FileNamespace::CacheScope scope(files);
        FileNamespace::CacheScope nested(files);
        for (int i = 0; i < 200; ++i) {
            EXPECT_TRUE(files.isFile("c:\\nc\\a.nc"));
            EXPECT_TRUE(files.isFile("C:\\NC\\B.NC"));
            EXPECT_FALSE(files.isFile("c:\\nc\\missing.nc"));
            EXPECT_TRUE(files.isFile("c:\\other\\c.nc"));
        }
        EXPECT_EQ(system.listFolderCalls, 3); // root, NC, OTHER
    }
    // The scope has ended: a new file is seen at once.
    tree.write("NC/D.NC", "d");
    EXPECT_TRUE(files.isFile("c:\\nc\\d.nc"));
}

// Inside a command's cache the folder listing tells a regular file or a folder without a stat;
// a symbolic link (followed to what it names), anything else, and a listing that tells no kinds
// are asked with a stat. Every answer is the one an uncached lookup gives.
TEST_F(FileNamespaceTest, cachedLookup_answersAsTheUncachedOne_statOnlyWhatTheListingLeavesOpen)
{
    tree.write("NC/FILE.NC", "a");
    tree.mkdir("NC/FOLDER");
    fs::create_symlink(host("NC/FILE.NC"), host("NC/TOFILE.NC"));
    fs::create_symlink(host("NC/FOLDER"), host("NC/TOFOLDER"));
    fs::create_symlink(host("NC/GONE.NC"), host("NC/DANGLING.NC"));
    ASSERT_EQ(::mkfifo(host("NC/PIPE.NC").c_str(), 0600), 0);
    const struct {
        const char* path;
        bool statWhenKindsTold;
        bool statWhenNoKindsTold;
    } cases[] = {
        {"C:\\NC\\FILE.NC", false, true},
        {"c:\\nc\\file.nc", false, true},
        {"C:\\NC\\FOLDER", false, true},
        {"C:\\NC\\FOLDER\\", true, true}, // written as a folder: always asked
        {"C:\\NC\\FILE.NC\\", true, true},
        {"C:\\NC\\TOFILE.NC", true, true},
        {"C:\\NC\\TOFOLDER", true, true},
        {"C:\\NC\\DANGLING.NC", true, true},
        {"C:\\NC\\PIPE.NC", true, true},
        {"C:\\NC\\MISSING.NC", false, false}, // not in the listing: nothing to ask
    };
    for (const bool kindsTold : {true, false}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.path) + (kindsTold ? "" : " (no kinds told)"));
            system.listingTellsNoKinds = false;
            const bool file = files.isFile(c.path);
            const bool folder = files.isFolder(c.path);

            system.listingTellsNoKinds = !kindsTold;
            FileNamespace::CacheScope scope(files);
            files.resolve(c.path); // the listings are read
            const int statsBefore = system.statCalls;
            EXPECT_EQ(files.isFile(c.path), file);
            EXPECT_EQ(files.isFolder(c.path), folder);
            EXPECT_EQ(system.statCalls > statsBefore,
                      kindsTold ? c.statWhenKindsTold : c.statWhenNoKindsTold);
        }
    }
}

// Outside a command's cache, a path spelled as on the disk costs one stat, whatever its depth;
// only a name in another case has its folders read.
TEST_F(FileNamespaceTest, uncachedLookup_ofTheExactSpelling_costsOneStat)
{
    tree.write("NC/SUB/A.NC", "a");
    tree.write("NC/SUB/b.nc", "b");
    const auto calls = [this] {
        return system.statCalls + system.lstatCalls + system.listFolderCalls;
    };

    int before = calls();
    EXPECT_TRUE(files.isFile("C:\\NC\\SUB\\A.NC"));
    EXPECT_EQ(calls() - before, 1);
    before = calls();
    EXPECT_TRUE(files.isFolder("C:\\NC\\SUB\\"));
    EXPECT_EQ(calls() - before, 1);
    before = calls();
    EXPECT_EQ(files.resolve("C:\\NC\\SUB\\A.NC"), host("NC/SUB/A.NC"));
    EXPECT_EQ(calls() - before, 1);

    // Another case: found by reading the folder, as before.
    EXPECT_TRUE(files.isFile("C:\\NC\\SUB\\B.NC"));
    EXPECT_GE(system.listFolderCalls, 1);
    // The exact spelling of a file is not a folder, with or without the separator.
    EXPECT_FALSE(files.isFolder("C:\\NC\\SUB\\A.NC\\"));
    EXPECT_FALSE(files.resolve("C:\\NC\\SUB\\A.NC\\").has_value());
}

struct ProgramPathCase {
    const char* hostPath;
    const char* expected; // UTF-8, converted to code page 932
};

void PrintTo(const ProgramPathCase& c, std::ostream* out)
{
    *out << c.hostPath;
}

class ToProgramPathTest : public ::testing::TestWithParam<ProgramPathCase> {};

TEST_P(ToProgramPathTest, longestDriveFolderWins)
{
    test::FaultySystemCalls system;
    system.currentFolderOverride = "/home/ann/work";
    DriveMap drives = DriveMap::defaults("/home/ann");
    drives.set('N', "/home/ann/nc/shop/");
    const FileNamespace files(drives, system);
    EXPECT_EQ(files.toProgramPath(GetParam().hostPath), sjis(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(Table, ToProgramPathTest,
                         ::testing::ValuesIn(std::vector<ProgramPathCase>{
                             {"/home/ann/nc/a.lst", "C:\\nc\\a.lst"},
                             {"/srv/nc/a.lst", "Z:\\srv\\nc\\a.lst"},
                             {"/home/anna/a.lst",
                              "Z:\\home\\anna\\a.lst"}, // a prefix counts by whole names
                             {"/home/ann", "C:\\"},
                             {"/", "Z:\\"},
                             {"/home/ann/nc/shop/O9500.NC", "N:\\O9500.NC"},
                             {"//home/ann/./nc/../b.lst", "C:\\b.lst"},
                             {"a.lst", "C:\\work\\a.lst"},
                             {"/home/ann/表示/ｱ.nc", "C:\\表示\\ｱ.nc"},
                         }));

TEST(ToProgramPathNoDrive, pathOutsideEveryDriveStaysHostAbsolute)
{
    test::TempTree tree;
    tree.write("NC/A.NC", "a");
    PosixSystemCalls system;
    DriveMap drives;
    drives.set('C', "/nowhere/else");
    const FileNamespace files(drives, system);
    const std::string programPath = files.toProgramPath((tree.root() / "NC/A.NC").string()).value();
    EXPECT_EQ(programPath.substr(0, 1), "\\");
    EXPECT_EQ(files.resolve(programPath), (tree.root() / "NC/A.NC").string());
}

struct RefusalCase {
    const char* hostPath;  // relative to the tree (drive C:)
    const char* hostName;  // the name to blame
    const char* character; // the character to blame, "" when the whole name is
    const char* becomes;   // what that character comes back as
    const char* otherName; // the name the program path would reach instead
};

void PrintTo(const RefusalCase& c, std::ostream* out)
{
    *out << c.hostPath;
}

class HostPathRefusalTest : public FileNamespaceTest,
                            public ::testing::WithParamInterface<RefusalCase> {
protected:
    void SetUp() override
    {
        // The files a lax conversion would reach instead of the one named.
        tree.write("a/b/A.LST", "other");
        tree.write("a¥b/A.LST", "named");
        tree.write("x~y.lst", "other");
        tree.write("x‾y.lst", "named");
        tree.write("č/A.LST", "named");
        tree.write("문서/A.LST", "named");
        tree.write("é.nc", "named");
        tree.write("O9500", "other");
        tree.write("O9500.", "named");
        tree.write("NEW.LST", "other");
        tree.write("～.lst", "other");
        tree.write("〜.lst", "named");
        tree.write("\uF78D.lst", "named");
    }
};

TEST_P(HostPathRefusalTest, aHostPathTheProgramWouldNotNameAgainIsRefusedNamingTheCulprit)
{
    const RefusalCase& c = GetParam();
    const std::string hostPath = host(c.hostPath);
    const IncomingPath incoming = files.checkIncoming(hostPath);
    ASSERT_FALSE(incoming.accepted()) << incoming.programPath;
    EXPECT_EQ(incoming.refusal->hostName, c.hostName);
    EXPECT_EQ(incoming.refusal->character, c.character);
    EXPECT_EQ(incoming.refusal->becomes, c.becomes);
    EXPECT_EQ(incoming.refusal->otherName, c.otherName);
    EXPECT_EQ(files.toProgramPath(hostPath), std::nullopt);
    try {
        files.incomingProgramPath(hostPath);
        ADD_FAILURE() << "not refused";
    } catch (const UnusablePathError& error) {
        const std::string text = error.what();
        EXPECT_NE(text.find("「" + hostPath + "」はこのプログラムでは扱えないファイル名です。"),
                  std::string::npos)
            << text;
        EXPECT_NE(text.find(c.hostName), std::string::npos) << text;
    }
    const auto names = test::namesIn(tree.root());
    EXPECT_EQ(names.size(), 13u) << "nothing is created";
}

INSTANTIATE_TEST_SUITE_P(
    Table, HostPathRefusalTest,
    ::testing::ValuesIn(std::vector<RefusalCase>{
        {"a¥b/A.LST", "a¥b", "¥", "\\", ""},  // would be a\b\A.LST
        {"x‾y.lst", "x‾y.lst", "‾", "~", ""}, // would be x~y.lst
        {"〜.lst", "〜.lst", "〜", "～", ""}, // wave dash comes back as full-width tilde
        {"č/A.LST", "č", "č", "", ""},        // no such character in code page 932
        {"č/NEW/DEST", "č", "č", "", ""},     // also for a folder still to be made
        {"문서/A.LST", "문서", "문", "", ""},
        {"é.nc", "é.nc", "é", "", ""},
        // The code point the codec keeps for a raw byte 0x8D, a lead byte in a link file.
        {"\uF78D.lst", "\uF78D.lst", "\uF78D", "", ""},
        {"O9500.", "O9500.", "", "", "O9500"},     // the lookup drops a trailing dot
        {"new.lst", "new.lst", "", "", "NEW.LST"}, // would replace the file in other letter case
        {"a/b/x. ", "x. ", "", "", "x"},
    }));

TEST_F(FileNamespaceTest, incomingHostPath_thatComesBackTheSameIsAccepted)
{
    tree.write("表示/ソ.nc", "s");
    tree.write("NC/Part.nc", "p");
    EXPECT_EQ(files.toProgramPath(host("表示/ソ.nc")), sjis("C:\\表示\\ソ.nc"));
    EXPECT_EQ(files.toProgramPath(host("NC/Part.nc")), "C:\\NC\\Part.nc");
    EXPECT_EQ(files.toProgramPath(host("NC/New Folder/n.lst")), "C:\\NC\\New Folder\\n.lst");
    EXPECT_EQ(files.incomingProgramPath(host("NC")), "C:\\NC");
}

TEST(IncomingHostPath, driveFolderItselfMayHoldAnyName)
{
    // Only the names below the drive's folder become program names.
    test::TempTree tree;
    tree.write("č/NC/A.LST", "a");
    PosixSystemCalls system;
    DriveMap drives;
    drives.set('C', (tree.root() / "č").string());
    const FileNamespace files(drives, system);
    EXPECT_EQ(files.toProgramPath((tree.root() / "č/NC/A.LST").string()), "C:\\NC\\A.LST");
}

} // namespace
} // namespace vorpel
