// Temporary files of the writer's own naming that a killed run left in a folder are removed at
// the next write into that folder; anything that may still be in use, or is not ours, stays.
#include "system/CopyEngine.h"
#include "system/FileNamespace.h"
#include "system/FileWriter.h"
#include "tests/support/FaultySystemCalls.h"
#include "tests/support/TempTree.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <unistd.h>

namespace vorpel {
namespace {

namespace fs = std::filesystem;

// A process id no system gives (above the largest pid_max): its writer has surely ended.
const std::string kEndedProcess = "99999999";

class StaleTemporaryTest : public ::testing::Test {
protected:
    // Files in folder: stale ones, and the ones that must stay.
    void litter(const std::string& folder)
    {
        const auto yesterday = fs::file_time_type::clock::now() - std::chrono::hours(24);
        const auto old = [&](const std::string& name) {
            fs::last_write_time(tree.write(folder + "/" + name, "partial"), yesterday);
        };
        old(".A.LST." + kEndedProcess + "-0.tmp");
        old(".vorpel.INI." + kEndedProcess + "-3.tmp");
        // Not to be touched: written after this process started, by this very process, by a
        // process still running (the test's parent), or not of the writer's naming.
        tree.write(folder + "/.B.LST." + kEndedProcess + "-0.tmp", "new");
        old(".C.LST." + std::to_string(::getpid()) + "-0.tmp");
        old(".D.LST." + std::to_string(::getppid()) + "-0.tmp");
        old(".notes.tmp");
        old(".E.LST.12x-0.tmp");
        old("keep.tmp");
        old("A.LST");
    }
    std::vector<std::string> survivors() const
    {
        std::vector<std::string> names = {".B.LST." + kEndedProcess + "-0.tmp",
                                          ".C.LST." + std::to_string(::getpid()) + "-0.tmp",
                                          ".D.LST." + std::to_string(::getppid()) + "-0.tmp",
                                          ".E.LST.12x-0.tmp",
                                          ".notes.tmp",
                                          "A.LST",
                                          "keep.tmp"};
        std::sort(names.begin(), names.end());
        return names;
    }
    std::string host(const std::string& relative) const
    {
        return (tree.root() / relative).string();
    }

    test::TempTree tree;
    test::FaultySystemCalls sys;
};

TEST_F(StaleTemporaryTest, replacingAFile_removesLeftoversOfEndedRunsInItsFolderOnly)
{
    litter("bin");
    litter("other");
    ASSERT_EQ(replaceFile(sys, host("bin/A.LST"), "list", Durability::Cached), 0);
    EXPECT_EQ(test::namesIn(tree.root() / "bin"), survivors());
    EXPECT_EQ(test::namesIn(tree.root() / "other").size(), survivors().size() + 2);
    EXPECT_EQ(tree.read("bin/A.LST"), "list");
}

class NoQuestionsUi : public CopyUi {
public:
    bool confirmCreateFolder(const std::string&) override { return true; }
    ReplaceAnswer confirmReplace(const std::string&) override { return ReplaceAnswer::Yes; }
    void reportError(const std::string&, const std::string&) override {}
    bool progress(std::size_t, std::size_t, std::uint64_t, std::uint64_t,
                  const std::string&) override
    {
        return true;
    }
};

TEST_F(StaleTemporaryTest, copyingIntoAFolder_removesLeftoversOfEndedRunsThere)
{
    tree.write("SRC/N.NC", "n");
    litter("OUT");
    DriveMap drives;
    drives.set('C', tree.root().string());
    const FileNamespace files(drives, sys);
    NoQuestionsUi ui;
    EXPECT_EQ(copyFiles(files, {"C:\\SRC\\N.NC"}, "C:\\OUT", ui).copied, 1u);
    std::vector<std::string> expected = survivors();
    expected.push_back("N.NC");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(test::namesIn(tree.root() / "OUT"), expected);
}

} // namespace
} // namespace vorpel
