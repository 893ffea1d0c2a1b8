/*
 * Checks the bar-separated filter text of a file dialog in both directions: composeFilterText
 * builds it from two user types, and parseFilterText splits it into description and pattern pairs.
 * The texts are Shift-JIS bytes, so splitting must respect double-byte characters.
 */
#include "core/FilterText.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace vorpel {

// Lets GoogleTest print entries readably on failure. It is found through the namespace of
// FilterEntry, so it stays outside the unnamed one.
void PrintTo(const FilterEntry& e, std::ostream* os)
{
    *os << "{" << e.description << " | " << e.pattern << "}";
}

namespace {

// The literal is split because a hex escape would otherwise swallow the digit 1 as well.
const std::string user1Default = "\xD5\xB0\xBB\xDE"
                                 "1"; // "ﾕｰｻﾞ1"
const std::string user2Default = "\xD5\xB0\xBB\xDE"
                                 "2";                         // "ﾕｰｻﾞ2"
const std::string linkFiles = "\xD8\xDD\xB8\xCC\xA7\xB2\xD9"; // "ﾘﾝｸﾌｧｲﾙ"
const std::string text = "\x83\x65\x83\x4C\x83\x58\x83\x67";  // "テキスト"
const std::string showAll =
    "\x82\xB7\x82\xD7\x82\xC4\x95\x5C\x8E\xA6"; // "すべて表示" ("表" holds 0x5C)
const std::string noExtension = "\x8A\x67\x92\xA3\x8E\x71\x96\xB3\x82\xB5"; // "拡張子無し"

TEST(ComposeFilterText, defaultsGiveTheSixPiecesExactly)
{
    // The last piece ends after one bar with no pattern behind it.
    EXPECT_EQ(composeFilterText(user1Default, "*.*", user2Default, "*.*"),
              linkFiles + "(*.LST;*.LNK)|*.LST;*.LNK|" + text + "(*.txt)|*.TXT|" + user1Default
                  + "(*.*)|*.*|" + user2Default + "(*.*)|*.*|" + showAll + "(*.*)|*.*|"
                  + noExtension + "    |");
}

TEST(ComposeFilterText, userTypesAreTheThirdAndFourthEntriesAndTheSixthHasAnEmptyPattern)
{
    // An empty label leaves just the mask in parentheses, "(*.)".
    const std::vector<FilterEntry> entries =
        parseFilterText(composeFilterText("NC", "*.NC", "", "*."));
    const std::vector<FilterEntry> expected = {
        {linkFiles + "(*.LST;*.LNK)", "*.LST;*.LNK"},
        {text + "(*.txt)", "*.TXT"},
        {"NC(*.NC)", "*.NC"},
        {"(*.)", "*."},
        {showAll + "(*.*)", "*.*"},
        {noExtension + "    ", ""},
    };
    EXPECT_EQ(entries, expected);
}

TEST(ParseFilterText, splitsOnlyAtBarsThatAreCharactersOfTheirOwn)
{
    // "ポ" is 0x83 0x7C: its trail byte is "|" and must not split the description.
    const std::string po = "\x83\x7C";
    const std::vector<FilterEntry> expected = {{po + "(*.P)", "*.P"}, {"last", ""}};
    EXPECT_EQ(parseFilterText(po + "(*.P)|*.P|last|"), expected);
}

TEST(ParseFilterText, unfinishedTextsKeepWhatTheyHold)
{
    EXPECT_EQ(parseFilterText(""), std::vector<FilterEntry>{});
    // The odd third piece becomes a description with an empty pattern.
    EXPECT_EQ(parseFilterText("a|b|c"), (std::vector<FilterEntry>{{"a", "b"}, {"c", ""}}));
    // The second bar closes the empty pattern and opens no further entry.
    EXPECT_EQ(parseFilterText("a||"), (std::vector<FilterEntry>{{"a", ""}}));
}

} // namespace
} // namespace vorpel
