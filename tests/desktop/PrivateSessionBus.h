/*
 * Starts a dbus-daemon as a child process, points the environment at it, and opens a separate
 * named connection that plays the notification service. Banners sent by the program travel through
 * the daemon to that connection and end up in a list tests can read and clear.
 */
#pragma once

#include "tests/common/TestSupport.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QProcess>
#include <QStringList>

#include <memory>
#include <vector>

// A session bus of the test's own (dbus-daemon), with a notification server on it that records what it is sent.
// It must start before anything in the program touches the session bus, which Qt connects to once.
class PrivateSessionBus {
public:
    struct Notification {
        QString title;
        QString body;
        QStringList actions;
    };

    // Answers Notify with ids 1, 2, ... and keeps the banners.
    class NotificationServer : public QDBusVirtualObject {
    public:
        QString introspect(const QString&) const override { return {}; }
        bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
        {
            // Notify carries eight arguments; the title, body and actions read below are at
            // positions 3, 4 and 5.
            if (message.member() != QLatin1String("Notify") || message.arguments().size() < 8)
                return false;
            const QList<QVariant> args = message.arguments();
            received.push_back({ args[3].toString(), args[4].toString(), args[5].toStringList() });
            // The id is the list's size after the append, so the first banner gets 1, and clearing
            // the list starts the numbering again.
            connection.send(message.createReply(QVariant::fromValue(uint(received.size()))));
            return true;
        }
        std::vector<Notification> received;
    };

    bool start()
    {
        // Without forking, the daemon stays this object's child and can be killed by it; its
        // address is printed to standard output, where it is read below.
        m_daemon.start(QStringLiteral("dbus-daemon"), { "--session", "--nofork", "--print-address=1" });
        if (!m_daemon.waitForStarted(scaledMs(5000)) || !m_daemon.waitForReadyRead(scaledMs(5000)))
            return false;
        const QByteArray address = m_daemon.readLine().trimmed();
        if (address.isEmpty())
            return false;
        // Must be set before the first use of sessionBus() at the end of this method.
        qputenv("DBUS_SESSION_BUS_ADDRESS", address);
        m_server = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(QString::fromLocal8Bit(address), QStringLiteral("notification-server")));
        if (!m_server->isConnected())
            return false;
        // The object is registered before the service name, so a caller that finds the name also
        // finds the object.
        m_server->registerVirtualObject(QStringLiteral("/org/freedesktop/Notifications"), &notifications);
        return m_server->registerService(QStringLiteral("org.freedesktop.Notifications"))
            && QDBusConnection::sessionBus().isConnected();
    }

    ~PrivateSessionBus()
    {
        // Null when start() failed before connecting.
        if (m_server) {
            m_server->unregisterObject(QStringLiteral("/org/freedesktop/Notifications"));
            QDBusConnection::disconnectFromBus(QStringLiteral("notification-server"));
        }
        m_daemon.kill();
        m_daemon.waitForFinished(scaledMs(2000));
    }

    // Valid only once start() has got as far as connecting.
    QDBusConnection& server() { return *m_server; }

    NotificationServer notifications;

private:
    QProcess m_daemon;
    std::unique_ptr<QDBusConnection> m_server;
};
