/*
 * Plays the receiving machine on a serial line over a pseudo-terminal. A background thread
 * collects what the sender writes, answers with XOFF once the script's byte count is reached, and
 * sends XON after the script's delay. Tests construct it, call start, then wait on or query the
 * counters while the thread runs; the mutex guards the received bytes, the counters and the stop
 * flag. The descriptors stay open until the thread has been joined.
 */
#include "PtyControl.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <stdexcept>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace vorpel::test {
namespace {

// Raw mode turns off echo, line editing, newline translation and the driver's own flow control, so
// 0x11 and 0x13 pass through as plain bytes. With VMIN and VTIME at 0, a read returns at once even
// when nothing has arrived.
void makeRaw(int fd)
{
    termios attributes{};
    if (::tcgetattr(fd, &attributes) != 0)
        throw std::runtime_error(std::string("tcgetattr: ") + std::strerror(errno));
    ::cfmakeraw(&attributes);
    attributes.c_cc[VMIN] = 0;
    attributes.c_cc[VTIME] = 0;
    if (::tcsetattr(fd, TCSANOW, &attributes) != 0)
        throw std::runtime_error(std::string("tcsetattr: ") + std::strerror(errno));
}

// The control's reads never wait: its loop also has an XON to send on time.
void makeNonBlocking(int fd)
{
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) != 0)
        throw std::runtime_error(std::string("fcntl: ") + std::strerror(errno));
}

} // namespace

PtyControl::PtyControl()
{
    std::array<char, 128> name{};
    if (::openpty(&controlEnd_, &senderEnd_, name.data(), nullptr, nullptr) != 0)
        throw std::runtime_error(std::string("openpty: ") + std::strerror(errno));
    device_ = name.data();
    makeRaw(controlEnd_);
    makeRaw(senderEnd_);
    makeNonBlocking(controlEnd_);
}

// Opens an existing terminal by path instead of creating a pair, so device_ and senderEnd_ are not
// set here. O_NOCTTY keeps it from becoming the process's controlling terminal.
PtyControl::PtyControl(const std::string& farEnd)
{
    controlEnd_ = ::open(farEnd.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (controlEnd_ < 0)
        throw std::runtime_error(farEnd + ": " + std::strerror(errno));
    makeRaw(controlEnd_);
    makeNonBlocking(controlEnd_);
}

// The thread must be joined before the descriptors close, or run could read from a number already
// reused for another file.
PtyControl::~PtyControl()
{
    stop();
    if (controlEnd_ >= 0)
        ::close(controlEnd_);
    if (senderEnd_ >= 0)
        ::close(senderEnd_);
}

void PtyControl::start(const PtyControlScript& script)
{
    // Stored before the thread exists, so run can read the script without the mutex. The previous
    // thread must have been joined: assigning over a joinable std::thread ends the program.
    script_ = script;
    thread_ = std::thread([this] { run(); });
}

// The lock is released before the join because run needs the mutex to see the flag. The joinable
// check allows a second call, such as the destructor's after a test's own.
void PtyControl::stop()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    if (thread_.joinable())
        thread_.join();
}

void PtyControl::sendByte(char c)
{
    punch(std::string_view(&c, 1));
}

void PtyControl::punch(std::string_view bytes)
{
    while (!bytes.empty()) {
        // The descriptor does not block, so a write may take only part of the bytes; the rest goes
        // round the loop again. When there is no room, poll waits up to 10 ms for some before the
        // next try.
        const ssize_t n = ::write(controlEnd_, bytes.data(), bytes.size());
        if (n > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno != EINTR && errno != EAGAIN)
            throw std::runtime_error(std::string("control write: ") + std::strerror(errno));
        pollfd entry{controlEnd_, POLLOUT, 0};
        ::poll(&entry, 1, 10);
    }
}

void PtyControl::run()
{
    using Clock = std::chrono::steady_clock;
    std::optional<std::uint64_t> nextXoff = script_.xoffAfter;
    bool held = false;
    std::uint64_t duringXoff = 0;
    Clock::time_point xonDue{};
    std::array<char, 4096> buffer{};
    for (;;) {
        {
            std::lock_guard lock(mutex_);
            if (stopping_) {
                if (held)
                    mostDuringXoff_ = std::max(mostDuringXoff_, duringXoff);
                return;
            }
        }
        // Checked once per round, and the poll below waits at most 2 ms, so a quiet line does not
        // hold up the XON. Without xonAfter, the hold lasts until stop.
        if (held && script_.xonAfter && Clock::now() >= xonDue) {
            sendByte('\x11');
            held = false;
            std::lock_guard lock(mutex_);
            mostDuringXoff_ = std::max(mostDuringXoff_, duringXoff);
        }
        pollfd entry{controlEnd_, POLLIN, 0};
        ::poll(&entry, 1, 2);
        const ssize_t n = ::read(controlEnd_, buffer.data(), buffer.size());
        if (n <= 0)
            continue; // nothing yet, or the sender's end is not open now
        std::string arrived(buffer.data(), static_cast<std::size_t>(n));
        std::uint64_t count = 0;
        {
            std::lock_guard lock(mutex_);
            // Only this thread appends to received_, and only at the end of a round, so this is
            // the total before the current read.
            count = received_.size();
        }
        // Byte by byte, as a control's buffer fills: the bytes of this read after the one that
        // filled it arrived while the XOFF was on its way back.
        for (std::size_t i = 0; i < arrived.size(); ++i) {
            ++count;
            if (held) {
                ++duringXoff;
                continue;
            }
            // With xoffAfter 100, xoffEvery 50 and 80 bytes already in, a read of 60 sends XOFF at
            // its 20th byte, counts the other 40 as arriving during the hold, and sets the next
            // XOFF for 150. If the hold runs past that mark, the first byte after the XON triggers
            // it.
            if (nextXoff && count >= *nextXoff) {
                sendByte('\x13');
                held = true;
                duringXoff = 0;
                xonDue = Clock::now() + script_.xonAfter.value_or(std::chrono::milliseconds(0));
                nextXoff =
                    script_.xoffEvery > 0 ? std::optional(count + script_.xoffEvery) : std::nullopt;
                std::lock_guard lock(mutex_);
                ++xoffs_;
            }
        }
        // Appended after the XOFF handling, so a test woken by waitForCount already finds the
        // XOFFs for these bytes in xoffsSent.
        std::lock_guard lock(mutex_);
        received_ += arrived;
        if (held)
            mostDuringXoff_ = std::max(mostDuringXoff_, duringXoff);
        changed_.notify_all();
    }
}

// Returns a copy made under the lock, so the caller can use it while the thread goes on appending.
std::string PtyControl::received() const
{
    std::lock_guard lock(mutex_);
    return received_;
}

std::uint64_t PtyControl::receivedCount() const
{
    std::lock_guard lock(mutex_);
    return received_.size();
}

bool PtyControl::waitForCount(std::uint64_t count, std::chrono::milliseconds limit) const
{
    std::unique_lock lock(mutex_);
    // Returns true at once when enough bytes are already in, and false if the limit passes first.
    return changed_.wait_for(lock, limit, [&] { return received_.size() >= count; });
}

std::uint64_t PtyControl::xoffsSent() const
{
    std::lock_guard lock(mutex_);
    return xoffs_;
}

std::uint64_t PtyControl::mostDuringXoff() const
{
    std::lock_guard lock(mutex_);
    return mostDuringXoff_;
}

} // namespace vorpel::test
