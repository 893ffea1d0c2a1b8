#include "tests/batch/BatchFixture.h"

#include "system/FileErrorText.h"

#include <cerrno>
#include <cstring>
#include <gmock/gmock.h>
#include <sstream>

namespace vorpel::test {
namespace {

using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

class BatchCheckTest : public BatchTest {
protected:
    BatchCheckTest()
    {
        // On disk in lower case, as a Linux copy of the shop's folders often is.
        write("c/nc/a.nc", "a1\r\n");
        write("c/nc/b.nc", "b1\r\n");
        // The list entry D:\NC\REL\O9500 finds this file: the REL folder is swapped for another
        // one and .NC0 is added. O9012 in the cases below goes to the folder Jk by the same rule.
        write("d/nc/tw/o9500.nc0", "sub\r\n");
        // In code page 932 the second byte of 表 is 0x5C, the same as a backslash, so a path split
        // byte by byte would cut this name in two.
        write("c/表/k.nc", "k1\r\n");
    }
};

TEST_F(BatchCheckTest, check_reportsEachMissingFileAndExitsByWhetherAllExist)
{
    struct Case {
        const char* name;
        std::vector<std::string> list;
        std::vector<std::string> out; // UTF-8
        int exitCode;
    };
    const std::vector<Case> cases = {
        {"all found, any case, comments, blank lines, special entry, 0x5C trail byte",
         {"; job 12", "", "FILE=C:\\NC\\A.NC", "file=c:\\nc\\b.nc ;blank kept, then ignored",
          "FILE=D:\\NC\\REL\\O9500", "FILE=C:\\" + kHyou + "\\K.NC", "/* FILE=C:\\NC\\X.NC",
          "FILE=C:\\NC\\A.NC."},
         {"5 個のファイルが有ります。"},
         0},
        {"missing files named as the scan builds them",
         {"FILE=C:\\NC\\A.NC", "FILE=C:\\NC\\X.NC", "FILE= C:\\NC\\A.NC", "FILE=E:\\A.NC",
          "FILE=C:\\" + kHyou + "\\X.NC", "FILE=D:\\NC\\REL\\O9012"},
         {"C:\\NC\\X.NCのﾌｧｲﾙが有りません。", " C:\\NC\\A.NCのﾌｧｲﾙが有りません。",
          "E:\\A.NCのﾌｧｲﾙが有りません。", "C:\\表\\X.NCのﾌｧｲﾙが有りません。",
          "D:\\NC\\Jk\\O9012.NC0のﾌｧｲﾙが有りません。", "1 個のファイルが有ります。"},
         1},
        {"a list naming no file", {"; nothing here", ""}, {"0 個のファイルが有ります。"}, 0},
        {"the same missing file twice",
         {"FILE=C:\\Q.NC", "FILE=C:\\Q.NC"},
         {"C:\\Q.NCのﾌｧｲﾙが有りません。", "C:\\Q.NCのﾌｧｲﾙが有りません。",
          "0 個のファイルが有ります。"},
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string list = writeList("job.lst", c.list);
        const BatchResult result = run({"check", list});
        EXPECT_EQ(result.exitCode, c.exitCode);
        EXPECT_THAT(result.outLines(), ElementsAreArray(c.out));
        // Missing files are an answer and not an error, so they are reported on standard output
        // and the error stream stays empty.
        EXPECT_THAT(result.err, IsEmpty());
    }
}

// stat refuses every file in one folder, as a folder with read and no execute permission does for
// anyone but root (root searches every folder, so the tests cannot make one for real).
class UnsearchableFolderCalls : public FaultySystemCalls {
public:
    // A host path without a slash at its end, because statPath adds one before comparing.
    std::string folder;
    // Counts the refused calls only; those passed on to the base class are not included.
    int stats = 0;
    int statPath(const std::string& path, EntryStatus& out) override
    {
        // rfind with position 0 matches at the start only. The added slash keeps a neighbour such
        // as c/nc2 out, and lets the folder itself still be asked about, as a real folder without
        // execute permission would.
        if (path.rfind(folder + "/", 0) == 0) {
            ++stats;
            return EACCES;
        }
        return FaultySystemCalls::statPath(path, out);
    }
};

TEST_F(BatchCheckTest, fileInAFolderThatCannotBeSearched_isReportedWithTheReasonByCheckAndCopy)
{
    UnsearchableFolderCalls calls;
    calls.folder = host("c/nc");
    calls.currentFolderOverride = host("c");
    const std::string list = writeList(
        "job.lst", {"FILE=C:\\NC\\A.NC", "FILE=C:\\NC\\B.NC", "FILE=C:\\" + kHyou + "\\K.NC"});
    // Calls runBatch directly so that the environment carries the refusing calls. Both runs share
    // that one object, and with it the stats counter.
    const auto runWith = [&](const std::vector<std::string>& args) {
        std::ostringstream out;
        std::ostringstream err;
        const BatchEnvironment env{calls, host("prog/vorpel-batch"), host("home"), out, err, false,
                                   {}};
        const int exitCode = runBatch(args, env);
        return std::pair{exitCode, out.str()};
    };
    const std::string reason = "(" + systemReasonText(EACCES) + ")";

    const auto [checkExit, checkOut] = runWith({"check", list});
    EXPECT_EQ(checkExit, 1);
    // A refused file gets its name and the reason in place of the "not there" line. The one file
    // found is K.NC, which lies outside the refused folder.
    EXPECT_EQ(checkOut,
              "C:\\NC\\A.NC: ファイル C:\\NC\\A.NC は開けません" + reason + "\n"
                  + "C:\\NC\\B.NC: ファイル C:\\NC\\B.NC は開けません" + reason + "\n"
                  + "1 個のファイルが有ります。\n");
    EXPECT_EQ(calls.stats, 1); // asked once for the folder

    // This copy is run without --mkdir, so its target folder is made beforehand.
    tree.mkdir("d/dest");
    const auto [copyExit, copyOut] = runWith({"copy", list, "D:\\DEST"});
    EXPECT_EQ(copyExit, 1);
    EXPECT_THAT(copyOut, ::testing::HasSubstr("C:\\NC\\A.NC: ファイル C:\\NC\\A.NC は開けません"));
    // The refused files do not stop the copy of the remaining one. It arrives under its lower-case
    // name from the disk, not as the K.NC of the list.
    EXPECT_EQ(namesIn(tree.root() / "d/dest"), std::vector<std::string>{"k.nc"});
}

// A script that only wants the answer: --quiet writes nothing on standard output and answers
// by the exit code alone; --json still writes its report.
TEST_F(BatchCheckTest, quietCheck_writesNothingAndAnswersByItsExitCode)
{
    const std::string all = writeList("all.lst", {"FILE=C:\\NC\\A.NC", "FILE=C:\\NC\\B.NC"});
    const std::string some = writeList("some.lst", {"FILE=C:\\NC\\A.NC", "FILE=C:\\NC\\X.NC"});
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        std::vector<std::string> out;
    };
    // The last two cases repeat the first two with --quiet, once before the list and once after
    // it: the exit codes stay 0 and 1 while the lines vanish.
    const std::vector<Case> cases = {
        {{"check", all}, 0, {"2 個のファイルが有ります。"}},
        {{"check", some}, 1, {"C:\\NC\\X.NCのﾌｧｲﾙが有りません。", "1 個のファイルが有ります。"}},
        {{"check", "--quiet", all}, 0, {}},
        {{"check", some, "--quiet"}, 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[1] + " " + c.args.back());
        const BatchResult result = run(c.args);
        EXPECT_EQ(result.exitCode, c.exitCode);
        EXPECT_THAT(result.outLines(), ElementsAreArray(c.out));
        EXPECT_THAT(result.err, IsEmpty());
    }
    const BatchResult json = run({"check", "--quiet", "--json", some});
    EXPECT_EQ(json.exitCode, 1);
    EXPECT_THAT(json.out, ::testing::HasSubstr("\"found\":1"));
    EXPECT_THAT(json.out, ::testing::Not(::testing::HasSubstr("個のファイル")));
    // The missing list goes nowhere quietly: the error of an unreadable list still shows.
    const BatchResult unreadable = run({"check", "--quiet", "C:\\NO\\SUCH.LST"});
    EXPECT_EQ(unreadable.exitCode, 2);
    EXPECT_THAT(unreadable.out, IsEmpty());
    EXPECT_THAT(unreadable.err, ::testing::HasSubstr("ファイル C:\\NO\\SUCH.LST は開けません"));
}

TEST_F(BatchCheckTest, listNamedAnyWay_isRead)
{
    // The listed file is missing on purpose: exit code 1 with its name proves that the list was
    // read, where an unread list would give 2.
    writeList("c/jobs/job.lst", {"FILE=C:\\NC\\X.NC"});
    // A host path, a program path on a mapped drive in other letter case, a relative name.
    for (const std::string& list : {host("c/jobs/job.lst"), std::string("c:\\JOBS\\JOB.LST"),
                                    std::string("jobs/job.lst"), std::string("JOBS\\JOB.LST")}) {
        SCOPED_TRACE(list);
        const BatchResult result = run({"check", list});
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_THAT(result.outLines(), ElementsAreArray({"C:\\NC\\X.NCのﾌｧｲﾙが有りません。",
                                                         "0 個のファイルが有ります。"}));
    }
}

TEST_F(BatchCheckTest, unreadableListOrSettings_exitTwoNamingTheFile)
{
    const BatchResult missing = run({"check", "C:\\NO\\SUCH.LST"});
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_THAT(missing.err, ::testing::HasSubstr("ファイル C:\\NO\\SUCH.LST は開けません"));
    EXPECT_THAT(missing.err, ::testing::HasSubstr("(" + systemReasonText(ENOENT) + ")"));

    // A folder bearing the list's name does exist, so the reason has to be EISDIR and not the
    // ENOENT of the case above.
    tree.mkdir("c/folder.lst");
    const BatchResult folder = run({"check", host("c/folder.lst")});
    EXPECT_EQ(folder.exitCode, 2);
    EXPECT_THAT(folder.err, ::testing::HasSubstr("(" + systemReasonText(EISDIR) + ")"));

    // The list is good and its file exists, which leaves the settings file, never written, as the
    // only cause of exit code 2.
    const std::string list = writeList("job.lst", {"FILE=C:\\NC\\A.NC"});
    const BatchResult settings = run({"check", "--settings", host("none.ini"), list});
    EXPECT_EQ(settings.exitCode, 2);
    EXPECT_THAT(settings.err, ::testing::HasSubstr("none.ini"));
}

TEST_F(BatchCheckTest, settingsFile_givesTheDriveMap)
{
    const std::string list = writeList("job.lst", {"FILE=X:\\A.NC"});
    write("x/a.nc", "x\r\n");
    EXPECT_EQ(run({"check", list}).exitCode, 1); // X: is not in the program's settings
    // The same list that just gave 1 gives 0 once X: is mapped, so the map alone makes the
    // difference.
    write("other.ini", "[Drives]\r\nX=" + host("x") + "\r\n");
    EXPECT_EQ(run({"check", "--settings=" + host("other.ini"), list}).exitCode, 0);

    // Without a Drives section, C: is the home folder and Z: is "/".
    write("prog/vorpel.INI", "[Main]\r\nDirPath=C:\\\r\n");
    // Both entries below name this one file, C:\A.NC through the home folder and the other as Z:
    // followed by the full host path.
    write("home/a.nc", "h\r\n");
    EXPECT_EQ(run({"check", writeList("job.lst", {"FILE=C:\\A.NC", "FILE=Z:" + host("home/a.nc")})})
                  .exitCode,
              0);
}

TEST_F(BatchCheckTest, stopSignal_endsTheScanWith128PlusTheSignal)
{
    const std::string list = writeList("job.lst", {"FILE=C:\\NC\\X.NC", "FILE=C:\\NC\\Y.NC"});
    int asked = 0;
    // The first call answers 0, so the first entry is handled; the second answers 2, the number of
    // SIGINT, which gives 128 + 2 = 130. The count line is not written after a stop.
    stopSignal = [&] { return ++asked > 1 ? 2 : 0; };
    const BatchResult result = run({"check", list});
    EXPECT_EQ(result.exitCode, 130);
    // Stopped before the second line was looked at.
    EXPECT_THAT(result.outLines(), ElementsAreArray({"C:\\NC\\X.NCのﾌｧｲﾙが有りません。"}));
    EXPECT_THAT(result.err, ::testing::HasSubstr("中断しました。"));
}

} // namespace
} // namespace vorpel::test

namespace vorpel::test {
namespace {

TEST_F(BatchCheckTest, pathTheProgramCannotName_isRefusedBeforeAnythingIsRead)
{
    // "¥" has no code page 932 form of its own: it would come back as "\" and name another path.
    write("c/a¥b/job.lst", "FILE=C:\\NC\\A.NC\r\n");
    // The same file by its host path and by its program path. It exists, so exit code 2 comes from
    // the name and not from a missing file.
    for (const std::string& list : {host("c/a¥b/job.lst"), std::string("C:\\A¥B\\JOB.LST")}) {
        SCOPED_TRACE(list);
        const BatchResult result = run({"check", list});
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_THAT(result.err, ::testing::HasSubstr("¥"));
        EXPECT_TRUE(result.out.empty());
    }
    const std::string list = writeList("job.lst", {"FILE=C:\\NC\\A.NC"});
    // The rule holds for a path to be written as well: with "¥" turned into "\" the target would
    // become C:\OUT\.NC, a file in another folder.
    EXPECT_EQ(run({"join", list, "C:\\OUT¥.NC"}).exitCode, 2);
    EXPECT_FALSE(exists("c/OUT¥.NC"));
}

} // namespace
} // namespace vorpel::test
