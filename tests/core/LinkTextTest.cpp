/*
 * Checks how the raw bytes of a list become lines, and how one line becomes display text or a
 * label. The larger tests walk a local table, pass each input to one function and print that input
 * when the result differs. No state is shared between the tests, so rows can be added or reordered
 * freely.
 */
#include "core/LinkText.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace vorpel {
namespace {

using namespace std::string_view_literals;

// A break ends a line instead of separating two, so "a\r\nb\r\n" gives two lines and "a\n\n" gives
// "a" and "".
TEST(LinkText, splitLines_breaksAtCrLfLfAndCrAndStopsAtNul)
{
    const struct {
        // The sv literals carry their full length. Built from a plain char pointer, the view would
        // end at the first NUL, and the rows with a NUL could not show that splitLines itself
        // stops there.
        std::string_view bytes;
        std::vector<std::string> lines;
    } cases[] = {
        {""sv, {}},
        {"a"sv, {"a"}},
        {"a\r\nb\r\n"sv, {"a", "b"}},
        {"a\nb"sv, {"a", "b"}},
        {"a\rb\r"sv, {"a", "b"}},
        {"a\r\nb\nc\rd"sv, {"a", "b", "c", "d"}},
        {"a\r\n\r\nb"sv, {"a", "", "b"}},
        {"a\n\n"sv, {"a", ""}},
        {"\r\n"sv, {""}},
        {"a\n\rb"sv, {"a", "", "b"}},
        {"a\r\r\nb"sv, {"a", "", "b"}},
        {"a\0b\r\nc"sv, {"a"}},
        {"a\r\n\0b"sv, {"a"}},
        {"\0abc"sv, {}},
        {"\t x \r\n;c"sv, {"\t x ", ";c"}},
        // A lead byte just before a break does not swallow it.
        {"\x95\r\nb\x95\nc"sv, {"\x95", "b\x95", "c"}},
        {"\x95\x5C\r\n"sv, {"\x95\x5C"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(splitLines(c.bytes), c.lines) << std::string(c.bytes);
}

// A TAB at column c becomes width - c % width blanks: 7 after "a" at width 8, but a full 8 after
// "12345678", which already stands on a stop.
TEST(LinkText, expandTabs_movesTheNextCharacterToTheNextTabStop)
{
    const struct {
        std::string text;
        int width;
        std::string expanded;
    } cases[] = {
        {"abc", 8, "abc"},
        {"", 8, ""},
        {"a\tb", 8, "a" + std::string(7, ' ') + "b"},
        {"12345678\tb", 8, "12345678" + std::string(8, ' ') + "b"},
        {"1234567\tb", 8, "1234567 b"},
        {"\tb", 8, std::string(8, ' ') + "b"},
        {"\t", 8, std::string(8, ' ')},
        {"abc\t\tz", 8, "abc" + std::string(5, ' ') + std::string(8, ' ') + "z"},
        {"a\tb\tc", 8, "a" + std::string(7, ' ') + "b" + std::string(7, ' ') + "c"},
        // A double-byte character takes two columns.
        {"\x95\x5C\tb", 8, "\x95\x5C" + std::string(6, ' ') + "b"},
        {"a\tb", 4, "a   b"},
        {"a\tb", 1, "a b"},
        // No tab stops at all: the TABs go, nothing is inserted.
        {"a\tb", 0, "ab"},
        {"a\tb", -8, "ab"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ExpandTabs(c.text, c.width), c.expanded) << c.text << " / " << c.width;
}

TEST(LinkText, shownLine_expandsTabsToWidthEightOnlyWhenThereAreAny)
{
    EXPECT_EQ(shownLine("FILE=A\t;x"), "FILE=A  ;x");
    EXPECT_EQ(shownLine("FILE=A ;x"), "FILE=A ;x");
    EXPECT_EQ(shownLine(""), "");
}

TEST(LinkText, labelText_showsTheExactCapitalsEntryWithoutItsComment)
{
    const struct {
        std::string line;
        std::string label;
    } cases[] = {
        {"FILE=C:\\NC\\A.NC ;main", "FILE=C:\\NC\\A.NC "},
        {"FILE=A;B/*Z", "FILE=A;B"},
        {"FILE=A/*B;C", "FILE=A"},
        {";FILE=X", ""},
        {"/*FILE=X", ""},
        {"file=c:\\nc\\a.nc", ""},
        {"File=C:\\A.NC", ""},
        {"N10   FILE=A.NC   ", "N10   FILE=A.NC   "},
        {"FILE=A" + std::string(2, ' ') + ";x", "FILE=A  "},
        {"FILE=", "FILE="},
        {"FILE=A;", "FILE=A"},
        {"", ""},
        {"FILE=C:\\\x83\x5C;x", "FILE=C:\\\x83\x5C"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(labelText(c.line), c.label) << c.line;
}

} // namespace
} // namespace vorpel
