/*
 * Runs the join command over a small tree of input files and checks its exit code, its messages
 * and the exact bytes left on disk. Each test writes a list of FILE= lines, passes it to run with
 * an output name, and reads the result back. Failing writes, failing renames and stop signals are
 * set on the fixture before run is called. Several tests also list the output folder, so that a
 * temporary file left behind shows up as an extra name.
 */
#include "tests/batch/BatchFixture.h"

#include "system/FileErrorText.h"
#include "tests/support/TempTree.h"

#include <filesystem>
#include <gmock/gmock.h>

namespace vorpel::test {
namespace {

using namespace std::string_literals;

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// The s suffix keeps the leading NUL; made from a plain literal, the string would end there and be
// empty. Read line by line, the line that starts with NUL and the empty one after it add nothing,
// so "kept" and "last" remain.
const std::string kNulFirst = "\0lost\r\n\r\nkept\r\nlast\r\n"s;

class BatchJoinTest : public BatchTest {
protected:
    // Names on disk are lower-case while the lists mostly use upper-case, so finding a file at all
    // depends on ignoring case. d/out starts empty, so whatever a test finds there came from that
    // test.
    BatchJoinTest()
    {
        write("c/nc/a.nc", "a1\r\na2\r\n");
        write("c/nc/b.nc", "b1\nb2\n"); // LF line ends
        write("c/表/k.nc", "k1\r\n");
        write("c/nc/n.nc", kNulFirst);
        write("c/nc/e.nc", "");
        write("c/nc/u.nc", "%\r\nO1\r\nM30"); // no line end after the last line
        tree.mkdir("d/out");
    }
};

TEST_F(BatchJoinTest, join_writesTheTextsOfTheFoundFilesInListOrder)
{
    struct Case {
        const char* name;
        std::vector<std::string> list;
        std::vector<std::string> options;
        std::string output;
        std::vector<std::string> out;
        int exitCode;
    };
    // The first case holds several rules at once: the comment line is passed over, "file=" works
    // in lower case, the text after " ;" is dropped, b.nc's LF becomes CR LF, and a.nc listed
    // twice is joined twice.
    const std::vector<Case> cases = {
        {"CR LF lines, nothing between files, 0x5C trail byte folder",
         {"; job", "FILE=C:\\NC\\A.NC", "file=c:\\nc\\b.nc ;x", "FILE=C:\\" + kHyou + "\\K.NC",
          "FILE=C:\\NC\\A.NC"},
         {},
         "a1\r\na2\r\nb1\r\nb2\r\nk1\r\na1\r\na2\r\n",
         {"ファイル結合完了しました。"},
         0},
        {"empty text skipped by default, and named",
         {"FILE=C:\\NC\\A.NC", "FILE=C:\\NC\\N.NC", "FILE=C:\\NC\\E.NC",
          "FILE=C:\\" + kHyou + "\\K.NC"},
         {},
         "a1\r\na2\r\nk1\r\n",
         {"C:\\NC\\N.NC: ファイル形式が違います。結合しませんでした。",
          "C:\\NC\\E.NC: ファイル形式が違います。結合しませんでした。",
          "ファイル結合完了しました。"},
         0},
        {"--empty=read reads such a file line by line",
         {"FILE=C:\\NC\\N.NC", "FILE=C:\\NC\\E.NC", "FILE=C:\\NC\\A.NC"},
         {"--empty=read"},
         "kept\r\nlast\r\na1\r\na2\r\n",
         {"C:\\NC\\N.NC: ファイル形式が違います。1行ずつ読み込みました。",
          "C:\\NC\\E.NC: ファイル形式が違います。1行ずつ読み込みました。",
          "ファイル結合完了しました。"},
         0},
        {"a last line without a line end is ended, as in the join window",
         {"FILE=C:\\NC\\U.NC", "FILE=C:\\NC\\A.NC"},
         {},
         "%\r\nO1\r\nM30\r\na1\r\na2\r\n",
         {"ファイル結合完了しました。"},
         0},
        {"a missing file is named, the rest joined",
         {"FILE=C:\\NC\\X.NC", "FILE=C:\\NC\\A.NC"},
         {},
         "a1\r\na2\r\n",
         {"C:\\NC\\X.NCのﾌｧｲﾙが有りません。", "ファイル結合完了しました。"},
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one output name and mostly run without --replace, so the output of the
        // case before would be refused as existing. Removing a file that is not there is no error.
        std::filesystem::remove(tree.root() / "d/out/JOB.NC");
        std::vector<std::string> args = {"join", writeList("job.lst", c.list), "D:\\OUT\\JOB.NC"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const BatchResult result = run(args);
        // Exit code 1 does not mean that nothing was written: with a missing input the rest is
        // still joined, and the output is checked in that case too.
        EXPECT_EQ(result.exitCode, c.exitCode);
        EXPECT_THAT(result.outLines(), ElementsAreArray(c.out));
        EXPECT_EQ(read("d/out/JOB.NC"), c.output);
        EXPECT_THAT(namesIn(tree.root() / "d/out"), ElementsAre("JOB.NC"));
    }
}

TEST_F(BatchJoinTest, outputThatIsAnInput_isRefusedWhateverItsSpelling)
{
    // Neither link can be told from its name. The symbolic link has to be followed, and the hard
    // link shows only in the identity of the file itself.
    std::filesystem::create_symlink(tree.root() / "c/nc/a.nc", tree.root() / "c/link.nc");
    std::filesystem::create_hard_link(tree.root() / "c/nc/b.nc", tree.root() / "d/hard.nc");
    const std::string list = writeList("job.lst", {"FILE=C:\\NC\\A.NC", "FILE=C:\\NC\\B.NC"});
    for (const std::string& out :
         {std::string("C:\\NC\\A.NC"), std::string("c:\\nc\\a.nc"), host("c/nc/a.nc"),
          std::string("C:\\NC\\A.NC."), std::string("C:\\NC\\..\\NC\\B.NC"), std::string("nc/a.nc"),
          host("c/link.nc"), std::string("D:\\HARD.NC")}) {
        SCOPED_TRACE(out);
        // --replace is given so that the refusal cannot come from the rule about existing outputs.
        // Without a check of its own, the join would overwrite a file it has yet to read.
        const BatchResult result = run({"join", list, out, "--replace"});
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_THAT(result.err, HasSubstr("この結合ﾌｧｲﾙ名は選択したﾌｧｲﾙに存在します。"));
        EXPECT_EQ(read("c/nc/a.nc"), "a1\r\na2\r\n");
        EXPECT_EQ(read("c/nc/b.nc"), "b1\nb2\n");
    }
}

TEST_F(BatchJoinTest, existingOutput_isReplacedOnlyWithReplace)
{
    const std::string list = writeList("job.lst", {"FILE=C:\\NC\\A.NC"});
    write("d/out/job.nc", "older\r\n");
    // A mode unlike the usual default, so that the later check can tell whether the replaced
    // file's permissions were carried over to the new contents.
    std::filesystem::permissions(tree.root() / "d/out/job.nc", std::filesystem::perms(0640));

    const BatchResult refused = run({"join", list, "D:\\OUT\\JOB.NC"});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_THAT(refused.err, HasSubstr("すでにD:\\OUT\\JOB.NCが有ります。"));
    EXPECT_EQ(read("d/out/job.nc"), "older\r\n");

    const BatchResult replaced = run({"join", list, "D:\\OUT\\JOB.NC", "--replace"});
    EXPECT_EQ(replaced.exitCode, 0);
    // The file the name stands for (other letter case on disk) is the one replaced.
    EXPECT_THAT(namesIn(tree.root() / "d/out"), ElementsAre("job.nc"));
    EXPECT_EQ(read("d/out/job.nc"), "a1\r\na2\r\n");
    EXPECT_EQ(modeOf(tree.root() / "d/out/job.nc"), 0640u);

    // --replace covers files only: a folder of that name is reported as a failed write.
    tree.mkdir("d/out/folder.nc");
    const BatchResult folder = run({"join", list, "D:\\OUT\\FOLDER.NC", "--replace"});
    EXPECT_EQ(folder.exitCode, 1);
    EXPECT_THAT(folder.err, HasSubstr("D:\\OUT\\FOLDER.NC に書き込めません"));
}

TEST_F(BatchJoinTest, failedJoin_leavesTheOlderOutputWholeAndNoTemporary)
{
    const std::string list = writeList("job.lst", {"FILE=C:\\NC\\A.NC", "FILE=C:\\NC\\B.NC"});
    write("d/out/JOB.NC", "older\r\n");
    // Every byte of the older output must outlast a full disk, so it may not be cut or overwritten
    // before the new text is complete.
    sys.writeError = ENOSPC;
    const BatchResult full = run({"join", list, "D:\\OUT\\JOB.NC", "--replace"});
    EXPECT_EQ(full.exitCode, 1);
    EXPECT_THAT(full.err,
                HasSubstr("D:\\OUT\\JOB.NC に書き込めません(" + systemReasonText(ENOSPC) + ")"));
    EXPECT_EQ(read("d/out/JOB.NC"), "older\r\n");
    EXPECT_THAT(namesIn(tree.root() / "d/out"), ElementsAre("JOB.NC"));

    // The write error is cleared first, or the join would never get as far as the rename. With no
    // older output, a failed rename must leave neither NEW.NC nor a temporary.
    sys.writeError = 0;
    sys.renameError = EIO;
    EXPECT_EQ(run({"join", list, "D:\\OUT\\NEW.NC"}).exitCode, 1);
    EXPECT_THAT(namesIn(tree.root() / "d/out"), ElementsAre("JOB.NC"));

    sys.renameError = 0;
    const BatchResult noFolder = run({"join", list, "D:\\NONE\\JOB.NC"});
    EXPECT_EQ(noFolder.exitCode, 1);
    EXPECT_THAT(noFolder.err, HasSubstr("D:\\NONE\\JOB.NC に書き込めません"));
}

TEST_F(BatchJoinTest, stopSignal_leavesNoOutput)
{
    const std::string list = writeList("job.lst", {"FILE=C:\\NC\\A.NC", "FILE=C:\\NC\\B.NC"});
    write("d/out/JOB.NC", "older\r\n");
    // Calls one to three answer 0, and the fourth and later ones 15. The two-line list uses up the
    // first two, so the stop falls within the join rather than the scan.
    int asked = 0;
    // The scan asks once per line; stop before the join's second file.
    stopSignal = [&] { return ++asked > 3 ? 15 : 0; };
    const BatchResult result = run({"join", list, "D:\\OUT\\JOB.NC", "--replace"});
    // The shell's convention for an end by signal: 128 plus 15 gives 143.
    EXPECT_EQ(result.exitCode, 128 + 15);
    EXPECT_EQ(read("d/out/JOB.NC"), "older\r\n");
    EXPECT_THAT(namesIn(tree.root() / "d/out"), ElementsAre("JOB.NC"));
}

TEST_F(BatchJoinTest, nothingFound_writesNothing)
{
    // A list holding nothing but a comment names no file. The join fails instead of creating an
    // empty output.
    const BatchResult result = run({"join", writeList("job.lst", {"; none"}), "D:\\OUT\\JOB.NC"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_THAT(result.err, HasSubstr("ファイルを結合出来ません。"));
    EXPECT_THAT(namesIn(tree.root() / "d/out"), IsEmpty());
}

} // namespace
} // namespace vorpel::test
