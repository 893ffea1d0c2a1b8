/*
 * Takes a serial device for this program alone, sets it to a raw line, moves bytes over it and
 * puts its former settings back at the end. The thin layer over the system calls answers 0 or the
 * errno and passes results through reference parameters; the port above it turns an errno into a
 * ChannelError that names the device. A successful open must come before the reads, writes, waits
 * and drain, which all work on the descriptor it stores. Reads and writes return at once, and
 * waiting is a separate poll with the caller's time limit, so a sender can look for a stop between
 * waits.
 */
#include "machine/SerialPort.h"

#include "system/FileErrorText.h"

#include <array>
#include <cerrno>
#include <utility>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace vorpel {

int PosixSerialCalls::openDevice(const std::string& path, int& fd)
{
    do {
        // O_NONBLOCK keeps the open itself from waiting for a carrier, since CLOCAL is set only
        // later, and makes reads and writes return at once. O_NOCTTY keeps the device from
        // becoming the process's controlling terminal.
        fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    return fd < 0 ? errno : 0;
}

int PosixSerialCalls::lockDevice(int fd)
{
    // LOCK_NB makes a lock held elsewhere an immediate EWOULDBLOCK, which SerialPort::open reports
    // as Busy. The lock goes when the descriptor is closed, so it has no unlock call.
    return ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? 0 : errno;
}

int PosixSerialCalls::setExclusive(int fd, bool exclusive)
{
    return ::ioctl(fd, exclusive ? TIOCEXCL : TIOCNXCL) == 0 ? 0 : errno;
}

int PosixSerialCalls::getAttributes(int fd, termios& attributes)
{
    return ::tcgetattr(fd, &attributes) == 0 ? 0 : errno;
}

int PosixSerialCalls::setAttributes(int fd, const termios& attributes)
{
    // TCSANOW applies the settings at once, without waiting for queued output to go out.
    return ::tcsetattr(fd, TCSANOW, &attributes) == 0 ? 0 : errno;
}

int PosixSerialCalls::discardInput(int fd)
{
    return ::tcflush(fd, TCIFLUSH) == 0 ? 0 : errno;
}

int PosixSerialCalls::readAvailable(int fd, char* buffer, std::size_t size, std::size_t& got)
{
    got = 0;
    for (;;) {
        const ssize_t n = ::read(fd, buffer, size);
        if (n >= 0) {
            got = static_cast<std::size_t>(n);
            return 0;
        }
        if (errno == EINTR)
            continue;
        // Nothing waiting is a success with got at 0, not an error.
        return errno == EAGAIN || errno == EWOULDBLOCK ? 0 : errno;
    }
}

int PosixSerialCalls::writeSome(int fd, const char* data, std::size_t size, std::size_t& written)
{
    written = 0;
    for (;;) {
        const ssize_t n = ::write(fd, data, size);
        if (n >= 0) {
            written = static_cast<std::size_t>(n);
            return 0;
        }
        if (errno == EINTR)
            continue;
        // A full driver buffer is a success with written at 0; SerialChannel::writeBlock takes
        // that 0 as its cue to wait for room.
        return errno == EAGAIN || errno == EWOULDBLOCK ? 0 : errno;
    }
}

int PosixSerialCalls::drainOutput(int fd)
{
    for (;;) {
        if (::tcdrain(fd) == 0)
            return 0;
        if (errno != EINTR)
            return errno;
    }
}

namespace {

// Waits for one event on the descriptor. A time-out is a success with ready false, and 0
// milliseconds only looks without waiting.
int pollFor(int fd, short events, int milliseconds, bool& ready)
{
    ready = false;
    pollfd entry{fd, events, 0};
    for (;;) {
        const int n = ::poll(&entry, 1, milliseconds);
        if (n >= 0) {
            // A hang-up or an error is "ready" too: the read or write that follows says which.
            ready = n > 0;
            return 0;
        }
        if (errno != EINTR)
            return errno;
    }
}

} // namespace

int PosixSerialCalls::waitReadable(int fd, int milliseconds, bool& ready)
{
    return pollFor(fd, POLLIN, milliseconds, ready);
}

int PosixSerialCalls::waitWritable(int fd, int milliseconds, bool& ready)
{
    return pollFor(fd, POLLOUT, milliseconds, ready);
}

int PosixSerialCalls::modemLines(int fd, int& lines)
{
    lines = 0;
    return ::ioctl(fd, TIOCMGET, &lines) == 0 ? 0 : errno;
}

int PosixSerialCalls::raiseModemLines(int fd, int lines)
{
    return ::ioctl(fd, TIOCMBIS, &lines) == 0 ? 0 : errno;
}

int PosixSerialCalls::closeDevice(int fd)
{
    // The descriptor is gone whatever close answers; EINTR is not retried (Linux frees it first).
    return ::close(fd) == 0 ? 0 : errno;
}

SerialCalls& systemSerialCalls()
{
    static PosixSerialCalls calls;
    return calls;
}

std::optional<speed_t> serialSpeed(int baud)
{
    // termios takes the B constants, not plain numbers, so a rate must match an entry exactly:
    // 9600 gives B9600, while 14400 is not listed and gives nullopt.
    static constexpr std::array<std::pair<int, speed_t>, 18> speeds{{
        {50, B50},
        {75, B75},
        {110, B110},
        {150, B150},
        {300, B300},
        {600, B600},
        {1200, B1200},
        {2400, B2400},
        {4800, B4800},
        {9600, B9600},
        {19200, B19200},
        {38400, B38400},
        {57600, B57600},
        {115200, B115200},
        {230400, B230400},
        {460800, B460800},
        {921600, B921600},
        {4000000, B4000000},
    }};
    for (const auto& [rate, speed] : speeds)
        if (rate == baud)
            return speed;
    return std::nullopt;
}

// Builds the line settings on top of the device's current ones, so whatever is not set here stays
// as found. The order matters: cfmakeraw picks 8 data bits and no parity itself, so the profile's
// frame goes in after it. For 7 data bits, even parity and 2 stop bits the result carries CS7,
// PARENB and CSTOPB; even parity is PARENB without PARODD.
termios rawSerialAttributes(const termios& current, const SerialSettings& settings, speed_t speed)
{
    termios attributes = current;
    ::cfmakeraw(&attributes);
    // The program reads XON/XOFF itself, and must see them: the driver must neither act on them
    // nor swallow them, nor send its own when its buffer fills.
    attributes.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
    // CSIZE is a mask of several bits, so the old size must be cleared first: CS7 ORed onto a
    // leftover CS8 would still read as CS8. CRTSCTS goes off because the channel checks CTS itself
    // through clearToSend.
    attributes.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS);
    switch (settings.dataBits) {
    case 5:
        attributes.c_cflag |= CS5;
        break;
    case 6:
        attributes.c_cflag |= CS6;
        break;
    case 7:
        attributes.c_cflag |= CS7;
        break;
    default:
        attributes.c_cflag |= CS8;
        break;
    }
    if (settings.parity != SerialParity::None)
        attributes.c_cflag |= PARENB;
    if (settings.parity == SerialParity::Odd)
        attributes.c_cflag |= PARODD;
    if (settings.stopBits == 2)
        attributes.c_cflag |= CSTOPB;
    // No modem carrier on a control's cable: without CLOCAL the open and reads would wait for it.
    attributes.c_cflag |= CLOCAL | CREAD;
    // A byte the line damaged must not pass for a good one in a received program: with parity
    // on, the driver hands it over as "\377 \0 byte" (and a real \377 as "\377 \377"), which
    // the reader of punched programs takes apart. Without parity nothing is marked.
    attributes.c_iflag &= ~static_cast<tcflag_t>(IGNPAR | PARMRK | INPCK);
    if (settings.parity != SerialParity::None)
        attributes.c_iflag |= INPCK | PARMRK;
    // Reads never wait inside the driver: the channel polls with its own time-outs.
    attributes.c_cc[VMIN] = 0;
    attributes.c_cc[VTIME] = 0;
    ::cfsetispeed(&attributes, speed);
    ::cfsetospeed(&attributes, speed);
    return attributes;
}

SerialPort::SerialPort(SerialCalls& calls) : calls_(calls) {}

SerialPort::~SerialPort()
{
    close();
}

// Builds "device: what（reason）。"; a cause of 0 leaves the bracketed reason out. It reads device_,
// so open sets that before anything can fail.
ChannelError SerialPort::failure(ChannelErrorKind kind, std::string_view what, int cause) const
{
    std::string message = device_ + ": " + std::string(what);
    if (cause != 0)
        message += "（" + systemReasonText(cause) + "）";
    message += "。";
    return ChannelError{kind, std::move(message)};
}

ChannelStatus SerialPort::open(const SerialSettings& settings)
{
    close();
    device_ = settings.device;
    // An unlisted speed is refused before the device is touched.
    const std::optional<speed_t> speed = serialSpeed(settings.baud);
    if (!speed)
        return failure(ChannelErrorKind::Local,
                       "通信速度 " + std::to_string(settings.baud) + " には設定できません", 0);

    int fd = -1;
    int rc = calls_.openDevice(device_, fd);
    if (rc == EBUSY)
        return ChannelError{ChannelErrorKind::Busy, device_ + " は他のプログラムが使用中です。"};
    if (rc != 0)
        return failure(ChannelErrorKind::Local, "開けません", rc);

    // The lock comes before the settings are read, so that another program holding the same lock
    // cannot have its temporary settings saved here as the ones to restore.
    rc = calls_.lockDevice(fd);
    if (rc != 0) {
        calls_.closeDevice(fd);
        if (rc == EWOULDBLOCK || rc == EAGAIN)
            return ChannelError{ChannelErrorKind::Busy,
                                device_ + " は他のプログラムが使用中です。"};
        return failure(ChannelErrorKind::Local, "占有できません", rc);
    }

    termios found{};
    rc = calls_.getAttributes(fd, found);
    if (rc != 0) {
        calls_.closeDevice(fd);
        // ENOTTY means the path opened but is no terminal; the message says so itself, so the
        // system's reason is dropped.
        return failure(ChannelErrorKind::Local,
                       rc == ENOTTY ? "シリアルポートではありません" : "設定を読めません",
                       rc == ENOTTY ? 0 : rc);
    }
    // From here a later open of the device by an ordinary process fails with EBUSY, the case
    // tested after openDevice above.
    rc = calls_.setExclusive(fd, true);
    if (rc != 0) {
        calls_.closeDevice(fd);
        return failure(ChannelErrorKind::Local, "占有できません", rc);
    }
    // Up to this point each failure closes the local fd itself. Once fd_, exclusive_ and saved_
    // are set, close() undoes everything, and the later failures call it.
    fd_ = fd;
    exclusive_ = true;
    parityMarked_ = settings.parity != SerialParity::None;
    saved_ = found;

    rc = calls_.setAttributes(fd_, rawSerialAttributes(found, settings, *speed));
    if (rc != 0) {
        ChannelError error = failure(ChannelErrorKind::Local, "通信条件を設定できません", rc);
        close();
        return error;
    }
    // Bytes that came in before the new settings are dropped; an old XOFF among them would
    // otherwise hold the first block of a send.
    rc = calls_.discardInput(fd_);
    if (rc != 0) {
        ChannelError error =
            failure(ChannelErrorKind::Local, "受信済みのバイトを捨てられません", rc);
        close();
        return error;
    }
    if (settings.flow == SerialFlow::RtsCts) {
        // The control sends only while our RTS is up, and reads our DTR as "a sender is there".
        rc = calls_.raiseModemLines(fd_, TIOCM_RTS | TIOCM_DTR);
        if (rc != 0) {
            ChannelError error = failure(ChannelErrorKind::Local, "RTS を上げられません", rc);
            close();
            return error;
        }
    }
    return std::nullopt;
}

void SerialPort::close()
{
    // Makes a second close do nothing, as when the destructor follows an explicit close.
    if (fd_ < 0)
        return;
    // Put back what the device had (another program may rely on it); failures here leave
    // nothing for the user to do, and the descriptor is released regardless.
    if (saved_)
        calls_.setAttributes(fd_, *saved_);
    // The exclusive mark belongs to the terminal, not to the descriptor, so it is taken off while
    // the descriptor is still open.
    if (exclusive_)
        calls_.setExclusive(fd_, false);
    calls_.closeDevice(fd_);
    fd_ = -1;
    saved_.reset();
    exclusive_ = false;
}

// Appends to bytes without clearing it, and reads until a read comes back short. With 5000 bytes
// waiting, the reads give 4096 and then 904, which ends the loop; with exactly 4096, a second read
// of 0 ends it.
ChannelStatus SerialPort::readAvailable(std::string& bytes)
{
    std::array<char, 4096> buffer{};
    for (;;) {
        std::size_t got = 0;
        const int rc = calls_.readAvailable(fd_, buffer.data(), buffer.size(), got);
        if (rc != 0)
            return failure(ChannelErrorKind::Connect, "受信できません", rc);
        bytes.append(buffer.data(), got);
        if (got < buffer.size())
            return std::nullopt;
    }
}

ChannelStatus SerialPort::waitForInput(int milliseconds, bool& arrived)
{
    const int rc = calls_.waitReadable(fd_, milliseconds, arrived);
    if (rc != 0)
        return failure(ChannelErrorKind::Connect, "受信を待てません", rc);
    return std::nullopt;
}

// May take only part of bytes, or none; the caller drops the first written bytes and offers the
// rest again.
ChannelStatus SerialPort::writeSome(std::string_view bytes, std::size_t& written)
{
    const int rc = calls_.writeSome(fd_, bytes.data(), bytes.size(), written);
    if (rc != 0)
        return failure(ChannelErrorKind::Connect, "送信できません", rc);
    return std::nullopt;
}

ChannelStatus SerialPort::waitForRoom(int milliseconds, bool& room)
{
    const int rc = calls_.waitWritable(fd_, milliseconds, room);
    if (rc != 0)
        return failure(ChannelErrorKind::Connect, "送信を待てません", rc);
    return std::nullopt;
}

// Returns once the driver reports its output transmitted, which is how SerialChannel keeps no more
// than one block under way.
ChannelStatus SerialPort::drain()
{
    const int rc = calls_.drainOutput(fd_);
    if (rc != 0)
        return failure(ChannelErrorKind::Connect, "送信を終えられません", rc);
    return std::nullopt;
}

ChannelStatus SerialPort::clearToSend(bool& clear)
{
    int lines = 0;
    const int rc = calls_.modemLines(fd_, lines);
    if (rc != 0)
        return failure(ChannelErrorKind::Local, "CTS を読めません", rc);
    clear = (lines & TIOCM_CTS) != 0;
    return std::nullopt;
}

} // namespace vorpel
