/*
 * Runs the copy command on lists of source files in a temporary tree, then checks the exit code,
 * the printed lines and the names and bytes left in the destination. The sources lie in host
 * folders c and d, which the lists address as drives C: and D:. Most tests go through the
 * fixture's run(); two build their own environment around system calls of which one kind fails.
 * Tests that loop over cases rebuild the destination each time, so no case sees an earlier one's
 * files.
 */
#include "tests/batch/BatchFixture.h"

#include "system/FileErrorText.h"
#include "system/TransferHistory.h"
#include "tests/support/TempTree.h"

#include <cerrno>
#include <filesystem>
#include <gmock/gmock.h>
#include <sys/stat.h>

namespace vorpel::test {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// Creating files in one folder fails as an unwritable folder makes it fail (root ignores the
// permission bits, so the tests cannot make one for real).
class UnwritableFolderCalls : public FaultySystemCalls {
public:
    std::string folder;
    int openFile(const std::string& path, unsigned flags, unsigned mode, int& fd) override
    {
        // Only opens that may create a file fail; plain reads still pass. Searching at position 0
        // makes this a prefix test, and the added slash keeps siblings out: with folder /t/locked,
        // /t/locked/a.nc is refused and /t/locked2/a.nc is not.
        if ((flags & OpenCreate) && path.rfind(folder + "/", 0) == 0)
            return EACCES;
        return FaultySystemCalls::openFile(path, flags, mode, fd);
    }
};

// Renaming a finished temporary over one target fails, as on a file system that refuses it.
class RefusedRenameCalls : public FaultySystemCalls {
public:
    std::string target;
    int renamePath(const std::string& from, const std::string& to) override
    {
        // The error number is the return value, not errno. The comparison is exact, so other
        // targets, and a rename with this path as its source, go through.
        if (to == target)
            return EIO;
        return FaultySystemCalls::renamePath(from, to);
    }
};

// Four sources on two drives and one list that names them in other letter case, with a comment or
// without an extension.
class BatchCopyTest : public BatchTest {
protected:
    BatchCopyTest()
    {
        write("c/nc/a.nc", "a1\r\n");
        write("c/nc/b.nc", "b1\r\nb2\r\n");
        // The list asks for D:\NC\REL\O9500, so this file is found only if the lookup leads to the
        // folder tw and adds the extension .nc0.
        write("d/nc/tw/o9500.nc0", "sub\r\n");
        write("c/表/k.nc", "k1\r\n");
        list = writeList("job.lst",
                         {"; job", "FILE=C:\\NC\\A.NC", "file=c:\\nc\\b.nc ;x",
                          "FILE=D:\\NC\\REL\\O9500", "FILE=C:\\" + kHyou + "\\K.NC"});
    }
    std::string list;
};

TEST_F(BatchCopyTest, copy_writesEveryFoundFileAndReportsTheRest)
{
    struct Case {
        const char* name;
        std::vector<std::string> extraLines;
        std::vector<std::string> options;
        std::vector<std::pair<std::string, std::string>> before; // in dest: name, bytes
        std::vector<std::string> out;
        int exitCode;
        // Checked in this order against namesIn(), so entries stand in byte order, capitals first:
        // A.NC before b.nc.
        std::vector<std::pair<std::string, std::string>> after;
    };
    const std::vector<std::pair<std::string, std::string>> all = {
        {"a.nc", "a1\r\n"}, {"b.nc", "b1\r\nb2\r\n"}, {"k.nc", "k1\r\n"}, {"o9500.nc0", "sub\r\n"}};
    // The counts add up to the listed files: with X.NC added, 4 copied and 1 missing make 5; with
    // A.NC kept, 3 copied and 1 kept make 4. A missing or kept file is enough for exit code 1. An
    // existing target is matched without regard to letter case, and a replaced one keeps its own
    // spelling, so A.NC ends up with the bytes of a.nc.
    const std::vector<Case> cases = {
        {"everything", {}, {}, {}, {"ファイルをコピーしました。"}, 0, all},
        {"a missing file is reported, the rest copied",
         {"FILE=C:\\NC\\X.NC"},
         {},
         {},
         {"C:\\NC\\X.NCのﾌｧｲﾙが有りません。",
          "コピーしたファイル 4、無いファイル 1、コピー出来なかったファイル 0、残したファイル 0"},
         1,
         all},
        {"an existing target is kept",
         {},
         {},
         {{"A.NC", "old\r\n"}},
         {"D:\\DEST\\A.NC: すでに有るのでコピーしませんでした。(--replace で置き換えます)",
          "コピーしたファイル 3、無いファイル 0、コピー出来なかったファイル 0、残したファイル 1"},
         1,
         {{"A.NC", "old\r\n"},
          {"b.nc", "b1\r\nb2\r\n"},
          {"k.nc", "k1\r\n"},
          {"o9500.nc0", "sub\r\n"}}},
        {"--replace replaces every existing target",
         {},
         {"--replace"},
         {{"A.NC", "old\r\n"}, {"k.nc", "old\r\n"}},
         {"ファイルをコピーしました。"},
         0,
         {{"A.NC", "a1\r\n"},
          {"b.nc", "b1\r\nb2\r\n"},
          {"k.nc", "k1\r\n"},
          {"o9500.nc0", "sub\r\n"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(tree.root() / "d/dest");
        tree.mkdir("d/dest");
        for (const auto& [name, bytes] : c.before)
            write("d/dest/" + name, bytes);
        std::vector<std::string> lines = {"; job", "FILE=C:\\NC\\A.NC", "file=c:\\nc\\b.nc ;x",
                                          "FILE=D:\\NC\\REL\\O9500",
                                          "FILE=C:\\" + kHyou + "\\K.NC"};
        lines.insert(lines.end(), c.extraLines.begin(), c.extraLines.end());
        std::vector<std::string> args = {"copy", writeList("job.lst", lines), "D:\\DEST"};
        args.insert(args.end(), c.options.begin(), c.options.end());

        const BatchResult result = run(args);
        EXPECT_EQ(result.exitCode, c.exitCode);
        EXPECT_THAT(result.outLines(), ElementsAreArray(c.out));
        std::vector<std::string> names;
        for (const auto& [name, bytes] : c.after) {
            names.push_back(name);
            EXPECT_EQ(read("d/dest/" + name), bytes) << name;
        }
        EXPECT_EQ(namesIn(tree.root() / "d/dest"), names); // and no temporary left
    }
}

TEST_F(BatchCopyTest, sourceListedAgain_isCopiedOnceAndToldAsARepeat)
{
    // The same file on three lines: once as written, once in lower case with a blank before a
    // comment, once through its folder's other spelling.
    const std::string repeats = writeList("repeats.lst",
                                          {"FILE=C:\\NC\\A.NC", "file=c:\\nc\\a.nc ;again",
                                           "FILE=C:\\NC\\B.NC", "FILE=C:\\nc\\.\\A.NC"});
    for (const char* replace : {"", "--replace"}) {
        SCOPED_TRACE(replace);
        std::filesystem::remove_all(tree.root() / "d/dest");
        tree.mkdir("d/dest");
        std::vector<std::string> args = {"copy", repeats, "D:\\DEST"};
        // The empty string stands for a run without the option; passing it on would add an empty
        // argument.
        if (*replace)
            args.emplace_back(replace);
        const BatchResult result = run(args);
        EXPECT_EQ(result.exitCode, 0) << result.err;
        EXPECT_THAT(
            result.outLines(),
            ElementsAre("C:\\NC\\A.NC : リストに2度目のファイルです。1度だけコピーします。",
                        "C:\\NC\\.\\A.NC: リストに2度目のファイルです。1度だけコピーします。",
                        "ファイルをコピーしました。"));
        EXPECT_EQ(namesIn(tree.root() / "d/dest"), (std::vector<std::string>{"a.nc", "b.nc"}));
        EXPECT_EQ(read("d/dest/a.nc"), "a1\r\n");
    }
}

TEST_F(BatchCopyTest, twoListedFilesOnOneTarget_theSecondFailsNamingBoth)
{
    // Two jobs' O1.NC in one list, the second in other letter case: with --replace too, the
    // second must not silently take the place of the first.
    write("d/job2/o1.nc", "job 2\r\n");
    // The two sources differ in the case of their names, so on a case-sensitive host both could
    // lie in the folder side by side; they still count as one target.
    write("c/job1/O1.NC", "job 1\r\n");
    const std::string both = writeList(
        "both.lst", {"FILE=C:\\JOB1\\O1.NC", "FILE=D:\\JOB2\\o1.nc", "FILE=C:\\NC\\A.NC"});
    for (const char* replace : {"", "--replace"}) {
        SCOPED_TRACE(replace);
        std::filesystem::remove_all(tree.root() / "d/dest");
        tree.mkdir("d/dest");
        std::vector<std::string> args = {"copy", both, "D:\\DEST"};
        if (*replace)
            args.emplace_back(replace);

        const BatchResult result = run(args);

        EXPECT_EQ(result.exitCode, 1) << result.err;
        EXPECT_THAT(
            result.outLines(),
            ElementsAre("D:\\JOB2\\O1.NC: C:\\JOB1\\O1.NC と同じコピー先 O1.NC になるため"
                        "コピーしません。",
                        "コピーしたファイル 2、無いファイル 0、コピー出来なかったファイル 1、"
                        "残したファイル 0"));
        EXPECT_EQ(namesIn(tree.root() / "d/dest"), (std::vector<std::string>{"O1.NC", "a.nc"}));
        EXPECT_EQ(read("d/dest/O1.NC"), "job 1\r\n");
    }
}

TEST_F(BatchCopyTest, copy_keepsModificationTimes)
{
    const std::filesystem::path source = tree.root() / "c/nc/a.nc";
    // 400 days back, far from the time of the run, so a target stamped with the time of copying
    // cannot match.
    const auto old = std::filesystem::file_time_type::clock::now() - std::chrono::hours(24 * 400);
    std::filesystem::last_write_time(source, old);
    tree.mkdir("d/dest");
    ASSERT_EQ(run({"copy", list, host("d/dest")}).exitCode, 0);
    EXPECT_EQ(std::filesystem::last_write_time(tree.root() / "d/dest/a.nc"), old);
}

TEST_F(BatchCopyTest, missingDestination_isCreatedOnlyWithMkdir)
{
    const BatchResult refused = run({"copy", list, "D:\\NEW\\DEST"});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_THAT(refused.err, HasSubstr("ディレクトリが有りません。D:\\NEW\\DEST"));
    EXPECT_FALSE(exists("d/NEW"));

    const BatchResult made = run({"copy", list, "D:\\NEW\\DEST", "--mkdir"});
    EXPECT_EQ(made.exitCode, 0);
    EXPECT_EQ(read("d/NEW/DEST/b.nc"), "b1\r\nb2\r\n");
}

TEST_F(BatchCopyTest, destinationThatCannotBeWritten_reportsEachFileWithTheReason)
{
    write("c/plain.txt", "x");
    const BatchResult underFile = run({"copy", list, host("c/plain.txt") + "/dest", "--mkdir"});
    EXPECT_EQ(underFile.exitCode, 1);
    EXPECT_THAT(underFile.err, HasSubstr("コピー先のフォルダを作成できません。"));
    EXPECT_EQ(read("c/plain.txt"), "x");

    const BatchResult isFile = run({"copy", list, host("c/plain.txt")});
    EXPECT_EQ(isFile.exitCode, 1);
    EXPECT_THAT(isFile.err, HasSubstr("コピー先がフォルダではありません。"));

    tree.mkdir("d/locked");
    UnwritableFolderCalls locked;
    locked.folder = host("d/locked");
    locked.currentFolderOverride = host("c");
    std::ostringstream out;
    std::ostringstream err;
    // Built by hand because run() hands over the fixture's own system calls. The program path is
    // the same as there, beside prog/vorpel.INI, which maps D: to the host folder d.
    const BatchEnvironment env{locked, host("prog/vorpel-batch"), host("home"), out, err, false,
                               {}};
    EXPECT_EQ(runBatch({"copy", list, "D:\\LOCKED"}, env), 1);
    EXPECT_THAT(out.str(), HasSubstr("C:\\NC\\A.NC: コピー先に書き込めません。"));
    EXPECT_THAT(out.str(), HasSubstr("(" + systemReasonText(EACCES) + ")"));
    // The list has four files and each one is tried: a first refusal does not end the copy.
    EXPECT_THAT(out.str(), HasSubstr("コピー出来なかったファイル 4"));
    EXPECT_THAT(namesIn(tree.root() / "d/locked"), IsEmpty());
}

TEST_F(BatchCopyTest, copyOntoItself_isRefusedAndTheFileKept)
{
    // C:\NC holds a.nc itself: with --replace the engine still never truncates it.
    const BatchResult result = run({"copy", list, "c:\\nc", "--replace"});
    // b.nc lies in this folder as well, so only k.nc and o9500.nc0 come from elsewhere.
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_THAT(result.out, HasSubstr("C:\\NC\\A.NC: コピー元とコピー先が同じファイルです。"));
    EXPECT_EQ(read("c/nc/a.nc"), "a1\r\n");
    EXPECT_EQ(read("c/nc/k.nc"), "k1\r\n"); // the others still copied
}

TEST_F(BatchCopyTest, nothingFound_copiesNothing)
{
    tree.mkdir("d/dest");
    const BatchResult result = run({"copy", writeList("none.lst", {"FILE=C:\\X.NC"}), "D:\\DEST"});
    EXPECT_EQ(result.exitCode, 1);
    // With no file found there is no line of counts, and the failure as a whole goes to the error
    // stream.
    EXPECT_THAT(result.outLines(), ElementsAre("C:\\X.NCのﾌｧｲﾙが有りません。"));
    EXPECT_THAT(result.err, HasSubstr("ファイルをコピー出来ません。"));
}

TEST_F(BatchCopyTest, stopSignal_leavesOnlyWholeFiles)
{
    tree.mkdir("d/dest");
    // The first three questions get 0 and from the fourth on the answer is 2, the number of
    // SIGINT; the exit code 130 below is 128 + 2.
    int asked = 0;
    // The copy asks before each file and after each block: stop while the second file goes.
    stopSignal = [&] { return ++asked > 3 ? 2 : 0; };
    const BatchResult result = run({"copy", list, "D:\\DEST"});
    EXPECT_EQ(result.exitCode, 130);
    // How many files were finished is left open; each one that has its name must hold its source's
    // full bytes, which are looked up by name because the sources lie in three folders.
    for (const std::string& name : namesIn(tree.root() / "d/dest")) {
        EXPECT_EQ(name.front() == '.', false) << name; // no temporary
        EXPECT_EQ(read("d/dest/" + name),
                  read(name == "k.nc"            ? "c/表/k.nc"
                           : name == "o9500.nc0" ? "d/nc/tw/o9500.nc0"
                                                 : "c/nc/" + name));
    }
    EXPECT_LT(namesIn(tree.root() / "d/dest").size(), 4u);
}

// A target waits for its digest before it takes its name, while the next file is copied: when
// that rename then fails, the failure is the file's own, in its entry, its line and the
// history, and the next file stays copied.
TEST_F(BatchCopyTest, aTargetThatCannotTakeItsNameAfterItsDigest_failsThatFileOnly)
{
    tree.mkdir("d/dest");
    RefusedRenameCalls refused;
    refused.target = host("d/dest/a.nc");
    refused.currentFolderOverride = host("c");
    const std::string two = writeList("two.lst", {"FILE=C:\\NC\\A.NC", "FILE=C:\\NC\\B.NC"});
    std::ostringstream out;
    std::ostringstream err;
    BatchEnvironment env{refused, host("prog/vorpel-batch"), host("home"), out, err, false, {}};
    env.history = history;

    EXPECT_EQ(runBatch({"copy", two, "D:\\DEST", "--json"}, env), 1);

    const std::string json = out.str();
    // Searches the text of the JSON: from listedFiles on, the entry's path, then the first state
    // after it. The 9 is the length of "state":" with its quotes, so the cut begins at the value
    // and runs to the next quote. A path or state not found gives ?, which fails the comparison.
    // Callers pass the path as JSON writes it, with doubled backslashes.
    const auto stateOf = [&](const std::string& path) {
        const std::size_t entries = json.find("\"listedFiles\":");
        const std::size_t at = json.find("\"path\":\"" + path + "\"", entries);
        const std::size_t state = json.find("\"state\":\"", at);
        return at == std::string::npos || state == std::string::npos
            ? std::string("?")
            : json.substr(state + 9, json.find('"', state + 9) - state - 9);
    };
    EXPECT_EQ(stateOf("C:\\\\NC\\\\A.NC"), "failed") << json;
    EXPECT_EQ(stateOf("C:\\\\NC\\\\B.NC"), "copied") << json;
    EXPECT_THAT(json,
                HasSubstr("コピー先のファイルを置き換えられません。(" + systemReasonText(EIO)));
    EXPECT_EQ(namesIn(tree.root() / "d/dest"), (std::vector<std::string>{"b.nc"}));
    TransferHistory store(*history);
    const std::vector<TransferRecord> records = store.transfers({}, true);
    // The transfer is recorded although one file failed, but only with the file that took its
    // name.
    ASSERT_EQ(records.size(), 1u);
    ASSERT_EQ(records[0].files.size(), 1u);
    EXPECT_EQ(records[0].files[0].programPath, "C:\\NC\\B.NC");
}

} // namespace
} // namespace vorpel::test
