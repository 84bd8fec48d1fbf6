#pragma once

#include <QString>

// Banners of the desktop ("org.freedesktop.Notifications" on the session bus). Without a bus nothing is shown;
// the last title and body asked for are kept either way, so the caller's wording can be checked. Main thread only.
class UserNotifications {
public:
    // Whether the desktop has a banner server to show it: without one, the caller must tell the user otherwise.
    static bool post(const QString& title, const QString& body = {});
    // A banner naming the file ("To: <file>"); clicking it opens the file with the desktop's default application.
    static void postOpenURL(const QString& title, const QString& filePath);
    static QString lastTitle();
    static QString lastBody();
};
