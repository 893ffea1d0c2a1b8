/*
 * Sends programs through SerialChannel to a fake control on the far end of a pseudo-terminal, then
 * compares the bytes that arrived and the status returned. In most tests the order is the same:
 * start the control with its script, build the settings from its device name, open the channel,
 * put the program, then look at what the control counted. Where timing matters,
 * ScriptedSerialCalls stands between channel and device and plays the drain and the CTS line. A
 * status of nullopt means success; otherwise its kind and message are checked. The last test needs
 * no device and checks the block size arithmetic.
 */
#include "machine/SerialChannel.h"
#include "tests/machine/SerialTestCalls.h"
#include "tests/support/PtyControl.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace vorpel {
namespace {

using namespace std::chrono_literals;
using test::PtyControl;
using test::PtyControlScript;
using test::ScriptedSerialCalls;

// The frame is 7E2, which with the start bit makes 11 bits a character. Tests that need another
// leader, DC codes or time-out change the returned settings before they build the channel from
// them.
SerialSettings lineTo(const PtyControl& control, SerialFlow flow)
{
    SerialSettings settings;
    settings.device = control.device();
    // Blocks of 34 bytes; the line's pace keeps the tests short.
    settings.baud = 38400;
    settings.dataBits = 7;
    settings.parity = SerialParity::Even;
    settings.stopBits = 2;
    settings.flow = flow;
    settings.timeoutSeconds = 20;
    return settings;
}

// A program of many blocks whose every line differs, so a lost, doubled or reordered block shows.
std::string longProgram(int lines)
{
    std::string program = "%\nO1000\n";
    for (int i = 1; i <= lines; ++i)
        program += "N" + std::to_string(i) + " G01 X" + std::to_string(i * 7 % 1000) + ".\n";
    return program + "M30\n%\n";
}

// Built by count because a NUL inside a plain literal would end the string at that point when it
// is converted to std::string.
std::string nuls(std::size_t count)
{
    return std::string(count, '\0');
}

// One way of framing a program: program is what put is given, expected is every byte the control
// must receive, framing included. leader is the number of NULs on each side.
struct FramingCase {
    const char* name;
    int leader;
    bool dcCodes;
    SerialFlow flow;
    std::string program;
    std::string expected;
};

TEST(SerialChannelTest, put_deliversLeaderDcCodesAndProgramByteExact)
{
    // This program ends its lines with CR LF and the long one with LF alone, so a line end
    // converted on the way would show in either direction.
    const std::string small = "%\r\nO0001(FIRST)\r\nG00 X1.\r\nM30\r\n%\r\n";
    const std::string large = longProgram(200);
    // With leader 3 and DC codes the line carries 3 NULs, 0x12, the program, 0x14 and 3 NULs,
    // which is 8 bytes more than the program. Without a leader the two codes add 2.
    const std::vector<FramingCase> cases = {
        {"bare", 0, false, SerialFlow::None, small, small},
        {"leader and DC codes", 3, true, SerialFlow::XonXoff, small,
         nuls(3) + "\x12" + small + "\x14" + nuls(3)},
        {"DC codes, no leader", 0, true, SerialFlow::XonXoff, small, "\x12" + small + "\x14"},
        {"many blocks", 20, true, SerialFlow::XonXoff, large,
         nuls(20) + "\x12" + large + "\x14" + nuls(20)},
    };
    for (const FramingCase& c : cases) {
        SCOPED_TRACE(c.name);
        PtyControl control;
        control.start({});
        SerialSettings settings = lineTo(control, c.flow);
        settings.leader = c.leader;
        settings.dcCodes = c.dcCodes;
        SerialChannel channel(settings);
        ASSERT_EQ(channel.open(), std::nullopt);
        // Progress may repeat a value but must not fall back. It counts program bytes alone, so it
        // has to end at the program's size even when leader and codes made the transfer longer.
        std::uint64_t lastProgress = 0;
        const ChannelStatus status = channel.put("O0001", c.program, [&](std::uint64_t done) {
            EXPECT_GE(done, lastProgress);
            lastProgress = done;
            return true;
        });
        // The message is streamed only when the assertion fails, and then status holds an error,
        // so reading through it here needs no check of its own.
        ASSERT_EQ(status, std::nullopt) << status->message;
        channel.close();
        // A pseudo-terminal's drain does not wait for the reader, so put can return before the
        // control has read the last bytes. Comparing without this wait would depend on timing.
        ASSERT_TRUE(control.waitForCount(c.expected.size(), 20s));
        control.stop();
        EXPECT_EQ(control.received(), c.expected);
        EXPECT_EQ(lastProgress, c.program.size());
    }
}

// The script's values are the bytes received before the first XOFF, the distance between later
// ones (0 for a single XOFF) and how long the control holds before XON.
struct XoffCase {
    const char* name;
    SerialFlow flow;
    PtyControlScript script;
    bool honoured; // the sender waits for XON
};

// The control's count of bytes that still arrive after its XOFF is what overruns its buffer. With
// a drain that waits for the wire, as a UART's does, the sender may have one block on its way
// and no more; a sender that does not watch for XOFF (Flow=none) shows what the count catches.
TEST(SerialChannelTest, xoff_noMoreThanOneBlockArrivesBeforeXon)
{
    const std::string program = longProgram(150);
    // The ignored XOFF is held for 200 ms so that enough can overrun: at 38400 baud 7E2 that time
    // is worth about 698 characters, well above the 4 * 34 = 136 bytes the last check asks for.
    const std::vector<XoffCase> cases = {
        {"one XOFF", SerialFlow::XonXoff, {100, 0, 30ms}, true},
        {"XOFF every 300 bytes", SerialFlow::XonXoff, {37, 300, 5ms}, true},
        {"XOFF ignored", SerialFlow::None, {100, 0, 200ms}, false},
    };
    for (const XoffCase& c : cases) {
        SCOPED_TRACE(c.name);
        PtyControl control;
        control.start(c.script);
        ScriptedSerialCalls calls;
        // With this set, each drain waits until the control has received everything written.
        // Without it several blocks could lie in the pseudo-terminal's buffer when XOFF comes, and
        // the one-block limit would not hold. The control is declared first, so it outlives the
        // calls that point to it.
        calls.lineEnd = &control;
        const SerialSettings settings = lineTo(control, c.flow);
        SerialChannel channel(settings, calls);
        ASSERT_EQ(channel.open(), std::nullopt);
        const ChannelStatus status = channel.put("O1000", program, {});
        ASSERT_EQ(status, std::nullopt) << status->message;
        channel.close();
        control.stop();
        EXPECT_EQ(control.received(), program);
        EXPECT_GE(control.xoffsSent(), 1u);
        if (c.honoured)
            EXPECT_LE(control.mostDuringXoff(), serialBlockBytes(settings));
        else
            EXPECT_GT(control.mostDuringXoff(), 4 * serialBlockBytes(settings));
    }
}

TEST(SerialChannelTest, xoffWithoutXon_endsWithTimeoutNamingDeviceAndBytesSent)
{
    PtyControl control;
    // A hold of nullopt means that XON never comes.
    control.start({40, 0, std::nullopt});
    ScriptedSerialCalls calls;
    calls.lineEnd = &control;
    SerialSettings settings = lineTo(control, SerialFlow::XonXoff);
    // One second keeps the test short, and it is the figure the message is searched for below.
    settings.timeoutSeconds = 1;
    SerialChannel channel(settings, calls);
    ASSERT_EQ(channel.open(), std::nullopt);
    const std::string program = longProgram(50);
    const ChannelStatus status = channel.put("O1000", program, {});
    control.stop();
    ASSERT_NE(status, std::nullopt);
    EXPECT_EQ(status->kind, ChannelErrorKind::Timeout);
    EXPECT_NE(status->message.find(control.device()), std::string::npos) << status->message;
    EXPECT_NE(status->message.find("XON が来ません"), std::string::npos) << status->message;
    EXPECT_NE(status->message.find("1 秒"), std::string::npos) << status->message;
    // How many bytes had gone out when XOFF took effect depends on timing, so just the fixed part
    // is matched: the separator, the program's size and the unit.
    EXPECT_NE(status->message.find(" / " + std::to_string(program.size()) + " バイト送信済み"),
              std::string::npos)
        << status->message;
    // The XOFF comes after 40 bytes and one block of 34 may already be on its way, so at most 74
    // may arrive.
    EXPECT_LE(control.receivedCount(), 40 + serialBlockBytes(settings));
}

TEST(SerialChannelTest, stopWhileHeldByXoff_endsAtOnceAsStopped)
{
    PtyControl control;
    control.start({60, 0, std::nullopt});
    ScriptedSerialCalls calls;
    calls.lineEnd = &control;
    SerialSettings settings = lineTo(control, SerialFlow::XonXoff);
    settings.timeoutSeconds = 600; // a stop that did not work would end as a time-out, not hang
    SerialChannel channel(settings, calls);
    ASSERT_EQ(channel.open(), std::nullopt);
    const std::string program = longProgram(50);
    // The progress function asks for a stop by returning false, here from the moment the control
    // has sent its XOFF. The channel has to consult it while it is held too, or the stop would go
    // unnoticed until the time-out.
    const ChannelStatus status =
        channel.put("O1000", program, [&](std::uint64_t) { return control.xoffsSent() == 0; });
    // Taken right after put returns, as the figure that must not grow during the pause below.
    const std::uint64_t atStop = calls.written;
    ASSERT_NE(status, std::nullopt);
    EXPECT_EQ(status->kind, ChannelErrorKind::Stopped);
    // Counted on the sending side: 60 bytes before the XOFF and one block of 34, so at most 94.
    EXPECT_LE(atStop, 60 + serialBlockBytes(settings));
    // Nothing more goes out once put has returned.
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(calls.written, atStop);
}

// A stop that comes with the last block's progress is too late: the control has it all, and
// reporting it stopped would hide a program that is at the control.
TEST(SerialChannelTest, stopAskedAfterTheLastByte_stillReportsTheProgramSent)
{
    PtyControl control;
    control.start({});
    SerialSettings settings = lineTo(control, SerialFlow::XonXoff);
    // The closing DC code follows the program's last byte, so there is still something to send
    // when the late stop is asked for.
    settings.dcCodes = true;
    SerialChannel channel(settings);
    ASSERT_EQ(channel.open(), std::nullopt);
    const std::string program = longProgram(30);
    std::size_t calls = 0;
    // First count the progress calls of a whole send, then stop at the last of them.
    ASSERT_EQ(channel.put("O1000", program, [&](std::uint64_t) { return ++calls > 0; }),
              std::nullopt);
    // With N progress calls in a whole send, the second send is refused at call N and must
    // succeed, while the third is refused at call N - 1 and must end as Stopped. This relies on
    // the same program giving the same number of calls each time.
    const std::size_t stopFrom = calls;
    calls = 0;
    const ChannelStatus status =
        channel.put("O1000", program, [&](std::uint64_t) { return ++calls < stopFrom; });
    EXPECT_EQ(status, std::nullopt) << status->message;
    calls = 0;
    const ChannelStatus early =
        channel.put("O1000", program, [&](std::uint64_t) { return ++calls < stopFrom - 1; });
    ASSERT_NE(early, std::nullopt);
    EXPECT_EQ(early->kind, ChannelErrorKind::Stopped);
}

TEST(SerialChannelTest, rtsFlow_sendsNothingWhileCtsIsDown)
{
    PtyControl control;
    control.start({});
    // Written by the releasing thread and read by the sending one through clearToSend, hence
    // atomic.
    std::atomic<bool> released{false};
    ScriptedSerialCalls calls;
    calls.lineEnd = &control;
    // CTS drops once 100 bytes have arrived and rises again when the test releases it.
    calls.clearToSend = [&] { return control.receivedCount() < 100 || released.load(); };
    std::thread release([&] {
        control.waitForCount(100, 20s);
        // CTS stays down for a while, so that a sender that paid no heed to it would have time to
        // write.
        std::this_thread::sleep_for(100ms);
        released = true;
    });
    const SerialSettings settings = lineTo(control, SerialFlow::RtsCts);
    SerialChannel channel(settings, calls);
    ASSERT_EQ(channel.open(), std::nullopt);
    const std::string program = longProgram(60);
    const ChannelStatus status = channel.put("O1000", program, {});
    release.join();
    channel.close();
    control.stop();
    ASSERT_EQ(status, std::nullopt) << status->message;
    EXPECT_EQ(control.received(), program);
    EXPECT_EQ(calls.writtenWhileNotClear, 0u);
}

TEST(SerialChannelTest, rtsFlow_ctsNeverUp_endsWithTimeoutAndSendsNothing)
{
    PtyControl control;
    control.start({});
    ScriptedSerialCalls calls;
    // Setting clearToSend also keeps the modem line calls away from the pseudo-terminal: reading
    // gives this answer and raising lines simply succeeds.
    calls.clearToSend = [] { return false; };
    SerialSettings settings = lineTo(control, SerialFlow::RtsCts);
    settings.timeoutSeconds = 1;
    SerialChannel channel(settings, calls);
    ASSERT_EQ(channel.open(), std::nullopt);
    const ChannelStatus status = channel.put("O1000", "%\nO1000\nM30\n%\n", {});
    ASSERT_NE(status, std::nullopt);
    EXPECT_EQ(status->kind, ChannelErrorKind::Timeout);
    EXPECT_NE(status->message.find("CTS"), std::string::npos) << status->message;
    // written counts all bytes handed to the device, so zero rules out framing bytes as well as
    // program bytes.
    EXPECT_EQ(calls.written, 0u);
}

TEST(SerialChannelTest, lineCarriesNoNames_listAndGetUnsupported_destinationIsTheDevice)
{
    PtyControl control;
    SerialChannel channel(lineTo(control, SerialFlow::XonXoff));
    ASSERT_EQ(channel.open(), std::nullopt);
    // Filled beforehand to show that a refused listing still empties the caller's list instead of
    // leaving old names in it.
    std::vector<std::string> names{"stale"};
    const ChannelStatus listed = channel.listNames(names);
    ASSERT_NE(listed, std::nullopt);
    EXPECT_EQ(listed->kind, ChannelErrorKind::Unsupported);
    EXPECT_TRUE(names.empty());
    std::string bytes;
    const ChannelStatus got = channel.get("O1000", bytes, {});
    ASSERT_NE(got, std::nullopt);
    EXPECT_EQ(got->kind, ChannelErrorKind::Unsupported);
    EXPECT_EQ(channel.destination(), "serial:" + control.device());
    // A serial line carries no file name, so the destination of a named program is the device
    // itself.
    EXPECT_EQ(channel.destinationOf("O1000.NC"), channel.destination());
}

TEST(SerialChannelTest, blockBytes_followTheLineSpeedWithinBounds)
{
    struct Case {
        int baud;
        int dataBits;
        SerialParity parity;
        int stopBits;
        std::size_t expected;
    };
    // 10 ms of the line: 115200 baud 8N1 is 11520 characters a second.
    const std::vector<Case> cases = {
        {115200, 8, SerialParity::None, 1, 115},   {38400, 7, SerialParity::Even, 2, 34},
        {9600, 7, SerialParity::Even, 2, 8},       {300, 7, SerialParity::Even, 2, 8},
        {4000000, 8, SerialParity::None, 1, 4000},
    };
    for (const Case& c : cases) {
        SerialSettings settings;
        settings.baud = c.baud;
        settings.dataBits = c.dataBits;
        settings.parity = c.parity;
        settings.stopBits = c.stopBits;
        EXPECT_EQ(serialBlockBytes(settings), c.expected) << c.baud;
    }
}

} // namespace
} // namespace vorpel
