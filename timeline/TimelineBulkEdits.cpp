// The bulk edits of Timeline; the rest of the class is in Timeline.cpp.

#include "timeline/Timeline.h"

#include "platform/Dispatch.h"
#include "platform/Localized.h"
#include "platform/UndoManager.h"
#include "services/StringExtensions.h"
#include "timeline/Event.h"
#include "timeline/GlobalMarker.h"
#include "timeline/Highlight.h"
#include "timeline/Row.h"
#include "timeline/TimelineHost.h"
#include "timeline/TimelineMode.h"
#include "timeline/TimelineSubscription.h"

#include <QSet>

#include <algorithm>

namespace {

// The row's own flag is tested inside the per-highlight check, so a selected row without
// highlights yields false here. Callers for which an empty selected row counts must test
// `row.selected` themselves, as `hasSelection` does.
bool holdsSelection(const Row& row)
{
    return std::any_of(row.highlights().begin(), row.highlights().end(), [&](const auto& highlight) {
        return row.selected || highlight->selected
            || std::any_of(highlight->events().begin(), highlight->events().end(),
                [](const auto& event) { return event->selected; });
    });
}

} // namespace

// Both removals register their own undo inside one group, so a single undo brings rows and markers
// back together. The group's name is set after them because each removal also sets an action name
// of its own.
void Timeline::removeAll()
{
    UndoManager* undoManager = undoManagerOfDocument();
    if (undoManager)
        undoManager->beginUndoGrouping();
    removeAllRows();
    removeAllGlobalMarkers();
    if (undoManager) {
        undoManager->setActionName(localized("clean timeline", "Remove entire timeline"));
        undoManager->endUndoGrouping();
    }
}

// Undo and redo both come back through this method. The handler first puts the remembered list
// into `m_rows` and then calls it again; while undoing, the method stops after the announcements
// and leaves the rows in place, otherwise it goes on to clear them.
void Timeline::removeAllRows()
{
    assertMainThread("Timeline::removeAllRows");
    // This has to be a copy: `rows()` returns a reference, and the list is cleared below. The
    // shared pointers in the copy also keep the row objects alive, so undo restores the same
    // objects.
    const RowList removed = rows();
    UndoManager* undoManager = undoManagerOfDocument();
    if (undoManager) {
        // Registered before the direction is tested, so a call made while undoing also leaves its
        // counterpart for redo. The weak pointer keeps the undo stack from prolonging the
        // timeline's life; the handler does nothing once the timeline is gone.
        undoManager->registerUndo(this, [weak = weak_from_this(), removed] {
            if (auto timeline = weak.lock()) {
                timeline->m_rows = removed;
                timeline->removeAllRows();
            }
        });
        undoManager->setActionName(localized("remove all rows", "Remove all rows"));
        // The handler has already restored the rows at this point, so only the news is left to
        // spread: each row's highlight count to its subscriptions, then one change for the
        // observers.
        if (undoManager->isUndoing()) {
            for (const auto& row : removed)
                tellSubscriptions(row->name(), static_cast<long long>(row->highlights().size()));
            didChange({ .subject = TimelineChange::Subject::rows, .kind = TimelineChange::Kind::added,
                .tellsCompanions = true });
            return;
        }
    }
    // Looping over a copy keeps the iteration valid even if a notified subscriber changes the
    // list. Every subscription with a delegate is told 0, whichever row it watches, since no row
    // remains.
    const SubscriptionList subscriptions = m_subscriptions;
    for (const auto& subscription : subscriptions) {
        if (subscription && subscription->subscriptionDelegate())
            subscription->tell(0);
    }
    m_rows.clear();
    didChange({ .subject = TimelineChange::Subject::rows, .kind = TimelineChange::Kind::removed,
        .tellsCompanions = true });
}

// Follows the same do, undo and redo scheme as `removeAllRows`, with the marker list as the
// remembered state.
void Timeline::removeAllGlobalMarkers()
{
    assertMainThread("Timeline::removeAllGlobalMarkers");
    const MarkerList removed = globalMarkers();
    UndoManager* undoManager = undoManagerOfDocument();
    if (undoManager) {
        undoManager->registerUndo(this, [weak = weak_from_this(), removed] {
            if (auto timeline = weak.lock()) {
                timeline->m_globalMarkers = removed;
                timeline->removeAllGlobalMarkers();
            }
        });
        undoManager->setActionName(localized("remove all global markers", "Remove all global markers"));
        if (undoManager->isUndoing()) {
            didChange({ .subject = TimelineChange::Subject::markers, .kind = TimelineChange::Kind::added });
            return;
        }
    }
    m_globalMarkers.clear();
    didChange({ .subject = TimelineChange::Subject::markers, .kind = TimelineChange::Kind::removed,
        .tellsCompanions = true });
}

bool Timeline::hasSelection()
{
    const TimelineHost* owner = document();
    // Here the stored event rows alone decide; selected markers and ordinary rows are not looked
    // at.
    if (!owner || owner->mode() == TimelineMode::event)
        return std::any_of(m_eventRows.begin(), m_eventRows.end(),
            [](const auto& row) { return row->selected || holdsSelection(*row); });
    if (!selectedHighlights().empty())
        return true;
    const MarkerList& markers = globalMarkers();
    if (std::any_of(
            markers.begin(), markers.end(), [](const auto& marker) { return marker->isVisible && marker->selected; }))
        return true;
    const RowList& all = rows();
    // This last pass finds what the checks above leave out: selected rows without highlights, and
    // selections on hidden rows, because `rows()` includes those.
    return std::any_of(all.begin(), all.end(), [](const auto& row) { return row->selected || holdsSelection(*row); });
}

// Works from the largest items to the smallest, so events of highlights already removed are not
// visited again. Each kind gets its own named undo group inside the outer one, whose name is set
// last.
void Timeline::removeSelected(bool includingRows)
{
    assertMainThread("Timeline::removeSelected");
    if (!hasSelection())
        return;
    UndoManager* undoManager = undoManagerOfDocument();
    const auto group = [undoManager](const char* key, const char* comment, const auto& work) {
        if (undoManager)
            undoManager->beginUndoGrouping();
        work();
        if (undoManager) {
            undoManager->setActionName(localized(key, comment));
            undoManager->endUndoGrouping();
        }
    };

    if (undoManager)
        undoManager->beginUndoGrouping();
    if (includingRows) {
        group("remove selected rows", "Remove selected rows", [this] {
            // Names are gathered first because `removeRow` changes the list being walked.
            QStringList names;
            for (const auto& row : rows()) {
                if (row->selected)
                    names.append(row->name());
            }
            for (const QString& name : names)
                removeRow(name);
        });
    }
    // A row still selected at this point, as when `includingRows` is false, stays but loses all
    // its highlights.
    removeSelectedHighlights();
    group("remove selected events", "Remove selected events", [this] {
        for (const auto& row : rows()) {
            const Row::HighlightList highlights = row->highlights();
            for (const auto& highlight : highlights) {
                // A copy, since each removal below changes the highlight's event list.
                const Highlight::EventList events = highlight->events();
                for (const auto& event : events) {
                    if (!event->selected)
                        continue;
                    // A timed event is identified by name and time, an untimed one by its name
                    // alone.
                    if (event->time())
                        highlight->removeTimedEvent(event->name(), *event->time());
                    else
                        highlight->removeEvent(event->name());
                }
            }
        }
    });
    group("remove selected global markers", "Remove selected global markers", [this] {
        // The stored list is copied because removal alters it; hidden markers that are selected go
        // too.
        const MarkerList markers = m_globalMarkers;
        for (const auto& marker : markers) {
            if (marker->selected)
                removeGlobalMarker(QString(), marker->time);
        }
    });
    if (undoManager) {
        undoManager->setActionName(localized("remove selected items", "Remove selected items"));
        undoManager->endUndoGrouping();
    }
}

void Timeline::removeSelectedHighlights()
{
    UndoManager* undoManager = undoManagerOfDocument();
    if (undoManager)
        undoManager->beginUndoGrouping();
    // Rows and highlights are both walked as copies, so removing a highlight cannot invalidate
    // either loop.
    const RowList all = rows();
    for (const auto& row : all) {
        const Row::HighlightList highlights = row->highlights();
        for (const auto& highlight : highlights) {
            if (!row->selected && !highlight->selected)
                continue;
            row->removeHighlight(highlight->start(), highlight->end());
        }
    }
    if (undoManager) {
        undoManager->setActionName(localized("remove selected highlights", "Remove selected highlights"));
        undoManager->endUndoGrouping();
    }
}

namespace {

// The entries as adding them one by one would store them: names without line breaks and tabs, each untimed name
// once, timed entries only with a time.
EditEventList cleanedEditEntries(const EditEventList& entries, bool timed)
{
    EditEventList cleaned;
    cleaned.reserve(entries.size());
    QSet<QString> names;
    for (const EditEvent& entry : entries) {
        if (timed && !entry.time)
            continue;
        // Cleaning comes before the duplicate test, so untimed "Goal" and "Goal" followed by a tab
        // become one entry, the first. Timed entries may repeat a name.
        const QString name = removingLineBreaksAndTabs(entry.name);
        if (!timed) {
            if (names.contains(name))
                continue;
            names.insert(name);
        }
        cleaned.push_back({ name, timed ? entry.time : std::nullopt });
    }
    return cleaned;
}

} // namespace

void Timeline::editEvents(
    const HighlightList& highlights, const EditEventList& events, const EditEventList& timedEvents)
{
    assertMainThread("Timeline::editEvents");
    UndoManager* undoManager = undoManagerOfDocument();
    if (undoManager)
        undoManager->beginUndoGrouping();
    const EditEventList untimed = cleanedEditEntries(events, false);
    const EditEventList timed = cleanedEditEntries(timedEvents, true);
    // Counts list entries, null ones included: one highlight plus one null is treated as several,
    // so timed events are kept.
    const bool single = highlights.size() == 1;
    for (const auto& highlight : highlights) {
        if (highlight)
            replaceCleanedEvents(*highlight, untimed, timed, single);
    }
    if (undoManager) {
        undoManager->setActionName(localized("edit events", "Edit events"));
        undoManager->endUndoGrouping();
    }
    // Runs once after the group is closed, however many highlights changed.
    if (TimelineHost* owner = document())
        owner->refreshTimeline(false);
}

// `highlight` must not be null, as it is dereferenced unchecked. No undo group is opened here; the
// caller provides it.
void Timeline::replaceEvents(const std::shared_ptr<Highlight>& highlight, const EditEventList& events,
    const EditEventList& timedEvents, bool single)
{
    replaceCleanedEvents(*highlight, cleanedEditEntries(events, false), cleanedEditEntries(timedEvents, true), single);
}

// Example: a highlight holds timed A at 12 and untimed B, and `events` is just C. With `single`
// false the result is A at 12, then C; with `single` true and no `timedEvents` it is C alone.
void Timeline::replaceCleanedEvents(
    Highlight& highlight, const EditEventList& events, const EditEventList& timedEvents, bool single)
{
    Highlight::EventList replaced;
    replaced.reserve(events.size() + (single ? timedEvents.size() : highlight.events().size()));
    if (!single) {
        for (const auto& event : highlight.events()) {
            if (event->time())
                replaced.push_back(event);
        }
    }
    for (const EditEvent& entry : events)
        replaced.push_back(std::make_shared<Event>(entry.name, std::weak_ptr<Highlight>()));
    if (single) {
        // Dereferencing the time relies on `cleanedEditEntries` having dropped timed entries
        // without one.
        for (const EditEvent& entry : timedEvents)
            replaced.push_back(std::make_shared<Event>(entry.name, *entry.time, std::weak_ptr<Highlight>()));
    }
    highlight.replaceEvents(std::move(replaced), localized("edit events", "Edit events"));
}
