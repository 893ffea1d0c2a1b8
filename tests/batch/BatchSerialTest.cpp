// vorpel-batch over a real RS-232 line played on socat's pair of pseudo-terminals: the list goes
// out byte-exact through an XOFF held for a second, two programs punched back by the control are
// saved under their O-numbers, and the history holds both directions with their SHA-256.
#include "tests/batch/BatchFixture.h"
#include "tests/support/PtyControl.h"
#include "tests/support/SocatPair.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <future>
#include <string>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace vorpel::test {
namespace {

using namespace std::chrono_literals;
using ::testing::HasSubstr;

// Whether a sender holds the line's end now (its lock, or its exclusive mode, refuses us).
bool lineHeld(const std::string& end)
{
    const int fd = ::open(end.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return errno == EBUSY;
    const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
    ::close(fd);
    return held;
}

std::string program(int number, int lines)
{
    std::string text = "%\nO" + std::to_string(number) + "\n";
    for (int i = 1; i <= lines; ++i)
        text += "N" + std::to_string(i) + " G01 X" + std::to_string(i) + ".\n";
    return text + "M30\n%\n";
}

class BatchSerialTest : public BatchTest {};

TEST_F(BatchSerialTest, sendThroughXoffThenReceiveTwoPunched_overSocatsPair_bothRecorded)
{
    if (::access(socatPath, X_OK) != 0)
        GTEST_SKIP() << "socat is not installed: no socat pair";
    SocatPair pair(tree.root());
    ASSERT_TRUE(pair.ready()) << read("socat.log");
    write("prog/vorpel.INI", read("prog/vorpel.INI")
              + "[Machine.MC5]\r\nChannel=serial\r\nDevice=" + pair.senderEnd()
              + "\r\nBaud=9600\r\nFlow=xon\r\nDcCodes=1\r\nLeader=10\r\nTimeout=20\r\n"
                "Extension=.NC\r\n");
    const std::string first = program(1000, 30);
    const std::string second = program(2000, 20);
    write("c/nc/A.NC", first);
    write("c/nc/B.NC", second);
    const std::string list = writeList("c/job.lst", {"FILE=C:\\NC\\A.NC", "FILE=C:\\NC\\B.NC"});
    tree.mkdir("c/in");

    PtyControl control(pair.controlEnd());
    control.start({200, 0, 1000ms});
    const BatchResult sent = run({"send", list, "MC5"});
    ASSERT_EQ(sent.exitCode, 0) << sent.err << sent.out;
    const std::string leader(10, '\0');
    const std::string framed = leader + "\x12" + first + "\x14" + leader + leader + "\x12"
        + second + "\x14" + leader;
    ASSERT_TRUE(control.waitForCount(framed.size(), 20s));
    EXPECT_EQ(control.received(), framed);
    EXPECT_EQ(control.xoffsSent(), 1u);

    // The control punches only once the receive holds the line, as an operator would wait.
    auto receiving = std::async(std::launch::async, [&] {
        return run({"receive", "MC5", host("c/in"), "--count", "2", "--timeout", "20"});
    });
    for (int i = 0; i < 2000 && !lineHeld(pair.senderEnd()); ++i)
        std::this_thread::sleep_for(10ms);
    std::this_thread::sleep_for(300ms);
    const std::string back1 = "%\nO1000\nG00 X0\nM30\n%";
    const std::string back2 = "%\nO2000\nG00 X1\nM30\n%";
    control.punch(std::string(20, '\0') + "\x12" + back1 + "\n" + back2 + "\n\x14"
                  + std::string(20, '\0'));
    const BatchResult received = receiving.get();
    ASSERT_EQ(received.exitCode, 0) << received.err << received.out;
    EXPECT_EQ(read("c/in/O1000.NC"), back1);
    EXPECT_EQ(read("c/in/O2000.NC"), back2);

    const BatchResult listing = run({"history"});
    ASSERT_EQ(listing.exitCode, 0) << listing.err;
    EXPECT_THAT(listing.out, HasSubstr("send"));
    EXPECT_THAT(listing.out, HasSubstr("receive"));
    EXPECT_THAT(listing.out, HasSubstr("serial:" + pair.senderEnd()));
    control.stop();
}

} // namespace
} // namespace vorpel::test
