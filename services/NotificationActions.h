/*
 * Connects to the desktop's notification signals and opens the file that files holds under the
 * clicked banner's id.
 */
#pragma once

#include <QDBusConnection>
#include <QDesktopServices>
#include <QHash>
#include <QObject>
#include <QUrl>

// Opens the file of a clicked banner. The notification server names banners by the id it returned for them.
class NotificationActions : public QObject {
    Q_OBJECT
public:
    static NotificationActions& shared()
    {
        static auto* actions = new NotificationActions;
        return *actions;
    }

    void listen(QDBusConnection& bus)
    {
        // A failed connection is tried again at the next call; a second successful one would run
        // the slot twice per click.
        if (!m_listening)
            m_listening = bus.connect(QStringLiteral("org.freedesktop.Notifications"),
                QStringLiteral("/org/freedesktop/Notifications"), QStringLiteral("org.freedesktop.Notifications"),
                QStringLiteral("ActionInvoked"), this, SLOT(actionInvoked(uint, QString)));
    }

    QHash<uint, QString> files;

private slots:
    void actionInvoked(uint id, const QString& action)
    {
        // Any action uses up the entry, and an unknown id gives an empty path, which opens
        // nothing.
        const QString file = files.take(id);
        if (!file.isEmpty() && action == QLatin1String("default"))
            QDesktopServices::openUrl(QUrl::fromLocalFile(file));
    }

private:
    bool m_listening = false;
};
