/*
 * Filters the events of the whole application, so a key press arrives here before the widget it is
 * meant for. A combination that is acted on stops here; everything else passes on. Empty callbacks
 * get their defaults before the filter is installed, so both can be called without a check.
 */
#include "widgets/ApplicationShortcuts.h"

#include "widgets/DocumentCommands.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMetaObject>
#include <QWidget>

ApplicationShortcuts::ApplicationShortcuts(std::function<void()> open, std::function<void()> quit)
    : m_open(std::move(open))
    , m_quit(std::move(quit))
{
    if (!m_open) {
        m_open = [] {
            if (DocumentCommands* commands = DocumentCommands::shared())
                commands->openDocument();
        };
    }
    if (!m_quit)
        m_quit = [] { QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection); };
    if (QCoreApplication* application = QCoreApplication::instance())
        application->installEventFilter(this);
}

ApplicationShortcuts::~ApplicationShortcuts() = default;

bool ApplicationShortcuts::eventFilter(QObject* watched, QEvent* event)
{
    // The same press also passes through the window's QWindow, where it is let through.
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return QObject::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    // Keys held down must not close one window after another.
    if (key->isAutoRepeat())
        return QObject::eventFilter(watched, event);
    // As the project window's menu items have them.
    const QKeyCombination combination = key->keyCombination();
    // The whole combination is compared, so Ctrl+Shift+Q does not quit.
    if (combination == QKeyCombination(Qt::ControlModifier, Qt::Key_Q)) {
        m_quit();
        return true;
    }
    if (combination == QKeyCombination(Qt::ControlModifier, Qt::Key_O)) {
        m_open();
        return true;
    }
    // The window in front closes, through its own close checks (a document asks to save first).
    if (combination == QKeyCombination(Qt::ControlModifier, Qt::Key_W)) {
        // A modal dialog comes first, since it blocks the windows behind it.
        QWidget* front = QApplication::activeModalWidget();
        if (!front)
            front = QApplication::activeWindow();
        if (front) {
            front->close();
            // The key counts as handled even when the window refuses to close.
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
