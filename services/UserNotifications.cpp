#include "services/UserNotifications.h"

#include "services/LocalizedString.h"
#include "services/NotificationActions.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDesktopServices>
#include <QFileInfo>
#include <QHash>
#include <QUrl>
#include <QVariantMap>

namespace {

const QString notificationsService = QStringLiteral("org.freedesktop.Notifications");
const QString notificationsPath = QStringLiteral("/org/freedesktop/Notifications");

QString& lastPostedTitle()
{
    static QString title;
    return title;
}

QString& lastPostedBody()
{
    static QString body;
    return body;
}

bool notificationServer(QDBusConnection& bus)
{
    return bus.isConnected() && bus.interface() && bus.interface()->isServiceRegistered(notificationsService);
}

QDBusMessage notifyCall(const QString& title, const QString& body, const QStringList& actions)
{
    QDBusMessage message = QDBusMessage::createMethodCall(notificationsService, notificationsPath,
        notificationsService, QStringLiteral("Notify"));
    message << QCoreApplication::applicationName() << quint32(0) << QString() << title << body << actions
            << QVariantMap() << qint32(-1);
    return message;
}

} // namespace

bool UserNotifications::post(const QString& title, const QString& body)
{
    lastPostedTitle() = title;
    lastPostedBody() = body;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!notificationServer(bus))
        return false;
    // Not waited for: a banner never holds up the analyst.
    bus.asyncCall(notifyCall(title, body, {}));
    return true;
}

void UserNotifications::postOpenURL(const QString& title, const QString& filePath)
{
    const QString body = localizedString(
        "To: %@", "Notification body naming the file", FormatArgument(QFileInfo(filePath).fileName()));
    lastPostedTitle() = title;
    lastPostedBody() = body;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!notificationServer(bus))
        return;
    NotificationActions::shared().listen(bus);
    auto* watcher = new QDBusPendingCallWatcher(
        bus.asyncCall(notifyCall(title, body, { QStringLiteral("default"), QStringLiteral("Open") })),
        &NotificationActions::shared());
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [filePath](QDBusPendingCallWatcher* call) {
        const QDBusPendingReply<uint> reply = *call;
        if (!reply.isError())
            NotificationActions::shared().files.insert(reply.value(), filePath);
        call->deleteLater();
    });
}

QString UserNotifications::lastTitle()
{
    return lastPostedTitle();
}

QString UserNotifications::lastBody()
{
    return lastPostedBody();
}

