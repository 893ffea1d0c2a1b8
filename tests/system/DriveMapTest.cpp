#include "system/DriveMap.h"

#include "core/IniDocument.h"
#include "system/FileNamespace.h"
#include "tests/support/FaultySystemCalls.h"
#include "tests/support/TempTree.h"

#include <cctype>
#include <optional>
#include <string>
#include <utility>
#include <vector>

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

TEST(DriveMapTest, fromSettings_keysChangeOnlyTheirOwnLetter)
{
    // Keys in either case; an empty value removes its drive; the value is code page 932
    // ("表示" holds the byte 0x5C) and becomes a UTF-8 host folder; letters not named keep
    // their defaults.
    const IniDocument ini = IniDocument::parse("[drives]\r\nd = /srv/nc/\r\nC=\r\n"
                                               "E=/mnt/\x95\x5C\x8E\xA6\r\nAA=/no\r\n");
    const DriveMap drives = DriveMap::fromSettings(ini, "/home/ann");
    EXPECT_EQ(drives.folder('D'), "/srv/nc");
    EXPECT_EQ(drives.folder('E'), "/mnt/表示");
    EXPECT_EQ(drives.folder('C'), std::nullopt);
    EXPECT_EQ(drives.folder('Z'), "/");
    EXPECT_EQ(drives.folder('A'), std::nullopt);
}

// What a user sees through each drive map: the program paths that still find their files, and
// the program paths that files chosen in a dialog are written as. The tree holds home/A.NC,
// d/NC/B.NC, z/Z.NC and outside/X.NC; expand tells the marks in the expected texts.
struct DriveMapCase {
    const char* name;
    const char* section; // the "Drives" section's lines; nullptr for a file without it
    std::vector<std::pair<const char*, const char*>> resolved; // program path → relative host
    std::vector<std::pair<const char*, const char*>> incoming; // relative host → program path
};

void PrintTo(const DriveMapCase& c, std::ostream* out)
{
    *out << c.name;
}

class DriveMapThroughNamespace : public ::testing::TestWithParam<DriveMapCase> {
protected:
    DriveMapThroughNamespace()
    {
        tree.write("home/A.NC", "a");
        tree.write("d/NC/B.NC", "b");
        tree.write("z/Z.NC", "z");
        tree.write("outside/X.NC", "x");
    }

    // "~" → the tree's root as seen through Z: = "/", "^" → the same without a drive (a host
    // path outside every drive), "@" → the root's host path.
    std::string expand(const std::string& text) const
    {
        const std::string root = tree.root().string();
        std::string windowsRoot = root;
        for (char& c : windowsRoot) {
            if (c == '/')
                c = '\\';
        }
        std::string result;
        for (const char c : text) {
            if (c == '~')
                result += "Z:" + windowsRoot;
            else if (c == '^')
                result += windowsRoot;
            else if (c == '@')
                result += root;
            else
                result += c;
        }
        return result;
    }

    test::TempTree tree;
    test::FaultySystemCalls system;
};

TEST_P(DriveMapThroughNamespace, resolvesListPathsAndNamesChosenFiles)
{
    const DriveMapCase& c = GetParam();
    std::string ini;
    if (c.section)
        ini = "[Main]\r\nTop=10\r\n[Drives]\r\n" + expand(c.section);
    const DriveMap drives =
        DriveMap::fromSettings(IniDocument::parse(ini), (tree.root() / "home").string());
    const FileNamespace files(drives, system);

    for (const auto& [programPath, host] : c.resolved) {
        const std::optional<std::string> expected =
            host ? std::optional<std::string>((tree.root() / host).string()) : std::nullopt;
        EXPECT_EQ(files.resolve(expand(programPath)), expected) << programPath;
    }
    for (const auto& [host, programPath] : c.incoming) {
        const std::optional<std::string> expected =
            programPath ? std::optional<std::string>(expand(programPath)) : std::nullopt;
        EXPECT_EQ(files.toProgramPath((tree.root() / host).string()), expected) << host;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Maps, DriveMapThroughNamespace,
    ::testing::Values(
        DriveMapCase{
            "none",
            nullptr,
            {{"C:\\a.nc", "home/A.NC"}, {"D:\\NC\\B.NC", nullptr}, {"~\\d\\NC\\B.NC", "d/NC/B.NC"}},
            {{"home/A.NC", "C:\\A.NC"}, {"d/NC/B.NC", "~\\d\\NC\\B.NC"}}},
        DriveMapCase{
            "only D=",
            "D=@/d\r\n",
            {{"C:\\A.NC", "home/A.NC"}, {"d:/nc/b.nc", "d/NC/B.NC"}, {"~\\z\\Z.NC", "z/Z.NC"}},
            {{"home/A.NC", "C:\\A.NC"},
             {"d/NC/B.NC", "D:\\NC\\B.NC"},
             {"outside/X.NC", "~\\outside\\X.NC"}}},
        DriveMapCase{"C= replaced",
                     "C=@/d/NC\r\n",
                     {{"C:\\B.NC", "d/NC/B.NC"}, {"C:\\A.NC", nullptr}},
                     {{"d/NC/B.NC", "C:\\B.NC"}, {"home/A.NC", "~\\home\\A.NC"}}},
        DriveMapCase{"C= emptied",
                     "C=\r\nD=@/d\r\n",
                     {{"C:\\A.NC", nullptr}, {"D:\\NC\\B.NC", "d/NC/B.NC"}},
                     {{"home/A.NC", "~\\home\\A.NC"}, {"d/NC/B.NC", "D:\\NC\\B.NC"}}},
        DriveMapCase{"Z= moved",
                     "Z=@/z\r\n",
                     {{"Z:\\Z.NC", "z/Z.NC"}, {"C:\\A.NC", "home/A.NC"}},
                     {{"z/Z.NC", "Z:\\Z.NC"},
                      {"home/A.NC", "C:\\A.NC"},
                      {"outside/X.NC", "^\\outside\\X.NC"}}}),
    [](const ::testing::TestParamInfo<DriveMapCase>& param) {
        std::string name;
        for (const char c : std::string(param.param.name)) {
            if (std::isalnum(static_cast<unsigned char>(c)))
                name += c;
        }
        return name;
    });

} // namespace
} // namespace vorpel
