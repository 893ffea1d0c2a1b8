/*
 * Checks that sameFile goes by the file that two host paths lead to, and not by spelling or
 * content, with real links in a temporary tree. A path that leads to no file matches nothing, not
 * even itself.
 */
#include "system/FileIdentity.h"

#include "system/SystemCalls.h"
#include "tests/support/TempTree.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace vorpel {
namespace {

namespace fs = std::filesystem;

TEST(FileIdentity, sameFile_followsEveryWayOfNamingOneFile)
{
    test::TempTree tree;
    PosixSystemCalls sys;
    const std::string a = tree.write("nc/A.NC", "a").string();
    const std::string other = tree.write("nc/B.NC", "a").string(); // same content, other file
    const std::string root = tree.root().string();
    fs::create_symlink(a, tree.root() / "link.nc");
    fs::create_hard_link(a, tree.root() / "hard.nc");
    // Here the link is a folder in the middle of the path: the last name, A.NC, is a plain file.
    fs::create_directory_symlink(tree.root() / "nc", tree.root() / "alias");

    struct Case {
        const char* name;
        std::string first;
        std::string second;
        bool same;
    } cases[] = {
        {"one path twice", a, a, true},
        {"symbolic link", root + "/link.nc", a, true},
        {"hard link", root + "/hard.nc", a, true},
        {"folder reached through a link", root + "/alias/A.NC", a, true},
        {"dot segments", root + "/nc/../nc/./A.NC", a, true},
        {"equal content, other file", other, a, false},
        {"first missing", root + "/nc/NONE.NC", a, false},
        {"second missing", a, root + "/nc/NONE.NC", false},
        {"both missing", root + "/x", root + "/x", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sameFile(sys, c.first, c.second), c.same) << c.name;
}

// The link's own entry exists, so comparing that entry with itself would answer true; only
// following it to the absent target gives false.
TEST(FileIdentity, sameFile_danglingLinkIsNoFile)
{
    test::TempTree tree;
    PosixSystemCalls sys;
    const fs::path link = tree.root() / "dangling";
    fs::create_symlink(tree.root() / "gone", link);
    EXPECT_FALSE(sameFile(sys, link.string(), link.string()));
}

} // namespace
} // namespace vorpel
