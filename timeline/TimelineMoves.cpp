// Moving, growing and shrinking highlights and removing all events: the timeline-wide time edits of Timeline.

#include "timeline/Timeline.h"

#include "platform/Dispatch.h"
#include "platform/Localized.h"
#include "platform/NotificationCenter.h"
#include "platform/NotificationName.h"
#include "platform/UndoManager.h"
#include "timeline/Event.h"
#include "timeline/GlobalMarker.h"
#include "timeline/Highlight.h"
#include "timeline/Row.h"

#include <algorithm>
#include <limits>

// The times a move sets, kept whole so that undo and redo give back exactly the values they had (adding the
// negated offset back would drift by rounding).
struct Timeline::MovedTimes {
    struct HighlightTimes {
        std::shared_ptr<Highlight> highlight;
        double start = 0;
        double end = 0;
    };
    // The shared pointers keep each item alive as long as an undo step holds these times, so undo
    // can still write to it.
    std::vector<HighlightTimes> highlights;
    std::vector<std::pair<std::shared_ptr<Event>, double>> events;
    std::vector<std::pair<std::shared_ptr<GlobalMarker>, double>> markers;
};

// A selection of either kind limits the move to what is selected: with one marker selected and no
// highlight, only that marker moves. A selected marker that is hidden does not count. With nothing
// selected, everything moves, and then hidden markers go along too, so they keep their distance to
// the highlights.
Timeline::MoveTargets Timeline::moveTargets()
{
    MoveTargets targets;
    targets.highlights = selectedHighlights();
    for (const auto& marker : globalMarkers()) {
        if (marker->isVisible && marker->selected)
            targets.markers.push_back(marker);
    }
    if (targets.highlights.empty() && targets.markers.empty()) {
        targets.highlights = highlightsOfAllRows();
        targets.markers = m_globalMarkers;
    }
    return targets;
}

// Gives the smallest and largest offset that keep all targets between 0 and the video's end. With
// times from 5 to 50 and a video of 60 the result is -5 to 10. Events count by their own times,
// since one may lie outside its highlight's span.
std::pair<double, double> Timeline::moveLimits(std::optional<double> videoEnd)
{
    const MoveTargets targets = moveTargets();
    double earliest = std::numeric_limits<double>::infinity();
    double latest = -std::numeric_limits<double>::infinity();
    const auto take = [&](double first, double last) {
        earliest = std::min(earliest, first);
        latest = std::max(latest, last);
    };
    for (const auto& highlight : targets.highlights) {
        take(highlight->start(), highlight->end());
        for (const auto& event : highlight->events()) {
            if (event->time())
                take(*event->time(), *event->time());
        }
    }
    for (const auto& marker : targets.markers)
        take(marker->time, marker->time);
    // Without a single target, earliest is still plus infinity and latest minus infinity, so no
    // move is offered.
    if (earliest > latest)
        return { 0, 0 };
    // The range contains 0 even when a time already lies outside the video: an earliest time of -2
    // gives a lower limit of 0, not 2. Without a video end there is no upper limit.
    const double lowest = std::min(0.0, -earliest);
    const double highest = videoEnd ? std::max(0.0, *videoEnd - latest) : std::numeric_limits<double>::infinity();
    return { lowest, highest };
}

// Records the times before and after the move and leaves the writing to setMovedTimes. The offset
// is applied as given; moveLimits is not consulted here. Events without a time get no entry, so
// they stay without one after the move, undo and redo.
void Timeline::moveHighlights(double offset)
{
    assertMainThread("Timeline::moveHighlights");
    const MoveTargets targets = moveTargets();
    auto before = std::make_shared<MovedTimes>();
    auto after = std::make_shared<MovedTimes>();
    for (const auto& highlight : targets.highlights) {
        before->highlights.push_back({ highlight, highlight->start(), highlight->end() });
        after->highlights.push_back({ highlight, highlight->start() + offset, highlight->end() + offset });
        for (const auto& event : highlight->events()) {
            if (!event->time())
                continue;
            before->events.emplace_back(event, *event->time());
            after->events.emplace_back(event, *event->time() + offset);
        }
    }
    for (const auto& marker : targets.markers) {
        before->markers.emplace_back(marker, marker->time);
        after->markers.emplace_back(marker, marker->time + offset);
    }
    setMovedTimes(after, before);
}

void Timeline::setMovedTimes(const std::shared_ptr<const MovedTimes>& to, const std::shared_ptr<const MovedTimes>& from)
{
    if (UndoManager* undoManager = undoManagerOfDocument()) {
        // Undo runs this same method with the two sets swapped, and that call registers the
        // opposite step in turn. The weak pointer keeps the undo step from holding the timeline
        // alive.
        undoManager->registerUndo(this, [weak = weak_from_this(), to, from] {
            if (auto timeline = weak.lock())
                timeline->setMovedTimes(from, to);
        });
        undoManager->setActionName(localized("move highlights", "Move highlights"));
    }
    std::vector<std::shared_ptr<Row>> rows;
    for (const auto& entry : to->highlights) {
        entry.highlight->storeStart(entry.start);
        entry.highlight->storeEnd(entry.end);
        entry.highlight->oldStart = entry.start;
        entry.highlight->oldEnd = entry.end;
        // Each row is collected once, however many of its highlights move; a highlight that has no
        // row still gets its times.
        if (auto row = entry.highlight->row(); row && std::find(rows.begin(), rows.end(), row) == rows.end())
            rows.push_back(row);
    }
    for (const auto& [event, time] : to->events)
        event->setTime(time);
    for (const auto& [marker, time] : to->markers)
        marker->time = time;
    // Rows are told only after all times are written, so none of them reacts to a half-moved
    // state.
    for (const auto& row : rows)
        row->highlightTimesChanged();
    didChange({ .subject = TimelineChange::Subject::highlights, .tellsCompanions = true });
    if (!to->markers.empty())
        didChange({ .subject = TimelineChange::Subject::markers });
    if (TimelineHost* owner = document())
        owner->saveDocument();
    NotificationCenter::defaultCenter().post(QString::fromLatin1(NotificationName::timelineNeedsIssuesCheck), this);
}

// Positive amounts widen a highlight and negative ones shrink it, at each end separately. The
// grouping turns the edits of all rows into one undo step, so every path has to reach
// endUndoGrouping.
void Timeline::growShrinkHighlights(double startAmount, double endAmount)
{
    assertMainThread("Timeline::growShrinkHighlights");
    UndoManager* undoManager = undoManagerOfDocument();
    const QString actionName = localized("grow/shrink highlights", "Grow/shrink highlights");
    if (undoManager)
        undoManager->beginUndoGrouping();
    // The resize steps of one highlight inside its row's recorded edit: growShrink, then the folding rules.
    const auto resize = [startAmount, endAmount](Row& row, const std::shared_ptr<Highlight>& highlight) {
        // An earlier step of the same loop may have folded this highlight into another and taken
        // it out of the row.
        if (!row.contains(highlight.get()))
            return;
        const auto self = highlight;
        // A highlight shrunk past itself is removed: 10 to 14 with -3 at both ends would start at
        // 13 and end at 11. With -2 both ends meet at 12, and it is not removed here.
        if (highlight->start() - startAmount > highlight->end() + endAmount) {
            row.removeHighlight(self);
            return;
        }
        highlight->growShrink(startAmount, endAmount);
        // The rules are tried in this order and the first that returns true ends the chain; the
        // highlight then leaves the row.
        if (row.mergeIntoDuplicate(self) || row.mergeIntoOverlapping(self, false) || row.absorbContained(self, false))
            row.removeHighlight(self);
    };
    const HighlightList selected = collectSelectedHighlights(false, true);
    if (selected.empty()) {
        for (const auto& row : rows()) {
            row->readWriteLock().write([&] {
                row->recordedEdit(actionName, [&] {
                    // The loop needs its own copy of the list, because resize can remove
                    // highlights from the row while it runs.
                    const Row::HighlightList highlights = row->highlights();
                    for (const auto& highlight : highlights)
                        resize(*row, highlight);
                    row->cleanUpHighlights();
                });
            });
        }
    } else {
        // Each selected highlight gets its own lock and recorded edit, and its row is cleaned up
        // before the next one is handled. The row is therefore asked for anew each time, and a
        // highlight without one is skipped.
        for (const auto& highlight : selected) {
            const auto row = highlight->row();
            if (!row)
                continue;
            row->readWriteLock().write([&] {
                row->recordedEdit(actionName, [&] {
                    resize(*row, highlight);
                    row->cleanUpHighlights();
                });
            });
        }
    }
    if (undoManager) {
        undoManager->setActionName(actionName);
        undoManager->endUndoGrouping();
    }
}

// Works on the selected highlights, or on those of all rows when none is selected; selected
// markers play no part in that choice. The removals form one undo step.
void Timeline::removeAllEvents()
{
    assertMainThread("Timeline::removeAllEvents");
    UndoManager* undoManager = undoManagerOfDocument();
    if (undoManager)
        undoManager->beginUndoGrouping();
    HighlightList targets = selectedHighlights();
    if (targets.empty())
        targets = highlightsOfAllRows();
    for (const auto& highlight : targets) {
        if (!highlight->events().empty())
            highlight->removeAllEvents(true);
    }
    if (undoManager) {
        undoManager->setActionName(localized("remove all events", "Remove all events"));
        undoManager->endUndoGrouping();
    }
}
