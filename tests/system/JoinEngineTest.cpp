// The join engine both faces run: what it asks its face and in which order, what it writes for
// each outcome, and what each way of writing leaves behind when the join stops or fails.
#include "system/JoinEngine.h"

#include "core/FileError.h"
#include "system/DriveMap.h"
#include "system/FileNamespace.h"
#include "system/Sha256.h"
#include "tests/support/FaultySystemCalls.h"
#include "tests/support/TempTree.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace vorpel::test {
namespace {

using ::testing::ElementsAre;

// Records every call, answers as told.
class RecordingUi : public JoinUi {
public:
    void outputNameAccepted(const std::string& output) override
    {
        calls.push_back("accepted " + output);
    }
    bool replaceExisting(const std::string& output) override
    {
        calls.push_back("replace? " + output);
        return replace;
    }
    bool beforeFile(std::size_t index, const std::string& path) override
    {
        calls.push_back("before " + std::to_string(index) + " " + path);
        return index != stopBefore;
    }
    bool readEmptyTextAnyway(const std::string& path) override
    {
        calls.push_back("empty? " + path);
        return readAnyway;
    }
    bool keepOutput() override { return keep; }
    void fileJoined(std::size_t index, const std::string& path, std::uint64_t bytes) override
    {
        calls.push_back("joined " + std::to_string(index) + " " + path + " "
                        + std::to_string(bytes));
    }

    void startingOver() override { calls.push_back("over"); }

    std::vector<std::string> calls;
    bool replace = true;
    bool readAnyway = true;
    bool keep = true;
    std::size_t stopBefore = ~std::size_t{0};
};

class JoinEngineTest : public ::testing::Test {
protected:
    JoinEngineTest()
    {
        tree.write("NC/A.NC", "a1\r\n");
        tree.write("NC/B.NC", "b1\nb2");
        tree.write("NC/E.NC", "");
        drives.set('C', tree.root().string());
        sys.currentFolderOverride = tree.root().string();
    }

    JoinResult join(const std::string& output, JoinWrite how,
                    const std::vector<std::string>& list = {"C:\\NC\\A.NC", "C:\\NC\\B.NC"},
                    JoinDigest digest = JoinDigest::None)
    {
        FileNamespace files(drives, sys);
        return joinFiles(files, list, output, how, ui, digest);
    }

    TempTree tree;
    FaultySystemCalls sys;
    DriveMap drives;
    RecordingUi ui;
};

TEST_F(JoinEngineTest, join_tellsTheFaceEachStepAndEachFilesShare)
{
    for (const JoinWrite way : {JoinWrite::InPlace, JoinWrite::Replacement}) {
        ui.calls.clear();
        tree.write("OUT.NC", "older");
        const JoinResult result =
            join("C:\\OUT", way, {"C:\\NC\\A.NC", "C:\\NC\\E.NC", "C:\\NC\\B.NC"});

        EXPECT_EQ(result.outcome, JoinOutcome::Joined);
        EXPECT_EQ(result.output, "C:\\OUT.NC");
        EXPECT_EQ(result.joined, 3u);
        EXPECT_EQ(result.bytes, 12u);
        EXPECT_EQ(tree.read("OUT.NC"), "a1\r\nb1\r\nb2\r\n");
        EXPECT_THAT(ui.calls,
                    ElementsAre("accepted C:\\OUT.NC", "replace? C:\\OUT.NC",
                                "before 0 C:\\NC\\A.NC", "joined 0 C:\\NC\\A.NC 4",
                                "before 1 C:\\NC\\E.NC", "empty? C:\\NC\\E.NC",
                                "joined 1 C:\\NC\\E.NC 0", "before 2 C:\\NC\\B.NC",
                                "joined 2 C:\\NC\\B.NC 8"));
    }
}

TEST_F(JoinEngineTest, refusedNames_writeNothingAndAskNothingMore)
{
    // An input's name, in other letter case and completed with ".NC": refused before anything.
    const JoinResult clash = join("c:\\nc\\b", JoinWrite::Replacement);
    EXPECT_EQ(clash.outcome, JoinOutcome::NameClash);
    EXPECT_EQ(clash.output, "c:\\nc\\b.NC");
    EXPECT_TRUE(ui.calls.empty());
    EXPECT_EQ(tree.read("NC/B.NC"), "b1\nb2");

    // An existing output the face keeps.
    tree.write("OUT.NC", "older");
    ui.replace = false;
    const JoinResult declined = join("C:\\OUT.NC", JoinWrite::InPlace);
    EXPECT_EQ(declined.outcome, JoinOutcome::ReplaceDeclined);
    EXPECT_THAT(ui.calls, ElementsAre("accepted C:\\OUT.NC", "replace? C:\\OUT.NC"));
    EXPECT_EQ(tree.read("OUT.NC"), "older");

    // A folder is no output, and nobody is asked to replace it.
    ui.calls.clear();
    tree.mkdir("DIR.NC");
    EXPECT_THROW(join("C:\\DIR.NC", JoinWrite::InPlace), FileError);
    EXPECT_THAT(ui.calls, ElementsAre("accepted C:\\DIR.NC"));
}

TEST_F(JoinEngineTest, stoppedJoin_keepsWhatEachWayOfWritingPromises)
{
    // In place: what was appended stays. A replacement: the older output stays whole.
    const struct {
        JoinWrite how;
        std::size_t stopBefore;
        bool keep;
        const char* left;
    } cases[] = {
        {JoinWrite::InPlace, 1, true, "a1\r\n"},
        {JoinWrite::Replacement, 1, true, "older"},
        {JoinWrite::Replacement, ~std::size_t{0}, false, "older"}, // stopped during the last file
    };
    for (const auto& c : cases) {
        tree.write("OUT.NC", "older");
        ui.stopBefore = c.stopBefore;
        ui.keep = c.keep;
        const JoinResult result = join("C:\\OUT.NC", c.how);
        EXPECT_EQ(result.outcome, JoinOutcome::Stopped);
        EXPECT_EQ(tree.read("OUT.NC"), c.left);
    }
}

TEST_F(JoinEngineTest, failedInput_endsTheJoinWithItsError)
{
    // With digests too: the threads that hash stop with the join, their pieces dropped.
    for (const JoinDigest digest : {JoinDigest::None, JoinDigest::Sha256}) {
        for (const JoinWrite way : {JoinWrite::InPlace, JoinWrite::Replacement}) {
            tree.write("OUT.NC", "older");
            try {
                join("C:\\OUT.NC", way, {"C:\\NC\\A.NC", "C:\\NC\\GONE.NC", "C:\\NC\\B.NC"},
                     digest);
                ADD_FAILURE() << "no error";
            } catch (const FileError& error) {
                EXPECT_EQ(error.path(), "C:\\NC\\GONE.NC");
            }
            EXPECT_EQ(tree.read("OUT.NC"), way == JoinWrite::InPlace ? "a1\r\n" : "older");
        }
    }
}

// Files of several pieces, one whose line ends are made CR LF between two copied as they are:
// each file's digest is of its share of the output and the output's of the file written, in both
// ways of writing (pieces copied inside the kernel travel to the digests without their bytes
// reaching the output).
TEST_F(JoinEngineTest, digests_areOfEachFilesShareAndOfTheFileWritten)
{
    std::string big;
    for (int i = 0; big.size() < 2'600'000; ++i)
        big += "N" + std::to_string(i) + " G01 X" + std::to_string(i % 977) + "\r\n";
    std::string lfOnly;
    for (int i = 0; lfOnly.size() < 1'300'000; ++i)
        lfOnly += "N" + std::to_string(i) + " Y" + std::to_string(i % 13) + "\n";
    tree.write("NC/BIG.NC", big);
    tree.write("NC/LF.NC", lfOnly);
    const std::vector<std::string> list = {"C:\\NC\\BIG.NC", "C:\\NC\\LF.NC", "C:\\NC\\A.NC",
                                           "C:\\NC\\BIG.NC"};
    std::string lfShare;
    for (char c : lfOnly)
        lfShare += c == '\n' ? std::string("\r\n") : std::string(1, c);
    const std::vector<std::string> shares = {big, lfShare, "a1\r\n", big};

    for (const JoinWrite how : {JoinWrite::InPlace, JoinWrite::Replacement}) {
        SCOPED_TRACE(how == JoinWrite::InPlace ? "in place" : "replacement");
        FileNamespace files(drives, sys);
        const JoinResult result = joinFiles(files, list, "C:\\OUT.NC", how, ui, JoinDigest::Sha256);
        ASSERT_EQ(result.outcome, JoinOutcome::Joined);
        const std::string written = tree.read("OUT.NC");
        EXPECT_EQ(written, big + lfShare + "a1\r\n" + big);
        EXPECT_EQ(result.sha256, sha256Hex(written));
        EXPECT_EQ(result.outputHost, (tree.root() / "OUT.NC").string());
        ASSERT_EQ(result.files.size(), shares.size());
        for (std::size_t i = 0; i < shares.size(); ++i) {
            EXPECT_EQ(result.files[i].programPath, list[i]);
            EXPECT_EQ(result.files[i].size, shares[i].size());
            EXPECT_EQ(result.files[i].sha256, sha256Hex(shares[i])) << i;
        }
    }
}

// Calls a test's function before each read of one file, telling which opening of it (from 0)
// and which read through that opening (from 0): the test saves the file there.
class SavingSystemCalls : public FaultySystemCalls {
public:
    std::string watched;
    std::function<void(int open, int read)> beforeRead;

    int openFile(const std::string& path, unsigned flags, unsigned mode, int& fd) override
    {
        const int rc = FaultySystemCalls::openFile(path, flags, mode, fd);
        if (rc == 0 && path == watched && !(flags & OpenWrite))
            reads_[fd] = {opens_++, 0};
        else if (rc == 0)
            reads_.erase(fd);
        return rc;
    }
    int readFile(int fd, char* buffer, std::size_t size, std::size_t& got) override
    {
        if (const auto found = reads_.find(fd); found != reads_.end() && beforeRead)
            beforeRead(found->second.first, found->second.second++);
        return FaultySystemCalls::readFile(fd, buffer, size, got);
    }

private:
    int opens_ = 0;
    std::map<int, std::pair<int, int>> reads_;
};

// An input saved while the join reads it, with digests (the output is written from the bytes
// read): the join starts over once with the file as saved, so the output and every digest are
// of what was written; saved again, the join fails and leaves a Replacement output unwritten.
TEST_F(JoinEngineTest, inputSavedWhileRead_joinsAgainOnce_elseFailsWritingNoNewOutput)
{
    const auto text = [](char mark) {
        std::string made;
        for (int i = 0; made.size() < 2'500'000; ++i)
            made += std::string(1, mark) + std::to_string(i) + " G01\r\n";
        return made;
    };
    struct Case {
        const char* name;
        JoinWrite how;
        JoinDigest digest;
        std::set<int> savedDuring; // the openings of B.NC during which it is saved
        bool joined;
    } cases[] = {
        {"saved once, replacement, digests", JoinWrite::Replacement, JoinDigest::Sha256, {0}, true},
        {"saved once, in place, digests", JoinWrite::InPlace, JoinDigest::Sha256, {0}, true},
        {"saved twice, replacement, digests",
         JoinWrite::Replacement,
         JoinDigest::Sha256,
         {0, 1},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string bHost = (tree.root() / "NC/BIG.NC").string();
        tree.write("NC/BIG.NC", text('x'));
        // Written long ago: a save within the same clock tick would keep the file's times.
        std::filesystem::last_write_time(
            bHost, std::filesystem::file_time_type::clock::now() - std::chrono::hours(24));
        tree.write("OUT.NC", "older");
        SavingSystemCalls saving;
        saving.currentFolderOverride = tree.root().string();
        saving.watched = bHost;
        std::string saved = text('x');
        saving.beforeRead = [&](int open, int read) {
            if (read != 1 || c.savedDuring.count(open) == 0)
                return;
            saved = text(static_cast<char>('p' + open));
            std::ofstream(bHost, std::ios::binary | std::ios::trunc) << saved;
        };
        FileNamespace files(drives, saving);
        ui.calls.clear();
        const std::vector<std::string> list = {"C:\\NC\\A.NC", "C:\\NC\\BIG.NC"};

        if (!c.joined) {
            try {
                joinFiles(files, list, "C:\\OUT.NC", c.how, ui, c.digest);
                ADD_FAILURE() << "no error";
            } catch (const FileError& error) {
                EXPECT_EQ(error.kind(), FileError::Kind::ChangedWhileRead);
                EXPECT_EQ(error.path(), "C:\\NC\\BIG.NC");
            }
            EXPECT_EQ(tree.read("OUT.NC"), "older");
            continue;
        }
        const JoinResult result = joinFiles(files, list, "C:\\OUT.NC", c.how, ui, c.digest);
        ASSERT_EQ(result.outcome, JoinOutcome::Joined);
        const std::string written = tree.read("OUT.NC");
        EXPECT_EQ(written, "a1\r\n" + saved);
        EXPECT_EQ(std::count(ui.calls.begin(), ui.calls.end(), "over"), 1);
        if (c.digest == JoinDigest::Sha256) {
            EXPECT_EQ(result.sha256, sha256Hex(written));
            ASSERT_EQ(result.files.size(), 2u);
            EXPECT_EQ(result.files[1].sha256, sha256Hex(saved));
        }
    }
}

} // namespace
} // namespace vorpel::test
