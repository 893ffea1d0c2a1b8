/*
 * Checks how a program is cut for a restart part way through: dripFrom() keeps the head, the lines
 * before the first motion, and goes on from the chosen block or line. One test compares the
 * resulting bytes exactly; the other asks for starts the program does not have and expects no
 * bytes and a message that names the request. Both run a table of cases, most of them on the
 * sample program below.
 */
#include "machine/DripFeed.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vorpel {
namespace {

// The head runs up to the first motion block (N10); a comment naming N30 and a block N300 come
// before the real N30, and N0050 is written with leading zeros.
const std::string program = "%\n"
                            "O1000(PART)\n"
                            "(RESTART AT N30 AFTER A BREAK)\n"
                            "G90 G54 G17\n"
                            "T01 M06\n"
                            "S1000 M03\n"
                            "N10 G00 X0 Y0\n"
                            "N300 G04 P100\n"
                            "N20 Z5.\n"
                            "N30 G01 Z-1. F100\n"
                            "T02 M06\n"
                            "N40 G00 Z50.\n"
                            "N0050 X10\n"
                            "M30\n"
                            "%\n";
// The first six lines of program, so that expected results can be written as the head plus what
// follows.
const std::string head = "%\n"
                         "O1000(PART)\n"
                         "(RESTART AT N30 AFTER A BREAK)\n"
                         "G90 G54 G17\n"
                         "T01 M06\n"
                         "S1000 M03\n";

struct DripCase {
    const char* name;
    std::string program;
    DripStart start;
    std::string expected;
};

TEST(DripFeedTest, restart_sendsTheHeadThenTheProgramFromTheStart)
{
    // G00 X0 ends the head and comes before N5, so it belongs to neither part: the result is the
    // first three lines and then N5 onwards.
    const std::string crlf = "%\r\nO2000\r\nG54\r\nG00 X0\r\nN5 X1\r\nM30\r\n%\r\n";
    const std::vector<DripCase> cases = {
        {"at a block",
         program,
         {DripStart::Kind::Block, 30},
         head + "N30 G01 Z-1. F100\nT02 M06\nN40 G00 Z50.\nN0050 X10\nM30\n%\n"},
        {"at a block written with leading zeros",
         program,
         {DripStart::Kind::Block, 50},
         head + "N0050 X10\nM30\n%\n"},
        {"at the first motion block: the whole program",
         program,
         {DripStart::Kind::Block, 10},
         program},
        {"at a line", program, {DripStart::Kind::Line, 13}, head + "N0050 X10\nM30\n%\n"},
        {"at a line inside the head: the whole program",
         program,
         {DripStart::Kind::Line, 4},
         program},
        {"line ends kept",
         crlf,
         {DripStart::Kind::Block, 5},
         "%\r\nO2000\r\nG54\r\nN5 X1\r\nM30\r\n%\r\n"},
        {"a G word that is no motion does not end the head",
         "%\nG28 G91\nG04 P1\nG00 Z0\nN9 X1\n%\n",
         {DripStart::Kind::Block, 9},
         "%\nG28 G91\nG04 P1\nN9 X1\n%\n"},
    };
    for (const DripCase& c : cases) {
        SCOPED_TRACE(c.name);
        const DripProgram drip = dripFrom(c.program, c.start);
        ASSERT_TRUE(drip.found()) << drip.message;
        EXPECT_EQ(drip.bytes, c.expected);
    }
}

TEST(DripFeedTest, startNotInTheProgram_isRefusedWithWhatWasAskedFor)
{
    struct Case {
        DripStart start;
        std::vector<std::string> saying;
    };
    const std::vector<Case> cases = {
        {{DripStart::Kind::Block, 99}, {"N99", "ありません"}},
        {{DripStart::Kind::Block, 3}, {"N3"}}, // N300 is another block
        {{DripStart::Kind::Line, 0}, {"0 行目"}},
        {{DripStart::Kind::Line, 16}, {"16 行目", "15 行"}},
    };
    for (const Case& c : cases) {
        const DripProgram drip = dripFrom(program, c.start);
        EXPECT_FALSE(drip.found());
        EXPECT_TRUE(drip.bytes.empty());
        for (const std::string& part : c.saying)
            EXPECT_NE(drip.message.find(part), std::string::npos) << drip.message;
    }
}

} // namespace
} // namespace vorpel
