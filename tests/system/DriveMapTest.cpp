#include "system/DriveMap.h"

#include "core/IniDocument.h"

#include <gtest/gtest.h>

namespace vorpel {
namespace {

TEST(DriveMapTest, defaults_mapCToHomeAndZToRootOnly)
{
    const DriveMap drives = DriveMap::defaults("/home/ann");
    EXPECT_EQ(drives.folder('C'), "/home/ann");
    EXPECT_EQ(drives.folder('c'), "/home/ann");
    EXPECT_EQ(drives.folder('Z'), "/");
    for (const char letter : {'A', 'D', 'y', '1', ':', '\0'})
        EXPECT_EQ(drives.folder(letter), std::nullopt) << letter;
}

TEST(DriveMapTest, set_dropsTrailingSlashesAndEmptyUnmaps)
{
    DriveMap drives = DriveMap::defaults("/home/ann");
    drives.set('d', "/srv/nc//");
    drives.set('Z', "/");
    drives.set('C', "");
    drives.set('!', "/ignored");
    EXPECT_EQ(drives.folder('D'), "/srv/nc");
    EXPECT_EQ(drives.folder('Z'), "/");
    EXPECT_EQ(drives.folder('C'), std::nullopt);
    const std::vector<std::pair<char, std::string>> expected{{'D', "/srv/nc"}, {'Z', "/"}};
    EXPECT_EQ(drives.mapped(), expected);
}

TEST(DriveMapTest, fromSettings_withoutDrivesSection_usesDefaults)
{
    const IniDocument ini = IniDocument::parse("[Main]\r\nC=/elsewhere\r\n");
    const DriveMap drives = DriveMap::fromSettings(ini, "/home/ann");
    EXPECT_EQ(drives.folder('C'), "/home/ann");
    EXPECT_EQ(drives.folder('Z'), "/");
}

TEST(DriveMapTest, fromSettings_mapsOnlyTheListedDrives)
{
    // Keys in either case; an empty value leaves its drive unmapped; the value is code page 932
    // ("表示" holds the byte 0x5C) and becomes a UTF-8 host folder.
    const IniDocument ini = IniDocument::parse("[drives]\r\nd = /srv/nc/\r\nC=\r\n"
                                               "E=/mnt/\x95\x5C\x8E\xA6\r\nAA=/no\r\n");
    const DriveMap drives = DriveMap::fromSettings(ini, "/home/ann");
    EXPECT_EQ(drives.folder('D'), "/srv/nc");
    EXPECT_EQ(drives.folder('E'), "/mnt/表示");
    EXPECT_EQ(drives.folder('C'), std::nullopt);
    EXPECT_EQ(drives.folder('Z'), std::nullopt);
    EXPECT_EQ(drives.folder('A'), std::nullopt);
}

} // namespace
} // namespace vorpel
