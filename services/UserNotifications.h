#pragma once

#include <QString>

// Banners of the desktop ("org.freedesktop.Notifications" on the session bus). Without a bus nothing is shown;
// the last title asked for is kept either way, so the caller's wording can be checked. Main thread only.
class UserNotifications {
public:
    static void post(const QString& title, const QString& body = {});
    static QString lastTitle();
};
