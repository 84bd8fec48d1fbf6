/*
 * Brackets an undo or redo step between two notifications: willStep saves the clip ranges while
 * they are still the old ones, and didStep hands them to the view and then redraws the stored
 * drawings and overlays. Calling step just drives the manager; the refresh comes through the
 * notifications, so a step started elsewhere is followed in the same way.
 */
#include "subvideo/ui/SubVideoUndoFollower.h"

#include "drawing/ui/DrawingView.h"
#include "drawing/ui/DrawingViewHost.h"
#include "platform/UndoManager.h"
#include "subvideo/ui/SubVideoView.h"

#include <QDebug>

#include <exception>

SubVideoUndoFollower::SubVideoUndoFollower(SubVideoView* view)
    : m_view(view)
{
    NotificationCenter& center = NotificationCenter::defaultCenter();
    // Told on the posting thread, so that the ranges are read before the step changes them.
    for (const QString& name : { UndoManager::willUndoChangeNotification, UndoManager::willRedoChangeNotification })
        m_observers.push_back(center.addObserver(name, nullptr, NotificationCenter::Delivery::PostingThread,
            [this](const Notification& notification) { willStep(notification); }));
    for (const QString& name : { UndoManager::didUndoChangeNotification, UndoManager::didRedoChangeNotification })
        m_observers.push_back(center.addObserver(name, nullptr, NotificationCenter::Delivery::PostingThread,
            [this](const Notification& notification) { didStep(notification); }));
}

SubVideoUndoFollower::~SubVideoUndoFollower()
{
    // The observers' lambdas hold this, so they must be removed before the object goes away.
    for (const ObserverToken& token : m_observers)
        NotificationCenter::defaultCenter().removeObserver(token);
}

UndoManager* SubVideoUndoFollower::undoManager() const
{
    // Looked up afresh on each call; a missing link anywhere along the chain gives null.
    DrawingView* drawings = m_view ? m_view->drawingView() : nullptr;
    return drawings && drawings->subVideoView() ? drawings->subVideoView()->undoManager() : nullptr;
}

void SubVideoUndoFollower::step(bool back) const
{
    UndoManager* manager = undoManager();
    if (!manager || !(back ? manager->canUndo() : manager->canRedo()))
        return;
    // No exception may cross into the event loop; the manager is consistent again after one.
    try {
        back ? manager->undo() : manager->redo();
    } catch (const std::exception& error) {
        qWarning() << "SubVideoUndoFollower ::" << (back ? "undo" : "redo") << "failed:" << error.what();
    }
}

void SubVideoUndoFollower::willStep(const Notification& notification)
{
    // The observers are registered with a null object, so this comparison is what picks out the
    // manager of the entry shown.
    if (!m_view || notification.object != undoManager())
        return;
    m_rangesBefore = m_view->clipRanges();
    m_stepping = true;
}

void SubVideoUndoFollower::didStep(const Notification& notification)
{
    // An accepted willStep sets m_stepping, so m_rangesBefore belongs to this step and not to an
    // earlier one.
    if (!m_view || !m_stepping || notification.object != undoManager())
        return;
    m_stepping = false;
    m_view->followClipRanges(m_rangesBefore);
    if (DrawingView* drawings = m_view->drawingView())
        drawings->showStoredDrawings();
    // The captions too: a step may have taken back or restored a comment or the events.
    m_view->refreshOverlays(m_view->currentHighlight());
}
