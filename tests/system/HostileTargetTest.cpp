// Targets a writer must refuse before it writes anything: a read-only file (also for root, who
// passes every access check), a folder, a pipe, a device. Each is refused through the one
// writer, by every way of writing: the replacement (settings, NAME.lst, lists), the join's
// output written in place, and the copy; the target stays as it was and nothing blocks.
#include "core/FileError.h"
#include "system/CopyEngine.h"
#include "system/FileNamespace.h"
#include "system/FileWriter.h"
#include "system/JoinOutput.h"
#include "tests/support/FaultySystemCalls.h"
#include "tests/support/TempTree.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <future>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace vorpel {
namespace {

namespace fs = std::filesystem;

// Runs work on a thread of its own and waits for it: a writer that blocks on a pipe fails the
// test instead of hanging it. The wait is a guard only; no result depends on time.
void runGuarded(const std::function<void()>& work, const std::string& pipeToRelease)
{
    auto done = std::async(std::launch::async, work);
    if (done.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
        ADD_FAILURE() << "blocked on " << pipeToRelease;
        // A reader lets the blocked open return, so the thread can be joined.
        const int fd = ::open(pipeToRelease.c_str(), O_RDONLY | O_NONBLOCK);
        done.wait();
        if (fd >= 0)
            ::close(fd);
    }
    done.get();
}

bool isFifo(const fs::path& path)
{
    return fs::status(path).type() == fs::file_type::fifo;
}

// A null device of the test's own: should a check fail, a real device stays untouched.
bool makeNullDevice(const fs::path& path)
{
    return ::mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
}

class HostileTargetTest : public ::testing::Test {
protected:
    std::string host(const std::string& relative) const
    {
        return (tree.root() / relative).string();
    }
    void chmod(const std::string& relative, unsigned mode) const
    {
        fs::permissions(tree.root() / relative, static_cast<fs::perms>(mode));
    }

    test::TempTree tree;
    test::FaultySystemCalls sys;
};

TEST_F(HostileTargetTest, readOnlyFile_isNotReplacedNorOverwrittenEvenByRoot)
{
    const struct {
        unsigned mode;
        bool writable;
    } cases[] = {{0444, false}, {0400, false}, {0555, false}, {0044, false},
                 {0644, true},  {0200, true},  {0600, true}};
    for (const auto& c : cases) {
        const std::string label = "mode " + std::to_string(c.mode);
        tree.write("T/list.lst", "old");
        chmod("T/list.lst", c.mode);
        EXPECT_EQ(checkWritableTarget(sys, host("T/list.lst")), c.writable ? 0 : EACCES) << label;

        const int replaced = replaceFile(sys, host("T/list.lst"), "new", Durability::Cached);
        EXPECT_EQ(replaced, c.writable ? 0 : EACCES) << label;
        EXPECT_EQ(tree.read("T/list.lst"), c.writable ? "new" : "old") << label;
        EXPECT_EQ(test::modeOf(tree.root() / "T/list.lst"), c.mode) << label;

        if (!c.writable) {
            // The join's output is written in place: opening it must not empty it.
            File output(sys);
            EXPECT_EQ(openForOverwrite(output, host("T/list.lst")), EACCES) << label;
            EXPECT_EQ(tree.read("T/list.lst"), "old") << label;
        }
        EXPECT_EQ(test::namesIn(tree.root() / "T"), std::vector<std::string>{"list.lst"}) << label;
        fs::remove(tree.root() / "T/list.lst");
    }
}

TEST_F(HostileTargetTest, readOnlyFileBehindALink_isRefusedAndTheLinkStays)
{
    tree.write("T/real.ini", "old");
    chmod("T/real.ini", 0444);
    fs::create_symlink(tree.root() / "T/real.ini", tree.root() / "T/link.ini");
    EXPECT_THROW(writeFileAtomically(sys, host("T/link.ini"), "new", "C:\\LINK.INI"), FileError);
    EXPECT_EQ(tree.read("T/real.ini"), "old");
    EXPECT_TRUE(fs::is_symlink(tree.root() / "T/link.ini"));
}

TEST_F(HostileTargetTest, writeAccessIsAskedOfTheSystemWhenTheOwnerMayWrite)
{
    // A file the owner may write but this user may not (not reachable as root on a real tree).
    class NoAccess : public test::FaultySystemCalls {
    public:
        int checkWriteAccess(const std::string&) override { return EACCES; }
    } noAccess;
    tree.write("T/a.lst", "old");
    EXPECT_EQ(replaceFile(noAccess, host("T/a.lst"), "new", Durability::Cached), EACCES);
    EXPECT_EQ(tree.read("T/a.lst"), "old");
    // A new file asks nothing of a file that is not there.
    EXPECT_EQ(replaceFile(noAccess, host("T/b.lst"), "new", Durability::Cached), 0);
}

TEST_F(HostileTargetTest, pipeAsJoinOutputOrReplacedFile_isRefusedWithoutBlocking)
{
    tree.mkdir("T");
    const std::string pipe = host("T/OUT.NC");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0666), 0);

    runGuarded(
        [&] {
            try {
                JoinOutput output(sys, pipe, "C:\\T\\OUT.NC");
                ADD_FAILURE() << "a pipe was opened as the join's output";
            } catch (const FileError& error) {
                EXPECT_EQ(error.cause(), kNotARegularFile);
                EXPECT_EQ(error.path(), "C:\\T\\OUT.NC");
            }
            EXPECT_EQ(replaceFile(sys, pipe, "text", Durability::Cached), kNotARegularFile);
        },
        pipe);
    EXPECT_TRUE(isFifo(pipe));
    EXPECT_EQ(test::namesIn(tree.root() / "T"), std::vector<std::string>{"OUT.NC"});
}

TEST_F(HostileTargetTest, deviceAsJoinOutputOrReplacedFile_isRefusedAndStaysADevice)
{
    // The real null device takes everything and stores nothing: a join there would report
    // success with nothing written.
    EXPECT_THROW(JoinOutput(sys, "/dev/null", "Z:\\dev\\null"), FileError);

    tree.mkdir("T");
    if (!makeNullDevice(tree.root() / "T/null"))
        GTEST_SKIP() << "no device nodes can be made here";
    EXPECT_EQ(replaceFile(sys, host("T/null"), "text", Durability::Cached), kNotARegularFile);
    EXPECT_EQ(fs::status(tree.root() / "T/null").type(), fs::file_type::character);
    File output(sys);
    EXPECT_EQ(openForOverwrite(output, host("T/null")), kNotARegularFile);
}

// The copy's questions answered Yes; errors recorded.
class YesCopyUi : public CopyUi {
public:
    bool confirmCreateFolder(const std::string&) override { return true; }
    ReplaceAnswer confirmReplace(const std::string& target) override
    {
        questions.push_back(target);
        return ReplaceAnswer::Yes;
    }
    void reportError(const std::string& source, const std::string& why) override
    {
        errors.push_back(source + ": " + why);
    }
    bool progress(std::size_t, std::size_t, std::uint64_t, std::uint64_t,
                  const std::string&) override
    {
        return true;
    }
    std::vector<std::string> questions;
    std::vector<std::string> errors;
};

TEST_F(HostileTargetTest, copyTargetsThatAreNoWritableFile_areReportedWithoutAQuestion)
{
    tree.write("SRC/FIFO.NC", "f");
    tree.write("SRC/NULL.NC", "n");
    tree.write("SRC/RO.NC", "r");
    tree.write("SRC/OK.NC", "k");
    tree.write("OUT/RO.NC", "read-only");
    chmod("OUT/RO.NC", 0444);
    tree.write("OUT/OK.NC", "old");
    ASSERT_EQ(::mkfifo(host("OUT/FIFO.NC").c_str(), 0666), 0);
    const bool device = makeNullDevice(tree.root() / "OUT/NULL.NC");

    DriveMap drives;
    drives.set('C', tree.root().string());
    const FileNamespace files(drives, sys);
    YesCopyUi ui;
    CopyReport report;
    runGuarded(
        [&] {
            report = copyFiles(
                files, {"C:\\SRC\\FIFO.NC", "C:\\SRC\\NULL.NC", "C:\\SRC\\RO.NC", "C:\\SRC\\OK.NC"},
                "C:\\OUT", ui);
        },
        host("OUT/FIFO.NC"));

    EXPECT_EQ(report.copied, device ? 1u : 2u);
    EXPECT_EQ(ui.questions, std::vector<std::string>{"C:\\OUT\\OK.NC"});
    const std::string notAFile =
        "同じ名前のファイル以外のもの(名前付きパイプやデバイス)がコピー先に有ります。";
    std::vector<std::string> expectedErrors = {"C:\\SRC\\FIFO.NC: " + notAFile};
    if (device)
        expectedErrors.push_back("C:\\SRC\\NULL.NC: " + notAFile);
    expectedErrors.push_back("C:\\SRC\\RO.NC: コピー先の同じ名前のファイルは読み取り専用です。");
    EXPECT_EQ(ui.errors, expectedErrors);
    EXPECT_TRUE(isFifo(tree.root() / "OUT/FIFO.NC"));
    if (device) {
        EXPECT_EQ(fs::status(tree.root() / "OUT/NULL.NC").type(), fs::file_type::character);
    }
    EXPECT_EQ(tree.read("OUT/RO.NC"), "read-only");
    EXPECT_EQ(tree.read("OUT/OK.NC"), "k");
}

} // namespace
} // namespace vorpel
