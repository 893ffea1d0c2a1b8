/*
 * Checks what happens to an NC program before it goes to a machine control: it is framed for the
 * wire, searched for its O-number, judged against the machine's profile, and compared by target
 * name with the others in its batch. Tables of cases drive the first three steps, each with one
 * test body. preflightProgram judges the bytes it is given, so frameProgram runs before it where
 * added bytes matter. markTargetClashes comes last, over rows that preflightProgram has built.
 */
#include "machine/Preflight.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace vorpel {
namespace {

// The defaults change nothing in a program: line ends stay as they are and no percent lines are
// added. Fields not set here keep MachineProfile's own defaults, so a test turns on just the limit
// it is about.
MachineProfile profileOf(MachineChannelKind channel, ProgramLineEnd eob = ProgramLineEnd::AsIs,
                         bool percent = false)
{
    MachineProfile profile;
    profile.name = "MC3";
    profile.channel = channel;
    profile.eob = eob;
    profile.percent = percent;
    return profile;
}

// ---- Line ends and "%" as the program goes over the wire ----

struct FramingCase {
    const char* what;
    ProgramLineEnd eob;
    bool percent;
    std::string file;
    std::string sent;
};

class ProgramFraming : public ::testing::TestWithParam<FramingCase> {};

TEST_P(ProgramFraming, sendsTheProfilesLineEndsAndPercentLines)
{
    const FramingCase& c = GetParam();
    EXPECT_EQ(frameProgram(profileOf(MachineChannelKind::Ftp, c.eob, c.percent), c.file), c.sent)
        << c.what;
}

// A lone CR, a lone LF and a CR LF pair each count as one line end. The two ends are checked for
// percent lines separately: M30 without a line end first gets one, then the closing percent line,
// while a lone percent line counts as the start and gets a second after it. Under AsIs the added
// lines copy the program's first line end, which is LF in O1 LF M30 CR LF.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProgramFraming,
    ::testing::Values(
        FramingCase{"asis keeps mixed line ends", ProgramLineEnd::AsIs, false, "O1\nG0\r\nM30\r",
                    "O1\nG0\r\nM30\r"},
        FramingCase{"to CR LF from each kind", ProgramLineEnd::CrLf, false, "O1\nG0\rG1\r\nM30",
                    "O1\r\nG0\r\nG1\r\nM30"},
        FramingCase{"to LF", ProgramLineEnd::Lf, false, "O1\r\nG0\rM30\r\n", "O1\nG0\nM30\n"},
        FramingCase{"to CR", ProgramLineEnd::Cr, false, "O1\r\nG0\nM30\n", "O1\rG0\rM30\r"},
        FramingCase{"CR before CR LF is two line ends", ProgramLineEnd::Lf, false, "A\r\r\nB", "A\n\nB"},
        FramingCase{"double-byte text keeps its bytes", ProgramLineEnd::Lf, false,
                    "(\x93\xfa\x96\x7b)\r\nM30\r\n", "(\x93\xfa\x96\x7b)\nM30\n"},
        FramingCase{"percent added at both ends in the profile's line end", ProgramLineEnd::CrLf, true,
                    "O1\nM30\n", "%\r\nO1\r\nM30\r\n%\r\n"},
        FramingCase{"percent lines present are not added again", ProgramLineEnd::Lf, true,
                    "%\r\nO1\r\nM30\r\n%\r\n", "%\nO1\nM30\n%\n"},
        FramingCase{"percent with blanks and blank lines around counts", ProgramLineEnd::AsIs, true,
                    "\r\n %\r\nO1\r\n%  \r\n\r\n", "\r\n %\r\nO1\r\n%  \r\n\r\n"},
        FramingCase{"only the end missing: after a line end of the program's own",
                    ProgramLineEnd::AsIs, true, "%\nO1\nM30", "%\nO1\nM30\n%\n"},
        FramingCase{"only the start missing", ProgramLineEnd::AsIs, true, "O1\rM30\r%\r",
                    "%\rO1\rM30\r%\r"},
        FramingCase{"asis takes the program's first line end", ProgramLineEnd::AsIs, true,
                    "O1\nM30\r\n", "%\nO1\nM30\r\n%\n"},
        FramingCase{"asis program of one line takes CR LF", ProgramLineEnd::AsIs, true, "O1 M30",
                    "%\r\nO1 M30\r\n%\r\n"},
        FramingCase{"a lone percent line still lacks its end", ProgramLineEnd::AsIs, true, "%\n",
                    "%\n%\n"},
        FramingCase{"percent in a comment line is no percent line", ProgramLineEnd::Lf, true,
                    "(%)\nM30\n", "%\n(%)\nM30\n%\n"},
        FramingCase{"empty program with percent", ProgramLineEnd::Lf, true, "", "%\n%\n"},
        FramingCase{"empty program without percent", ProgramLineEnd::CrLf, false, "", ""}));

// ---- The O-number ----

struct ONumberCase {
    const char* what;
    std::string program;
    // An empty optional means that the program has no O-number, which is not the same as the
    // number 0.
    std::optional<int> number;
};

class ProgramONumber : public ::testing::TestWithParam<ONumberCase> {};

TEST_P(ProgramONumber, isTheFirstOWordOutsideComments)
{
    const ONumberCase& c = GetParam();
    EXPECT_EQ(programONumber(c.program), c.number) << c.what;
}

// The leading percent line is passed over whole, so %O5 followed by O7 gives 7. Leading zeros drop
// out, :0100 giving 100, and twelve digits are held at 999999999 instead of overflowing. The
// double-byte literal is written in two pieces because a hex escape takes in all the hex digits
// after it, so 12 directly behind \x4F would become part of the escape.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProgramONumber,
    ::testing::Values(
        ONumberCase{"after the percent line", "%\r\nO1234\r\nM30\r\n", 1234},
        ONumberCase{"colon word", "%\n:0100 (PART)\n", 100},
        ONumberCase{"in a block after other words", "N1 O0077 G0\n", 77},
        ONumberCase{"the first of two", "O5\nM99\nO6\n", 5},
        ONumberCase{"comment skipped", "(O9999 WAS OLD)\nO12\n", 12},
        ONumberCase{"unclosed comment ends at the line end", "(O1 NOTE\nO2\n", 2},
        ONumberCase{"leading percent line skipped", "%O5\nO7\n", 7},
        ONumberCase{"macro GOTO is no O word", "#1=1\nGOTO10\nO20\n", 20},
        ONumberCase{"O without digits", "O\nM30\n", std::nullopt},
        ONumberCase{"lower-case o is no O word", "o12\n", std::nullopt},
        // "グ" is 0x83 0x4F: its trail byte is the letter O.
        ONumberCase{"trail byte O of a double-byte character", "\x83\x4F"
                                                               "12\n",
                    std::nullopt},
        ONumberCase{"none", "%\nG0 X1\nM30\n%\n", std::nullopt},
        ONumberCase{"more digits than an int holds", "O123456789012\n", 999999999}));

// ---- One program's findings ----

struct PreflightCase {
    const char* what;
    void (*tweak)(MachineProfile&);
    std::string listed;
    std::string program; // as framed
    // Expected both for the row and for its single finding, so a case must trigger no more than
    // one.
    PreflightVerdict verdict;
    const char* finding; // a piece of the one finding; empty: no finding at all
    // Expected on refused rows too; it is empty where no name can be formed, such as a missing
    // O-number under byONumber.
    const char* target;
};

void noChange(MachineProfile&) {}
// Takes the target name from the program instead of the listed file: kClean holds O12, so its
// target is O0012.NC whatever it is listed as.
void byONumber(MachineProfile& p)
{
    p.names = ProgramNaming::ONumber;
    p.extension = ".NC";
}
// Leaves the naming alone, so O0 is refused for its range while the target stays P. The upper
// limit belongs to the range: 9999 passes and 10000 is refused.
void range1To9999(MachineProfile& p) { p.oNumbers = ONumberRange{1, 9999}; }
void byONumberInRange(MachineProfile& p)
{
    byONumber(p);
    range1To9999(p);
}
void asciiOnly(MachineProfile& p) { p.ascii = true; }
// The two size cases sit on either side of this limit: lines of 2, 3, 14 and 2 bytes make 21 and
// are refused, and one digit less makes 20, which passes.
void maxBytes20(MachineProfile& p) { p.maxBytes = 20; }
// PART1234.NC has 11 characters and is refused. 部品345.NC has 2 + 3 + 3 = 8 and passes, since the
// limit counts characters and not bytes.
void maxName8(MachineProfile& p) { p.maxName = 8; }
// The case that uses this passes the text without its percent lines, to show that they are no
// finding once the profile supplies them.
void percentAdded(MachineProfile& p) { p.percent = true; }
// The slash comes from the profile, not from the listed name, whose folders are cut off, so the
// finished target O0012/X has to be checked.
void byONumberSlashExtension(MachineProfile& p)
{
    byONumber(p);
    p.extension = "/X";
}
void folderChannel(MachineProfile& p) { p.channel = MachineChannelKind::Folder; }

// Gives no finding under an unchanged profile: percent lines at both ends, capitals outside the
// comment, ASCII throughout. Cases about names use it so that a finding can be put down to the
// name.
const std::string kClean = "%\r\nO12 (PART)\r\nG0 X1.\r\nM30\r\n%\r\n";

class ProgramPreflight : public ::testing::TestWithParam<PreflightCase> {};

TEST_P(ProgramPreflight, findsWhatTheControlWouldNotTake)
{
    const PreflightCase& c = GetParam();
    MachineProfile profile = profileOf(MachineChannelKind::Ftp);
    c.tweak(profile);
    const PreflightRow row = preflightProgram(profile, c.listed, c.program);
    EXPECT_EQ(row.listed, c.listed) << c.what;
    EXPECT_EQ(row.targetName, c.target) << c.what;
    EXPECT_EQ(row.bytes, c.program.size()) << c.what;
    EXPECT_EQ(row.verdict, c.verdict) << c.what;
    // findings.front() in the message is evaluated only when the assertion fails, which means
    // there is at least one finding; on an empty vector the call would be undefined.
    if (*c.finding == '\0') {
        EXPECT_TRUE(row.findings.empty()) << c.what << ": " << row.findings.front().message;
        return;
    }
    ASSERT_EQ(row.findings.size(), 1u) << c.what;
    EXPECT_EQ(row.findings[0].verdict, c.verdict) << c.what;
    EXPECT_NE(row.findings[0].message.find(c.finding), std::string::npos)
        << c.what << ": " << row.findings[0].message;
}

using V = PreflightVerdict;

INSTANTIATE_TEST_SUITE_P(
    Cases, ProgramPreflight,
    ::testing::Values(
        PreflightCase{"clean program keeps the listed name's last component", noChange, "NC\\SUB/PART1.NC",
                      kClean, V::Ok, "", "PART1.NC"},
        PreflightCase{"named by O-number, padded to four digits", byONumber, "NC\\PART1.NC", kClean, V::Ok,
                      "", "O0012.NC"},
        PreflightCase{"five-digit O-number is not cut", byONumber, "P", "%\nO12345\n%\n", V::Ok, "",
                      "O12345.NC"},
        PreflightCase{"no O-number when named by it", byONumber, "NC\\PART1.NC", "%\nG0 X1\nM30\n%\n",
                      V::Refused, "O 番号がありません", ""},
        PreflightCase{"O-number above the range", byONumberInRange, "P", "%\nO10000\n%\n", V::Refused,
                      "O10000", "O10000.NC"},
        PreflightCase{"O-number 0 below the range", range1To9999, "P", "%\nO0\n%\n", V::Refused, "範囲", "P"},
        PreflightCase{"O-number at the range's end", range1To9999, "P", "%\nO9999\n%\n", V::Ok, "", "P"},
        PreflightCase{"range without an O-number to check", range1To9999, "P", "%\nM30\n%\n", V::Warning,
                      "確かめられません", "P"},
        PreflightCase{"no percent lines and the profile adds none", noChange, "P", "O1\nM30\n", V::Warning,
                      "始めと終わり", "P"},
        PreflightCase{"end percent line missing", noChange, "P", "%\nO1\nM30\n", V::Warning, "終わり", "P"},
        PreflightCase{"percent lines missing are no finding when the profile adds them", percentAdded, "P",
                      "O1\nM30\n", V::Ok, "", "P"},
        PreflightCase{"empty program", noChange, "P", "%\r\n%\r\n", V::Warning, "空", "P"},
        // Columns count characters: "日本" is four bytes and two columns.
        PreflightCase{"non-ASCII in a comment when the control takes ASCII only", asciiOnly, "P",
                      "%\nO1 (\x93\xfa\x96\x7b)\n%\n", V::Refused, "2 行 5 文字目", "P"},
        PreflightCase{"non-ASCII is fine for a control that takes it", noChange, "P",
                      "%\nO1 (\x93\xfa\x96\x7b)\n%\n", V::Ok, "", "P"},
        PreflightCase{"lower-case letter outside comments, after a double-byte comment", noChange, "P",
                      "%\nO1\n(\x93\xfa\x96\x7b)G0 x1.\n%\n", V::Warning, "3 行 8 文字目に小文字 \"x\"", "P"},
        PreflightCase{"lower-case letters inside comments", noChange, "P", "%\nO1 (part one)\n%\n", V::Ok, "",
                      "P"},
        PreflightCase{"lower-case letter in the last bytes, after whole eight-byte words", noChange, "P",
                      "%\nO1 G0 X1. Y1. Z1. F100.\nM30 z\n%\n", V::Warning, "3 行 5 文字目に小文字 \"z\"", "P"},
        PreflightCase{"non-ASCII byte deep inside an eight-byte word", asciiOnly, "P",
                      "%\nO1 G0 X1. Y1.\nG1 Z1. F100. \x81\x40\nM30\n%\n", V::Refused, "3 行 14 文字目", "P"},
        PreflightCase{"the bytes either side of a to z are no lower-case letters", noChange, "P",
                      "%\nO1 G0 X1.@[`{|}~ Y1. Z1. F100.\n%\n", V::Ok, "", "P"},
        PreflightCase{"lower-case after an unclosed comment's line end", noChange, "P",
                      "%\nO1 (note\ng0\n%\n", V::Warning, "3 行 1 文字目", "P"},
        PreflightCase{"one byte over MaxBytes", maxBytes20, "P", "%\nO1\nG0 X1. Y1. Z1\n%\n", V::Refused,
                      "21 バイト", "P"},
        PreflightCase{"exactly MaxBytes", maxBytes20, "P", "%\nO1\nG0 X1. Y1. Z\n%\n", V::Ok, "", "P"},
        PreflightCase{"name longer than MaxName", maxName8, "NC\\PART1234.NC", kClean, V::Refused, "11 文字",
                      "PART1234.NC"},
        PreflightCase{"name of MaxName characters, double-byte ones counted once", maxName8,
                      "NC\\部品345.NC", kClean, V::Ok, "", "部品345.NC"},
        PreflightCase{"non-ASCII name for an ASCII-only control", asciiOnly, "NC\\部品.NC", kClean,
                      V::Refused, "ASCII の名前", "部品.NC"},
        PreflightCase{"empty name", noChange, "NC\\", kClean, V::Refused, "空", ""},
        PreflightCase{"dot-dot name", noChange, "NC/..", kClean, V::Refused, "\"..\"", ".."},
        PreflightCase{"control byte in the name", noChange, "A\x01" "B", kClean, V::Refused, "制御文字",
                      "A\x01" "B"},
        PreflightCase{"slash from the extension", byONumberSlashExtension, "P", kClean, V::Refused, "\"/\"",
                      "O0012/X"},
        PreflightCase{"leading dash over FTP", noChange, "NC\\-P.NC", kClean, V::Refused, "\"-\"", "-P.NC"},
        PreflightCase{"leading dash on a share", folderChannel, "NC\\-P.NC", kClean, V::Ok, "", "-P.NC"}));

// The limits apply to the bytes that go over the wire: the "%" lines the profile adds count.
TEST(ProgramPreflightFramed, limitsCountTheAddedPercentLines)
{
    MachineProfile profile = profileOf(MachineChannelKind::Ftp, ProgramLineEnd::CrLf, true);
    const std::string file = "O1\nM30\n";
    // file has 7 bytes, and 9 once its line ends are CR LF, so this limit would just hold it
    // without percent lines. The two added lines take 3 bytes each, making 15, and the program is
    // refused.
    profile.maxBytes = file.size() + 2; // the line ends alone grow by two
    const std::string sent = frameProgram(profile, file);
    const PreflightRow row = preflightProgram(profile, "P", sent);
    EXPECT_EQ(row.bytes, sent.size());
    EXPECT_EQ(row.verdict, PreflightVerdict::Refused);
    EXPECT_EQ(row.oNumber, 1);
}

TEST(ProgramPreflightFramed, everyFindingIsKeptAndTheWorstIsTheVerdict)
{
    MachineProfile profile = profileOf(MachineChannelKind::Ftp);
    profile.ascii = true;
    profile.maxBytes = 5;
    // One short program breaks five rules at once: 8 bytes against a limit of 5, non-ASCII text, a
    // lower-case o, no percent lines, and a non-ASCII name. A check that stopped at its first
    // finding would lose the rest.
    const PreflightRow row = preflightProgram(profile, "部品", "o1 (\x93\xfa)\n");
    EXPECT_EQ(row.verdict, PreflightVerdict::Refused);
    int refused = 0;
    int warnings = 0;
    for (const PreflightFinding& finding : row.findings)
        (finding.verdict == PreflightVerdict::Refused ? refused : warnings) += 1;
    EXPECT_EQ(refused, 3) << "non-ASCII program, size, non-ASCII name";
    EXPECT_EQ(warnings, 2) << "percent lines, lower case";
}

// ---- Two programs under one name ----

std::vector<PreflightRow> rowsNamed(const MachineProfile& profile, const std::vector<std::string>& listed)
{
    std::vector<PreflightRow> rows;
    for (const std::string& name : listed)
        rows.push_back(preflightProgram(profile, name, kClean));
    return rows;
}

TEST(TargetClashes, sameNameIgnoringCaseRefusesBothAndEachNamesTheOther)
{
    for (const MachineChannelKind channel : {MachineChannelKind::Ftp, MachineChannelKind::Folder}) {
        const MachineProfile profile = profileOf(channel);
        std::vector<PreflightRow> rows = rowsNamed(profile, {"A\\O1.NC", "B\\O2.NC", "C\\o1.nc"});
        // Checked before the clashes are marked, to show that the refusals below come from the
        // clash and not from the programs themselves.
        ASSERT_FALSE(anyRefused(rows));
        markTargetClashes(profile, rows);
        EXPECT_EQ(rows[0].verdict, PreflightVerdict::Refused);
        EXPECT_EQ(rows[1].verdict, PreflightVerdict::Ok);
        EXPECT_EQ(rows[2].verdict, PreflightVerdict::Refused);
        ASSERT_EQ(rows[0].findings.size(), 1u);
        ASSERT_EQ(rows[2].findings.size(), 1u);
        // Positions in the message count from 1, so rows[2] is the third. The listed name is
        // quoted with its folder, since the target names differ at most by case.
        EXPECT_NE(rows[0].findings[0].message.find("3 番目の C\\o1.nc"), std::string::npos)
            << rows[0].findings[0].message;
        EXPECT_NE(rows[2].findings[0].message.find("1 番目の A\\O1.NC"), std::string::npos)
            << rows[2].findings[0].message;
        EXPECT_TRUE(anyRefused(rows));
    }
}

// On a serial channel O1.NC and o1.nc are two names, where FTP and Folder treat them as one. Row 2
// still clashes with row 0, because dropping its folder leaves exactly O1.NC.
TEST(TargetClashes, serialNamesDifferByCaseButNotWhenEqual)
{
    const MachineProfile profile = profileOf(MachineChannelKind::Serial);
    std::vector<PreflightRow> rows = rowsNamed(profile, {"O1.NC", "o1.nc", "X\\O1.NC"});
    markTargetClashes(profile, rows);
    EXPECT_EQ(rows[0].verdict, PreflightVerdict::Refused);
    EXPECT_EQ(rows[1].verdict, PreflightVerdict::Ok);
    EXPECT_EQ(rows[2].verdict, PreflightVerdict::Refused);
}

// Programs named by O-number clash through their programs, not their listed names.
TEST(TargetClashes, twoProgramsOfOneONumberClash)
{
    MachineProfile profile = profileOf(MachineChannelKind::Ftp);
    byONumber(profile);
    // O12 and O0012 are one number written in two ways; padding to four digits turns both into
    // O0012.NC, although A.NC and B.NC differ.
    std::vector<PreflightRow> rows{preflightProgram(profile, "A.NC", "%\nO12\n%\n"),
                                   preflightProgram(profile, "B.NC", "%\nO0012\n%\n"),
                                   preflightProgram(profile, "C.NC", "%\nM30\n%\n"),
                                   preflightProgram(profile, "D.NC", "%\nM30\n%\n")};
    markTargetClashes(profile, rows);
    EXPECT_EQ(rows[0].verdict, PreflightVerdict::Refused);
    EXPECT_EQ(rows[1].verdict, PreflightVerdict::Refused);
    // Without an O-number they have no name to clash over; each is refused once, for itself.
    EXPECT_EQ(rows[2].findings.size(), 1u);
    EXPECT_EQ(rows[3].findings.size(), 1u);
}

TEST(TargetClashes, warningsAloneRefuseNothing)
{
    const MachineProfile profile = profileOf(MachineChannelKind::Ftp);
    // A has no percent lines and gets a warning. anyRefused looks for refusals, so it answers
    // false here, and for an empty list as well.
    const std::vector<PreflightRow> rows{preflightProgram(profile, "A", "O1\n"),
                                         preflightProgram(profile, "B", kClean)};
    EXPECT_EQ(rows[0].verdict, PreflightVerdict::Warning);
    EXPECT_FALSE(anyRefused(rows));
    EXPECT_FALSE(anyRefused({}));
}

} // namespace
} // namespace vorpel
