#include "app/ui/SplashWindowController.h"

#include "app/ui/SplashViewController.h"
#include "platform/Localized.h"

#include "platform/UserDefaults.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QVBoxLayout>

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
    splash->resize(760, 440);
    setWindow(splash);
    // First run: in the middle of the screen; later runs restore where the user left it.
    const QString key = frameDefaultsKey(frameAutosaveName());
    if (frameAutosaveName().isEmpty() || !UserDefaults::standard().dataForKey(key)) {
        if (QScreen* screen = QGuiApplication::primaryScreen())
            splash->move(screen->availableGeometry().center() - splash->rect().center());
    }
}

bool SplashWindowController::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == window()) {
        // The window has no title bar: its background moves it.
        switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() == Qt::LeftButton) {
                m_dragging = true;
                m_dragOffset = mouse->globalPosition().toPoint() - window()->frameGeometry().topLeft();
            }
            break;
        }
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
