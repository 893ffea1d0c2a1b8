/*
 * Checks the rules for joining files: which characters a typed name may hold, how it gets its
 * extension, whether it clashes with a file already in the list, and how text is split into lines
 * and its last line ended. Each rule is a free function tested on its own, mostly through a table
 * of inputs and results. Names and text are bytes in a double-byte encoding, so several cases use
 * characters whose second byte equals a backslash.
 */
#include "core/JoinRules.h"

#include <gtest/gtest.h>

namespace vorpel {
namespace {

using namespace std::string_literals;

TEST(JoinRules, isAllowedChar_refusesOnlyTheForbiddenSet)
{
    for (const char c : std::string(",;*?<>|"))
        EXPECT_FALSE(IsAllowedChar(c, kJoinForbiddenChars)) << c;
    // The refusal message lists "/" and ":" too, but they stay allowed; "\" types a folder.
    for (const char c : std::string("/:\\.aZ0 \b"))
        EXPECT_TRUE(IsAllowedChar(c, kJoinForbiddenChars)) << c;
    // The set is the caller's argument and not built in: the semicolon refused above passes here.
    EXPECT_TRUE(IsAllowedChar(';', ""));
}

TEST(JoinRules, completeJoinName_addsNcOnlyWithoutExtension)
{
    struct Case {
        std::string name;
        std::string completed;
    } cases[] = {
        {"PART", "PART.NC"},
        {"PART.TXT", "PART.TXT"},
        {"PART.", "PART."}, // a final dot counts as an extension
        {"C:\\NC.OLD\\PART", "C:\\NC.OLD\\PART.NC"},
        {"D:PART", "D:PART.NC"},
        {"A.B:PART", "A.B:PART.NC"},
        // "表" is 0x95 0x5C: its trail byte after the dot is no folder separator.
        {"PART.\x95\x5C", "PART.\x95\x5C"},
        {"C:\\\x95\x5C", "C:\\\x95\x5C.NC"},
        // "ソ" (0x83 0x5C) before the dot: the dot still ends the name.
        {"\x83\x5C.DAT", "\x83\x5C.DAT"},
        {"", ".NC"},
    };
    // Only a dot after the last backslash or colon counts. In "C:\NC.OLD\PART" the dot belongs to
    // the folder, so ".NC" is still added.
    for (const Case& c : cases)
        EXPECT_EQ(completeJoinName(c.name), c.completed) << c.name;
}

TEST(JoinRules, joinNameClashesByText_comparesUpperCasedText)
{
    // The second entry needs upper-casing by character: changing only ASCII letters would leave
    // 0x82 0x81 and 0x82 0x60 different, and the clash would be missed.
    const std::vector<std::string> joinList = {"C:\\NC\\A.NC", "C:\\NC\\\x82\x81.NC"}; // "ａ"
    struct Case {
        std::string name;
        bool clashes;
    } cases[] = {
        {"C:\\NC\\A.NC", true},
        {"c:\\nc\\a.nc", true},
        {"c:\\nc\\\x82\x60.nc", true}, // full-width "Ａ" against full-width "ａ"
        {"A.NC", false},               // the same file by a relative name is not detected
        {"C:\\NC\\A.NC ", false},
        {"C:\\NC\\B.NC", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(joinNameClashesByText(c.name, joinList), c.clashes) << c.name;
    EXPECT_FALSE(joinNameClashesByText("A.NC", {}));
}

TEST(JoinRules, fallbackTextLines_readsPiecesOfAtMost499Bytes)
{
    const std::string line600(600, 'x');
    // Exactly one full piece. Its CR LF is left for the next read and must not show up as an extra
    // line between this one and "z".
    const std::string line499(499, 'y');
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<std::string> lines;
    } cases[] = {
        {"NUL first loses the first line only", "\0a1\r\na2\r\n\r\na3\r\n"s, {"a2", "a3"}},
        {"empty lines dropped", "\r\n\r\nb1\n\nb2\r\n"s, {"b1", "b2"}},
        {"a 600-byte line becomes 499 + 101",
         line600 + "\r\nz\r\n",
         {line600.substr(0, 499), line600.substr(499), "z"}},
        {"a 499-byte line leaves its line end alone", line499 + "\r\nz", {line499, "z"}},
        {"last line without line end written once", "c1\r\nc2"s, {"c1", "c2"}},
        {"last line with line end written once", "c1\r\nc2\r\n"s, {"c1", "c2"}},
        {"bytes after a NUL in a piece are lost", "d1\0tail\r\nd2\r\n"s, {"d1", "d2"}},
        {"a lone CR stays in the line", "e1\re2\r\n"s, {"e1\re2"}},
        {"empty file", "", {}},
        {"only NULs and line ends", "\0\0\n\0\r\n"s, {}},
    };
    // A piece counts only up to its first NUL, and empty pieces are dropped. So "\0a1" vanishes as
    // a whole, while "d1\0tail" still gives "d1".
    for (const Case& c : cases)
        EXPECT_EQ(fallbackTextLines(c.bytes), c.lines) << c.name;
}

TEST(JoinRules, endLastLine_endsAnUnterminatedLastLineWithCrLf)
{
    const struct {
        std::string text;
        std::string joined;
    } cases[] = {
        {"M30", "M30\r\n"},
        {"%\r\nO1\r\nM30", "%\r\nO1\r\nM30\r\n"},
        {"M30\r\n", "M30\r\n"},
        {"\r\n", "\r\n"},
        {"", ""},
        {"\x95\x5C", "\x95\x5C\r\n"},
    };
    for (const auto& c : cases) {
        // endLastLine changes its argument in place, so each case works on a copy of the constant
        // table entry.
        std::string text = c.text;
        endLastLine(text);
        EXPECT_EQ(text, c.joined) << c.text;
    }
}

} // namespace
} // namespace vorpel
