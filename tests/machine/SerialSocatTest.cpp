// Once end to end over a line another program makes: socat's pair of pseudo-terminals, the
// sender on one end, the fake control on the other, the bytes relayed between them as a cable
// would. A program goes out through an XOFF, and two programs come back punched.
#include "machine/PunchedStream.h"
#include "machine/SerialChannel.h"
#include "tests/support/PtyControl.h"
#include "tests/support/SocatPair.h"
#include "tests/support/TempTree.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vorpel {
namespace {

using namespace std::chrono_literals;

TEST(SerialSocatTest, sendThroughXoffThenReceiveTwoPunchedPrograms_overSocatsPair)
{
    if (::access(test::socatPath, X_OK) != 0)
        GTEST_SKIP() << "socat is not installed: no socat pair";
    test::TempTree tree;
    test::SocatPair pair(tree.root());
    ASSERT_TRUE(pair.ready()) << tree.read("socat.log");

    test::PtyControl control(pair.controlEnd());
    control.start({200, 0, 300ms});

    SerialSettings settings;
    settings.device = pair.senderEnd();
    settings.flow = SerialFlow::XonXoff;
    settings.dcCodes = true;
    settings.leader = 10;
    settings.timeoutSeconds = 20;
    SerialChannel channel(settings);
    ASSERT_EQ(channel.open(), std::nullopt);

    std::string program = "%\nO1000\n";
    for (int i = 1; i <= 60; ++i)
        program += "N" + std::to_string(i) + " G01 X" + std::to_string(i) + ".\n";
    program += "M30\n%\n";
    const ChannelStatus sent = channel.put("O1000.NC", program, {});
    ASSERT_EQ(sent, std::nullopt) << sent->message;
    const std::string framed =
        std::string(10, '\0') + "\x12" + program + "\x14" + std::string(10, '\0');
    ASSERT_TRUE(control.waitForCount(framed.size(), 20s));
    EXPECT_EQ(control.received(), framed);
    EXPECT_EQ(control.xoffsSent(), 1u);

    const std::string first = "%\nO1000\nG00 X0\nM30\n%";
    const std::string second = "%\nO2000\nG00 X1\nM30\n%";
    control.punch(std::string(20, '\0') + "\x12" + first + "\n" + second + "\n\x14"
                  + std::string(20, '\0'));
    std::vector<PunchedProgram> programs;
    const ChannelStatus received = receivePunched(channel.port(), {20, 20, 2}, programs, {});
    ASSERT_EQ(received, std::nullopt) << received->message;
    ASSERT_EQ(programs.size(), 2u);
    EXPECT_EQ(programs[0].bytes, first);
    EXPECT_EQ(programs[1].bytes, second);
    EXPECT_EQ(punchedProgramName(programs[0].bytes, ".NC"), "O1000.NC");
    EXPECT_EQ(punchedProgramName(programs[1].bytes, ".NC"), "O2000.NC");
    channel.close();
    control.stop();
}

} // namespace
} // namespace vorpel
