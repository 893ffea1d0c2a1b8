// Whatever signal would end the program ends the session the ordinary way, and a copy running in
// a window stops before its next block, as on Cancel.
#include "app/SessionEnd.h"
#include "platform/CopyProgressWindow.h"
#include "system/EndingSignals.h"

#include <QApplication>
#include <QWidget>
#include <csignal>
#include <gtest/gtest.h>
#include <memory>

namespace vorpel::test {
namespace {

TEST(SessionEndTest, everySignalThatWouldEndTheProgram_endsTheSessionAndStopsACopy)
{
    SessionEnd sessionEnd;
    sessionEnd.listen();
    QWidget owner;
    for (const int signal : kEndingSignals) {
        SCOPED_TRACE(signal);
        // Made before the signal and not shown yet, as in the first half second of a copy.
        auto progress = std::make_unique<CopyProgressWindow>(&owner);
        std::raise(signal);
        // The handler only wrote to the pipe: the request is taken when events are processed.
        for (int round = 0; round < 1000 && !progress->cancelled(); ++round)
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        EXPECT_TRUE(sessionEnd.requested());
        EXPECT_TRUE(progress->cancelled());
    }
}

} // namespace
} // namespace vorpel::test
