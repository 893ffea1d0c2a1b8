#include "core/PathText.h"

#include <gtest/gtest.h>

#include <string>

namespace vorpel {
namespace {

const std::string hyo = "\x95\x5C"; // 表: its trail byte is 0x5C, yet it holds no "\"

TEST(PathText, folderOfPath_keepsTheRootsSeparatorOnly)
{
    const struct {
        std::string path;
        std::string folder;
    } cases[] = {
        {"C:\\NC\\A.LST", "C:\\NC"},
        {"C:\\A.LST", "C:\\"},
        {"C:A.LST", "C:"},
        {"A.LST", ""},
        {"", ""},
        {"D:", "D:"},
        {"NC\\A.LST", "NC"},
        {"C:\\NC\\", "C:\\NC"},
        {"\\A", "\\"},
        {"\\\\server", "\\\\"},
        {"\\\\server\\share\\A.LST", "\\\\server\\share"},
        {"C:\\NC\\\\A", "C:\\NC\\\\"},
        {"C:\\" + hyo + "\\A.LST", "C:\\" + hyo},
        {"C:\\NC\\" + hyo, "C:\\NC"},
        {"C:\\" + hyo, "C:\\"},
        {hyo + "\\A", hyo},
        {"C:\\A\x95", "C:\\"},
        {"\x95", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(folderOfPath(c.path), c.folder) << c.path;
}

TEST(PathText, hasExtension_looksOnlyAfterTheLastSeparator)
{
    const struct {
        std::string path;
        bool has;
    } cases[] = {
        {"A.NC", true},
        {"O9500.", true},
        {"C:A.B", true},
        {"C:\\NC\\.NC", true},
        {"A.", true},
        {"A." + hyo, true},
        {"A", false},
        {"", false},
        {"D:\\NC.V2\\O9500", false},
        {"A.B:C", false},
        {"C:\\NC\\" + hyo, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(hasExtension(c.path), c.has) << c.path;
}

TEST(PathText, fileNameOf_isWhatFollowsTheLastSeparator)
{
    const struct {
        std::string path;
        std::string name;
    } cases[] = {
        {"C:\\NC\\A.NC", "A.NC"},
        {"C:A.NC", "A.NC"},
        {"A.NC", "A.NC"},
        {"C:\\NC\\", ""},
        {"", ""},
        {"D:\\REL\\" + hyo + "O9500", hyo + "O9500"},
        {"D:\\REL\\X:O9500", "O9500"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fileNameOf(c.path), c.name) << c.path;
}

} // namespace
} // namespace vorpel
