/*
 * Checks how settings travel between an INI document, the Settings struct and the state shared by
 * the windows. Reading gives each key its value or its own default, and writing updates a document
 * in place while leaving foreign sections and keys alone. Most write tests start from
 * sampleSettings and compare serialized text, so key order and letter case count as well as
 * values. The last two tests go through the key table and through the state and back.
 */
#include "core/Settings.h"

#include "core/SettingsKeys.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <variant>

namespace vorpel {
namespace {

// The literal is split before the digit because a hex escape takes every hex digit that follows:
// "\xDE1" would be read as one escape. The four bytes are half-width characters of one byte each.
const std::string user1Default = "\xD5\xB0\xBB\xDE"
                                 "1"; // "ﾕｰｻﾞ1"
const std::string user2Default = "\xD5\xB0\xBB\xDE"
                                 "2"; // "ﾕｰｻﾞ2"

struct IntegerCase {
    const char* text;
    // Empty when the text is no integer or does not fit an int, which is different from a valid 0.
    std::optional<int> expected;
};

class IniInteger : public ::testing::TestWithParam<IntegerCase> {};

// The whole text must be a number, so "12abc" gives nothing instead of 12. A minus is accepted
// before decimal digits only: "-20" is read, "-0x10" and "0x-5" are not.
TEST_P(IniInteger, readsDecimalAndHexadecimalOnly)
{
    EXPECT_EQ(parseIniInteger(GetParam().text), GetParam().expected)
        << "\"" << GetParam().text << "\"";
}

// The lowest int is written as -2147483647 - 1 because 2147483648 alone does not fit an int. The
// limits differ by sign: "-2147483648" is accepted and "2147483648" is not. Hexadecimal does not
// wrap to negative numbers either, so "0x80000000" is refused.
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
    // The three number forms meet in one section: plain decimal with a sign, 0x20 as 2 * 16 = 32,
    // and $300 as 3 * 256 = 768.
    EXPECT_EQ(s.Left, -4);
    EXPECT_EQ(s.Top, 32);
    EXPECT_EQ(s.Width, 768);
    EXPECT_EQ(s.Height, 700);
    EXPECT_EQ(s.DirPath, "D:\\NC");
    EXPECT_EQ(s.CopyPath, "E:\\");
    // File2 to File4 are absent from the text. Their slots stay empty and File5 keeps its place
    // instead of moving up.
    EXPECT_EQ(s.Files, (std::array<std::string, 5>{"C:\\a.lst", "", "", "", "C:\\e.lst"}));
    EXPECT_EQ(s.Mask_No, 3);
    EXPECT_EQ(s.User1_Name, "NC");
    EXPECT_EQ(s.User1_Mask, "*.NC");
    EXPECT_EQ(s.User2_Name, "TXT");
    EXPECT_EQ(s.User2_Mask, "*.");
}

// An empty value means different things by type: "Top=" is no integer and gives 10, while
// "DirPath=" is a valid empty string and stays empty. CopyPath is absent altogether and so gets
// its default.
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

// A key is looked up by section and name together, so a known name under [Setting] does not stand
// in for the one under [Main] or [Recent File List].
TEST(ReadSettings, keysInTheWrongSectionAreNotRead)
{
    const Settings s =
        readSettings(IniDocument::parse("[Setting]\r\nLeft=99\r\nFile1=C:\\a.lst\r\n"));
    EXPECT_EQ(s.Left, 10);
    EXPECT_EQ(s.Files[0], "");
}

// Apart from the free file slots, every value here differs from its default, so a key lost in
// writing or reading changes the outcome. The set also includes a negative number, empty strings,
// gaps between the files and a double-byte path ending in 0x5C.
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

// Top comes before Left in the written order. Empty strings need a line of their own: without
// "CopyPath=" the next read would give "C:\" instead of the empty path.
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
    // Going through serialize and parse tests the text form as well. Reading straight from ini
    // would not show a value that is damaged on its way through the text.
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
    // Searching backwards from position 0 can match only at the very start, so this asks whether
    // text begins with the given prefix. The existing "left" keeps its spelling and place, and the
    // missing Top and Width follow Colour at the end of the section.
    EXPECT_EQ(text.rfind("; my "
                         "drives\r\n[Drives]\r\nC=/home/ann\r\nD=/srv/"
                         "nc\r\n\r\n[main]\r\nleft=120\r\nColour=blue\r\n"
                         "Top=-8\r\nWidth=800\r\n",
                         0),
              0u)
        << text;
    // The lookup finds "Main" although the file spells it "[main]", so the foreign key Colour can
    // be reached under either spelling.
    const IniDocument reread = IniDocument::parse(text);
    EXPECT_EQ(reread.value("Drives", "D"), "/srv/nc");
    EXPECT_EQ(reread.value("Main", "Colour"), "blue");
    EXPECT_EQ(readSettings(reread).Left, 120);
}

// The file as the program has always written it, over a hand-kept file: keys found in any letter
// case are replaced where they stand, missing ones added at the end of their section, missing
// sections at the end, in the writing order; other sections and keys stay.
TEST(WriteSettings, intoAHandKeptFile_writesTheBytesTheProgramAlwaysHas)
{
    Settings s;
    s.Left = -120;
    s.Top = 0;
    s.Width = 1024;
    s.Height = 768;
    s.DirPath = "D:\\\x95\x5C\\\x83\x5C";
    s.CopyPath = "E:\\OUT\\";
    s.Files = {"C:\\a.lst", "C:\\\x95\x5C.lst", "", "Z:\\tmp\\x y.lst", "C:\\e.lst"};
    s.Mask_No = 6;
    s.User1_Name = user1Default;
    s.User1_Mask = "*.NC;*.NC0";
    s.User2_Name = "TXT";
    s.User2_Mask = "";
    IniDocument ini =
        IniDocument::parse("; shop settings\r\n[Drives]\r\nC=/home/ann\r\nD=/srv/nc\r\n\r\n"
                           "[setting]\r\nuser2_mask=*.old\r\nMask_No=2\r\nExtra=kept\r\n"
                           "[main]\r\nHeight=1\r\nleft=1\r\nColour=blue\r\n");
    writeSettings(ini, s);
    // Missing keys follow "Extra" and "Colour" in the writing order, and [Recent File List] goes
    // last because the file had no such section. In DirPath, the first backslash after \x95 is the
    // trail byte 0x5C and the second is the separator, so both must appear.
    EXPECT_EQ(ini.serialize(),
              "; shop settings\r\n"
              "[Drives]\r\n"
              "C=/home/ann\r\n"
              "D=/srv/nc\r\n"
              "\r\n"
              "[setting]\r\n"
              "user2_mask=\r\n"
              "Mask_No=6\r\n"
              "Extra=kept\r\n"
              "User1_Name=\xD5"
              "\xB0"
              "\xBB"
              "\xDE"
              "1\r\n"
              "User1_Mask=*.NC;*.NC0\r\n"
              "User2_Name=TXT\r\n"
              "[main]\r\n"
              "Height=768\r\n"
              "left=-120\r\n"
              "Colour=blue\r\n"
              "Top=0\r\n"
              "Width=1024\r\n"
              "DirPath=D:\\\x95"
              "\\\\\x83"
              "\\\r\n"
              "CopyPath=E:\\OUT\\\r\n"
              "[Recent File List]\r\n"
              "File1=C:\\a.lst\r\n"
              "File2=C:\\\x95"
              "\\.lst\r\n"
              "File3=\r\n"
              "File4=Z:\\tmp\\x y.lst\r\n"
              "File5=C:\\e.lst\r\n");
}

// Each key of the table on its own: a value in the file reaches the key's field and is written
// back under the key's name, and every other key keeps its value.
TEST(SettingsKeys, eachKeyIsReadIntoItsOwnFieldAndWrittenBackFromIt)
{
    // Reading an empty document gives the defaults, and writing those gives a document that holds
    // every key in the writing order. Setting one key later replaces a value in place, so the
    // texts can be compared without regard to order.
    IniDocument defaults;
    writeSettings(defaults, readSettings(IniDocument()));
    for (std::size_t i = 0; i < kSettingsKeys.size(); ++i) {
        const SettingsKey& key = kSettingsKeys[i];
        SCOPED_TRACE(std::string(key.name));
        // The index makes each value unique, such as "1003" for an integer key at index 3. If two
        // keys shared or swapped a field, the wrong number would turn up in the written text.
        const std::string value = std::holds_alternative<int>(key.fallback)
            ? std::to_string(1000 + i)
            : "\x95\x5C" + std::to_string(i);
        // Each round starts from a fresh copy of the defaults, so the value set for one key does
        // not carry over to the next.
        IniDocument file = IniDocument::parse(defaults.serialize());
        file.setValue(key.section, key.name, value);
        IniDocument written;
        writeSettings(written, readSettings(file));
        // Comparing the whole text covers both directions at once: the changed key must come back
        // under its own name, and the others must still hold their defaults.
        EXPECT_EQ(written.serialize(), file.serialize());
    }
}

// The main window hands the settings to the state the other windows read and takes them back at
// the close: every key but the window's own place and size.
TEST(SettingsKeys, theStateKeepsEveryKeyButTheWindowsPlaceAndSize)
{
    const Settings settings = sampleSettings();
    AppState state;
    keepSettings(settings, state);
    EXPECT_EQ(state.DirPath, settings.DirPath);
    EXPECT_EQ(state.CopyPath, settings.CopyPath);
    // The file list is called Files in the settings and RecentFiles in the state, so this pair
    // does not match by name as the others do.
    EXPECT_EQ(state.RecentFiles, settings.Files);
    EXPECT_EQ(state.Mask_No, settings.Mask_No);
    EXPECT_EQ(state.User1_Name, settings.User1_Name);
    EXPECT_EQ(state.User1_Mask, settings.User1_Mask);
    EXPECT_EQ(state.User2_Name, settings.User2_Name);
    EXPECT_EQ(state.User2_Mask, settings.User2_Mask);

    // The place and size come back as 0, not as the read defaults of 10, 640 and 540. Whoever
    // saves the result has to fill in these four fields first, as the test does below.
    Settings back = keptSettings(state);
    EXPECT_EQ(back.Left, 0);
    EXPECT_EQ(back.Top, 0);
    EXPECT_EQ(back.Width, 0);
    EXPECT_EQ(back.Height, 0);
    back.Left = settings.Left;
    back.Top = settings.Top;
    back.Width = settings.Width;
    back.Height = settings.Height;
    // Two fresh documents written in the same order differ only where a value differs, so one
    // comparison covers all sixteen keys.
    IniDocument original;
    writeSettings(original, settings);
    IniDocument roundTrip;
    writeSettings(roundTrip, back);
    EXPECT_EQ(roundTrip.serialize(), original.serialize());
}

} // namespace
} // namespace vorpel
