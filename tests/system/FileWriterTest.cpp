#include "system/FileWriter.h"

#include "tests/support/FaultySystemCalls.h"
#include "tests/support/TempTree.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>

namespace vorpel {
namespace {

namespace fs = std::filesystem;
using test::FaultySystemCalls;
using test::modeOf;
using test::namesIn;
using ::testing::ElementsAre;

const std::string kOldBytes = "FILE=C:\\NC\\OLD.NC\r\n";
const std::string kNewBytes = "FILE=C:\\NC\\NEW-AND-LONGER.NC\r\nFILE=C:\\NC\\B.NC\r\n";

// Each way a replacement can fail on a real disk: the file the user has keeps its old bytes, the
// caller learns why, and no temporary file is left beside it.
TEST(FileReplacement, failure_targetKeepsItsOldBytesAndNoTemporaryRemains)
{
    struct Case {
        const char* what;
        std::function<void(FaultySystemCalls&)> fault;
        int cause;
    };
    const Case cases[] = {
        {"short writes, then the disk is full",
         [](FaultySystemCalls& s) {
             s.writeChunk = 4;
             s.diskSpace = 10;
         },
         ENOSPC},
        {"a write that makes no progress", [](FaultySystemCalls& s) { s.writesStall = true; }, EIO},
        {"I/O error on sync", [](FaultySystemCalls& s) { s.syncError = EIO; }, EIO},
        {"full disk found at close", [](FaultySystemCalls& s) { s.closeError = ENOSPC; }, ENOSPC},
        {"rename refused", [](FaultySystemCalls& s) { s.renameError = EXDEV; }, EXDEV},
        {"mode refused", [](FaultySystemCalls& s) { s.changeModeError = EPERM; }, EPERM},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempTree tree;
        const fs::path target = tree.write("A.LST", kOldBytes);
        FaultySystemCalls system;
        c.fault(system);

        EXPECT_EQ(replaceFile(system, target.string(), kNewBytes, Durability::OnDisk), c.cause);
        EXPECT_EQ(tree.read("A.LST"), kOldBytes);
        EXPECT_THAT(namesIn(tree.root()), ElementsAre("A.LST"));

        // A new file that fails the same way is not created at all.
        FaultySystemCalls again;
        c.fault(again);
        EXPECT_EQ(
            replaceFile(again, (tree.root() / "NEW.LST").string(), kNewBytes, Durability::OnDisk),
            c.cause);
        EXPECT_THAT(namesIn(tree.root()), ElementsAre("A.LST"));
    }
}

// A copy the user cancels is a replacement that is never committed.
TEST(FileReplacement, leftWithoutCommit_removesTheTemporaryAndKeepsTheTarget)
{
    test::TempTree tree;
    const fs::path target = tree.write("OUT/A.NC", kOldBytes);
    FaultySystemCalls system;
    {
        FileReplacement replacement(system);
        ASSERT_EQ(replacement.begin(target.string()), 0);
        ASSERT_EQ(replacement.file().writeAll(kNewBytes), 0);
        EXPECT_EQ(namesIn(tree.root() / "OUT").size(), 2u); // the target and its temporary
    }
    EXPECT_EQ(tree.read("OUT/A.NC"), kOldBytes);
    EXPECT_THAT(namesIn(tree.root() / "OUT"), ElementsAre("A.NC"));
}

// The temporary lies beside the file the link names, so that the rename never crosses file
// systems, and the link itself stays.
TEST(FileReplacement, symbolicLink_theFileItNamesIsReplacedFromBesideIt)
{
    test::TempTree tree;
    tree.write("real/A.LST", kOldBytes);
    tree.mkdir("lists");
    const fs::path link = tree.root() / "lists/A.LST";
    fs::create_symlink(tree.root() / "real/A.LST", link);
    FaultySystemCalls system;

    FileReplacement replacement(system);
    ASSERT_EQ(replacement.begin(link.string()), 0);
    EXPECT_EQ(fs::path(replacement.target()), fs::canonical(tree.root() / "real/A.LST"));
    EXPECT_EQ(namesIn(tree.root() / "real").size(), 2u);
    EXPECT_THAT(namesIn(tree.root() / "lists"), ElementsAre("A.LST"));
    ASSERT_EQ(replacement.file().writeAll(kNewBytes), 0);
    ASSERT_EQ(replacement.commit(Durability::Cached), 0);

    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(tree.read("real/A.LST"), kNewBytes);
    EXPECT_THAT(namesIn(tree.root() / "real"), ElementsAre("A.LST"));
}

// A name already taken (a leftover of a crashed run, another program's temporary) is never
// opened: it would be written into, then renamed away from its owner.
TEST(FileReplacement, aTakenTemporaryNameIsLeftAloneAndAnotherIsUsed)
{
    test::TempTree tree;
    const fs::path target = tree.write("A.LST", kOldBytes);
    const fs::path taken = temporaryPathFor(target.string(), 0);
    ASSERT_EQ(taken.parent_path(), tree.root());
    tree.write(taken.filename().string(), "someone else's");
    FaultySystemCalls system;

    ASSERT_EQ(replaceFile(system, target.string(), kNewBytes, Durability::Cached), 0);
    EXPECT_EQ(tree.read("A.LST"), kNewBytes);
    EXPECT_EQ(tree.read(taken.filename().string()), "someone else's");
    EXPECT_EQ(namesIn(tree.root()).size(), 2u);
}

TEST(FileReplacement, modeIsTheReplacedFilesOrTheOneTheWriterSets)
{
    struct Case {
        const char* what;
        std::optional<unsigned> oldMode; // none: no file yet
        std::optional<unsigned> setMode;
        unsigned expected;
    };
    const Case cases[] = {
        {"new file", std::nullopt, std::nullopt, 0644},
        {"kept", 0600, std::nullopt, 0600},
        {"kept, executable", 0750, std::nullopt, 0750},
        {"set by the writer over an old file", 0600, 0755, 0755},
        {"set by the writer for a new file", std::nullopt, 0755, 0755},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempTree tree;
        const fs::path target = tree.root() / "ENTRY";
        if (c.oldMode) {
            tree.write("ENTRY", kOldBytes);
            fs::permissions(target, fs::perms(*c.oldMode));
        }
        FaultySystemCalls system;
        ASSERT_EQ(replaceFile(system, target.string(), kNewBytes, Durability::Cached, c.setMode),
                  0);
        EXPECT_EQ(modeOf(target), c.expected);
        EXPECT_EQ(tree.read("ENTRY"), kNewBytes);
    }
}

TEST(FileReplacement, storesOnTheDiskWhatDurabilityAsks)
{
    const struct {
        Durability durability;
        int syncs;
    } cases[] = {{Durability::Cached, 0}, {Durability::Ordered, 1}, {Durability::OnDisk, 2}};
    for (const auto& c : cases) {
        test::TempTree tree;
        const fs::path target = tree.write("NAME.lst", kOldBytes);
        FaultySystemCalls system;
        ASSERT_EQ(replaceFile(system, target.string(), kNewBytes, c.durability), 0);
        EXPECT_EQ(system.syncCalls, c.syncs);
        EXPECT_EQ(tree.read("NAME.lst"), kNewBytes);
    }
}

TEST(OpenForOverwrite, emptiesAnOldFileAndRefusesAFolder)
{
    test::TempTree tree;
    tree.write("OUT.NC", "an older and longer output");
    tree.write("FOLDER.NC/keep.nc", "k");
    FaultySystemCalls system;

    File output(system);
    ASSERT_EQ(openForOverwrite(output, (tree.root() / "OUT.NC").string()), 0);
    ASSERT_EQ(output.writeAll("new"), 0);
    ASSERT_EQ(output.close(), 0);
    EXPECT_EQ(tree.read("OUT.NC"), "new");

    File folder(system);
    EXPECT_EQ(openForOverwrite(folder, (tree.root() / "FOLDER.NC").string()), EISDIR);
    EXPECT_EQ(openForOverwrite(folder, (tree.root() / "MISSING/OUT.NC").string()), ENOENT);
    EXPECT_FALSE(folder.isOpen());
    EXPECT_EQ(tree.read("FOLDER.NC/keep.nc"), "k");
}

TEST(MakeFolderAndParents, createsWhatIsMissingAndRefusesAFileInTheWay)
{
    test::TempTree tree;
    tree.mkdir("have/sub");
    tree.write("file", "x");
    const struct {
        const char* relative;
        int result;
    } cases[] = {
        {"have/sub", 0},   {"have/sub/new/deeper", 0}, {"new/a/b/", 0},
        {"file", ENOTDIR}, {"file/below", ENOTDIR},
    };
    FaultySystemCalls system;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.relative);
        const fs::path folder = tree.root() / c.relative;
        EXPECT_EQ(makeFolderAndParents(system, folder.string(), 0755), c.result);
        EXPECT_EQ(fs::is_directory(folder), c.result == 0);
    }
    EXPECT_EQ(tree.read("file"), "x");
}

} // namespace
} // namespace vorpel
