// The global markers of Timeline, added, renamed and removed with their undo; the rest of the class is in
// Timeline.cpp.

#include "timeline/Timeline.h"

#include "platform/Dispatch.h"
#include "platform/Localized.h"
#include "platform/UndoManager.h"
#include "services/StringExtensions.h"
#include "timeline/Event.h"
#include "timeline/EventViewerCache.h"
#include "timeline/GlobalMarker.h"
#include "timeline/GlobalMarkerSearch.h"
#include "timeline/Highlight.h"
#include "timeline/Row.h"
#include "timeline/TimelineEditing.h"
#include "timeline/TimelineHost.h"
#include "timeline/TimelineSearchReplace.h"
#include "timeline/TimelineSearchRules.h"

#include <QSet>

#include <algorithm>

using timelineediting::firstIndex;
using timelineediting::isUndoing;

// Holds at most one marker per exact time. The same call also serves as its own undo: the
// registered closure repeats it with the same name and time, and the undoing flag turns that
// repeat into a removal.
void Timeline::addGlobalMarker(const QString& name, double time)
{
    assertMainThread("Timeline::addGlobalMarker");
    UndoManager* undoManager = undoManagerOfDocument();
    const bool undoing = isUndoing(undoManager);
    const bool taken = std::any_of(
        m_globalMarkers.begin(), m_globalMarkers.end(), [time](const auto& marker) { return marker->time == time; });
    // A refused addition records nothing: its undo would remove the marker that was there.
    if (undoManager && (undoing || !taken)) {
        // A weak pointer keeps the undo stack from extending the timeline's life; once the
        // timeline is gone the closure does nothing. While undoing, the same closure is registered
        // again, so that the addition can be redone.
        undoManager->registerUndo(this, [weak = weak_from_this(), name, time] {
            if (auto timeline = weak.lock())
                timeline->addGlobalMarker(name, time);
        });
        undoManager->setActionName(localized("add global marker", "Add global marker"));
    }
    if (undoing) {
        // Matches by time alone, so a marker whose name has changed since is still found.
        // Observers hear of it just when something was erased.
        if (std::erase_if(m_globalMarkers, [time](const auto& marker) { return marker->time == time; }) > 0)
            didChange({ .subject = TimelineChange::Subject::markers, .kind = TimelineChange::Kind::removed });
        return;
    }
    if (!taken) {
        m_globalMarkers.push_back(std::make_shared<GlobalMarker>(name, time, weak_from_this()));
        didChange({ .subject = TimelineChange::Subject::markers, .kind = TimelineChange::Kind::added });
    }
}

// Resolves the name and time to one marker object and leaves the removal and its undo to
// removeMarkerObject.
void Timeline::removeGlobalMarker(const QString& name, double time)
{
    assertMainThread("Timeline::removeGlobalMarker");
    // The marker meant: the first at that time with that name, else the first at that time.
    auto index
        = firstIndex(m_globalMarkers, [&](const auto& marker) { return marker->time == time && marker->name == name; });
    if (!index)
        index = firstIndex(m_globalMarkers, [time](const auto& marker) { return marker->time == time; });
    if (!index)
        return; // nothing there, nothing recorded
    UndoManager* undoManager = undoManagerOfDocument();
    // Opened after the early return, so that a miss leaves no empty group; each begin needs the
    // matching end below.
    if (undoManager)
        undoManager->beginUndoGrouping();
    removeMarkerObject(m_globalMarkers[*index]);
    if (undoManager) {
        undoManager->setActionName(localized("remove global marker", "Remove global marker"));
        undoManager->endUndoGrouping();
    }
}

// Changes the marker object in place, so its time and its position in the list stay as they are.
void Timeline::renameGlobalMarker(const std::shared_ptr<GlobalMarker>& marker, const QString& name)
{
    assertMainThread("Timeline::renameGlobalMarker");
    if (auto* undoManager = undoManagerOfDocument()) {
        // The old name is copied before the assignment below. Renaming A to B registers A; undoing
        // that calls this method again, which registers B before it restores A.
        undoManager->registerUndo(this, [weak = weak_from_this(), marker, previous = marker->name] {
            if (auto timeline = weak.lock())
                timeline->renameGlobalMarker(marker, previous);
        });
        undoManager->setActionName(localized("rename global marker", "Rename global marker"));
    }
    marker->name = name;
    didChange({ .subject = TimelineChange::Subject::markers });
}

// Removes by identity, not by name or time, so undo and redo act on the very object. A marker no
// longer in the list is ignored and records nothing.
void Timeline::removeMarkerObject(const std::shared_ptr<GlobalMarker>& marker)
{
    const auto index = firstIndex(m_globalMarkers, [&](const auto& each) { return each == marker; });
    if (!index)
        return;
    if (auto* undoManager = undoManagerOfDocument()) {
        // The closure's own shared pointer keeps the marker alive after the erase. This must come
        // first: the caller may pass a reference to the list's own element, which the erase
        // overwrites or destroys.
        undoManager->registerUndo(this, [weak = weak_from_this(), marker, at = *index] {
            if (auto timeline = weak.lock())
                timeline->reinsertMarkerObject(marker, at);
        });
    }
    m_globalMarkers.erase(m_globalMarkers.begin() + static_cast<std::ptrdiff_t>(*index));
    didChange({ .subject = TimelineChange::Subject::markers, .kind = TimelineChange::Kind::removed });
}

// The inverse of removeMarkerObject; each registers the other, so undo and redo can alternate
// without making a new marker.
void Timeline::reinsertMarkerObject(const std::shared_ptr<GlobalMarker>& marker, std::size_t index)
{
    if (auto* undoManager = undoManagerOfDocument()) {
        undoManager->registerUndo(this, [weak = weak_from_this(), marker] {
            if (auto timeline = weak.lock())
                timeline->removeMarkerObject(marker);
        });
    }
    // The index is clamped because the list may be shorter by now: index 4 in a list of 2 inserts
    // at the end.
    m_globalMarkers.insert(
        m_globalMarkers.begin() + static_cast<std::ptrdiff_t>(std::min(index, m_globalMarkers.size())), marker);
    didChange({ .subject = TimelineChange::Subject::markers, .kind = TimelineChange::Kind::added });
}
