// A stop asked for by the terminal ends a run between files, never in the middle of one.
#include "batch/StopSignals.h"

#include <csignal>
#include <gtest/gtest.h>

namespace vorpel::test {
namespace {

TEST(StopSignalsTest, interruptIsRememberedNotFatal)
{
    installStopSignals();
    EXPECT_EQ(receivedStopSignal(), 0);
    std::raise(SIGINT);
    EXPECT_EQ(receivedStopSignal(), SIGINT);
    std::raise(SIGPIPE); // ignored: a closed pipe never ends a run in the middle of a file
}

} // namespace
} // namespace vorpel::test
