#include "platform/ScreenSaver.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QVariant>
#include <optional>

namespace vorpel {

namespace {

const QString kService = QStringLiteral("org.freedesktop.ScreenSaver");
const QString kObjectPath = QStringLiteral("/org/freedesktop/ScreenSaver");
const QString kInterfaceName = QStringLiteral("org.freedesktop.ScreenSaver");

// A desktop that answers at all answers at once; a hung service must not hang the join.
constexpr int kCallTimeoutMs = 1000;

QDBusConnection busNamed(const QString& connectionName)
{
    return connectionName.isEmpty() ? QDBusConnection::sessionBus()
                                    : QDBusConnection(connectionName);
}

std::optional<QDBusMessage> callScreenSaver(const QString& connectionName, const QString& method,
                                            const QVariantList& arguments)
{
    QDBusConnection bus = busNamed(connectionName);
    if (!bus.isConnected())
        return std::nullopt;
    QDBusMessage call =
        QDBusMessage::createMethodCall(kService, kObjectPath, kInterfaceName, method);
    call.setArguments(arguments);
    // Where no screen saver service runs, nothing is started for us: the answer is "unknown".
    call.setAutoStartService(false);
    QDBusMessage reply = bus.call(call, QDBus::Block, kCallTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage)
        return std::nullopt;
    return reply;
}

} // namespace

DBusScreenSaver::~DBusScreenSaver()
{
    uninhibit();
}

void DBusScreenSaver::inhibit()
{
    if (inhibited_)
        return;
    const std::optional<QDBusMessage> reply =
        callScreenSaver(connectionName_, QStringLiteral("Inhibit"),
                        {QStringLiteral("Vorpel"), QStringLiteral("Joining NC program files")});
    if (!reply || reply->arguments().isEmpty())
        return;
    bool isNumber = false;
    const uint cookie = reply->arguments().constFirst().toUInt(&isNumber);
    if (!isNumber)
        return;
    cookie_ = cookie;
    inhibited_ = true;
}

void DBusScreenSaver::uninhibit()
{
    if (!inhibited_)
        return;
    // Whatever the answer, the inhibition is ours no more: the service drops it at the latest
    // when our connection closes.
    inhibited_ = false;
    callScreenSaver(connectionName_, QStringLiteral("UnInhibit"), {QVariant::fromValue(cookie_)});
}

} // namespace vorpel
