/*
 * Finds and replaces text in the timeline's row names, comments, events and global markers.
 * `replaceAll` leads the way: it asks whether to start, lets `collect` gather what would change,
 * asks again with the counts, and hands the same collection to `apply`. `apply` puts all edits
 * into one undo group and leaves row names to last, where a replacement can rename, merge or
 * remove rows. The search options decide what is collected, and the selection option decides
 * whether whole rows or single highlights are renamed.
 */
#include "timeline/TimelineSearchReplace.h"

#include "platform/Localized.h"
#include "platform/UndoManager.h"
#include "services/Functions.h"
#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"
#include "timeline/Event.h"
#include "timeline/GlobalMarker.h"
#include "timeline/Highlight.h"
#include "timeline/Row.h"
#include "timeline/Timeline.h"
#include "timeline/TimelineHost.h"

using TimelineOptions = PreferenceIdentifier::SearchReplace::Timeline;

// The second argument is the value used when nothing is stored: everything is searched except
// comments.
TimelineSearchReplace::TimelineSearchReplace(std::weak_ptr<SearchReplaceDelegate> delegate)
    : SearchReplace(std::move(delegate))
{
    m_searchRows = Preferences::getBool(TimelineOptions::TimelineSearchReplaceSearchRows, true);
    m_searchComments = Preferences::getBool(TimelineOptions::TimelineSearchReplaceSearchComments, false);
    m_searchEvents = Preferences::getBool(TimelineOptions::TimelineSearchReplaceSearcEvents, true);
    m_searchTimedEvents = Preferences::getBool(TimelineOptions::TimelineSearchReplaceSearchTimedEvents, true);
    m_searchGlobalMarkers = Preferences::getBool(TimelineOptions::TimelineSearchReplaceSearchGlobalMarkers, true);
}

// The choice holds at once for this object and is stored for the next one constructed. Each setter
// must use the key the constructor reads, here and in the setters below.
void TimelineSearchReplace::setSearchRows(bool on)
{
    m_searchRows = on;
    Preferences::set(TimelineOptions::TimelineSearchReplaceSearchRows, on);
}

void TimelineSearchReplace::setSearchComments(bool on)
{
    m_searchComments = on;
    Preferences::set(TimelineOptions::TimelineSearchReplaceSearchComments, on);
}

void TimelineSearchReplace::setSearchEvents(bool on)
{
    m_searchEvents = on;
    Preferences::set(TimelineOptions::TimelineSearchReplaceSearcEvents, on);
}

void TimelineSearchReplace::setSearchTimedEvents(bool on)
{
    m_searchTimedEvents = on;
    Preferences::set(TimelineOptions::TimelineSearchReplaceSearchTimedEvents, on);
}

void TimelineSearchReplace::setSearchGlobalMarkers(bool on)
{
    m_searchGlobalMarkers = on;
    Preferences::set(TimelineOptions::TimelineSearchReplaceSearchGlobalMarkers, on);
}

// ---------------------------------------------------------------- collecting

TimelineReplacement TimelineSearchReplace::collect(Timeline& timeline, const QString& replacement) const
{
    TimelineReplacement found;
    if (!searchString() || searchString()->isEmpty())
        return found;
    // Only what the replacement really changes is counted and touched: a match that replaces to the same text
    // (a replacement equal to the query) is no change.
    const auto changes
        = [&](const QString& text) { return matches(text) && replaceOccurrences(text, replacement) != text; };
    const bool inSelection = onlyInSelection();

    // Without the selection option a row name is one item. With it, names are collected highlight
    // by highlight below, so that the unselected highlights of a row can keep theirs.
    if (!inSelection && searchRows()) {
        for (const auto& row : timeline.storedRows()) {
            if (changes(row->name()))
                found.rows.push_back(row);
        }
    }
    if ((inSelection && searchRows()) || searchComments() || searchEvents() || searchTimedEvents()) {
        for (const auto& row : timeline.storedRows()) {
            for (const auto& highlight : row->highlights()) {
                // A selected row brings in all its highlights, whether or not they are selected
                // themselves.
                if (inSelection && !row->selected && !highlight->selected)
                    continue;
                // Three selected highlights in one matching row give three entries, so the count
                // shown later is of highlights and not of rows.
                if (inSelection && searchRows() && changes(highlight->rowName()))
                    found.highlightNames.push_back(highlight);
                if (searchComments() && highlight->comment() && changes(*highlight->comment()))
                    found.comments.push_back(highlight);
                for (const auto& event : highlight->events()) {
                    const bool timed = event->time().has_value();
                    // Whether an event has a time decides which option applies and which list it
                    // joins; an event with a time is never collected through the plain event
                    // option.
                    if ((timed ? searchTimedEvents() : searchEvents()) && changes(event->name()))
                        (timed ? found.timedEvents : found.events).push_back(event);
                }
            }
        }
    }
    if (searchGlobalMarkers()) {
        for (const auto& marker : timeline.storedGlobalMarkers()) {
            // A marker belongs to no row, so its own selection flag decides.
            if ((!inSelection || marker->selected) && changes(marker->name))
                found.globalMarkers.push_back(marker);
        }
    }
    return found;
}

QString TimelineSearchReplace::confirmationText(const QString& replacement, const TimelineReplacement& found) const
{
    const auto count = [](const auto& list) { return QString::number(list.size()); };
    QString text = QStringLiteral("Are you sure you want to replace ") + searchString().value_or(QString())
        + QStringLiteral(" with ") + replacement;
    if (onlyInSelection()) {
        text += QStringLiteral(" in the selected highlights:\n\n") + count(found.highlightNames)
            + QStringLiteral(" highlight names\n") + count(found.comments) + QStringLiteral(" comments\n");
    } else {
        text += QStringLiteral(" in:\n\n") + count(found.rows) + QStringLiteral(" row names\n") + count(found.comments)
            + QStringLiteral("  comments\n");
    }
    return text + count(found.events) + QStringLiteral(" events\n") + count(found.timedEvents)
        + QStringLiteral(" timed events\n") + count(found.globalMarkers) + QStringLiteral(" global markers");
}

// ---------------------------------------------------------------- replacing

void TimelineSearchReplace::replaceAll(
    const QString& query, const QString& replacement, const std::shared_ptr<Timeline>& timeline)
{
    if (!timeline)
        return;
    // The first question comes before anything is collected; declining here or at the second
    // question leaves the timeline untouched and the search running.
    if (!confirmStart(query, replacement,
            localized("Do you want to replace '%@' with nothing, this may cause the system to remove elements if "
                      "the name becomes empty?",
                "timeline replace", query)))
        return;
    // Collected once and used for both the question and the edit, so the numbers the user confirms
    // are those of the items handed to `apply`.
    const TimelineReplacement found = collect(*timeline, replacement);
    if (found.empty()) {
        tellNothingToReplace();
        return;
    }
    if (!Functions::confirm(confirmationText(replacement, found)))
        return;
    apply(*timeline, replacement, found);
    // The search ends last, since `apply` still replaces by the query this object holds.
    stop();
}

// Runs the edits as one undo group. Beginning and end have to stay paired, so a return added
// between them would leave the group open. Without a document or undo manager the edits are made
// all the same.
void TimelineSearchReplace::apply(
    Timeline& timeline, const QString& replacement, const TimelineReplacement& found) const
{
    UndoManager* undoManager = timeline.document() ? timeline.document()->undoManager() : nullptr;
    if (undoManager)
        undoManager->beginUndoGrouping();

    // Each text is set through its undoable edit, so that one undo gives every text back with the structure.
    for (const auto& highlight : found.comments)
        highlight->editComment(replaceOccurrences(highlight->comment().value_or(QString()), replacement));
    for (const auto* list : { &found.events, &found.timedEvents }) {
        for (const auto& event : *list) {
            // The event knows its highlight only weakly; when the highlight is gone there is
            // nothing to edit through, and the event is skipped.
            const auto highlight = event->highlight.lock();
            if (!highlight)
                continue;
            const QString name = replaceOccurrences(event->name(), replacement);
            // An event whose name becomes empty is removed. Only truly empty text counts:
            // replacing "Goal" with nothing removes "Goal" but turns "Goal left" into " left",
            // leading space included.
            if (name.isEmpty())
                highlight->removeEventObject(event);
            else
                highlight->renameEvent(event, name);
        }
    }
    for (const auto& marker : found.globalMarkers) {
        const QString name = replaceOccurrences(marker->name, replacement);
        // Markers follow the same rule as events, with removal going by the marker's present name
        // and time.
        if (name.isEmpty())
            timeline.removeGlobalMarker(marker->name, marker->time);
        else
            timeline.renameGlobalMarker(marker, name);
    }
    // Rows come after the texts because in a selection the highlights are moved as duplicates: a
    // copy made earlier would lack the new comments and event names, and the edits would go to the
    // originals already taken out.
    if (searchRows())
        applyToRows(timeline, replacement, found);

    if (undoManager) {
        undoManager->setActionName(localized("replace", "Replace"));
        undoManager->endUndoGrouping();
    }
}

// Gives each collected row one of three fates. An empty new name removes the row, a name that
// another row already has merges the highlights into that row, and any other name is a plain
// rename.
void TimelineSearchReplace::applyToRows(
    Timeline& timeline, const QString& replacement, const TimelineReplacement& found) const
{
    if (onlyInSelection()) {
        moveHighlightsToRenamedRows(timeline, replacement, found);
        return;
    }
    for (const auto& row : found.rows) {
        const QString oldName = row->name();
        const QString newName = replaceOccurrences(oldName, replacement);
        if (newName == oldName)
            continue;
        if (newName.isEmpty()) {
            timeline.removeRowObject(row);
            continue;
        }
        std::shared_ptr<Row> target;
        // Searched afresh for each row, so a row renamed earlier in this loop can be the target.
        // Replacing "X" with nothing turns "XA" into "A"; "AX" then finds that row and is merged
        // into it.
        for (const auto& each : timeline.storedRows()) {
            if (each != row && each->name() == newName) {
                target = each;
                break;
            }
        }
        if (!target) {
            timeline.renameRow(oldName, newName);
            continue;
        }
        // A copy of the list: the rules of the target row may change nothing here, but the removal below must
        // see the row as it was.
        const auto highlights = row->highlights();
        // The highlight objects themselves are passed to the target, not duplicates as in the
        // selection case.
        for (const auto& highlight : highlights)
            target->addHighlight(highlight);
        timeline.removeRowObject(row);
    }
}

// Leaves the old row and its name alone and moves only the collected highlights, so the rest of
// the row stays where it was.
void TimelineSearchReplace::moveHighlightsToRenamedRows(
    Timeline& timeline, const QString& replacement, const TimelineReplacement& found) const
{
    for (const auto& highlight : found.highlightNames) {
        const auto row = highlight->row();
        // The row is asked for now and not at collection time, so a highlight that has none is
        // passed over.
        if (!row || row->name().isEmpty())
            continue;
        const QString newName = replaceOccurrences(row->name(), replacement);
        if (newName == row->name())
            continue;
        // An empty new name gives no target, and the highlight is then only removed.
        std::shared_ptr<Row> target = newName.isEmpty() ? nullptr : timeline.rowNamed(newName);
        // The first highlight with a new name creates the row in the old row's color; later ones
        // with the same new name find it through `rowNamed`.
        if (!target && !newName.isEmpty())
            target = timeline.addRow(newName, row->color(), true);
        // The target gets a duplicate, and the original, still linked to its old row, is taken out
        // afterwards.
        if (target)
            target->addHighlight(highlight->duplicate());
        row->removeHighlight(highlight);
    }
}
