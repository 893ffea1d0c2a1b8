#include "core/Cp932Text.h"

#include <gtest/gtest.h>

#include <string>

namespace vorpel {
namespace {

TEST(Cp932Text, charLength_pairsALeadByteWithTheNextByteOnly)
{
    EXPECT_EQ(cp932::charLength("\x95\x5C", 0), 2u);
    EXPECT_EQ(cp932::charLength("\xE0\x40", 0), 2u);
    EXPECT_EQ(cp932::charLength("\xB1", 0), 1u);  // half-width katakana
    EXPECT_EQ(cp932::charLength("a\x95", 1), 1u); // lone lead byte at the end
    EXPECT_EQ(cp932::charLength("\xA0\x41", 0), 1u);
    EXPECT_EQ(cp932::charLength("\xFD\x41", 0), 1u);
}

TEST(Cp932Text, upperCase_changesLettersOnlyAndKeepsEveryTrailByte)
{
    const struct {
        std::string text;
        std::string upper;
    } cases[] = {
        {"file=c:\\nc\\o9500.nc", "FILE=C:\\NC\\O9500.NC"},
        {"", ""},
        {"\x95\x5C", "\x95\x5C"},                 // 表
        {"\x83\x61\x83\x7A", "\x83\x61\x83\x7A"}, // trail bytes that look like a and z
        {"\x95"
         "a",
         "\x95"
         "a"},
        {"a\x95", "A\x95"}, // lone lead byte at the end
        {"\xB1"
         "a\xDF"
         "z",
         "\xB1"
         "A\xDF"
         "Z"}, // half-width katakana stay, letters after them change
        // Full-width a and z, Greek alpha and omega, Cyrillic a, n, io, o, ya, Roman numerals.
        {"\x82\x81\x82\x9A", "\x82\x60\x82\x79"},
        {"\x83\xBF\x83\xD6", "\x83\x9F\x83\xB6"},
        {"\x84\x70\x84\x7E\x84\x76", "\x84\x40\x84\x4E\x84\x46"},
        {"\x84\x80\x84\x91", "\x84\x4F\x84\x60"},
        {"\xFA\x40\xEE\xF8", "\x87\x54\x87\x5D"},
        // Capitals, hiragana and codes just outside the small-letter ranges stay.
        {"\x82\x60\x82\xA0\x82\x80\x82\x9B\x83\xD7\x84\x7F\x84\x92",
         "\x82\x60\x82\xA0\x82\x80\x82\x9B\x83\xD7\x84\x7F\x84\x92"},
    };
    for (const auto& c : cases) {
        const std::string upper = cp932::upperCase(c.text);
        EXPECT_EQ(upper, c.upper) << c.text;
        EXPECT_EQ(upper.size(), c.text.size()) << c.text;
    }
}

TEST(Cp932Text, find_matchesOnlyOnCharacterBoundaries)
{
    const struct {
        std::string text;
        std::string needle;
        std::size_t from;
        std::size_t found;
    } cases[] = {
        {"C:\\\x95\x5C\\REL", "\\REL", 0, 5},
        {"\x95\x5CREL", "\\REL", 0, cp932::npos},
        {"\x83\x61", "a", 0, cp932::npos},
        {"aXa", "a", 1, 2},
        {"\x95\x5C\\", "\\", 1, 2},
        {"abc", "", 0, cp932::npos},
        {"", "a", 0, cp932::npos},
        {"ab", "abc", 0, cp932::npos},
        {"ab", "b", 5, cp932::npos},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cp932::find(c.text, c.needle, c.from), c.found) << c.text << " / " << c.needle;
}

TEST(Cp932Text, findLastOf_skipsTrailBytes)
{
    EXPECT_EQ(cp932::findLastOf("C:\\\x95\x5C", "\\:"), 2u);
    EXPECT_EQ(cp932::findLastOf("\x95\x5C", "\\"), cp932::npos);
    EXPECT_EQ(cp932::findLastOf("A:B\\C", "\\:"), 3u);
    EXPECT_EQ(cp932::findLastOf("", "\\"), cp932::npos);
}

TEST(Cp932Text, replaceText_replacesWholeCharactersLeftToRightWithoutRescanning)
{
    const struct {
        std::string text;
        std::string oldText;
        std::string newText;
        std::string result;
    } cases[] = {
        {"REL\\PREL\\REL", "REL", "TW", "TW\\PTW\\TW"},
        {"D:\\\x83\x5C"
         "E9",
         "\\E9", "\\O9",
         "D:\\\x83\x5C"
         "E9"},
        {"D:\\E9\\\x83\x5C"
         "E9",
         "\\E9", "\\O9",
         "D:\\O9\\\x83\x5C"
         "E9"},
        {"\x95\x5C\x95\x5C", "\\", "/", "\x95\x5C\x95\x5C"},
        {"\x95\x5C\\", "\\", "/", "\x95\x5C/"},
        {"aaa", "aa", "b", "ba"},
        {"abc", "b", "bb", "abbc"},
        {"FIFILE=LE=", "FILE=", "", "FILE="},
        {"xFILE=FILE=y", "FILE=", "", "xy"},
        {"abc", "", "x", "abc"},
        {"", "a", "b", ""},
        {"a b\tc ", " ", "", "ab\tc"},
        // A needle ending in a lead byte takes the first byte of "ソ" (0x83 0x5C): the search
        // goes on at the next character, never at the trail byte 0x5C that would start a match.
        {"\\\x83\x5C\x83\x5C", "\\\x83", "R", "R\x5C\x83\x5C"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cp932::replaceText(c.text, c.oldText, c.newText), c.result)
            << c.text << " / " << c.oldText;
}

} // namespace
} // namespace vorpel
