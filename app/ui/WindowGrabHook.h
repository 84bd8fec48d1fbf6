#pragma once

#include <QObject>
#include <QString>

class QLocalServer;
class QLocalSocket;

// For the guide's pictures (scripts/guide-screenshots): with QUORLANE_GRAB_SOCKET set, the application listens on
// that local socket (this user only) for one command a line and answers each with "ok ..." or "error ...":
//   grab FILE.png [TITLE]   saves the window whose title holds TITLE (or of that object or class name), without
//                           one the open menu or popup, else the active window,
//                           as the application draws it (no other window, no screen)
//   trigger NAME [TITLE]    triggers the action of that object name in the window (as grab finds it; menus included)
//   menu NAME [TITLE]       opens the menu of that object name of the window on its own (a submenu too)
//   click TEXT              clicks the visible button labelled TEXT (ampersands ignored) in the active window
//   close TITLE, activate TITLE   closes, or brings to the front, the window whose title holds TITLE
//   windows                 the visible windows, one a line: title | object name | class, then "ok"
//   shortcuts [TITLE]       the keyboard shortcut table (Markdown) of the window's menus, or of its own keys when
//                           it has no menu bar (the window as grab finds it, else the active one), then "ok"
// Without the variable nothing listens. Main thread only.
class WindowGrabHook : public QObject {
    Q_OBJECT
public:
    // Starts listening when the environment asks for it; the hook lives as long as the application.
    static void installFromEnvironment();

private:
    explicit WindowGrabHook(QObject* parent);
    bool listen(const QString& path);
    void readCommands(QLocalSocket* socket);
    QString run(const QString& line);

    QLocalServer* m_server = nullptr;
};
