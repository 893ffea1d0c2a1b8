/*
 * Checks how the programs that a control punches out are cut from the raw bytes of a serial line.
 * One table of streams goes through both ways of splitting, at once by splitPunched and byte by
 * byte by PunchedSplitter, and both must give the same programs. The receive tests do the job over
 * a SerialPort opened on the device of a PtyControl, which plays the control and is started before
 * the port is opened.
 */
#include "machine/PunchedStream.h"
#include "machine/SerialPort.h"
#include "tests/support/PtyControl.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace vorpel {
namespace {

using namespace std::chrono_literals;
using namespace std::string_literals;
using test::PtyControl;

// Built with a count because a literal of NUL bytes would end at its first one when turned into a
// string.
const std::string leader(5, '\0');
// Ends at the closing mark, without a line end: what lies between two programs is left out of the
// result, so the streams add their own separators.
const std::string first = "%\nO1000(FIRST)\nG00 X0\nM30\n%";
const std::string second = "%\r\nO2000\r\nG01 X1. F100\r\nM30\r\n%";
const std::string third = "%\nO3000(50% FEED)\nM30\n%";

struct SplitCase {
    const char* name;
    std::string stream;
    std::vector<PunchedProgram> expected;
    bool parityMarked = false; // the port marks damaged bytes "\377 \0 byte"
};

// Literals with a NUL inside carry the s suffix or a length, since a plain literal would be cut
// off there. With marking on, \377 \0 and a byte stand for one damaged byte, and \377 \377 for one
// real \377. In the break case the seven bytes are two NULs, a damaged NUL and two more NULs: the
// damage lies before the first percent sign and still counts against the program that follows.
std::vector<SplitCase> splitCases()
{
    return {
        {"three programs with leader and DC codes, and a broken-off fourth",
         leader + "\x12" + first + "\n" + leader + second + "\r\n" + third + "\x14" + leader
             + "\x12%\nO4000\nG00",
         {{first, true}, {second, true}, {third, true}, {"%\nO4000\nG00", false}}},
        {"XON and XOFF inside a program",
         "%\nO1000(FIRST)\x13\x11\nG00\x13 X0\nM30\n\x11%",
         {{first, true}}},
        {"noise before the first mark",
         std::string("\xff\x7f garbage O9999\n") + first,
         {{first, true}}},
        {"two programs with one O-number",
         first + "\n" + first + "\n",
         {{first, true}, {first, true}}},
        {"only leader", leader + "\x12\x14" + leader, {}},
        {"a mark in an unclosed comment ends at the line end",
         "%\nO1(NOTE\n%",
         {{"%\nO1(NOTE\n%", true}}},
        {"\\377 passes as it is where the port marks nothing",
         "%\nO1(\377\377)\n%",
         {{"%\nO1(\377\377)\n%", true}}},
        // A damaged byte is kept where it came but makes no program whole, however the rest
        // looks, and is never read as a mark or a DC code.
        {"a damaged byte",
         "%\nO1\nG00 X\377\0"
         "1\nM30\n%"s,
         {{"%\nO1\nG00 X1\nM30\n%", false, 1}},
         true},
        {"a damaged byte that reads as a mark",
         "%\nO1\n\377\0%\nM30\n%\n%\nO2\n%"s,
         {{"%\nO1\n%\nM30\n%", false, 1}, {"%\nO2\n%", true}},
         true},
        {"a damaged byte that reads as a DC code",
         "%\nO1\n\377\0\x13M30\n%"s,
         {{"%\nO1\n\x13M30\n%", false, 1}},
         true},
        {"a real \\377 comes doubled", "%\nO1(\377\377)\n%", {{"%\nO1(\377)\n%", true}}, true},
        {"a break in the leader: the program after it is suspect",
         std::string("\0\0\377\0\0\0\0", 7) + "%\nO1\n%",
         {{"%\nO1\n%", false, 1}},
         true},
    };
}

// ASSERT_EQ leaves just this helper when the counts differ, which keeps the indexing within both
// vectors; the calling test goes on.
void expectPrograms(const std::vector<PunchedProgram>& got,
                    const std::vector<PunchedProgram>& expected)
{
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].bytes, expected[i].bytes) << i;
        EXPECT_EQ(got[i].complete, expected[i].complete) << i;
        EXPECT_EQ(got[i].damaged, expected[i].damaged) << i;
    }
}

TEST(PunchedStreamTest, split_takesEachProgramBetweenItsMarksWithoutLineControlBytes)
{
    for (const SplitCase& c : splitCases()) {
        SCOPED_TRACE(c.name);
        expectPrograms(splitPunched(c.stream, c.parityMarked), c.expected);
    }
}

// The line delivers bytes in pieces of any size: a mark, a comment or a DC code split between
// two reads must come out the same.
TEST(PunchedStreamTest, split_byteByByte_isTheSameAsAtOnce)
{
    for (const SplitCase& c : splitCases()) {
        SCOPED_TRACE(c.name);
        PunchedSplitter splitter(c.parityMarked);
        for (const char byte : c.stream)
            splitter.feed(std::string_view(&byte, 1));
        expectPrograms(splitter.programs(), c.expected);
    }
}

TEST(PunchedStreamTest, name_isTheONumbersDigitsAndExtension_neverAPathFromTheBytes)
{
    struct Case {
        const char* program;
        std::optional<std::string> expected;
    };
    // The digits keep their zeros as punched, so o0012 becomes O0012.NC, and a lower-case o is
    // accepted. O12.5 gives no name at all rather than a shortened O12, and so does a number of
    // twenty digits.
    const std::vector<Case> cases = {
        {"%\nO1000\nM30\n%", "O1000.NC"},
        {"%\no0012(LOWER CASE)\n%", "O0012.NC"},
        {"%\n:2345\nM30\n%", "O2345.NC"},
        {"%\n(O9999 IS THE OLD ONE)\nO1234\n%", "O1234.NC"},
        {"%\nG65 P9000\nIF[#1GT0]GOTO10\n%", std::nullopt},
        {"%\nO../../etc/passwd\n%", std::nullopt},
        {"%\nO/tmp/x\n%", std::nullopt},
        {"%\nO12.5\n%", std::nullopt},
        {"%\nO-12\n%", std::nullopt},
        {"%\nO12345678901234567890\n%", std::nullopt},
        {"%\nM30\n%", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        EXPECT_EQ(punchedProgramName(c.program, ".NC"), c.expected);
    }
    EXPECT_EQ(punchedProgramName("%\nO1000\n%", ""), "O1000");
}

SerialSettings settingsFor(const PtyControl& control)
{
    SerialSettings settings;
    settings.device = control.device();
    settings.baud = 9600;
    return settings;
}

TEST(PunchedStreamTest, receive_takesTheCountedProgramsAsTheControlPunchesThem)
{
    PtyControl control;
    control.start({});
    SerialPort port;
    ASSERT_EQ(port.open(settingsFor(control)), std::nullopt);
    // The control punches from its own thread while the main one receives. The first ten bytes end
    // with O1000(FI, so the pause falls inside a comment and the program arrives in two parts.
    std::thread punching([&] {
        control.punch(leader + "\x12" + first.substr(0, 10));
        std::this_thread::sleep_for(30ms);
        control.punch(first.substr(10) + "\n" + second + "\x14" + leader);
    });
    std::vector<PunchedProgram> programs;
    std::uint64_t lastProgress = 0;
    // The callback is given a running byte count and returns true to go on. The last number in the
    // braces, 2, is the count of programs to take.
    const ChannelStatus received =
        receivePunched(port, {20, 20, 2}, programs, [&](std::uint64_t n) {
            lastProgress = n;
            return true;
        });
    // Joined before the first ASSERT that follows: its early return would destroy a thread object
    // that is still joinable, and that calls std::terminate.
    punching.join();
    ASSERT_EQ(received, std::nullopt) << received->message;
    expectPrograms(programs, {{first, true}, {second, true}});
    // The two programs are 27 + 30 = 57 bytes. This is a lower bound because leader and line
    // control bytes come over the line too.
    EXPECT_GE(lastProgress, first.size() + second.size());
}

// With parity on, the driver doubles a real \377 (its mark for damaged bytes starts with one):
// the program comes out as the control sent it.
TEST(PunchedStreamTest, receive_withParity_realByte377ComesOutOnce)
{
    PtyControl control;
    control.start({});
    SerialSettings settings = settingsFor(control);
    settings.parity = SerialParity::Even;
    SerialPort port;
    ASSERT_EQ(port.open(settings), std::nullopt);
    ASSERT_TRUE(port.parityMarked());
    const std::string program = "%\nO1000(\377\376)\nM30\n%";
    control.punch(program);
    std::vector<PunchedProgram> programs;
    const ChannelStatus status = receivePunched(port, {20, 20, 1}, programs, {});
    ASSERT_EQ(status, std::nullopt) << status->message;
    expectPrograms(programs, {{program, true}});
}

TEST(PunchedStreamTest, receive_brokenOffProgram_isKeptIncompleteWhenTheLineGoesQuiet)
{
    PtyControl control;
    control.start({});
    SerialPort port;
    ASSERT_EQ(port.open(settingsFor(control)), std::nullopt);
    control.punch(first + "\n%\nO2000\nG01 X");
    std::vector<PunchedProgram> programs;
    // With a count of 0, silence on the line ends the receive, and that is a success even though
    // the last program is incomplete.
    const ChannelStatus status = receivePunched(port, {20, 1, 0}, programs, {});
    ASSERT_EQ(status, std::nullopt) << status->message;
    expectPrograms(programs, {{first, true}, {"%\nO2000\nG01 X", false}});
}

TEST(PunchedStreamTest, receive_failuresAreSaid)
{
    struct Case {
        const char* name;
        std::string punched;
        ChannelErrorKind kind;
        const char* saying;
    };
    // The error kind tells silence from unusable bytes: HELLO arrives but holds no percent sign,
    // so the result is Refused and not Timeout.
    const std::vector<Case> cases = {
        {"nothing arrives", "", ChannelErrorKind::Timeout, "何も届きません"},
        {"bytes without a program", leader + "\x12 HELLO \x14", ChannelErrorKind::Refused,
         "% で始まるプログラムがありません"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PtyControl control;
        control.start({});
        SerialPort port;
        ASSERT_EQ(port.open(settingsFor(control)), std::nullopt);
        control.punch(c.punched);
        std::vector<PunchedProgram> programs;
        const ChannelStatus status = receivePunched(port, {1, 1, 1}, programs, {});
        ASSERT_NE(status, std::nullopt);
        EXPECT_EQ(status->kind, c.kind);
        EXPECT_NE(status->message.find(control.device()), std::string::npos) << status->message;
        EXPECT_NE(status->message.find(c.saying), std::string::npos) << status->message;
        EXPECT_TRUE(programs.empty());
    }
}

TEST(PunchedStreamTest, receive_stop_endsAtOnceKeepingWhatArrived)
{
    PtyControl control;
    control.start({});
    SerialPort port;
    ASSERT_EQ(port.open(settingsFor(control)), std::nullopt);
    control.punch(first + "\n%\nO2000\n");
    std::vector<PunchedProgram> programs;
    // The callback returns true while nothing has come and false from then on. With long waits and
    // a count of 5 against one whole program, it is that false which ends the receive.
    const ChannelStatus status = receivePunched(
        port, {600, 600, 5}, programs, [](std::uint64_t received) { return received == 0; });
    ASSERT_NE(status, std::nullopt);
    EXPECT_EQ(status->kind, ChannelErrorKind::Stopped);
    expectPrograms(programs, {{first, true}, {"%\nO2000\n", false}});
}

} // namespace
} // namespace vorpel
