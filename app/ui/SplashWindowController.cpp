#include "app/ui/SplashWindowController.h"

#include "app/ui/SplashViewController.h"
#include "platform/Localized.h"

#include "platform/UserDefaults.h"
#include "widgets/ApplicationCommands.h"
#include "widgets/HelpButton.h"
#include "widgets/WindowPlacement.h"

#include <QAction>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeySequence>
#include <QMenu>
#include <QMouseEvent>
#include <QScreen>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

SplashWindowController::SplashWindowController(QObject* parent)
    : SkinnedWindowController(QStringLiteral("Splash"), parent)
{
    auto* splash = new QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint);
    splash->setObjectName(QLatin1String(windowIdentifier));
    splash->setWindowTitle(localized("Welcome to Quorlane", "splash window title"));
    auto* layout = new QVBoxLayout(splash);
    layout->setContentsMargins(0, 0, 0, 0);
    m_content = new SplashViewController(splash);
    layout->addWidget(m_content);
    auto* quit = new QAction(localized("Quit Quorlane", "Menu item that quits the application"), splash);
    quit->setShortcut(QKeySequence::Quit);
    quit->setShortcutContext(Qt::WindowShortcut);
    connect(quit, &QAction::triggered, qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    splash->addAction(quit);
    // The start window has no menu bar: the command of the application menu lives here too.
    auto* preferences = new QAction(localized("Preferences…", "Menu item"), splash);
    preferences->setObjectName(QStringLiteral("showPreferencesWindow"));
    preferences->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma));
    preferences->setShortcutContext(Qt::WindowShortcut);
    connect(preferences, &QAction::triggered, this, [] {
        if (ApplicationCommands* application = ApplicationCommands::shared())
            application->showPreferencesWindow();
    });
    splash->addAction(preferences);
    m_content->setPreferencesAction(preferences);
    // The keys of the application menu's commands (F1 for the manual) work in the start window too.
    if (QMenu* menu = m_content->applicationMenuButton()->menu()) {
        for (QAction* action : menu->actions()) {
            if (!action->shortcut().isEmpty())
                splash->addAction(action);
        }
    }
    // Its full size before it is centred: the layout makes it taller than asked when the fonts are large.
    splash->resize(QSize(760, 440).expandedTo(splash->minimumSizeHint()));
    setWindow(splash);
    HelpButton::placeInCorner(this->window(), QStringLiteral("The start window"));
    // First run: in the middle of the screen; later runs restore where the user left it.
    const QString key = frameDefaultsKey(frameAutosaveName());
    if (frameAutosaveName().isEmpty() || !UserDefaults::standard().dataForKey(key)) {
        if (QScreen* screen = QGuiApplication::primaryScreen())
            splash->move(screen->availableGeometry().center() - splash->rect().center());
    } else if (QScreen* screen = splash->screen()) {
        // Left partly off the screen, or kept from a larger screen: all of it comes back into view. It has no
        // frame of the window manager's.
        splash->setGeometry(WindowPlacement::fitted(
            splash->geometry(), QMargins(), splash->minimumSizeHint(), screen->availableGeometry()));
    }
}

bool SplashWindowController::windowShouldClose()
{
    // The quit decision hides the window itself once the application may end.
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    return false;
}

bool SplashWindowController::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == window()) {
        // The window has no title bar: its background moves it.
        switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() == Qt::LeftButton) {
                m_movedByAnalyst = true;
                // The window manager moves it best: it knows where the window is, where Qt may still hold the
                // place the window had while being framed, and a move from there would jump.
                QWindow* handle = window()->windowHandle();
                if (handle && handle->startSystemMove())
                    break;
                m_dragging = true;
                m_dragOffset = mouse->globalPosition().toPoint() - window()->frameGeometry().topLeft();
            }
            break;
        }
        case QEvent::Move:
        case QEvent::Resize:
            // Only a place the analyst chose is kept for the next start. While the window manager frames the
            // window, Qt can report the frame's passing place (the screen's top left corner) as the window's, and
            // keeping that opened the next start there.
            if (!m_movedByAnalyst)
                return QObject::eventFilter(watched, event);
            break;
        case QEvent::MouseMove:
            if (m_dragging)
                window()->move(static_cast<QMouseEvent*>(event)->globalPosition().toPoint() - m_dragOffset);
            break;
        case QEvent::MouseButtonRelease:
            m_dragging = false;
            break;
        default:
            break;
        }
    }
    return SkinnedWindowController::eventFilter(watched, event);
}
