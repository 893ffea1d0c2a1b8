#include "core/PathText.h"

#include <gtest/gtest.h>

#include <string>

namespace vorpel {
namespace {

const std::string hyo = "\x95\x5C"; // 表: its trail byte is 0x5C, yet it holds no "\"
const std::string so = "\x83\x5C";  // ソ: the same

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

TEST(PathText, ruleFileName_isWhatFollowsTheLastBackslashOrColon)
{
    const struct {
        std::string path;
        std::string name;
    } cases[] = {
        {"C:\\NC\\A.NC", "A.NC"},
        {"C:A.NC", "A.NC"},
        {"A.NC", "A.NC"},
        {"C:\\NC\\", ""},
        {"C:", ""},
        {"", ""},
        {"D:\\REL\\" + hyo + "O9500", hyo + "O9500"},
        {"D:\\REL\\" + so, so},
        {hyo + so, hyo + so},
        {"D:\\REL\\X:O9500", "O9500"},
        // The rules never split at "/": a list keeps meaning what it meant.
        {"C:\\NC/O9000", "NC/O9000"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ruleFileName(c.path), c.name) << c.path;
}

TEST(PathText, startsWithDrive_isAnAsciiLetterAndAColonAtTheStart)
{
    const struct {
        std::string path;
        bool drive;
    } cases[] =
        {
            {"C:", true},       {"c:\\NC", true},     {"Z:x", true}, {"D:/srv", true},
            {"", false},        {"C", false},         {":C", false}, {"1:\\NC", false},
            {"\\C:", false},    {" C:", false},       {"@:", false}, {"[:", false},
            {hyo + ":", false}, {"\x82\x60:", false}, // full-width "Ａ" is no drive letter
            {"CC:", false},
        };
    for (const auto& c : cases)
        EXPECT_EQ(startsWithDrive(c.path), c.drive) << c.path;
}

TEST(PathText, fileNameOfProgramPath_followsTheLastSeparatorOrTheDrive)
{
    const struct {
        std::string path;
        std::string name;
    } cases[] = {
        {"C:\\NC\\A.NC", "A.NC"},
        {"C:/NC/A.NC", "A.NC"},
        {"C:\\NC/TW\\A.NC", "A.NC"},
        {"/home/ann/a.lst", "a.lst"},
        {"\\tmp\\a.lst", "a.lst"},
        {"C:A.NC", "A.NC"},
        {"A.NC", "A.NC"},
        {"", ""},
        // A drive alone, or a path that ends in a separator, names no file.
        {"C:", ""},
        {"C:\\", ""},
        {"C:/", ""},
        {"C:\\NC\\", ""},
        // The trail byte 0x5C of 表 and ソ is no separator, wherever it stands.
        {"C:\\" + hyo, hyo},
        {"C:\\" + so + "\\" + hyo + "O9500.NC", hyo + "O9500.NC"},
        {"C:" + so, so},
        {hyo + so, hyo + so},
        {"D:\\REL/" + so + so, so + so},
        // ":" names a drive only at the start; anywhere else it is part of the name, as the
        // namespace looks it up.
        {"D:\\REL\\X:O9500", "X:O9500"},
        {"1:A.NC", "1:A.NC"},
        {"C:D:A.NC", "D:A.NC"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fileNameOfProgramPath(c.path), c.name) << c.path;
}

} // namespace
} // namespace vorpel
