#pragma once

#include "platform/NotificationCenter.h"

#include <QPointer>

#include <utility>
#include <vector>

class SubVideoView;
class UndoManager;

// Keeps a review window's picture on what its document holds across undo and redo, wherever the step was taken
// (the window's own keys or another window's Edit menu): the window plays its clips' ranges as they are after the
// step, at the same moment of the video, and shows the stored drawings and captions of that moment at once.
class SubVideoUndoFollower {
public:
    explicit SubVideoUndoFollower(SubVideoView* view);
    ~SubVideoUndoFollower();
    SubVideoUndoFollower(const SubVideoUndoFollower&) = delete;
    SubVideoUndoFollower& operator=(const SubVideoUndoFollower&) = delete;

    // The document's undo manager for the entry shown now; none without one.
    UndoManager* undoManager() const;
    // One step back or forth on it; nothing when there is none.
    void step(bool back) const;

private:
    void willStep(const Notification& notification);
    void didStep(const Notification& notification);

    QPointer<SubVideoView> m_view;
    std::vector<ObserverToken> m_observers;
    // The clips' ranges before the step under way.
    std::vector<std::pair<double, double>> m_rangesBefore;
    bool m_stepping = false;
};
