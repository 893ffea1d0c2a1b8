#include "core/Settings.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace vorpel {
namespace {

const std::string user1Default = "\xD5\xB0\xBB\xDE"
                                 "1"; // "ﾕｰｻﾞ1"
const std::string user2Default = "\xD5\xB0\xBB\xDE"
                                 "2"; // "ﾕｰｻﾞ2"

struct IntegerCase {
    const char* text;
    std::optional<int> expected;
};

class IniInteger : public ::testing::TestWithParam<IntegerCase> {};

TEST_P(IniInteger, readsDecimalAndHexadecimalOnly)
{
    EXPECT_EQ(parseIniInteger(GetParam().text), GetParam().expected)
        << "\"" << GetParam().text << "\"";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, IniInteger,
    ::testing::Values(
        IntegerCase{"640", 640}, IntegerCase{"-20", -20}, IntegerCase{"0", 0},
        IntegerCase{"007", 7}, IntegerCase{"0x200", 512}, IntegerCase{"0X1f", 31},
        IntegerCase{"$200", 512}, IntegerCase{"$ff", 255}, IntegerCase{"2147483647", 2147483647},
        IntegerCase{"-2147483648", -2147483647 - 1}, IntegerCase{"0x7FFFFFFF", 2147483647},
        IntegerCase{"", std::nullopt}, IntegerCase{"abc", std::nullopt},
        IntegerCase{"12abc", std::nullopt}, IntegerCase{"1.5", std::nullopt},
        IntegerCase{"+5", std::nullopt}, IntegerCase{"-", std::nullopt},
        IntegerCase{"--5", std::nullopt}, IntegerCase{"0x", std::nullopt},
        IntegerCase{"$", std::nullopt}, IntegerCase{"0x-5", std::nullopt},
        IntegerCase{"$-5", std::nullopt}, IntegerCase{"0xG", std::nullopt},
        IntegerCase{"-0x10", std::nullopt}, IntegerCase{"2147483648", std::nullopt},
        IntegerCase{"99999999999999999999", std::nullopt}, IntegerCase{"0x80000000", std::nullopt},
        IntegerCase{"\x82\x50", std::nullopt})); // full-width "1"

TEST(ReadSettings, missingFileGivesEveryDefault)
{
    const Settings s = readSettings(IniDocument::parse(""));
    EXPECT_EQ(s.Left, 10);
    EXPECT_EQ(s.Top, 10);
    EXPECT_EQ(s.Width, 640);
    EXPECT_EQ(s.Height, 540);
    EXPECT_EQ(s.DirPath, "C:\\");
    EXPECT_EQ(s.CopyPath, "C:\\");
    for (const std::string& file : s.Files)
        EXPECT_EQ(file, "");
    EXPECT_EQ(s.Mask_No, 1);
    EXPECT_EQ(s.User1_Name, user1Default);
    EXPECT_EQ(s.User1_Mask, "*.*");
    EXPECT_EQ(s.User2_Name, user2Default);
    EXPECT_EQ(s.User2_Mask, "*.*");
}

TEST(ReadSettings, readsEveryKeyFromItsSectionInAnyLetterCase)
{
    const Settings s = readSettings(
        IniDocument::parse("[main]\r\nLEFT=-4\r\ntop=0x20\r\nWidth=$300\r\nHeight=700\r\n"
                           "DirPath=D:\\NC\r\nCopyPath=E:\\\r\n"
                           "[RECENT FILE LIST]\r\nfile1=C:\\a.lst\r\nFile5=C:\\e.lst\r\n"
                           "[Setting]\r\nMask_No=3\r\nUser1_Name=NC\r\nUser1_Mask=*.NC\r\n"
                           "User2_Name=TXT\r\nUser2_Mask=*.\r\n"));
    EXPECT_EQ(s.Left, -4);
    EXPECT_EQ(s.Top, 32);
    EXPECT_EQ(s.Width, 768);
    EXPECT_EQ(s.Height, 700);
    EXPECT_EQ(s.DirPath, "D:\\NC");
    EXPECT_EQ(s.CopyPath, "E:\\");
    EXPECT_EQ(s.Files, (std::array<std::string, 5>{"C:\\a.lst", "", "", "", "C:\\e.lst"}));
    EXPECT_EQ(s.Mask_No, 3);
    EXPECT_EQ(s.User1_Name, "NC");
    EXPECT_EQ(s.User1_Mask, "*.NC");
    EXPECT_EQ(s.User2_Name, "TXT");
    EXPECT_EQ(s.User2_Mask, "*.");
}

TEST(ReadSettings, garbageIntegersFallBackToTheirOwnDefaultsAndEmptyStringsStayEmpty)
{
    const Settings s = readSettings(
        IniDocument::parse("[Main]\r\nLeft=abc\r\nTop=\r\nWidth=0x200\r\nHeight=1e3\r\n"
                           "DirPath=\r\n[Setting]\r\nMask_No=two\r\nUser1_Name=\r\n"));
    EXPECT_EQ(s.Left, 10);
    EXPECT_EQ(s.Top, 10);
    EXPECT_EQ(s.Width, 512);
    EXPECT_EQ(s.Height, 540);
    EXPECT_EQ(s.DirPath, "");
    EXPECT_EQ(s.CopyPath, "C:\\");
    EXPECT_EQ(s.Mask_No, 1);
    EXPECT_EQ(s.User1_Name, "");
    EXPECT_EQ(s.User2_Name, user2Default);
}

TEST(ReadSettings, keysInTheWrongSectionAreNotRead)
{
    const Settings s =
        readSettings(IniDocument::parse("[Setting]\r\nLeft=99\r\nFile1=C:\\a.lst\r\n"));
    EXPECT_EQ(s.Left, 10);
    EXPECT_EQ(s.Files[0], "");
}

Settings sampleSettings()
{
    Settings s;
    s.Left = 120;
    s.Top = -8;
    s.Width = 800;
    s.Height = 600;
    s.DirPath = "D:\\\x95\x5C";
    s.CopyPath = "";
    s.Files = {"C:\\a.lst", "", "C:\\c.lst", "", ""};
    s.Mask_No = 4;
    s.User1_Name = "NC";
    s.User1_Mask = "*.NC";
    s.User2_Name = "";
    s.User2_Mask = "*.";
    return s;
}

TEST(WriteSettings, newFileHoldsAllSixteenKeysInWritingOrderWithEmptyKeysKept)
{
    IniDocument ini;
    writeSettings(ini, sampleSettings());
    EXPECT_EQ(
        ini.serialize(),
        "[Main]\r\nTop=-8\r\nLeft=120\r\nWidth=800\r\nHeight=600\r\n"
        "DirPath=D:\\\x95\x5C\r\nCopyPath=\r\n"
        "[Recent File List]\r\nFile1=C:\\a.lst\r\nFile2=\r\nFile3=C:\\c.lst\r\nFile4=\r\nFile5=\r\n"
        "[Setting]\r\nMask_No=4\r\nUser1_Name=NC\r\nUser1_Mask=*.NC\r\nUser2_Name=\r\n"
        "User2_Mask=*.\r\n");
}

TEST(WriteSettings, writtenSettingsReadBackEqual)
{
    IniDocument ini;
    const Settings written = sampleSettings();
    writeSettings(ini, written);
    const Settings read = readSettings(IniDocument::parse(ini.serialize()));
    EXPECT_EQ(read.Left, written.Left);
    EXPECT_EQ(read.Top, written.Top);
    EXPECT_EQ(read.Width, written.Width);
    EXPECT_EQ(read.Height, written.Height);
    EXPECT_EQ(read.DirPath, written.DirPath);
    EXPECT_EQ(read.CopyPath, written.CopyPath);
    EXPECT_EQ(read.Files, written.Files);
    EXPECT_EQ(read.Mask_No, written.Mask_No);
    EXPECT_EQ(read.User1_Name, written.User1_Name);
    EXPECT_EQ(read.User1_Mask, written.User1_Mask);
    EXPECT_EQ(read.User2_Name, written.User2_Name);
    EXPECT_EQ(read.User2_Mask, written.User2_Mask);
}

TEST(WriteSettings, handWrittenSectionsAndCommentsSurviveAndOldValuesAreReplaced)
{
    IniDocument ini =
        IniDocument::parse("; my drives\r\n[Drives]\r\nC=/home/ann\r\nD=/srv/nc\r\n\r\n"
                           "[main]\r\nleft=1\r\nColour=blue\r\n");
    writeSettings(ini, sampleSettings());
    const std::string text = ini.serialize();
    EXPECT_EQ(text.rfind("; my "
                         "drives\r\n[Drives]\r\nC=/home/ann\r\nD=/srv/"
                         "nc\r\n\r\n[main]\r\nleft=120\r\nColour=blue\r\n"
                         "Top=-8\r\nWidth=800\r\n",
                         0),
              0u)
        << text;
    const IniDocument reread = IniDocument::parse(text);
    EXPECT_EQ(reread.value("Drives", "D"), "/srv/nc");
    EXPECT_EQ(reread.value("Main", "Colour"), "blue");
    EXPECT_EQ(readSettings(reread).Left, 120);
}

} // namespace
} // namespace vorpel
