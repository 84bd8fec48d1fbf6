/*
 * Installs itself as event filter on the widgets below it, found in childEvent and, for deeper
 * ones, in eventFilter, so that wheelEvent handles their wheel events as well as its own.
 */
#include "video/ui/VideoControlsView.h"

#include "video/ui/PlayerViewCustom.h"

#include <QChildEvent>
#include <QWheelEvent>

VideoControlsView::VideoControlsView(QWidget* parent)
    : QFrame(parent)
{
}

void VideoControlsView::wheelEvent(QWheelEvent* event)
{
    // Accepted even without a player, so the wheel does not pass on to the parent widget.
    event->accept();
    if (m_mainVideoPlayer)
        m_mainVideoPlayer->scrollWheel(event);
}

void VideoControlsView::watchWheel(QObject* object)
{
    if (!object->isWidgetType())
        return;
    object->installEventFilter(this);
    // A child may arrive with its own children already in place.
    for (QObject* child : object->children())
        watchWheel(child);
}

void VideoControlsView::childEvent(QChildEvent* event)
{
    if (event->added())
        watchWheel(event->child());
    QFrame::childEvent(event);
}

bool VideoControlsView::eventFilter(QObject* watched, QEvent* event)
{
    // The sliders and menus would take the wheel for themselves.
    if (event->type() == QEvent::Wheel) {
        wheelEvent(static_cast<QWheelEvent*>(event));
        return true;
    }
    if (event->type() == QEvent::ChildAdded)
        watchWheel(static_cast<QChildEvent*>(event)->child());
    return QFrame::eventFilter(watched, event);
}
