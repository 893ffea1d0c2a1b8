#include "system/FileErrorText.h"
#include "system/Sha256.h"
#include "system/TransferHistory.h"
#include "tests/batch/BatchFixture.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gmock/gmock.h>
#include <map>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vorpel::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

class BatchHistoryTest : public BatchTest {
protected:
    BatchHistoryTest()
    {
        write("c/nc/a.nc", "a1\r\n");
        write("c/nc/b.nc", "b1\r\nb2\r\n");
        write("c/nc/c.nc", "c1\r\n");
        list =
            writeList("job.lst", {"FILE=C:\\NC\\A.NC", "FILE=C:\\NC\\B.NC", "FILE=C:\\NC\\C.NC"});
        tree.mkdir("d/m3");
    }

    std::vector<TransferRecord> transfers(const HistoryFilter& filter = {})
    {
        TransferHistory store(*history);
        return store.transfers(filter, true);
    }

    std::string list;
};

TEST_F(BatchHistoryTest, copyAndJoin_eachAddOneRecordWithTheDigestsOfWhatTheyWrote)
{
    const BatchResult copied = run({"copy", list, "D:\\M3", "--json"});
    ASSERT_EQ(copied.exitCode, 0) << copied.err;
    const BatchResult joined = run({"join", list, host("d/all.nc"), "--json"});
    ASSERT_EQ(joined.exitCode, 0) << joined.err;

    const std::vector<TransferRecord> records = transfers();
    ASSERT_EQ(records.size(), 2u);
    const TransferRecord& join = records[0]; // newest first
    const TransferRecord& copy = records[1];
    EXPECT_EQ(copy.command, "copy");
    EXPECT_EQ(copy.destinationHost, host("d/m3"));
    EXPECT_EQ(copy.destinationProgram, "D:\\M3");
    EXPECT_EQ(copy.listHost, list);
    EXPECT_EQ(copy.listSha256, sha256Hex(read("job.lst")));
    EXPECT_THAT(copy.invocation, HasSubstr("vorpel-batch copy"));
    EXPECT_FALSE(copy.user.empty());
    ASSERT_EQ(copy.files.size(), 3u);
    EXPECT_EQ(copy.files[1].programPath, "C:\\NC\\B.NC");
    EXPECT_EQ(copy.files[1].sourceHost, host("c/nc/b.nc"));
    EXPECT_EQ(copy.files[1].targetHost, host("d/m3/b.nc"));
    EXPECT_EQ(copy.files[1].size, 8u);
    EXPECT_EQ(copy.files[1].sha256, sha256Hex("b1\r\nb2\r\n"));
    struct stat source {};
    ASSERT_EQ(::stat(host("c/nc/b.nc").c_str(), &source), 0);
    EXPECT_EQ(copy.files[1].modifiedNs,
              static_cast<std::int64_t>(source.st_mtim.tv_sec) * 1000000000
                  + source.st_mtim.tv_nsec);
    EXPECT_THAT(copied.out, HasSubstr("\"sha256\":\"" + sha256Hex("a1\r\n") + "\""));
    EXPECT_THAT(copied.out, HasSubstr("\"recorded\":true"));

    EXPECT_EQ(join.command, "join");
    EXPECT_EQ(join.destinationSha256, sha256Hex(read("d/all.nc")));
    ASSERT_EQ(join.files.size(), 3u);
    EXPECT_EQ(join.files[2].sha256, sha256Hex("c1\r\n"));
    EXPECT_TRUE(join.files[2].targetHost.empty());
    EXPECT_THAT(joined.out, HasSubstr("\"sha256\":\"" + sha256Hex(read("d/all.nc")) + "\""));
}

TEST_F(BatchHistoryTest, anUnwritableHistory_leavesTheTransferAndItsExitCodeAsTheyWere)
{
    struct Case {
        const char* name;
        std::function<void()> spoil;
        int busyTimeoutMs = 5000;
        std::string reason; // the system's, in the words of every other message
    };
    const std::string database = host("state/vorpel/history.sqlite3");
    std::unique_ptr<TransferHistory> holder;
    sqlite3* locker = nullptr;
    const std::vector<Case> cases = {
        {"corrupt", [&] { write("state/vorpel/history.sqlite3", std::string(8192, 'x')); }, 5000,
         "履歴のデータベースではないか、壊れています。"},
        {"its folder cannot be made", [&] { write("state/vorpel", "a file, not a folder"); }, 5000,
         systemReasonText(ENOTDIR)},
        {"locked by another writer",
         [&] {
             holder = std::make_unique<TransferHistory>(HistoryPlace{database});
             holder.reset();
             // Another program in the middle of a write, which does not end while we wait.
             ASSERT_EQ(sqlite3_open(database.c_str(), &locker), SQLITE_OK);
             ASSERT_EQ(sqlite3_exec(locker, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr),
                       SQLITE_OK);
         },
         0, systemReasonText(EBUSY)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(host("state"));
        std::filesystem::remove_all(host("d/m3"));
        tree.mkdir("d/m3");
        c.spoil();
        history->busyTimeoutMs = c.busyTimeoutMs;

        const BatchResult result = run({"copy", list, "D:\\M3", "--json"});

        EXPECT_EQ(result.exitCode, 0);
        EXPECT_EQ(read("d/m3/b.nc"), "b1\r\nb2\r\n");
        EXPECT_THAT(result.err, HasSubstr("転送履歴を記録出来ませんでした。"));
        EXPECT_THAT(result.err, HasSubstr(c.reason));
        EXPECT_THAT(result.out, HasSubstr("\"recorded\":false"));
        EXPECT_THAT(result.out, HasSubstr("\"error\":null"));
        if (locker) {
            sqlite3_close(locker);
            locker = nullptr;
        }
    }
}

TEST_F(BatchHistoryTest, verify_tellsEachOfTheSixStatesApart)
{
    write("c/nc/d.nc", "d1\r\n");
    write("c/nc/e.nc", "e1\r\n");
    write("c/nc/f.nc", "f1\r\n");
    const std::string all =
        writeList("all.lst",
                  {"FILE=C:\\NC\\A.NC", "FILE=C:\\NC\\B.NC", "FILE=C:\\NC\\C.NC",
                   "FILE=C:\\NC\\D.NC", "FILE=C:\\NC\\E.NC", "FILE=C:\\NC\\F.NC"});
    const std::string sent =
        writeList("sent.lst",
                  {"FILE=C:\\NC\\A.NC", "FILE=C:\\NC\\B.NC", "FILE=C:\\NC\\C.NC",
                   "FILE=C:\\NC\\D.NC", "FILE=C:\\NC\\E.NC"});
    ASSERT_EQ(run({"copy", sent, "D:\\M3"}).exitCode, 0);
    // After the transfer: edited at the machine, edited in the office, both, removed at the
    // machine, and a file put there by other means.
    write("d/m3/b.nc", "b1 edited at the control\r\n");
    write("c/nc/c.nc", "c1 edited in the office\r\n");
    write("c/nc/d.nc", "d1 office\r\n");
    write("d/m3/d.nc", "d1 machine\r\n");
    std::filesystem::remove(host("d/m3/e.nc"));
    write("d/m3/f.nc", "f1 from a stick\r\n");

    const BatchResult result = run({"verify", all, "D:\\M3", "--json"});

    EXPECT_EQ(result.exitCode, 1);
    const std::map<std::string, std::string> expected = {
        {"A.NC", "same"},
        {"B.NC", "changedAtDestination"},
        {"C.NC", "changedAtSource"},
        {"D.NC", "changedOnBothSides"},
        {"E.NC", "missing"},
        {"F.NC", "differentNeverSent"},
    };
    // The states are read from the verified files, not from the listed lines before them.
    std::size_t at = result.out.find("\"verifiedFiles\":");
    ASSERT_NE(at, std::string::npos);
    for (const char* name : {"A.NC", "B.NC", "C.NC", "D.NC", "E.NC", "F.NC"}) {
        at = result.out.find(std::string("C:\\\\NC\\\\") + name, at);
        ASSERT_NE(at, std::string::npos) << name;
        const std::size_t stateAt = result.out.find("\"state\":\"", at);
        const std::string state =
            result.out.substr(stateAt + 9, result.out.find('"', stateAt + 9) - stateAt - 9);
        EXPECT_EQ(state, expected.at(name)) << name;
    }

    // The terminal's report names the files that are not the same, each with its state.
    const BatchResult text = run({"verify", all, "D:\\M3"});
    EXPECT_EQ(text.exitCode, 1);
    EXPECT_THAT(text.outLines(),
                ElementsAre("C:\\NC\\B.NC: 送った後にコピー先で変更されています。",
                            "C:\\NC\\C.NC: 送った後にコピー元で変更されています。",
                            "C:\\NC\\D.NC: 送った後にコピー元とコピー先の両方で変更されています。",
                            "C:\\NC\\E.NC: コピー先に有りません。",
                            "C:\\NC\\F.NC: 違います。Vorpel で送った記録が有りません。",
                            "同じファイル 1、違うファイル 5、無いファイル 0"));

    ASSERT_EQ(run({"copy", "--replace", all, "D:\\M3"}).exitCode, 0);
    EXPECT_EQ(run({"verify", all, "D:\\M3"}).exitCode, 0);
}

// The state verify reads for each file name of its --json report.
std::map<std::string, std::string> verifiedStates(const std::string& json)
{
    std::map<std::string, std::string> states;
    const std::size_t start = json.find("\"verifiedFiles\":");
    for (std::size_t at = json.find("{\"path\":\"", start); at != std::string::npos;
         at = json.find("{\"path\":\"", at + 1)) {
        const std::size_t pathAt = at + 9;
        const std::string path = json.substr(pathAt, json.find('"', pathAt) - pathAt);
        const std::size_t stateAt = json.find("\"state\":\"", at) + 9;
        states[path.substr(path.rfind('\\') + 1)] =
            json.substr(stateAt, json.find('"', stateAt) - stateAt);
    }
    return states;
}

TEST_F(BatchHistoryTest, verify_looksAtTheFileTheCopyWrites)
{
    // A name that only reads the same (trailing dot, trailing blank) is not the copy's target:
    // the copy writes a file of its own beside it. A name differing in letter case is, even
    // where a double-byte character's trail byte is 0x5C.
    write("c/nc/g.nc", "g1\r\n");
    write("c/nc/h.nc", "h1\r\n");
    write("c/nc/\xe8\xa1\xa8.nc", "hyou\r\n");
    write("d/m3/G.NC.", "g1\r\n");
    write("d/m3/H.NC ", "h1\r\n");
    write("d/m3/\xe8\xa1\xa8.NC", "hyou\r\n");
    const std::string names = writeList(
        "names.lst", {"FILE=C:\\NC\\G.NC", "FILE=C:\\NC\\H.NC", "FILE=C:\\NC\\" + kHyou + ".NC"});

    const BatchResult before = run({"verify", names, "D:\\M3", "--json"});
    EXPECT_EQ(before.exitCode, 1);
    const std::map<std::string, std::string> expected = {
        {"G.NC", "missing"}, {"H.NC", "missing"}, {"\xe8\xa1\xa8.NC", "same"}};
    EXPECT_EQ(verifiedStates(before.out), expected) << before.out;

    run({"copy", names, "D:\\M3"});
    EXPECT_TRUE(exists("d/m3/g.nc"));
    EXPECT_TRUE(exists("d/m3/h.nc"));
    const BatchResult after = run({"verify", names, "D:\\M3"});
    EXPECT_EQ(after.exitCode, 0) << after.out;
}

TEST_F(BatchHistoryTest, history_answersWhichBytesOfAFileWentWhereNewestFirst)
{
    tree.mkdir("d/m4");
    ASSERT_EQ(run({"copy", list, "D:\\M3"}).exitCode, 0);
    write("c/nc/b.nc", "b1\r\nb2 changed\r\n");
    ASSERT_EQ(run({"copy", list, "D:\\M4"}).exitCode, 0);

    const BatchResult file = run({"history", "--file", "b.nc"});
    ASSERT_EQ(file.exitCode, 0) << file.err;
    const std::vector<std::string> lines = file.outLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_THAT(lines[0], HasSubstr("#2  copy  " + sha256Hex("b1\r\nb2 changed\r\n")));
    EXPECT_THAT(lines[0], HasSubstr("C:\\NC\\B.NC → " + host("d/m4/b.nc")));
    EXPECT_THAT(lines[1], HasSubstr("#1  copy  " + sha256Hex("b1\r\nb2\r\n")));
    EXPECT_THAT(lines[1], HasSubstr(host("d/m3/b.nc")));

    // Filters: the destination, a time range that holds both, one that holds neither.
    EXPECT_EQ(run({"history", "--dest", "D:\\M3"}).outLines().size(), 1u);
    EXPECT_EQ(run({"history", "--dest", host("d/m4")}).outLines().size(), 1u);
    EXPECT_EQ(run({"history", "--list", list}).outLines().size(), 2u);
    EXPECT_EQ(run({"history", "--since", "2000-01-01", "--until", "2999-12-31"}).outLines().size(),
              2u);
    EXPECT_THAT(run({"history", "--until", "2000-01-01"}).outLines(), IsEmpty());
    EXPECT_EQ(run({"history", "--since", "yesterday"}).exitCode, 2);

    const BatchResult json =
        run({"history", "--file", "C:\\NC\\B.NC", "--dest", "D:\\M3", "--json"});
    EXPECT_THAT(json.out, HasSubstr("\"sha256\":\"" + sha256Hex("b1\r\nb2\r\n") + "\""));
    EXPECT_EQ(json.out.find(sha256Hex("b1\r\nb2 changed\r\n")), std::string::npos);
}

// A file's history names where each transfer put it as a path of this machine, the join's
// output as well as the copy's targets; the program paths stay in the JSON.
TEST_F(BatchHistoryTest, historyOfAFile_showsJoinAndCopyTargetsAsPathsOfThisMachine)
{
    tree.mkdir("d/j");
    ASSERT_EQ(run({"copy", list, "D:\\M3"}).exitCode, 0);
    ASSERT_EQ(run({"join", list, "D:\\j\\out.nc"}).exitCode, 0);

    const BatchResult file = run({"history", "--file", "b.nc"});
    ASSERT_EQ(file.exitCode, 0) << file.err;
    const std::vector<std::string> lines = file.outLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_THAT(lines[0], HasSubstr("join"));
    EXPECT_THAT(lines[0], ::testing::EndsWith("C:\\NC\\B.NC → " + host("d/j/out.nc")));
    EXPECT_THAT(lines[1], ::testing::EndsWith("C:\\NC\\B.NC → " + host("d/m3/b.nc")));

    const BatchResult json = run({"history", "--file", "b.nc", "--json"});
    EXPECT_THAT(json.out, HasSubstr("\"destination\":\"D:\\\\j\\\\out.nc\""));
    EXPECT_THAT(json.out, HasSubstr("\"destinationHost\":\"" + host("d/j/out.nc") + "\""));
}

// sha256sum -c run in folder on the manifest; its exit code and output.
std::pair<int, std::string> checkManifest(const std::string& folder, const std::string& manifest)
{
    const std::string path = folder + "/.manifest";
    std::ofstream(path, std::ios::binary) << manifest;
    const std::string command = "cd '" + folder + "' && sha256sum -c .manifest 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    std::string output;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe))
        output += buffer;
    const int status = ::pclose(pipe);
    std::filesystem::remove(path);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

TEST_F(BatchHistoryTest, manifest_isCheckedBySha256sumOnTheMachinesSide)
{
    write("c/nc/odd name.nc", "odd\r\n");
    const std::string withOdd = writeList(
        "odd.lst", {"FILE=C:\\NC\\A.NC", "FILE=C:\\NC\\B.NC", "FILE=C:\\NC\\odd name.nc"});
    ASSERT_EQ(run({"copy", withOdd, "D:\\M3"}).exitCode, 0);

    const BatchResult manifest = run({"history", "--manifest", "--dest", "D:\\M3"});
    ASSERT_EQ(manifest.exitCode, 0) << manifest.err;
    const auto [passed, passedOutput] = checkManifest(host("d/m3"), manifest.out);
    EXPECT_EQ(passed, 0) << passedOutput;

    write("d/m3/b.nc", "b1 edited\r\n");
    const auto [failed, failedOutput] = checkManifest(host("d/m3"), manifest.out);
    EXPECT_EQ(failed, 1);
    EXPECT_THAT(failedOutput, HasSubstr("b.nc: FAILED"));
    EXPECT_THAT(failedOutput, HasSubstr("a.nc: OK"));
}

TEST_F(BatchHistoryTest, copyVerify_failsATargetChangedBetweenWriteAndReadBack)
{
    write("d/m3/b.nc", "older b\r\n");
    sys.beforeReadBack = [](int fd) {
        // The bytes on the device differ from those written: a failing disk or stick.
        const std::string self = "/proc/self/fd/" + std::to_string(fd);
        std::string path(4096, '\0');
        const ssize_t size = ::readlink(self.c_str(), path.data(), path.size());
        path.resize(static_cast<std::size_t>(size));
        if (path.find("b.nc") != std::string::npos)
            std::ofstream(path, std::ios::binary | std::ios::in) << "X";
    };

    const BatchResult result = run({"copy", "--verify", "--replace", list, "D:\\M3", "--json"});

    EXPECT_EQ(result.exitCode, 1);
    EXPECT_THAT(result.out, HasSubstr("コピー先を読み直した内容がコピー元と違います。"));
    EXPECT_THAT(result.out, HasSubstr("\"copied\":2"));
    EXPECT_EQ(read("d/m3/a.nc"), "a1\r\n");
    EXPECT_EQ(read("d/m3/b.nc"), "older b\r\n"); // the bad copy never took its place
    EXPECT_THAT(namesIn(host("d/m3")), ElementsAre("a.nc", "b.nc", "c.nc"));
    const std::vector<TransferRecord> records = transfers();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].files.size(), 2u);
}

} // namespace
} // namespace vorpel::test
