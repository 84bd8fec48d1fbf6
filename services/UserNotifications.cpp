#include "services/UserNotifications.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QVariantMap>

namespace {

QString& lastPostedTitle()
{
    static QString title;
    return title;
}

} // namespace

void UserNotifications::post(const QString& title, const QString& body)
{
    lastPostedTitle() = title;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface()
        || !bus.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.Notifications")))
        return;
    QDBusMessage message = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.Notifications"),
        QStringLiteral("/org/freedesktop/Notifications"), QStringLiteral("org.freedesktop.Notifications"),
        QStringLiteral("Notify"));
    message << QCoreApplication::applicationName() << quint32(0) << QString() << title << body << QStringList()
            << QVariantMap() << qint32(-1);
    // Not waited for: a banner never holds up the analyst.
    bus.asyncCall(message);
}

QString UserNotifications::lastTitle()
{
    return lastPostedTitle();
}
