#pragma once
// The serial port's system calls as the machine tests need them: the real calls on a
// pseudo-terminal, with chosen ones made to fail, and the two things a pseudo-terminal lacks
// played by the test: a drain that waits until the far end has every byte (a UART's waits until
// the bytes are on the wire; a pseudo-terminal's returns at once), and the CTS line.
#include "machine/SerialPort.h"
#include "tests/support/PtyControl.h"

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

#include <sys/ioctl.h>

namespace vorpel::test {

class ScriptedSerialCalls : public PosixSerialCalls {
public:
    // errno to answer; 0 lets the real call run.
    int openError = 0;
    int lockError = 0;
    int getAttributesError = 0;
    int setAttributesError = 0;
    int opens = 0;
    int closes = 0;
    // When set, drainOutput returns once this control has received every byte written.
    const PtyControl* lineEnd = nullptr;
    // When set, the CTS line as the control holds it; bytes written while it is down are counted.
    std::function<bool()> clearToSend;
    std::uint64_t written = 0;
    std::uint64_t writtenWhileNotClear = 0;

    int openDevice(const std::string& path, int& fd) override
    {
        ++opens;
        if (openError != 0)
            return openError;
        return PosixSerialCalls::openDevice(path, fd);
    }
    int lockDevice(int fd) override
    {
        return lockError != 0 ? lockError : PosixSerialCalls::lockDevice(fd);
    }
    int getAttributes(int fd, termios& attributes) override
    {
        return getAttributesError != 0 ? getAttributesError
                                       : PosixSerialCalls::getAttributes(fd, attributes);
    }
    int setAttributes(int fd, const termios& attributes) override
    {
        return setAttributesError != 0 ? setAttributesError
                                       : PosixSerialCalls::setAttributes(fd, attributes);
    }
    int writeSome(int fd, const char* data, std::size_t size, std::size_t& done) override
    {
        const int rc = PosixSerialCalls::writeSome(fd, data, size, done);
        written += done;
        if (clearToSend && !clearToSend())
            writtenWhileNotClear += done;
        return rc;
    }
    int drainOutput(int fd) override
    {
        if (lineEnd == nullptr)
            return PosixSerialCalls::drainOutput(fd);
        // A far end that stops reading altogether would hang a real drain too; the test fails
        // on the error instead of hanging.
        return lineEnd->waitForCount(written, std::chrono::seconds(20)) ? 0 : EIO;
    }
    int modemLines(int fd, int& lines) override
    {
        if (!clearToSend)
            return PosixSerialCalls::modemLines(fd, lines);
        lines = clearToSend() ? TIOCM_CTS : 0;
        return 0;
    }
    int raiseModemLines(int fd, int lines) override
    {
        if (!clearToSend)
            return PosixSerialCalls::raiseModemLines(fd, lines);
        return 0;
    }
    int closeDevice(int fd) override
    {
        ++closes;
        return PosixSerialCalls::closeDevice(fd);
    }
};

} // namespace vorpel::test
