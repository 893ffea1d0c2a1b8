// A stop asked for by a signal ends a run between files, never in the middle of one.
#include "batch/StopSignals.h"
#include "system/EndingSignals.h"

#include <cerrno>
#include <csignal>
#include <gtest/gtest.h>
#include <unistd.h>

namespace vorpel::test {
namespace {

TEST(StopSignalsTest, everySignalThatWouldEndTheProcess_isRememberedNotFatal)
{
    installStopSignals();
    for (const int signal : kEndingSignals) {
        SCOPED_TRACE(signal);
        std::raise(signal);
        EXPECT_EQ(receivedStopSignal(), signal);
    }
}

TEST(StopSignalsTest, writeToAClosedPipe_failsWithEpipeAndAsksNoStop)
{
    installStopSignals();
    const int before = receivedStopSignal();
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    ::close(ends[0]);
    errno = 0;
    EXPECT_EQ(::write(ends[1], "x", 1), -1);
    EXPECT_EQ(errno, EPIPE);
    ::close(ends[1]);
    EXPECT_EQ(receivedStopSignal(), before);
}

} // namespace
} // namespace vorpel::test
