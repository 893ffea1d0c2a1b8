#include "core/FindStep.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace vorpel {
namespace {

using Lines = std::vector<std::string>;

// A small link list as the main window shows it: keyword lines, comments, a blank line.
const Lines kList = {
    "FILE=C:\\NC\\O1000.NC ;ROUGH",   // 0
    "FILE=C:\\NC\\O2000.NC",          // 1
    "/* FINISH PASS */",              // 2
    "file=c:\\nc\\o3000.nc ;rough 2", // 3: typed in lower case
    "",                               // 4
    "FILE=C:\\NC\\O4000.NC",          // 5
};

const Lines kOne = {"FILE=A.NC"};

// Double-byte lines. 表 is 0x95 0x5C (trail byte "\"), ア is 0x83 0x41 (trail byte "A"),
// ｱ is the single-byte half-width 0xB1, full-width ＮＣ is 0x82 0x6D 0x82 0x62 and ｎｃ is
// 0x82 0x8E 0x82 0x83.
const Lines kDouble = {
    "\x95\x5C", // 0: 表
    "\x83\x41", // 1: ア
    "\x95\x5C"
    "A", // 2: 表A
    "\xB1"
    "a",                      // 3: ｱa
    "\x95\x5C\x8E\xA6 o1234", // 4: 表示 o1234
    "\x82\x6D\x82\x62",       // 5: ＮＣ
    "C:\\NC",                 // 6
};

// 0x83 0x95 is one character whose trail byte equals the lead byte of 表, so line 0 holds the
// bytes of 表 without holding 表; it ends in a real "\". Line 1 holds 表 and then a real "\".
const Lines kShifted = {
    "\x83\x95\x5C",
    "\x95\x5C\\",
};

struct StepCase {
    const char* behaviour;
    const Lines* lines;
    int selected;
    const char* text;
    FindDirection direction;
    int expected;
};

std::ostream& operator<<(std::ostream& out, const StepCase& c)
{
    return out << c.behaviour;
}

const Lines kEmpty;
constexpr auto Down = FindDirection::Down;
constexpr auto Up = FindDirection::Up;

class FindStepTest : public ::testing::TestWithParam<StepCase> {};

TEST_P(FindStepTest, selectsExpectedLine)
{
    const StepCase& c = GetParam();
    EXPECT_EQ(findStep(*c.lines, c.selected, c.text, c.direction), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Steps, FindStepTest,
    ::testing::Values(
        StepCase{"empty list down", &kEmpty, -1, "NC", Down, -1},
        StepCase{"empty list up", &kEmpty, -1, "NC", Up, -1},
        StepCase{"empty text matches nothing", &kList, -1, "", Down, -1},
        StepCase{"nothing selected: down starts at line 0", &kList, -1, "O1000", Down, 0},
        StepCase{"nothing selected: up examines no line", &kList, -1, "O4000", Up, -1},
        StepCase{"first selected: down starts below it", &kList, 0, "O1000", Down, -1},
        StepCase{"first selected: up reports at once", &kList, 0, "O1000", Up, -1},
        StepCase{"second selected: up examines the first", &kList, 1, "O1000", Up, 0},
        StepCase{"up skips the selected line itself", &kList, 3, "ROUGH", Up, 0},
        StepCase{"up from the middle finds nearest above", &kList, 4, "ROUGH", Up, 3},
        StepCase{"last selected and matching: up stays", &kList, 5, "O4000", Up, 5},
        StepCase{"last selected: up goes on above it", &kList, 5, "FINISH", Up, 2},
        StepCase{"last selected: down has nothing left", &kList, 5, "FILE", Down, -1},
        StepCase{"no wrap-around down", &kList, 3, "O1000", Down, -1},
        StepCase{"only line selected: up examines it", &kOne, 0, "A.NC", Up, 0},
        StepCase{"only line selected: down finds nothing", &kOne, 0, "A.NC", Down, -1},
        StepCase{"repeated down: first hit", &kList, -1, "rough", Down, 0},
        StepCase{"repeated down: next hit", &kList, 0, "rough", Down, 3},
        StepCase{"repeated down: after last hit", &kList, 3, "rough", Down, -1},
        StepCase{"lower-case text finds upper-case line", &kList, -1, "file=c:\\nc\\o2", Down, 1},
        StepCase{"comment text is found", &kList, 0, "finish pass */", Down, 2},
        StepCase{"keyword is found", &kList, 1, "file=", Down, 3},
        StepCase{"backslash never matches a trail byte", &kDouble, -1, "\\", Down, 6},
        StepCase{"trail byte plus letter is no match", &kDouble, -1,
                 "\x5C"
                 "a",
                 Down, -1},
        StepCase{"letter never matches a trail byte", &kDouble, -1, "a", Down, 2},
        StepCase{"double-byte text is found", &kDouble, -1,
                 "\x95\x5C"
                 "a",
                 Down, 2},
        StepCase{"half-width katakana is single-byte", &kDouble, 2,
                 "\xB1"
                 "A",
                 Down, 3},
        StepCase{"ASCII after double-byte characters", &kDouble, -1, "O1234", Down, 4},
        StepCase{"full-width lower case finds upper", &kDouble, -1, "\x82\x8E\x82\x83", Down, 5},
        StepCase{"double-byte text never starts on a trail byte", &kShifted, -1, "\x95\x5C", Down,
                 1},
        StepCase{"real match after a trail-byte lookalike", &kShifted, 0, "\\", Down, 1},
        StepCase{"text longer than every line", &kDouble, -1, "\x95\x5C\x8E\xA6 o12345", Down,
                 -1}));

// 纊 under its two codes, with ASCII around it; a line holding the two codes' bytes shifted by
// one (0xFA 0xED 0x40 is 0xFAED, then "@"), and the same for the Roman numeral one.
const Lines kTwoCodes = {
    "FILE=\xED\x40"
    "1.NC", // 0
    "FILE=\xFA\x5C"
    "1.NC",              // 1
    "\xFA\xED\x40",      // 2: no 纊 in it
    "\x87\x54 \xFA\x4A", // 3: Ⅰ twice
};
const cp932::SameCharacterCode kSameCharacter[] = {{0xED40, 0xFA5C}, {0xFA4A, 0x8754}};

TEST(FindStepSameCharacter, eitherCodeFindsTheOtherInBothDirections)
{
    const struct {
        const char* text;
        int selected;
        FindDirection direction;
        int expected;
    } cases[] = {
        {"\xFA\x5C", -1, Down, 0},
        {"\xFA\x5C", 0, Down, 1},
        {"\xFA\x5C", 1, Down, -1},
        {"\xED\x40", -1, Down, 0},
        {"\xED\x40", 0, Down, 1},
        {"\xED\x40", 1, Up, 0},
        {"\xFA\x5C", 3, Up, 1},
        {"\xFA\x5C"
         "1",
         1, Up, 0},
        {"file=\xED\x40"
         "1.nc",
         0, Down, 1},
        {"\x87\x54 \x87\x54", -1, Down, 3},
        {"\xFA\x4A \xFA\x4A", -1, Down, 3},
        {"@", -1, Down, 2}, // the shifted line's ASCII is still found
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.text));
        EXPECT_EQ(findStep(kTwoCodes, c.selected, c.text, c.direction, kSameCharacter), c.expected);
    }
    // Without the table the codes stay apart, as bytes.
    EXPECT_EQ(findStep(kTwoCodes, 0, "\xED\x40", Down, {}), -1);
}

// The code page leaves some pairs unassigned: a rule like its own, where 0xEE 0xEE is no
// character. The decoder then reads 0xEE 0xEE 0x87 as a raw 0xEE and 訒 (0xEE87).
cp932::PairRule pairsExceptEEEE()
{
    cp932::PairRule pairs;
    for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
        for (unsigned trail = 0; trail <= 0xFF; ++trail) {
            if (lead != 0xEE || trail != 0xEE)
                pairs.allow(static_cast<unsigned char>(lead), static_cast<unsigned char>(trail));
        }
    }
    return pairs;
}

const Lines kStrayLead = {
    "FILE=D:\\\xEE\xEE\x87X.NC", // 0: [EE]訒X.NC
    "\x95\x5C",                  // 1: 表
    "\x83\x95\x5C",              // 2: one character, then a real "\"
};

TEST(FindStepPairRule, linesAreSplitIntoCharactersAsThePairRuleReadsThem)
{
    const cp932::PairRule pairs = pairsExceptEEEE();
    const struct {
        const char* behaviour;
        const char* text;
        int selected;
        FindDirection direction;
        int expected;
    } cases[] = {
        {"text after the stray lead byte", "X.NC", -1, Down, 0},
        {"the same, case ignored, upwards", "x.nc", 2, Up, 0},
        {"the character after the stray lead byte", "\xEE\x87", -1, Down, 0},
        {"that character and what follows", "\xEE\x87X.NC", -1, Down, 0},
        {"the stray lead byte and the character", "\\\xEE\xEE\x87X", -1, Down, 0},
        {"never from the trail byte of that character", "\x87X", -1, Down, -1},
        {"assigned pairs stay one character", "\x95\x5C", -1, Down, 1},
        {"a trail byte equal to a lead byte starts nothing", "\x95\x5C", 1, Down, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.behaviour);
        EXPECT_EQ(findStep(kStrayLead, c.selected, c.text, c.direction, {}, &pairs), c.expected);
    }
}

TEST(FindStepPairRule, sameCharacterCodesAreFoldedAfterAStrayLeadByte)
{
    // 0xED40 and 0xFA5C are both 纊; after a raw 0xEE (0xEE 0xED is no pair here) either code
    // finds the line.
    const cp932::PairRule pairs = pairsExceptEEEE();
    const cp932::PairRule noEEED = [] {
        cp932::PairRule rule;
        for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
            for (unsigned trail = 0; trail <= 0xFF; ++trail) {
                if (lead != 0xEE || (trail != 0xEE && trail != 0xED))
                    rule.allow(static_cast<unsigned char>(lead), static_cast<unsigned char>(trail));
            }
        }
        return rule;
    }();
    const Lines lines = {"\xEE\xED\x40"};
    EXPECT_EQ(findStep(lines, -1, "\xFA\x5C", Down, kSameCharacter, &noEEED), 0);
    EXPECT_EQ(findStep(lines, -1, "\xED\x40", Down, kSameCharacter, &noEEED), 0);
    // Where 0xEE 0xED is a pair, the line holds no 纊.
    EXPECT_EQ(findStep(lines, -1, "\xFA\x5C", Down, kSameCharacter, &pairs), -1);
}

} // namespace
} // namespace vorpel
