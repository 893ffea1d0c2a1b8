// vorpel-batch takes the home folder without Qt; the windows take it from QDir::homePath. Both
// must map drive C: to the same folder.
#include "system/HomeFolder.h"

#include <QDir>
#include <gtest/gtest.h>

namespace vorpel {
namespace {

TEST(HomeFolderTest, homeFolderFrom_takesHomeOrTheRootAndCleansIt)
{
    const struct {
        const char* home;
        std::string folder;
    } cases[] = {
        {nullptr, "/"},
        {"", "/"},
        {"/", "/"},
        {"/home/u", "/home/u"},
        {"/home/u/", "/home/u"},
        {"//home//u//", "/home/u"},
        {"/home/./u/.", "/home/u"},
        {"/home/x/../u", "/home/u"},
        {"/..", "/.."},
        {"relative/a/", "relative/a"},
        {".", "."},
        {"/home/工程", "/home/工程"},
        {"\xEF\xBB\xBF/x", "/x"}, // read as UTF-8, as Qt reads it
        {"/h\xE6\x97", "/h\xEF\xBF\xBD\xEF\xBF\xBD"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(homeFolderFrom(c.home), c.folder) << (c.home ? c.home : "(unset)");
}

TEST(HomeFolderTest, cleanHostPath_cleansEveryShortPathAsQtDoes)
{
    // Every path of up to seven characters from "/", "." and a name: all the ways slashes,
    // "." and ".." can meet.
    const std::string alphabet = "/.a";
    std::vector<std::string> paths = {""};
    for (std::size_t start = 0; start < paths.size(); ++start) {
        if (paths[start].size() == 7)
            continue;
        for (const char c : alphabet)
            paths.push_back(paths[start] + c);
    }
    for (const std::string& path : paths) {
        const std::string expected = QDir::cleanPath(QString::fromStdString(path)).toStdString();
        ASSERT_EQ(cleanHostPath(path), expected) << path;
    }
    EXPECT_EQ(cleanHostPath("/home/u/.../x/../.y/"), "/home/u/.../.y");
}

TEST(HomeFolderTest, homeFolder_isQtsHomePath)
{
    EXPECT_EQ(homeFolder(), QDir::homePath().toStdString());
}

} // namespace
} // namespace vorpel
