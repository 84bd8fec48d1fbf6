/*
 * Lets a script drive and photograph the running application over a local socket. A connection's
 * complete lines go one by one from readCommands to run, which picks the window, does or queues
 * the work and returns the answer text. Commands that could start an event loop of their own or
 * close a window are queued, so their answer is written first. An "ok" to those means accepted,
 * not finished.
 */
#include "app/ui/WindowGrabHook.h"

#include "app/ui/ShortcutTable.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QWidget>

namespace {

QWidget* activeWindow()
{
    // A modal window comes first because it blocks input to the windows behind it.
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    if (QWidget* active = QApplication::activeWindow())
        return active;
    // Without a window manager nothing is active: the last visible window shown.
    QWidget* found = nullptr;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isVisible() && window->windowType() != Qt::Popup && window->windowType() != Qt::ToolTip)
            found = window;
    }
    return found;
}

// By title, else by object or class name (popovers and sheets have no title).
QWidget* windowTitled(const QString& title)
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    // Titles match by any part and in any case, so "information" finds "Video Information". Names
    // are compared only after no visible title matched, and then whole and in exact case.
    for (QWidget* window : windows) {
        if (window->isVisible() && window->windowTitle().contains(title, Qt::CaseInsensitive))
            return window;
    }
    for (QWidget* window : windows) {
        if (window->isVisible()
            && (window->objectName() == title || QLatin1String(window->metaObject()->className()) == title))
            return window;
    }
    return nullptr;
}

QAction* menuAction(const QMenu& menu, const QString& name)
{
    // Searches depth first: an entry's own name is tested before its submenu is entered, and the
    // first match in menu order wins.
    for (QAction* action : menu.actions()) {
        if (action->objectName() == name)
            return action;
        if (action->menu()) {
            if (QAction* found = menuAction(*action->menu(), name))
                return found;
        }
    }
    return nullptr;
}

// The menu bar's item first: panes carry actions of the same names.
QAction* menuAction(const QWidget& window, const QString& name)
{
    if (const QMenuBar* bar = window.findChild<QMenuBar*>()) {
        for (QAction* top : bar->actions()) {
            if (top->menu()) {
                if (QAction* found = menuAction(*top->menu(), name))
                    return found;
            }
        }
    }
    return nullptr;
}

QString plain(QString text)
{
    // Turns a label such as "&Open" into "Open". Only the button's label passes through here, so
    // the text in the command has to come without ampersands.
    return text.remove(QLatin1Char('&'));
}

} // namespace

WindowGrabHook::WindowGrabHook(QObject* parent)
    : QObject(parent)
    , m_server(new QLocalServer(this))
{
}

void WindowGrabHook::installFromEnvironment()
{
    const QString path = qEnvironmentVariable("QUORLANE_GRAB_SOCKET");
    if (path.isEmpty())
        return;
    // The application object becomes the parent, so it has to exist before this is called.
    auto* hook = new WindowGrabHook(qApp);
    if (!hook->listen(path)) {
        // The reason is read before the delete, which takes the server with it. The application
        // then runs on without the hook.
        qWarning("The window grab socket %s does not listen: %s", qPrintable(path),
            qPrintable(hook->m_server->errorString()));
        delete hook;
    }
}

bool WindowGrabHook::listen(const QString& path)
{
    // Has to come before listen(), which creates the socket with these access rights.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(path))
        return false;
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = m_server->nextPendingConnection()) {
            // The server owns its sockets, so without this the closed connections would pile up
            // until the server itself goes.
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readCommands(socket); });
        }
    });
    return true;
}

void WindowGrabHook::readCommands(QLocalSocket* socket)
{
    // An incomplete line stays in the socket's buffer until a later readyRead brings its end, and
    // several lines that arrive together are answered in order.
    while (socket->canReadLine()) {
        const QString line = QString::fromUtf8(socket->readLine()).trimmed();
        socket->write((run(line) + QLatin1Char('\n')).toUtf8());
        // Pushes the answer out before control returns to the event loop, where a queued trigger,
        // click or close runs.
        socket->flush();
    }
}

QString WindowGrabHook::run(const QString& line)
{
    const QString command = line.section(QLatin1Char(' '), 0, 0);
    // Everything after the first space, inner spaces kept. "grab /tmp/a.png Title Slides" gives
    // the file "/tmp/a.png" and the title "Title Slides", so a title may hold spaces but a file or
    // object name may not.
    const QString argument = line.section(QLatin1Char(' '), 1);
    if (command == QLatin1String("grab")) {
        const QString file = argument.section(QLatin1Char(' '), 0, 0);
        const QString title = argument.section(QLatin1Char(' '), 1);
        QWidget* target = title.isEmpty() ? QApplication::activePopupWidget() : windowTitled(title);
        // The fallback is for a command without a title only: a title that matches nothing is
        // answered with an error, not with a picture of some other window.
        if (!target && title.isEmpty())
            target = activeWindow();
        if (!target)
            return QStringLiteral("error no window to grab");
        if (file.isEmpty() || !file.endsWith(QLatin1String(".png")))
            return QStringLiteral("error the picture needs a .png file name");
        QDir().mkpath(QFileInfo(file).absolutePath());
        if (!target->grab().save(file, "PNG"))
            return QStringLiteral("error cannot write ") + file;
        return QStringLiteral("ok ") + target->windowTitle();
    }
    if (command == QLatin1String("trigger")) {
        const QString name = argument.section(QLatin1Char(' '), 0, 0);
        const QString title = argument.section(QLatin1Char(' '), 1);
        QWidget* window = title.isEmpty() ? activeWindow() : windowTitled(title);
        QAction* action = window ? menuAction(*window, name) : nullptr;
        // Reached when the window has no menu bar or its menus lack the name; this searches all
        // objects below the window.
        if (!action && window)
            action = window->findChild<QAction*>(name);
        if (!action)
            return QStringLiteral("error no action ") + name;
        // After the answer: a command that opens a modal window runs its own event loop.
        QMetaObject::invokeMethod(action, &QAction::trigger, Qt::QueuedConnection);
        return QStringLiteral("ok");
    }
    if (command == QLatin1String("menu")) {
        const QString name = argument.section(QLatin1Char(' '), 0, 0);
        const QString title = argument.section(QLatin1Char(' '), 1);
        QWidget* window = title.isEmpty() ? activeWindow() : windowTitled(title);
        QMenu* menu = window ? window->findChild<QMenu*>(name) : nullptr;
        if (!menu)
            return QStringLiteral("error no menu ") + name;
        // popup() returns at once, unlike exec(), so the menu is still open when the next command
        // arrives and a grab without a title takes it.
        menu->popup(window->mapToGlobal(QPoint(40, 40)));
        return QStringLiteral("ok");
    }
    if (command == QLatin1String("click")) {
        QWidget* window = activeWindow();
        if (window) {
            for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
                if (button->isVisible() && plain(button->text()) == argument) {
                    // Queued for the same reason as a trigger: the button's handler may open a
                    // modal window.
                    QMetaObject::invokeMethod(button, &QAbstractButton::click, Qt::QueuedConnection);
                    return QStringLiteral("ok");
                }
            }
        }
        return QStringLiteral("error no button ") + argument;
    }
    if (command == QLatin1String("close") || command == QLatin1String("activate")) {
        QWidget* window = windowTitled(argument);
        if (!window)
            return QStringLiteral("error no window ") + argument;
        if (command == QLatin1String("close")) {
            // A close handler may ask the user something and wait, so only closing is queued;
            // raising and activating return directly.
            QMetaObject::invokeMethod(window, &QWidget::close, Qt::QueuedConnection);
        } else {
            window->raise();
            window->activateWindow();
        }
        return QStringLiteral("ok");
    }
    if (command == QLatin1String("windows")) {
        QString list;
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (window->isVisible())
                list += window->windowTitle() + QStringLiteral(" | ") + window->objectName() + QStringLiteral(" | ")
                    + QString::fromLatin1(window->metaObject()->className()) + QLatin1Char('\n');
        }
        // The list comes before the closing "ok", so a reader collects lines until that one. With
        // no visible window the answer is "ok" alone.
        return list + QStringLiteral("ok");
    }
    if (command == QLatin1String("shortcuts")) {
        QWidget* window = argument.isEmpty() ? activeWindow() : windowTitled(argument);
        if (!window)
            return QStringLiteral("error no window");
        return ShortcutTable::markdown(*window) + QStringLiteral("ok");
    }
    return QStringLiteral("error unknown command ") + command;
}
