#pragma once
// An RS-232 device held by this program alone for a run: opened without becoming the process's
// terminal, locked against a second sender (flock, which stops another of our programs even for
// root, and TIOCEXCL, which stops every other program that is not root), set raw with the
// profile's speed and character frame, and put back as it was found when closed.
//
// The driver's own XON/XOFF and RTS/CTS handling stay off: many USB adapters ignore them, so the
// channel above watches the line itself. Every system call goes through SerialCalls, so that a
// test can make any of them fail or stand in for a modem line a pseudo-terminal lacks.
#include "machine/MachineChannel.h"
#include "machine/MachineProfile.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include <termios.h>

namespace vorpel {

// Each call returns 0 or the errno value of its failure.
class SerialCalls {
public:
    virtual ~SerialCalls() = default;

    // open(2) read and write, O_NOCTTY | O_NONBLOCK | O_CLOEXEC.
    virtual int openDevice(const std::string& path, int& fd) = 0;
    // flock(LOCK_EX | LOCK_NB): EWOULDBLOCK when another open of the device holds it.
    virtual int lockDevice(int fd) = 0;
    // ioctl TIOCEXCL / TIOCNXCL: further opens of the device fail with EBUSY (except root's).
    virtual int setExclusive(int fd, bool exclusive) = 0;
    virtual int getAttributes(int fd, termios& attributes) = 0;
    // tcsetattr(TCSANOW).
    virtual int setAttributes(int fd, const termios& attributes) = 0;
    // tcflush(TCIFLUSH): drops what arrived before this run (a stale XOFF would stall the send).
    virtual int discardInput(int fd) = 0;
    // Reads what has arrived without waiting: got == 0 when nothing has.
    virtual int readAvailable(int fd, char* buffer, std::size_t size, std::size_t& got) = 0;
    // Writes what the driver takes now: written == 0 when its buffer is full.
    virtual int writeSome(int fd, const char* data, std::size_t size, std::size_t& written) = 0;
    // tcdrain(3): returns when every byte written has left.
    virtual int drainOutput(int fd) = 0;
    // poll(2) for input (or room to write) up to milliseconds; ready false when the time ran out.
    virtual int waitReadable(int fd, int milliseconds, bool& ready) = 0;
    virtual int waitWritable(int fd, int milliseconds, bool& ready) = 0;
    // ioctl TIOCMGET: the modem lines (TIOCM_CTS, ...).
    virtual int modemLines(int fd, int& lines) = 0;
    // ioctl TIOCMBIS: raises the given modem lines (TIOCM_RTS | TIOCM_DTR).
    virtual int raiseModemLines(int fd, int lines) = 0;
    virtual int closeDevice(int fd) = 0;
};

// The real calls.
class PosixSerialCalls : public SerialCalls {
public:
    int openDevice(const std::string& path, int& fd) override;
    int lockDevice(int fd) override;
    int setExclusive(int fd, bool exclusive) override;
    int getAttributes(int fd, termios& attributes) override;
    int setAttributes(int fd, const termios& attributes) override;
    int discardInput(int fd) override;
    int readAvailable(int fd, char* buffer, std::size_t size, std::size_t& got) override;
    int writeSome(int fd, const char* data, std::size_t size, std::size_t& written) override;
    int drainOutput(int fd) override;
    int waitReadable(int fd, int milliseconds, bool& ready) override;
    int waitWritable(int fd, int milliseconds, bool& ready) override;
    int modemLines(int fd, int& lines) override;
    int raiseModemLines(int fd, int lines) override;
    int closeDevice(int fd) override;
};

// The process's real calls; the object has no state of its own.
SerialCalls& systemSerialCalls();

// The termios speed of a baud rate the port can be set to; none for a rate that is not one of the
// standard ones.
std::optional<speed_t> serialSpeed(int baud);

// The profile's frame in raw attributes: every input and output translation off, the driver's
// own flow control off, the receiver on and the modem's carrier ignored; with parity, bytes
// received damaged are marked (INPCK, PARMRK).
termios rawSerialAttributes(const termios& current, const SerialSettings& settings, speed_t speed);

class SerialPort {
public:
    explicit SerialPort(SerialCalls& calls = systemSerialCalls());
    ~SerialPort();
    SerialPort(const SerialPort&) = delete;
    SerialPort& operator=(const SerialPort&) = delete;

    // Opens, locks and sets up the device. A device another sender holds: ChannelErrorKind::Busy.
    ChannelStatus open(const SerialSettings& settings);
    bool isOpen() const { return fd_ >= 0; }
    // Puts the attributes back as they were found, then closes. Also done by the destructor.
    void close();

    const std::string& device() const { return device_; }
    // Bytes received with a parity error come marked "\377 \0 byte", a real \377 as
    // "\377 \377" (PARMRK): set when the profile has parity.
    bool parityMarked() const { return parityMarked_; }

    // Appends what has arrived, without waiting.
    ChannelStatus readAvailable(std::string& bytes);
    // Waits up to milliseconds for a byte to arrive.
    ChannelStatus waitForInput(int milliseconds, bool& arrived);
    // Writes what the driver takes now (written may be 0), then nothing else.
    ChannelStatus writeSome(std::string_view bytes, std::size_t& written);
    ChannelStatus waitForRoom(int milliseconds, bool& room);
    // Returns when every byte written has left the port.
    ChannelStatus drain();
    // Whether the control says it takes bytes (CTS).
    ChannelStatus clearToSend(bool& clear);

private:
    ChannelError failure(ChannelErrorKind kind, std::string_view what, int cause) const;

    SerialCalls& calls_;
    int fd_ = -1;
    std::string device_;
    std::optional<termios> saved_;
    bool exclusive_ = false;
    bool parityMarked_ = false;
};

} // namespace vorpel
