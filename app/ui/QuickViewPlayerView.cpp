#include "app/ui/QuickViewPlayerView.h"

#include "widgets/KeyMonitor.h"
#include "widgets/SkinnedWindowController.h"

#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QWidget>

QuickViewPlayerView::QuickViewPlayerView(QWidget* parent)
    : PlayerViewCustom(parent)
{
    setObjectName(QStringLiteral("quickViewPlayer"));
}

QuickViewPlayerView::~QuickViewPlayerView()
{
    stopKeyMonitor();
}

void QuickViewPlayerView::startKeyMonitor()
{
    stopKeyMonitor();
    QCoreApplication::instance()->installEventFilter(this);
    m_monitor = true;
}

void QuickViewPlayerView::stopKeyMonitor()
{
    if (!m_monitor)
        return;
    QCoreApplication::instance()->removeEventFilter(this);
    m_monitor = false;
}

bool QuickViewPlayerView::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if ((type != QEvent::KeyPress && type != QEvent::ShortcutOverride)
        || static_cast<QKeyEvent*>(event)->key() != Qt::Key_Space)
        return PlayerViewCustom::eventFilter(watched, event);
    // A space typed into a field stays the field's: the analyst's text loses nothing, the preview plays on.
    if (watched->isWidgetType() && KeyMonitor::isTextEntry(static_cast<QWidget*>(watched)))
        return PlayerViewCustom::eventFilter(watched, event);
    if (type == QEvent::ShortcutOverride) {
        // Accepted, no shortcut takes Space: the press comes here as a key press.
        event->accept();
        return true;
    }
    // Consumed also when no window or controller is found.
    if (SkinnedWindowController* controller = SkinnedWindowController::of(window()))
        controller->closeWindow();
    return true;
}
