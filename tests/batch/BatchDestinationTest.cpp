/*
 * Checks that verify and history recognise a destination folder however it is named, and that
 * verify judges a target by the last transfer to it. The tests first fill the history with the
 * copy command, then change sources, targets or the history itself, and only then ask the readers.
 * The JSON of verify is reduced to a map from file name to state for comparison. One test reads in
 * a child process, where a bind mount can be made without touching the test's own process.
 */
#include "system/TransferHistory.h"
#include "tests/batch/BatchFixture.h"

#include <filesystem>
#include <functional>
#include <gmock/gmock.h>
#include <map>
#include <sched.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vorpel::test {
namespace {

using ::testing::HasSubstr;

// The state verify --json gives each file, by the file's last name.
std::map<std::string, std::string> verifiedStates(const std::string& json)
{
    std::map<std::string, std::string> states;
    const std::size_t start = json.find("\"verifiedFiles\":");
    // Each entry starts with {"path":", 9 characters long, and "state":" has the same length. The
    // path is cut after its last backslash, doubled or not: C:\\NC\\A.NC gives A.NC. Two files of
    // one name would share a key, the later one winning, so a list checked this way needs
    // different names.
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

// A job copied to C:\M3, then its destination named another way.
class BatchDestinationTest : public BatchTest {
protected:
    BatchDestinationTest()
    {
        write("c/nc/a.nc", "a1\r\n");
        write("c/nc/b.nc", "b1\r\n");
        list = writeList("job.lst", {"FILE=C:\\NC\\A.NC", "FILE=C:\\NC\\B.NC"});
        // Beside the sources on drive C, whose folder is also the current folder, so that the
        // relative path M3 leads here.
        tree.mkdir("c/m3");
    }

    // Copies the job to C:\M3 and edits B.NC at the office afterwards: only the history can
    // tell that B.NC changed at the source rather than that it was never sent.
    void copyAndEditTheSource()
    {
        const BatchResult copied = run({"copy", list, "C:\\M3"});
        ASSERT_EQ(copied.exitCode, 0) << copied.err;
        write("c/nc/b.nc", "b1 edited in the office\r\n");
    }

    // The readers' answers for the destination named dest.
    std::vector<BatchResult> readAt(const std::string& dest)
    {
        // expectFound() takes these by position: verify, history, manifest.
        return {run({"verify", list, dest, "--json"}), run({"history", "--dest", dest}),
                run({"history", "--dest", dest, "--manifest"})};
    }

    // Each reader found the copy: verify knows what was sent, history lists the transfer and
    // its manifest names both targets.
    void expectFound(const std::vector<BatchResult>& results)
    {
        ASSERT_EQ(results.size(), 3u);
        // Without the transfer's record B.NC could only be differentNeverSent, so changedAtSource
        // proves that the lookup worked; A.NC is the same with or without it.
        const std::map<std::string, std::string> expected = {{"A.NC", "same"},
                                                             {"B.NC", "changedAtSource"}};
        EXPECT_EQ(verifiedStates(results[0].out), expected) << results[0].out << results[0].err;
        EXPECT_EQ(results[1].exitCode, 0) << results[1].err;
        EXPECT_THAT(results[1].out, HasSubstr("2 ファイル"));
        EXPECT_EQ(results[2].exitCode, 0) << results[2].err;
        EXPECT_THAT(results[2].out, HasSubstr("  a.nc\n"));
        EXPECT_THAT(results[2].out, HasSubstr("  b.nc\n"));
    }

    std::string list;
};

TEST_F(BatchDestinationTest, aDestinationReachedAnotherWay_isFoundByVerifyAndHistory)
{
    copyAndEditTheSource();
    std::filesystem::create_directory_symlink(host("c/m3"), host("d/link"));
    std::filesystem::create_directory_symlink(host("c"), host("e"));
    struct Case {
        const char* name;
        std::string dest;
    };
    const Case cases[] = {
        {"the program path the copy was given", "C:\\M3"},
        {"a relative path", "M3"},
        {"a symbolic link to the folder", host("d/link")},
        {"a symbolic link above the folder", host("e/m3")},
        {"a path with . and ..", host("d/../c/./m3")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expectFound(readAt(c.dest));
    }
}

// A bind mount of the folder elsewhere: needs a mount namespace of its own (as root, or in a
// user namespace of its own), skipped where neither is permitted.
TEST_F(BatchDestinationTest, aBindMountOfTheDestination_isFoundByVerifyAndHistory)
{
    copyAndEditTheSource();
    tree.mkdir("d/bound");
    const std::string from = host("c/m3");
    const std::string to = host("d/bound");
    // The mount is made in a child because a new mount namespace belongs to the process that asks
    // for it; the reads run there too, since the mount is not visible outside. Root gets the
    // namespace directly, others through a user namespace. Making / and the mounts below it
    // private comes before the bind, so that the new mount does not spread to the host.
    const ChildRuns runs = runInChild([&] {
        const bool mounted =
            (::unshare(CLONE_NEWNS) == 0 || ::unshare(CLONE_NEWUSER | CLONE_NEWNS) == 0)
            && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0
            && ::mount(from.c_str(), to.c_str(), nullptr, MS_BIND, nullptr) == 0;
        // 77 marks a refused mount, apart from the 0 of a finished child and the 11 of a failed
        // write in runInChild(). _exit ends the forked copy without running the test program's
        // exit handlers.
        if (!mounted)
            ::_exit(77);
        return readAt(to);
    });
    if (runs.status == 77)
        GTEST_SKIP() << "no mount namespace of our own here";
    ASSERT_EQ(runs.status, 0);
    expectFound(runs.results);
}

TEST_F(BatchDestinationTest, anOlderRecordWithoutIdentity_isFoundByItsHostPath)
{
    copyAndEditTheSource();
    std::filesystem::create_directory_symlink(host("c/m3"), host("d/link"));
    // As a record of the second schema reads: no identity of the destination or its targets.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(history->path.c_str(), &db), SQLITE_OK);
    // Both tables are cleared, leaving the stored host path to match by. SQLite refuses an UPDATE
    // that names an unknown column, so the assertion also fails if the columns are renamed.
    ASSERT_EQ(sqlite3_exec(db,
                           "UPDATE transfers SET destination_volume = NULL,"
                           " destination_inside = NULL;"
                           "UPDATE transfer_files SET target_volume = NULL, target_inside = NULL;",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);

    expectFound(readAt("C:\\M3"));
    // The link's host path is not the recorded one and no identity is left to join them, so B.NC
    // counts as never sent; A.NC needs no record, its bytes being equal.
    const std::map<std::string, std::string> throughTheLink = {{"A.NC", "same"},
                                                               {"B.NC", "differentNeverSent"}};
    EXPECT_EQ(verifiedStates(run({"verify", list, host("d/link"), "--json"}).out), throughTheLink);
}

// Two jobs with a file of the same name, sent to one folder.
class BatchReusedNameTest : public BatchTest {
protected:
    BatchReusedNameTest()
    {
        tree.mkdir("d/m3");
        // c/a does not exist yet: the link dangles until reset() writes the first source.
        std::filesystem::create_directory_symlink(host("c/a"), host("c/alink"));
        listA = writeList("a.lst", {"FILE=C:\\A\\O1.NC"});
        listB = writeList("b.lst", {"FILE=C:\\B\\O1.NC"});
        listThroughLink = writeList("alink.lst", {"FILE=C:\\ALINK\\O1.NC"});
    }

    // Has to run before the first copy() and between cases. It removes the state folder, where the
    // history lies, so earlier transfers cannot answer, and writes both sources again, since cases
    // edit or delete them.
    void reset()
    {
        std::filesystem::remove_all(host("d/m3"));
        tree.mkdir("d/m3");
        std::filesystem::remove_all(host("state"));
        write("c/a/o1.nc", "job A\r\n");
        write("c/b/o1.nc", "job B\r\n");
    }

    // replace is needed once the target exists: without it the file would be kept, the exit code
    // would be 1 and the assertion would fail.
    void copy(const std::string& list, bool replace = false)
    {
        const BatchResult result =
            replace ? run({"copy", "--replace", list, "D:\\M3"}) : run({"copy", list, "D:\\M3"});
        ASSERT_EQ(result.exitCode, 0) << result.err;
    }

    std::string listA;
    std::string listB;
    // The same source file as in listA, reached through the link c/alink.
    std::string listThroughLink;
};

TEST_F(BatchReusedNameTest, verify_comparesWithTheLastTransferToTheTargetWhateverItsSource)
{
    struct Case {
        const char* name;
        std::function<void()> steps;
        const std::string& list; // the list verified
        const char* state;
    };
    // The states answer two questions: does the target still hold what was last sent, and was that
    // sent from this list's source? After A, then B with replace, listA gets a no to the second,
    // so sentFromOtherSource, whatever became of B's source since. A target edited afterwards
    // fails the first question and is changedAtDestination, even though B sent it.
    const Case cases[] = {
        {"B's file copied over A's: A's is told it came from another source",
         [&] {
             copy(listA);
             copy(listB, true);
         },
         listA, "sentFromOtherSource"},
        {"and B's source edited since: still what B sent",
         [&] {
             copy(listA);
             copy(listB, true);
             write("c/b/o1.nc", "job B edited\r\n");
         },
         listA, "sentFromOtherSource"},
        {"and B's source removed since",
         [&] {
             copy(listA);
             copy(listB, true);
             std::filesystem::remove(host("c/b/o1.nc"));
         },
         listA, "sentFromOtherSource"},
        {"B's file edited at the machine after B sent it",
         [&] {
             copy(listA);
             copy(listB, true);
             write("d/m3/o1.nc", "edited at the control\r\n");
         },
         listA, "changedAtDestination"},
        {"A's file copied back over B's: B is told it came from another source",
         [&] {
             copy(listA);
             copy(listB, true);
             copy(listA, true);
         },
         listB, "sentFromOtherSource"},
        {"A's own copy last and A's source edited: changed at the source",
         [&] {
             copy(listA);
             write("c/a/o1.nc", "job A edited\r\n");
         },
         listA, "changedAtSource"},
        {"the same source through a link to its folder is not another source",
         [&] {
             copy(listA);
             write("c/a/o1.nc", "job A edited\r\n");
         },
         listThroughLink, "changedAtSource"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reset();
        c.steps();
        const BatchResult result = run({"verify", c.list, "D:\\M3", "--json"});
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_EQ(verifiedStates(result.out),
                  (std::map<std::string, std::string>{{"O1.NC", c.state}}))
            << result.out << result.err;
    }
}

TEST_F(BatchReusedNameTest, anotherSource_isNamedInTheTextAndTheJson)
{
    reset();
    copy(listA);
    copy(listB, true);

    const BatchResult text = run({"verify", listA, "D:\\M3"});
    EXPECT_EQ(text.exitCode, 1);
    ASSERT_FALSE(text.outLines().empty());
    EXPECT_EQ(text.outLines()[0],
              "C:\\A\\O1.NC: コピー先は送った時のままですが、別のコピー元のファイルから送られた"
              "ものです。(送ったファイル: "
                  + host("c/b/o1.nc") + ")");
    const BatchResult json = run({"verify", listA, "D:\\M3", "--json"});
    EXPECT_THAT(json.out, HasSubstr("\"sentSource\":\"" + host("c/b/o1.nc") + "\""));
    // The list whose file was sent last is the same, and names its own source.
    const BatchResult own = run({"verify", listB, "D:\\M3", "--json"});
    EXPECT_EQ(own.exitCode, 0);
    EXPECT_THAT(own.out, HasSubstr("\"sentSource\":\"" + host("c/b/o1.nc") + "\""));
}

} // namespace
} // namespace vorpel::test
