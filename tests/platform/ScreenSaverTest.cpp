#include "platform/ScreenSaver.h"

#include "tests/support/qt/ScreenSaverService.h"

#include <QDBusConnection>
#include <QDBusError>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace vorpel {
namespace {

const QString busName = QStringLiteral("vorpel-screensaver-test-bus");

// A private message bus for the test, so that the desktop's own screen saver is never touched.
class ScreenSaverBusTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        if (daemon.isEmpty())
            GTEST_SKIP() << "dbus-daemon is not installed";
        busProcess.start(daemon,
                         {QStringLiteral("--session"), QStringLiteral("--nofork"),
                          QStringLiteral("--print-address")});
        ASSERT_TRUE(busProcess.waitForStarted());
        // A read from the daemon need not hold a whole line, so this waits for a newline. It also
        // ends when waitForReadyRead gives up, and an empty address then fails the check below.
        while (!busProcess.canReadLine() && busProcess.waitForReadyRead()) {}
        const QString address = QString::fromUtf8(busProcess.readLine()).trimmed();
        ASSERT_FALSE(address.isEmpty()) << "the bus gave no address";
        bus = QDBusConnection::connectToBus(address, busName);
        ASSERT_TRUE(bus.isConnected()) << bus.lastError().message().toStdString();
    }

    void TearDown() override
    {
        QDBusConnection::disconnectFromBus(busName);
        // TearDown also runs after a skip in SetUp, when no process was started. The wait lets the
        // killed daemon end before the QProcess is destroyed.
        if (busProcess.state() != QProcess::NotRunning) {
            busProcess.kill();
            busProcess.waitForFinished();
        }
    }

    void offerService()
    {
        // The object comes before the name, so that whoever sees the name on the bus also finds
        // the object.
        ASSERT_TRUE(bus.registerObject(QStringLiteral("/org/freedesktop/ScreenSaver"), &service,
                                       QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(bus.registerService(QStringLiteral("org.freedesktop.ScreenSaver")));
    }

    QProcess busProcess;
    // QDBusConnection has no default constructor, so this is a placeholder until SetUp assigns the
    // real connection.
    QDBusConnection bus{QString()};
    test::ScreenSaverService service;
};

TEST_F(ScreenSaverBusTest, inhibitsOnceAndReleasesWithTheCookieItWasGiven)
{
    offerService();
    DBusScreenSaver screenSaver(busName);

    screenSaver.inhibit();
    screenSaver.inhibit(); // already held: no second inhibition to leak
    EXPECT_TRUE(screenSaver.isInhibiting());
    ASSERT_EQ(service.inhibitions.size(), 1u);
    EXPECT_EQ(service.inhibitions[0].application, QStringLiteral("Vorpel"));
    EXPECT_FALSE(service.inhibitions[0].reason.isEmpty());

    screenSaver.uninhibit();
    screenSaver.uninhibit();
    EXPECT_FALSE(screenSaver.isInhibiting());
    // A list of one shows both that the second uninhibit sent nothing and that the granted cookie
    // came back.
    EXPECT_EQ(service.released, std::vector<uint>{service.inhibitions[0].cookie});

    screenSaver.inhibit(); // a later join holds it off again
    EXPECT_TRUE(screenSaver.isInhibiting());
    EXPECT_EQ(service.inhibitions.size(), 2u);
}

TEST_F(ScreenSaverBusTest, releasesWhenDestroyedWhileInhibiting)
{
    offerService();
    {
        DBusScreenSaver screenSaver(busName);
        screenSaver.inhibit();
    }

    ASSERT_EQ(service.inhibitions.size(), 1u);
    EXPECT_EQ(service.released, std::vector<uint>{service.inhibitions[0].cookie});
}

TEST_F(ScreenSaverBusTest, doesNothingWhereTheServiceIsMissing)
{
    DBusScreenSaver screenSaver(busName);

    screenSaver.inhibit();
    EXPECT_FALSE(screenSaver.isInhibiting()); // no one granted it: no cookie to release
    screenSaver.uninhibit();

    // Offered later, the service has heard of nothing: no stale cookie is released.
    offerService();
    EXPECT_TRUE(service.inhibitions.empty());
    EXPECT_TRUE(service.released.empty());
}

TEST(ScreenSaverTest, withoutABus_holdsNoInhibitionAndThrowsNothing)
{
    DBusScreenSaver screenSaver(QStringLiteral("vorpel-no-such-connection"));

    EXPECT_NO_THROW(screenSaver.inhibit());
    EXPECT_FALSE(screenSaver.isInhibiting());
    EXPECT_NO_THROW(screenSaver.uninhibit());
    EXPECT_FALSE(screenSaver.isInhibiting());
}

} // namespace
} // namespace vorpel
