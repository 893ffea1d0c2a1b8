// The RS-232 send over a pseudo-terminal pair, a reader draining the far end.
// 1. Speed: a 1 MB program sent at 4 Mbaud with XON/XOFF watched (no XOFF ever comes) against
//    "cat FILE > PTY" into the same pseudo-terminal. Target: at most 1.2 x cat. Paced to the
//    line (the channel's way), a send takes the line's own time, whatever the device: that row
//    is held against the line's time; the driver's drain alone is held against cat.
// 2. The overrun: a fake control says XOFF every 256 bytes and XON 10 ms later; the most bytes
//    the sender wrote after an XOFF reached it, and the most that reached the control between
//    an XOFF and its XON. On a serial port the drain after each block waits until the bytes are
//    on the wire (played here by a drain that waits for the far end); a pseudo-terminal's drain
//    returns at once, so without the line's pace every byte queued in it comes on top.
#include "BenchTable.h"
#include "BenchTiming.h"
#include "machine/SerialChannel.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace {

using namespace vorpel;
using Clock = std::chrono::steady_clock;
constexpr int kRounds = 3;

struct Pty {
    int control = -1;
    int sender = -1;
    std::string device;
    Pty()
    {
        std::array<char, 128> name{};
        if (::openpty(&control, &sender, name.data(), nullptr, nullptr) != 0) {
            std::perror("openpty");
            std::exit(1);
        }
        device = name.data();
        for (const int fd : {control, sender}) {
            termios attributes{};
            ::tcgetattr(fd, &attributes);
            ::cfmakeraw(&attributes);
            ::tcsetattr(fd, TCSANOW, &attributes);
        }
    }
    ~Pty()
    {
        ::close(control);
        ::close(sender);
    }
};

std::string programOf(std::size_t size)
{
    std::string program = "%\nO1000\n";
    for (int n = 1; program.size() < size; ++n)
        program += "N" + std::to_string(n) + " G01 X" + std::to_string(n % 997) + ". Y-"
            + std::to_string(n % 113) + ".5 F1200\n";
    program.resize(size - 2);
    return program + "\n%";
}

// Reads the far end until count bytes have arrived.
void drain(int fd, std::size_t count)
{
    std::vector<char> buffer(1 << 16);
    std::size_t got = 0;
    while (got < count) {
        pollfd entry{fd, POLLIN, 0};
        ::poll(&entry, 1, 1000);
        const ssize_t n = ::read(fd, buffer.data(), buffer.size());
        if (n > 0)
            got += static_cast<std::size_t>(n);
    }
}

SerialSettings settingsAt(const std::string& device, int baud, int dataBits, SerialParity parity,
                          int stopBits)
{
    SerialSettings settings;
    settings.device = device;
    settings.baud = baud;
    settings.dataBits = dataBits;
    settings.parity = parity;
    settings.stopBits = stopBits;
    settings.flow = SerialFlow::XonXoff;
    settings.timeoutSeconds = 30;
    return settings;
}

double sendSeconds(const SerialSettings& base, const std::string& program, SerialPacing pacing)
{
    Pty pty;
    SerialSettings settings = base;
    settings.device = pty.device;
    SerialChannel channel(settings, systemSerialCalls(), pacing);
    if (channel.open()) {
        std::fprintf(stderr, "cannot open %s\n", pty.device.c_str());
        std::exit(1);
    }
    return bench::secondsOf([&] {
        std::thread reader([&] { drain(pty.control, program.size()); });
        const ChannelStatus status = channel.put("O1000", program, {});
        reader.join();
        if (status) {
            std::fprintf(stderr, "send failed: %s\n", status->message.c_str());
            std::exit(1);
        }
    });
}

double catSeconds(const std::string& file, std::size_t size)
{
    Pty pty;
    return bench::secondsOf([&] {
        std::thread reader([&] { drain(pty.control, size); });
        const pid_t child = ::fork();
        if (child == 0) {
            const int out = ::open(pty.device.c_str(), O_WRONLY | O_NOCTTY);
            if (out < 0 || ::dup2(out, 1) < 0)
                ::_exit(127);
            ::execlp("cat", "cat", file.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        reader.join();
    });
}

// The sender's calls, watched: how many bytes it wrote after an XOFF reached it (until the XON
// did). With farEndGot set, its drain waits until the control has every byte written, as a
// UART's drain waits until the bytes are on the wire.
class WatchedCalls : public PosixSerialCalls {
public:
    const std::atomic<std::size_t>* farEndGot = nullptr;
    std::size_t written = 0;
    std::size_t mostAfterXoff = 0;

    int readAvailable(int fd, char* buffer, std::size_t size, std::size_t& got) override
    {
        const int rc = PosixSerialCalls::readAvailable(fd, buffer, size, got);
        for (std::size_t i = 0; i < got; ++i) {
            if (buffer[i] == serialXoff && !held_) {
                held_ = true;
                writtenAtXoff_ = written;
            } else if (buffer[i] == serialXon) {
                held_ = false;
            }
        }
        return rc;
    }
    int writeSome(int fd, const char* data, std::size_t size, std::size_t& done) override
    {
        const int rc = PosixSerialCalls::writeSome(fd, data, size, done);
        written += done;
        if (held_)
            mostAfterXoff = std::max(mostAfterXoff, written - writtenAtXoff_);
        return rc;
    }
    int drainOutput(int fd) override
    {
        if (farEndGot == nullptr)
            return PosixSerialCalls::drainOutput(fd);
        while (farEndGot->load() < written)
            std::this_thread::yield();
        return 0;
    }

private:
    bool held_ = false;
    std::size_t writtenAtXoff_ = 0;
};

struct Overrun {
    std::size_t atControl = 0;    // the most bytes that reached the control during one XOFF
    std::size_t afterArrival = 0; // the most the sender wrote after an XOFF had reached it
};

// The fake control: XOFF every 256 bytes, XON 10 ms later.
Overrun overrunOf(const SerialSettings& base, const std::string& program, bool uartDrain,
                  SerialPacing pacing)
{
    Pty pty;
    ::fcntl(pty.control, F_SETFL, ::fcntl(pty.control, F_GETFL) | O_NONBLOCK);
    SerialSettings settings = base;
    settings.device = pty.device;
    std::atomic<std::size_t> controlGot{0};
    WatchedCalls calls;
    if (uartDrain)
        calls.farEndGot = &controlGot;
    SerialChannel channel(settings, calls, pacing);
    if (channel.open())
        std::exit(1);
    Overrun overrun;
    std::thread control([&] {
        std::vector<char> buffer(4096);
        std::size_t got = 0;
        std::size_t sinceXoff = 0;
        std::size_t nextXoff = 256;
        bool held = false;
        Clock::time_point xonDue{};
        const char xoff = serialXoff;
        const char xon = serialXon;
        while (got < program.size()) {
            if (held && Clock::now() >= xonDue) {
                (void)!::write(pty.control, &xon, 1);
                held = false;
            }
            pollfd entry{pty.control, POLLIN, 0};
            ::poll(&entry, 1, 1);
            const ssize_t n = ::read(pty.control, buffer.data(), buffer.size());
            for (ssize_t i = 0; i < n; ++i) {
                ++got;
                if (held) {
                    overrun.atControl = std::max(overrun.atControl, ++sinceXoff);
                } else if (got >= nextXoff) {
                    (void)!::write(pty.control, &xoff, 1);
                    held = true;
                    sinceXoff = 0;
                    xonDue = Clock::now() + std::chrono::milliseconds(10);
                    nextXoff = got + 256;
                }
            }
            controlGot = got;
        }
    });
    const ChannelStatus status = channel.put("O1000", program, {});
    control.join();
    if (status) {
        std::fprintf(stderr, "send failed: %s\n", status->message.c_str());
        std::exit(1);
    }
    overrun.afterArrival = calls.mostAfterXoff;
    return overrun;
}

} // namespace

int main()
{
    const std::string program = programOf(std::size_t{1} << 20);
    std::string pattern =
        (std::filesystem::temp_directory_path() / "vorpel-bench-serial-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::string file = pattern + "/O1000.NC";
    std::ofstream(file, std::ios::binary)
        .write(program.data(), static_cast<std::streamsize>(program.size()));

    std::vector<double> cat;
    for (int round = 0; round < kRounds; ++round)
        cat.push_back(catSeconds(file, program.size()));
    const double catMs = bench::median(cat) * 1000;
    const SerialSettings fastest = settingsAt("", 4000000, 8, SerialParity::None, 1);
    const double lineMs =
        static_cast<double>(serialLineTime(fastest, program.size()).count()) / 1000;
    for (const SerialPacing pacing : {SerialPacing::DriverDrain, SerialPacing::LineSpeed}) {
        std::vector<double> ours;
        for (int round = 0; round < kRounds; ++round)
            ours.push_back(sendSeconds(fastest, program, pacing));
        const double oursMs = bench::median(ours) * 1000;
        const bool paced = pacing == SerialPacing::LineSpeed;
        std::printf("send 1 MB at 4 Mbaud 8N1, blocks of %zu B, %s: %.1f ms; cat %.1f ms; the "
                    "line itself %.1f ms\n",
                    serialBlockBytes(fastest), paced ? "paced to the line" : "driver drain only",
                    oursMs, catMs, lineMs);
        if (paced) {
            bench::msRow("serial: 1 MB over a pty at 4 Mbaud, paced, against the line's time",
                         oursMs, lineMs, "<= 1.2 x line");
            bench::msRow("serial: 1 MB over a pty at 4 Mbaud, paced, against cat", oursMs, catMs,
                         "(the line's pace)");
        } else {
            bench::msRow("serial: 1 MB over a pty at 4 Mbaud, driver drain only, against cat",
                         oursMs, catMs, "<= 1.2 x cat");
        }
    }

    for (const int baud : {9600, 115200}) {
        const SerialSettings settings = settingsAt("", baud, 7, SerialParity::Even, 2);
        const std::size_t block = serialBlockBytes(settings);
        // About two seconds of the line, paced.
        const std::size_t size =
            std::max<std::size_t>(2048, static_cast<std::size_t>(2000000LL * baud / 11 / 1000000));
        const std::string xoffProgram = programOf(size);
        struct Way {
            bool uartDrain;
            SerialPacing pacing;
            const char* name;
            const char* goal;
        };
        for (const Way& way :
             {Way{false, SerialPacing::LineSpeed, "pty, paced to the line", "<= 1 block"},
              Way{false, SerialPacing::DriverDrain, "pty, driver drain only",
                  "<= 1 block + pty queue"},
              Way{true, SerialPacing::DriverDrain, "drain waits for the far end", "<= 1 block"}}) {
            Overrun most;
            for (int round = 0; round < kRounds; ++round) {
                const Overrun overrun = overrunOf(settings, xoffProgram, way.uartDrain, way.pacing);
                most.atControl = std::max(most.atControl, overrun.atControl);
                most.afterArrival = std::max(most.afterArrival, overrun.afterArrival);
            }
            const std::string line = std::to_string(baud) + " 7E2, " + way.name;
            std::printf("XOFF every 256 B, XON 10 ms later, %s (block %zu B): the sender wrote at "
                        "most %zu B after an XOFF reached it; at most %zu B reached the control "
                        "during an XOFF\n",
                        line.c_str(), block, most.afterArrival, most.atControl);
            bench::printTableRow(
                "serial: written after XOFF arrived, " + line,
                std::to_string(most.afterArrival) + " B", std::to_string(block) + " B block",
                static_cast<double>(most.afterArrival) / static_cast<double>(block), "<= 1 block");
            bench::printTableRow(
                "serial: at the control during XOFF, " + line,
                std::to_string(most.atControl) + " B", std::to_string(block) + " B block",
                static_cast<double>(most.atControl) / static_cast<double>(block), way.goal);
        }
    }
    std::filesystem::remove_all(pattern);
    return 0;
}
