// The home folder vorpel-batch computes without Qt must be the one the windows get from Qt, or
// the two faces would map drive C: to different folders.
#include "system/HomeFolder.h"

#include <QDir>
#include <QString>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vorpel {
namespace {

TEST(HomeFolderAgreesWithQtTest, cleanHostPath_cleansEveryShortPathAsQtDoes)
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

TEST(HomeFolderAgreesWithQtTest, homeFolder_isQtsHomePath)
{
    EXPECT_EQ(homeFolder(), QDir::homePath().toStdString());
}

} // namespace
} // namespace vorpel
