#include "batch/JsonText.h"
#include "batch/TerminalText.h"
#include "core/Cp932Text.h"
#include "system/Cp932Codec.h"
#include "system/FileErrorText.h"
#include "system/Sha256.h"
#include "system/TransferHistory.h"
#include "tests/batch/BatchFixture.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gmock/gmock.h>
#include <map>
#include <sched.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vorpel::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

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

    // A case of a table starts with no history and an empty destination.
    void startAfresh()
    {
        std::filesystem::remove_all(host("state"));
        std::filesystem::remove_all(host("d/m3"));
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
        // Kept in the pending file beside the database, or, with no folder for it, lost.
        std::string told;
    };
    const std::string pending = "転送履歴に今は書き込めません。";
    const std::string lost = "転送履歴を記録出来ませんでした。";
    const std::string database = host("state/vorpel/history.sqlite3");
    std::unique_ptr<TransferHistory> holder;
    sqlite3* locker = nullptr;
    const std::vector<Case> cases = {
        {"corrupt", [&] { write("state/vorpel/history.sqlite3", std::string(8192, 'x')); }, 5000,
         "履歴のデータベースではないか、壊れています。", pending},
        {"its folder cannot be made", [&] { write("state/vorpel", "a file, not a folder"); }, 5000,
         systemReasonText(ENOTDIR), lost},
        {"locked by another writer",
         [&] {
             holder = std::make_unique<TransferHistory>(HistoryPlace{database});
             holder.reset();
             // Another program in the middle of a write, which does not end while we wait.
             ASSERT_EQ(sqlite3_open(database.c_str(), &locker), SQLITE_OK);
             ASSERT_EQ(sqlite3_exec(locker, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr),
                       SQLITE_OK);
         },
         0, systemReasonText(EBUSY), pending},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startAfresh();
        c.spoil();
        history->busyTimeoutMs = c.busyTimeoutMs;

        const BatchResult result = run({"copy", list, "D:\\M3", "--json"});

        EXPECT_EQ(result.exitCode, 0);
        EXPECT_EQ(read("d/m3/b.nc"), "b1\r\nb2\r\n");
        EXPECT_THAT(result.err, HasSubstr(c.told));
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

// What a run of history or verify gives, as a child process returns it.
// The readers' runs in their child: status 0 ran, 77 could not set up (skip).
using ReaderRuns = ChildRuns;

class BatchHistoryReadOnlyTest : public BatchHistoryTest {
protected:
    // Another user does not read the drive settings of the test's own: the list names its files
    // on drive Z:, the root of the file system, which needs none.
    BatchHistoryReadOnlyTest()
    {
        auto onZ = [&](const std::string& relative) {
            std::string path = "FILE=Z:" + host(relative);
            std::replace(path.begin(), path.end(), '/', '\\');
            return path;
        };
        list = writeList("job.lst", {onZ("c/nc/a.nc"), onZ("c/nc/b.nc"), onZ("c/nc/c.nc")});
    }

    // A history of one copy of the list, closed, in the state it was written (WAL mode).
    void recordOneCopy()
    {
        const BatchResult copied = run({"copy", list, "D:\\M3"});
        ASSERT_EQ(copied.exitCode, 0) << copied.err;
    }
    std::string database() const { return history->path; }
    std::string folder() const { return host("state/vorpel"); }

    // The same history as the first release left it: version 1, no indexes, rollback journal.
    void makeFirstSchema()
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(database().c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db,
                               "PRAGMA journal_mode=DELETE;"
                               "DROP INDEX transfer_files_by_name;"
                               "DROP INDEX transfer_files_by_target;"
                               "DROP INDEX transfers_by_time;"
                               "DROP INDEX transfers_by_destination;"
                               "DROP INDEX transfers_by_list;"
                               "UPDATE schema_version SET version = 1;",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(db);
    }

    std::vector<std::string> folderNames() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder()))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    // history (text and --json) and verify (--json and text), run in a child process: as uid
    // 65534 when asked and the test runs as root (root writes every file), after prepare (which
    // returns false when the child cannot set up what it tests).
    ReaderRuns runReaders(bool asOtherUser, const std::function<bool()>& prepare = {})
    {
        const std::vector<std::vector<std::string>> commands = {
            {"history"},
            {"history", "--json"},
            {"verify", list, host("d/m3"), "--json"},
            {"verify", list, host("d/m3")}};
        return runInChild([&] {
            if (prepare && !prepare())
                ::_exit(77);
            if (asOtherUser && ::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
                ::_exit(10);
            std::vector<BatchResult> results;
            for (const std::vector<std::string>& args : commands)
                results.push_back(run(args));
            return results;
        });
    }

    // The child as uid 65534 reads the list, the sources and the targets.
    void openTreeToOthers() const
    {
        namespace fs = std::filesystem;
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(tree.root()))
            fs::permissions(entry.path(), fs::perms(entry.is_directory() ? 0755 : 0644));
        fs::permissions(tree.root(), fs::perms(0755));
        std::string parent = tree.root().parent_path().string();
        ::chmod(parent.c_str(), 0755);
    }

    // Every reader ran, listed the copy, found the files sent, and left the file's bytes and
    // its folder as they were.
    void expectReadAndUnchanged(const ReaderRuns& runs, const std::string& bytesBefore,
                                const std::vector<std::string>& namesBefore)
    {
        ASSERT_EQ(runs.status, 0);
        ASSERT_EQ(runs.results.size(), 4u);
        for (const BatchResult& result : runs.results)
            EXPECT_EQ(result.exitCode, 0) << result.err << result.out;
        EXPECT_THAT(runs.results[0].out, HasSubstr("copy"));
        EXPECT_THAT(runs.results[0].out, HasSubstr("3 ファイル"));
        EXPECT_THAT(runs.results[1].out, HasSubstr("\"command\":\"copy\""));
        EXPECT_THAT(runs.results[2].out, HasSubstr("\"historyError\":null"));
        EXPECT_THAT(runs.results[2].out, HasSubstr("\"same\":3"));
        EXPECT_THAT(runs.results[2].out, Not(HasSubstr("\"sentSha256\":null")));
        EXPECT_EQ(read("state/vorpel/history.sqlite3"), bytesBefore);
        EXPECT_EQ(folderNames(), namesBefore);
    }
};

TEST_F(BatchHistoryReadOnlyTest, historyAndVerify_readTheDatabaseWithoutWritingIt)
{
    struct Case {
        const char* name;
        bool firstSchema; // else the current schema in WAL mode, as the writers leave it
        bool otherUser;   // run as a user who may not write what the modes forbid
        int fileMode;     // 0: left as it is
        int folderMode;   // 0: left as it is
    };
    const Case cases[] = {
        {"first schema, rollback journal", true, false, 0, 0},
        {"read-only file", true, true, 0444, 0},
        {"folder the user may not write, WAL", false, true, 0444, 0555},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startAfresh();
        recordOneCopy();
        if (c.firstSchema)
            makeFirstSchema();
        openTreeToOthers();
        if (c.fileMode)
            ::chmod(database().c_str(), static_cast<mode_t>(c.fileMode));
        if (c.folderMode)
            ::chmod(folder().c_str(), static_cast<mode_t>(c.folderMode));
        const std::string before = read("state/vorpel/history.sqlite3");
        const std::vector<std::string> names = folderNames();
        ASSERT_EQ(names, std::vector<std::string>{"history.sqlite3"});

        expectReadAndUnchanged(runReaders(c.otherUser), before, names);
        ::chmod(folder().c_str(), 0755);
    }
}

// A read-only mount: the database cannot be written by anyone, root included. Needs a mount
// namespace of its own (unshare), skipped where that is not permitted.
TEST_F(BatchHistoryReadOnlyTest, historyAndVerify_readAWalDatabaseOnAReadOnlyMount)
{
    recordOneCopy();
    const std::string before = read("state/vorpel/history.sqlite3");
    const std::vector<std::string> names = folderNames();
    const std::string mounted = folder();
    const ReaderRuns runs = runReaders(false, [&] {
        return ::unshare(CLONE_NEWNS) == 0
            && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0
            && ::mount(mounted.c_str(), mounted.c_str(), nullptr, MS_BIND, nullptr) == 0
            && ::mount(nullptr, mounted.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr)
            == 0
            && ::access(mounted.c_str(), W_OK) != 0;
    });
    if (runs.status == 77)
        GTEST_SKIP() << "no read-only bind mount here";
    expectReadAndUnchanged(runs, before, names);
}

TEST_F(BatchHistoryReadOnlyTest, aDamagedDatabase_isToldInJapaneseByHistoryAndVerify)
{
    struct Case {
        const char* name;
        std::function<void()> damage;
        const char* reason;
    };
    const Case cases[] = {
        {"transfer_files dropped",
         [&] {
             sqlite3* db = nullptr;
             sqlite3_open(database().c_str(), &db);
             sqlite3_exec(db, "PRAGMA journal_mode=DELETE; DROP TABLE transfer_files", nullptr,
                          nullptr, nullptr);
             sqlite3_close(db);
         },
         "履歴のデータベースに表 transfer_files が有りません。"},
        {"not a database", [&] { write("state/vorpel/history.sqlite3", std::string(8192, 'x')); },
         "履歴のデータベースではないか、壊れています。"},
        {"a folder in its place",
         [&] {
             std::filesystem::remove(database());
             tree.mkdir("state/vorpel/history.sqlite3");
         },
         "履歴のデータベースの場所にフォルダが有ります。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startAfresh();
        recordOneCopy();
        c.damage();
        const std::vector<std::string> names = folderNames();

        const ReaderRuns runs = runReaders(false);
        ASSERT_EQ(runs.results.size(), 4u);
        for (const BatchResult& result : runs.results) {
            EXPECT_NE(result.exitCode, 0);
            EXPECT_THAT(result.err,
                        HasSubstr("転送履歴を読めません。" + database() + ": " + c.reason));
            for (const char* english : {"no such", "not a database", "SQLite", "directory"}) {
                EXPECT_THAT(result.err, Not(HasSubstr(english)));
                EXPECT_THAT(result.out, Not(HasSubstr(english)));
            }
        }
        EXPECT_THAT(runs.results[1].out, HasSubstr("\"error\":\"転送履歴を読めません。"));
        EXPECT_THAT(runs.results[1].out, HasSubstr(c.reason));
        EXPECT_THAT(runs.results[2].out, HasSubstr(c.reason));
        EXPECT_EQ(folderNames(), names);
    }
}

// The last part of a program path, where the history's file key starts.
std::string_view fileNameOfListed(std::string_view programPath)
{
    return programPath.substr(programPath.find_last_of('\\') + 1);
}

// Names whose letters the scan upper-cases to look them up: the history keeps and shows each as
// the list spells it. The double-byte name's trail byte is a small letter (0x83 0x61): no face
// may change it. The escape sequence's letters come back in their own case.
struct ListedName {
    const char* what;
    std::string line;   // as the list has it
    std::string listed; // the program path as the list spells it
    std::string host;   // the file's name on this machine, under c/nc
};

const std::vector<ListedName> kListedNames = {
    {"small letters", "file=c:\\nc\\o1.nc", "c:\\nc\\o1.nc", "o1.nc"},
    {"mixed case, a comment", "File=C:\\Nc\\MiXed.nC;first", "C:\\Nc\\MiXed.nC", "Mixed.Nc"},
    {"small-letter trail byte",
     "FILE=C:\\NC\\\x83\x61"
     "b.nc",
     "C:\\NC\\\x83\x61"
     "b.nc",
     "\xE3\x83\x82"
     "b.nc"},
    {"escape sequence", "FILE=C:\\NC\\\x1b[31mred.nc", "C:\\NC\\\x1b[31mred.nc", "\x1b[31mred.nc"},
};

class BatchListedPathsTest : public BatchHistoryTest {
protected:
    BatchListedPathsTest()
    {
        std::vector<std::string> lines;
        for (const ListedName& name : kListedNames) {
            write("c/nc/" + name.host, std::string(name.what) + "\r\n");
            lines.push_back(name.line);
        }
        listed = writeList("listed.lst", lines);
    }

    static std::string jsonPath(const std::string& programPath)
    {
        return "\"path\":" + jsonString(cp932ToUtf8(programPath).value_or("?"));
    }

    std::string listed;
};

TEST_F(BatchListedPathsTest, copyAndJoin_recordAndShowEachProgramPathAsTheListSpellsIt)
{
    ASSERT_EQ(run({"copy", listed, "D:\\M3"}).exitCode, 0);
    ASSERT_EQ(run({"join", listed, "D:\\ALL.NC"}).exitCode, 0);
    const std::vector<TransferRecord> records = transfers();
    ASSERT_EQ(records.size(), 2u);
    const BatchResult json = run({"history", "--json"});
    ASSERT_EQ(json.exitCode, 0) << json.err;
    const BatchResult manifest = run({"history", "--manifest", "--id", "1"});
    ASSERT_EQ(manifest.exitCode, 0) << manifest.err;
    const BatchResult verify = run({"verify", listed, "D:\\M3", "--json"});
    EXPECT_EQ(verify.exitCode, 0) << verify.err;

    for (std::size_t i = 0; i < kListedNames.size(); ++i) {
        const ListedName& name = kListedNames[i];
        SCOPED_TRACE(name.what);
        for (const TransferRecord& record : records) {
            ASSERT_EQ(record.files.size(), kListedNames.size()) << record.command;
            EXPECT_EQ(record.files[i].programPath, name.listed) << record.command;
            EXPECT_EQ(record.files[i].sourceHost, host("c/nc/" + name.host)) << record.command;
        }
        EXPECT_THAT(json.out, HasSubstr(jsonPath(name.listed)));
        // The copy's targets, named as they lie in the destination.
        EXPECT_THAT(
            manifest.out,
            HasSubstr(sha256Hex(std::string(name.what) + "\r\n") + "  " + name.host + "\n"));
        EXPECT_THAT(verify.out, HasSubstr(jsonPath(name.listed)));

        // Found by its name in any letter case; the listing shows it as listed, escaped.
        const std::string typed(fileNameOfListed(name.listed));
        for (const std::string& asked : {typed, cp932::upperCase(typed)}) {
            const BatchResult file = run({"history", "--file", cp932ToUtf8(asked).value_or("?")});
            EXPECT_EQ(file.exitCode, 0) << file.err;
            EXPECT_EQ(file.outLines().size(), 2u) << asked << "\n" << file.out;
            EXPECT_THAT(file.out, HasSubstr(terminalText(name.listed) + " → ")) << asked;
        }
    }
    EXPECT_THAT(json.out, Not(HasSubstr("O1.NC")));
    EXPECT_THAT(json.out, Not(HasSubstr("[31M")));
}

TEST_F(BatchListedPathsTest, aRecordOfAnOlderVorpelInCapitals_isFoundWithTheNewOnes)
{
    {
        TransferHistory store(*history);
        TransferRecord older;
        older.timeMs = 1;
        older.command = "copy";
        older.destinationProgram = "D:\\M3";
        older.destinationHost = host("d/m3");
        older.files.push_back({"C:\\NC\\O1.NC",
                               host("c/nc/o1.nc"),
                               host("d/m3/o1.nc"),
                               4,
                               0,
                               sha256Hex("old\n"),
                               {}});
        store.add(older);
    }
    ASSERT_EQ(run({"copy", listed, "D:\\M3"}).exitCode, 0);

    const BatchResult file = run({"history", "--file", "o1.NC"});
    EXPECT_EQ(file.exitCode, 0) << file.err;
    const std::vector<std::string> lines = file.outLines();
    ASSERT_EQ(lines.size(), 2u) << file.out;
    EXPECT_THAT(lines[0], HasSubstr("c:\\nc\\o1.nc → "));
    EXPECT_THAT(lines[1], HasSubstr("C:\\NC\\O1.NC → "));
    // A full path in other letters finds both, and only that file.
    EXPECT_EQ(run({"history", "--file", "C:\\nc\\O1.nc"}).outLines().size(), 2u);
}

} // namespace
} // namespace vorpel::test
