/*
 * Opens SerialPort on a pseudo-terminal and checks what it does to the device: who may hold it,
 * which terminal attributes it sets, and what is left once it closes or fails. The fake control
 * keeps its own descriptor for the sender's end, through which the tests read and change the
 * attributes independently of the port. The frame is checked on rawSerialAttributes directly,
 * since a pseudo-terminal does not keep all of it. Failures are produced by ScriptedSerialCalls,
 * which answers a chosen errno for one step and counts opens and closes.
 */
#include "machine/SerialPort.h"
#include "tests/machine/SerialTestCalls.h"
#include "tests/support/PtyControl.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include <termios.h>

namespace vorpel {
namespace {

using test::PtyControl;
using test::ScriptedSerialCalls;

// Speed and stop bits differ from the cooked state set up below, so both the change on open and
// the restoring on close can be seen.
SerialSettings settingsFor(const PtyControl& control)
{
    SerialSettings settings;
    settings.device = control.device();
    settings.baud = 4800;
    settings.dataBits = 7;
    settings.parity = SerialParity::Even;
    settings.stopBits = 2;
    return settings;
}

// Attributes belong to the terminal, not to a descriptor, so reading them here shows what the port
// set through its own. The check is an EXPECT because a fatal assertion cannot be used in a
// function that returns a value.
termios attributesOf(int fd)
{
    termios attributes{};
    EXPECT_EQ(::tcgetattr(fd, &attributes), 0);
    return attributes;
}

// Tests run as root, for whom TIOCEXCL is no bar: the lock is what stops the second sender.
TEST(SerialPortTest, secondSender_isRefusedAsBusyNamingTheDevice_untilTheFirstCloses)
{
    PtyControl control;
    SerialPort first;
    ASSERT_EQ(first.open(settingsFor(control)), std::nullopt);

    // Both ports live in one process, so the lock has to belong to the open descriptor. A lock
    // owned by the process, such as fcntl's F_SETLK, would let the second one in.
    SerialPort second;
    const ChannelStatus refused = second.open(settingsFor(control));
    ASSERT_NE(refused, std::nullopt);
    EXPECT_EQ(refused->kind, ChannelErrorKind::Busy);
    EXPECT_EQ(refused->message, control.device() + " は他のプログラムが使用中です。");
    EXPECT_FALSE(second.isOpen());

    first.close();
    // The same object that was refused opens now, so a failed open must leave it ready for another
    // try.
    EXPECT_EQ(second.open(settingsFor(control)), std::nullopt);
}

TEST(SerialPortTest, open_setsRawFrameWithoutDriverFlowControl_closeRestoresWhatWasFound)
{
    PtyControl control;
    // A device left cooked by another program: echo, line editing, the driver's XON/XOFF.
    termios cooked = attributesOf(control.senderEnd());
    cooked.c_iflag |= ICRNL | IXON | IXOFF;
    cooked.c_oflag |= OPOST | ONLCR;
    cooked.c_lflag |= ECHO | ICANON | ISIG;
    // CSIZE is a field of several bits, so it has to be cleared before CS8 is set, or old size
    // bits would mix with the new ones.
    cooked.c_cflag = (cooked.c_cflag & ~static_cast<tcflag_t>(CSIZE)) | CS8 | CRTSCTS;
    ::cfsetospeed(&cooked, B19200);
    ::cfsetispeed(&cooked, B19200);
    ASSERT_EQ(::tcsetattr(control.senderEnd(), TCSANOW, &cooked), 0);
    // Read back instead of using cooked, because tcsetattr reports success even if the terminal
    // took over just some of what was asked. The comparison after closing needs the real state.
    const termios found = attributesOf(control.senderEnd());

    SerialPort port;
    ASSERT_EQ(port.open(settingsFor(control)), std::nullopt);
    const termios raw = attributesOf(control.senderEnd());
    // With IXON the driver would act on XON and XOFF itself and the channel would not see them.
    // ICRNL would turn a received CR into LF, and ISTRIP would cut the eighth bit.
    EXPECT_EQ(raw.c_iflag & (ICRNL | IXON | IXOFF | ISTRIP), 0u);
    // Output processing with ONLCR would send each LF as CR LF, and the program would no longer
    // arrive byte for byte.
    EXPECT_EQ(raw.c_oflag & OPOST, 0u);
    EXPECT_EQ(raw.c_lflag & (ECHO | ICANON | ISIG), 0u);
    // A pseudo-terminal keeps 8 bits without parity whatever it is asked (the frame itself is
    // checked on the attributes below); the stop bits it keeps.
    EXPECT_NE(raw.c_cflag & CSTOPB, 0u);
    EXPECT_EQ(raw.c_cflag & CRTSCTS, 0u);
    // CLOCAL makes the port work without a carrier signal, and CREAD lets it receive, which XON
    // and XOFF depend on.
    EXPECT_EQ(raw.c_cflag & (CLOCAL | CREAD), static_cast<tcflag_t>(CLOCAL | CREAD));
    EXPECT_EQ(::cfgetospeed(&raw), static_cast<speed_t>(B4800));

    port.close();
    // The control's descriptor is still open, so the terminal and its attributes outlast the
    // port's close.
    const termios after = attributesOf(control.senderEnd());
    EXPECT_EQ(after.c_iflag, found.c_iflag);
    EXPECT_EQ(after.c_oflag, found.c_oflag);
    EXPECT_EQ(after.c_lflag, found.c_lflag);
    EXPECT_EQ(after.c_cflag, found.c_cflag);
    EXPECT_EQ(::cfgetospeed(&after), ::cfgetospeed(&found));
}

TEST(SerialPortTest, destructor_restoresAttributesAndReleasesTheDevice)
{
    PtyControl control;
    const termios found = attributesOf(control.senderEnd());
    {
        // Leaves the scope without a call to close, so everything checked after it is the
        // destructor's work.
        SerialPort port;
        ASSERT_EQ(port.open(settingsFor(control)), std::nullopt);
    }
    // The second stop bit the port asks for is kept in c_cflag, so attributes left unrestored
    // would show in this field.
    EXPECT_EQ(attributesOf(control.senderEnd()).c_cflag, found.c_cflag);
    SerialPort again;
    EXPECT_EQ(again.open(settingsFor(control)), std::nullopt);
}

TEST(SerialPortTest, rawAttributes_carryTheProfilesFrameAndSpeed)
{
    struct Case {
        int dataBits;
        SerialParity parity;
        int stopBits;
        // Compared under a mask of size, parity and stop bits, so a bit that is set beyond these
        // fails the case just as a lacking one does.
        tcflag_t frame;
        tcflag_t marking; // damaged bytes marked where there is parity to find them by
    };
    const std::vector<Case> cases = {
        {7, SerialParity::Even, 2, CS7 | PARENB | CSTOPB, INPCK | PARMRK},
        {7, SerialParity::Odd, 1, CS7 | PARENB | PARODD, INPCK | PARMRK},
        {8, SerialParity::None, 1, CS8, 0},
        {8, SerialParity::Even, 1, CS8 | PARENB, INPCK | PARMRK},
    };
    // Starts from flags that are mostly the opposite of what is wanted, to show that old ones are
    // cleared and not merely added to. For 8N1, PARENB, PARODD and CSTOPB must all go; for even
    // parity PARODD must go, or the parity would be odd.
    termios cooked{};
    cooked.c_iflag = ICRNL | IXON | IXOFF | IXANY | ISTRIP | IGNPAR;
    cooked.c_oflag = OPOST | ONLCR;
    cooked.c_lflag = ECHO | ICANON | ISIG | IEXTEN;
    cooked.c_cflag = CS8 | PARENB | PARODD | CSTOPB | CRTSCTS | HUPCL;
    for (const Case& c : cases) {
        SerialSettings settings;
        settings.dataBits = c.dataBits;
        settings.parity = c.parity;
        settings.stopBits = c.stopBits;
        const termios raw = rawSerialAttributes(cooked, settings, B2400);
        SCOPED_TRACE(c.dataBits);
        EXPECT_EQ(raw.c_cflag & (CSIZE | PARENB | PARODD | CSTOPB), c.frame);
        EXPECT_EQ(raw.c_cflag & (CRTSCTS | CLOCAL | CREAD), static_cast<tcflag_t>(CLOCAL | CREAD));
        EXPECT_EQ(raw.c_iflag & (ICRNL | IXON | IXOFF | IXANY | ISTRIP), 0u);
        // IGNPAR must be gone in each case, since it would silently drop damaged bytes. With INPCK
        // and PARMRK set instead, a byte with a parity error is read as 0xFF, 0x00 and the byte
        // itself.
        EXPECT_EQ(raw.c_iflag & (INPCK | PARMRK | IGNPAR), c.marking);
        EXPECT_EQ(raw.c_lflag & (ECHO | ICANON | ISIG | IEXTEN), 0u);
        EXPECT_EQ(raw.c_oflag & OPOST, 0u);
        EXPECT_EQ(::cfgetospeed(&raw), static_cast<speed_t>(B2400));
        EXPECT_EQ(::cfgetispeed(&raw), static_cast<speed_t>(B2400));
    }
}

// The four numbers are the errno values the scripted calls answer, with 0 letting the real call
// run. Each case fails a single step, so the steps before it really happen and have to be undone.
struct OpenFailure {
    const char* name;
    int openError;
    int lockError;
    int getAttributesError;
    int setAttributesError;
    ChannelErrorKind kind;
    const char* saying; // a part of the message
};

TEST(SerialPortTest, openFailures_sayWhyAndLeaveNoDescriptorOpen)
{
    const std::vector<OpenFailure> cases = {
        {"held exclusively by another program", EBUSY, 0, 0, 0, ChannelErrorKind::Busy,
         "は他のプログラムが使用中です。"},
        {"locked by another sender", 0, EWOULDBLOCK, 0, 0, ChannelErrorKind::Busy,
         "は他のプログラムが使用中です。"},
        {"no such device", ENOENT, 0, 0, 0, ChannelErrorKind::Local, "開けません"},
        {"not a terminal", 0, 0, ENOTTY, 0, ChannelErrorKind::Local,
         "シリアルポートではありません"},
        {"settings refused", 0, 0, 0, EINVAL, ChannelErrorKind::Local, "通信条件を設定できません"},
    };
    for (const OpenFailure& c : cases) {
        SCOPED_TRACE(c.name);
        PtyControl control;
        // New for each case, so the count of closes starts at zero.
        ScriptedSerialCalls calls;
        calls.openError = c.openError;
        calls.lockError = c.lockError;
        calls.getAttributesError = c.getAttributesError;
        calls.setAttributesError = c.setAttributesError;
        SerialPort port(calls);
        const ChannelStatus status = port.open(settingsFor(control));
        ASSERT_NE(status, std::nullopt);
        EXPECT_EQ(status->kind, c.kind);
        EXPECT_NE(status->message.find(control.device()), std::string::npos) << status->message;
        EXPECT_NE(status->message.find(c.saying), std::string::npos) << status->message;
        EXPECT_FALSE(port.isOpen());
        // A failed open gave no descriptor, so there is nothing to close. After any later failure
        // it must be closed exactly once, and by open itself, since port is still alive here.
        EXPECT_EQ(calls.closes, c.openError != 0 ? 0 : 1);
        // Nothing is left locked or exclusive: a later open succeeds.
        SerialPort later;
        EXPECT_EQ(later.open(settingsFor(control)), std::nullopt);
    }
}

TEST(SerialPortTest, baudThatIsNoStandardRate_isRefusedBeforeTheDeviceIsOpened)
{
    PtyControl control;
    ScriptedSerialCalls calls;
    SerialSettings settings = settingsFor(control);
    settings.baud = 9601;
    SerialPort port(calls);
    const ChannelStatus status = port.open(settings);
    ASSERT_NE(status, std::nullopt);
    EXPECT_EQ(status->kind, ChannelErrorKind::Local);
    EXPECT_NE(status->message.find("9601"), std::string::npos) << status->message;
    // The counter goes up on entry to openDevice, before any scripted error, so zero proves that
    // the device was not even tried.
    EXPECT_EQ(calls.opens, 0);
}

} // namespace
} // namespace vorpel
