/*
 * Watches a widget and its current parent through one event filter and runs the callback when the
 * widget is reparented or that parent is resized.
 */
#include "widgets/ParentSizeFollower.h"

#include <QEvent>

ParentSizeFollower::ParentSizeFollower(QWidget* widget, std::function<void()> changed)
    : QObject(widget)
    , m_widget(widget)
    , m_changed(std::move(changed))
{
    widget->installEventFilter(this);
    watch(widget->parentWidget());
}

void ParentSizeFollower::watch(QWidget* parent)
{
    // The QPointer is null once the old parent is destroyed, and then there is no filter to take
    // off.
    if (m_parent)
        m_parent->removeEventFilter(this);
    m_parent = parent;
    if (m_parent)
        m_parent->installEventFilter(this);
}

bool ParentSizeFollower::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_widget && event->type() == QEvent::ParentChange) {
        watch(m_widget->parentWidget());
        m_changed();
    } else if (watched == m_parent && event->type() == QEvent::Resize) {
        m_changed();
    }
    return QObject::eventFilter(watched, event);
}
