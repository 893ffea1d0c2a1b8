#include "core/PlainText.h"
#include "core/Cp932Text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vorpel {
namespace {

using namespace std::string_literals;
using Lines = std::vector<std::string>;

TEST(PlainText, beforeNul_cutsAtTheFirstNul)
{
    EXPECT_EQ(beforeNul("a1\r\na2\0b\0c"s), "a1\r\na2");
    EXPECT_EQ(beforeNul("\0abc"s), "");
    EXPECT_EQ(beforeNul("abc"), "abc");
}

TEST(PlainText, linesOf_endsLinesAtCrLfLfAndCr)
{
    const struct {
        std::string text;
        Lines lines;
    } cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\r\nb\nc\rd", {"a", "b", "c", "d"}},
        {"a\r\n", {"a"}},
        {"\r\n\r\n", {"", ""}},
        {"a\n\rb", {"a", "", "b"}}, // LF CR is two line ends
        {"a\r\r\nb", {"a", "", "b"}},
        {"\x95\x5C\r\n\x83\x5C", {"\x95\x5C", "\x83\x5C"}},
        {"x\0y\nz"s, {"x\0y"s, "z"}}, // a NUL is a byte like any other here
    };
    for (const auto& c : cases)
        EXPECT_EQ(linesOf(c.text), c.lines) << c.text;
}

TEST(PlainText, asciiLettersCompareWithoutCaseAndNothingElseDoes)
{
    EXPECT_TRUE(equalsIgnoringAsciiCase("Recent File List", "RECENT file list"));
    EXPECT_FALSE(equalsIgnoringAsciiCase("Main", "Mains"));
    // Full-width letters and the bytes above 0x7F are compared exactly.
    EXPECT_FALSE(equalsIgnoringAsciiCase("\x82\x60", "\x82\x81"));
    EXPECT_FALSE(equalsIgnoringAsciiCase("@", "`")); // 0x40 and 0x60 are no letters
    EXPECT_TRUE(endsWithIgnoringAsciiCase("Vorpel.LNK", ".lnk"));
    EXPECT_FALSE(endsWithIgnoringAsciiCase("lnk", ".lnk"));
}

TEST(Cp932Text, split_breaksOnlyAtSeparatorsThatAreCharactersOfTheirOwn)
{
    const struct {
        std::string text;
        std::string separator;
        Lines pieces;
    } cases[] = {
        {"", ";", {}},
        {"C:\\A.NC;C:\\B.NC;", ";", {"C:\\A.NC", "C:\\B.NC"}},
        {";A;;B", ";", {"", "A", "", "B"}},
        {"\x83\x7C|B", "|", {"\x83\x7C", "B"}}, // 0x7C as a trail byte is no bar
        {"A|B", ";", {"A|B"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cp932::split(c.text, c.separator), c.pieces) << c.text;
}

} // namespace
} // namespace vorpel
