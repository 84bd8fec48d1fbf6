/*
 * Holds a timeline's rows of highlights, edits them with undo, derives the event rows from them,
 * and answers selections and event look-ups. A row edit registers its reverse with the host's undo
 * manager, changes m_rows and reports through didChange, which moves to the main thread, waits out
 * an open batch, drops cached event data and calls the observers. Undo steps hold the timeline
 * weakly and call back into these methods, some of which ask isUndoing which way to go.
 * buildEventRows has to run before m_eventRows reflects a change, and range selections start from
 * the item selected last.
 */
#include "timeline/Timeline.h"

#include "platform/Dispatch.h"
#include "platform/Localized.h"
#include "platform/UndoManager.h"
#include "timeline/TimelineEditing.h"
#include "timeline/TimelineHost.h"
#include "remote/RemoteDispatch.h"
#include "remote/RemoteHighlight.h"
#include "services/ColorExtensions.h"
#include "services/HighlightPlayOrder.h"
#include "services/Logging.h"
#include "services/StringExtensions.h"
#include "timeline/Event.h"
#include "timeline/EventViewerCache.h"
#include "timeline/GlobalMarker.h"
#include "timeline/GlobalMarkerSearch.h"
#include "timeline/Highlight.h"
#include "timeline/Row.h"
#include "timeline/TimelineMode.h"
#include "timeline/TimelineOrderings.h"
#include "timeline/TimelineSearchReplace.h"
#include "timeline/TimelineSearchRules.h"
#include "timeline/TimelineSubscription.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <utility>

using timelineediting::firstIndex;
using timelineediting::isUndoing;

UndoManager* Timeline::undoManagerOfDocument() const
{
    const TimelineHost* owner = document();
    return owner ? owner->undoManager() : nullptr;
}

std::shared_ptr<Timeline> Timeline::create(TimelineHost* document)
{
    std::shared_ptr<Timeline> timeline(new Timeline(document));
    // The search engine needs a weak pointer to the timeline as its delegate, and none can be had
    // inside the constructor, before a shared_ptr owns the object. Being weak, it makes no
    // ownership cycle with the engine the timeline owns.
    timeline->m_searchReplace = std::make_unique<TimelineSearchReplace>(std::weak_ptr<SearchReplaceDelegate>(timeline));
    return timeline;
}

Timeline::Timeline(TimelineHost* document)
    : m_uuid(QUuid::createUuid())
    , m_document(document)
{
}

Timeline::~Timeline()
{
    // The last owner can be a reader's closure on a pool thread; the undo manager is the main thread's. The
    // address only identifies the steps to drop.
    const void* target = this;
    if (!isMainThread()) {
        // The closure takes a copy of m_document, not `this`: the object can be gone by the time
        // the main thread runs it.
        runOnMain([host = m_document, target] {
            if (TimelineHost* document = host.get(); document && document->undoManager())
                document->undoManager()->removeAllActionsWithTarget(target);
        });
        return;
    }
    if (auto* undoManager = undoManagerOfDocument())
        undoManager->removeAllActionsWithTarget(target);
}

TimelineHost* Timeline::document() const
{
    return m_document.get();
}

double Timeline::latestHighlightEnd() const
{
    double latestEnd = 0;
    for (const auto& row : m_rows) {
        for (const auto& highlight : row->highlights())
            latestEnd = std::max(latestEnd, highlight->end());
    }
    return latestEnd;
}

void Timeline::setChanged(bool changed)
{
    // Setting the flag also sends a change without details to the observers; clearing it is
    // silent. The flag is what lets buildEventRows do its work again.
    m_changed = changed;
    if (changed)
        didChange({});
}

int Timeline::addChangeObserver(ChangeObserver observer)
{
    assertMainThread("Timeline::addChangeObserver");
    // Tokens only count up, so the token of a removed observer is not handed out again and a late
    // removal cannot hit another one.
    const int token = m_nextChangeObserver++;
    m_changeObservers.emplace_back(token, std::move(observer));
    return token;
}

void Timeline::removeChangeObserver(int token)
{
    assertMainThread("Timeline::removeChangeObserver");
    std::erase_if(m_changeObservers, [token](const auto& entry) { return entry.first == token; });
}

void Timeline::didChange(TimelineChange change)
{
    // Rows and markers alone leave the event rows as they are.
    if (change.subject == TimelineChange::Subject::highlights || change.subject == TimelineChange::Subject::events)
        m_changed = true;
    // From here on the work is the main thread's, so a change from another thread is sent there
    // whole and runs this method again. The weak pointer lets the timeline die meanwhile.
    if (!isMainThread()) {
        runOnMain([weak = weak_from_this(), change = std::move(change)]() mutable {
            if (const auto timeline = weak.lock())
                timeline->didChange(std::move(change));
        });
        return;
    }
    // Within a batch the details of a change are dropped and only the fact is kept; endChangeBatch
    // reports once for all of them. The cache is not invalidated until then either.
    if (m_changeBatchDepth > 0) {
        m_changedInBatch = true;
        return;
    }
    // Before the observers, so that one asking for event data does not get what was cached before
    // the change.
    if (m_eventViewerCache)
        m_eventViewerCache->invalidate();
    // An observer may remove itself or others: the ones removed meanwhile are not called.
    const auto observers = m_changeObservers;
    for (const auto& [token, observer] : observers) {
        const bool stillThere = std::any_of(m_changeObservers.begin(), m_changeObservers.end(),
            [token = token](const auto& entry) { return entry.first == token; });
        if (stillThere)
            observer(change);
    }
}

EventViewerCache& Timeline::eventViewerCache()
{
    if (!m_eventViewerCache) {
        // The cache is owned by the timeline, so its source holds the timeline weakly: a shared
        // pointer here would keep both alive for good.
        m_eventViewerCache = std::make_unique<EventViewerCache>(
            [weak = weak_from_this()]() -> std::optional<EventViewerSource> {
                const auto timeline = weak.lock();
                if (!timeline)
                    return std::nullopt;
                return EventViewerSource::ofTimeline(*timeline);
            });
    }
    return *m_eventViewerCache;
}

void Timeline::beginChangeBatch()
{
    ++m_changeBatchDepth;
}

void Timeline::endChangeBatch(bool tellsCompanions)
{
    // Batches nest and only the outermost end reports: with two begun, the first end takes the
    // depth from 2 to 1 and returns. An end without a begin is ignored rather than taking the
    // depth below zero.
    if (m_changeBatchDepth == 0 || --m_changeBatchDepth > 0)
        return;
    const bool changed = std::exchange(m_changedInBatch, false);
    if (!changed && !tellsCompanions)
        return;
    TimelineChange summary;
    summary.tellsCompanions = tellsCompanions;
    summary.fromBatch = true;
    didChange(std::move(summary));
}

// ---------------------------------------------------------------- rows

std::shared_ptr<Row> Timeline::rowNamed(const QString& name) const
{
    const auto index = firstIndex(m_rows, [&](const auto& row) { return row->name() == name; });
    return index ? m_rows[*index] : nullptr;
}

std::shared_ptr<Row> Timeline::eventRow(const QString& name) const
{
    const auto index = firstIndex(m_eventRows, [&](const auto& row) { return row->name() == name; });
    return index ? m_eventRows[*index] : nullptr;
}

void Timeline::notifySubscriptions(const Row& row) const
{
    const SubscriptionList subscriptions = m_subscriptions; // a delegate may recount and replace the list
    for (const auto& subscription : subscriptions) {
        if (subscription && subscription->observeRow() == row.name())
            subscription->notify(row);
    }
}

// Takes a name and a count rather than a row, so that it also serves names whose row has been
// removed or renamed away, with 0. The list is copied for the same reason as in
// notifySubscriptions.
void Timeline::tellSubscriptions(const QString& rowName, long long count) const
{
    const SubscriptionList subscriptions = m_subscriptions;
    for (const auto& subscription : subscriptions) {
        if (subscription && subscription->observeRow() == rowName)
            subscription->tell(count);
    }
}

std::shared_ptr<Row> Timeline::addRow(const QString& name, const QColor& color, bool applySorting)
{
    assertMainThread("Timeline::shared_ptr<Row> Timeline");
    if (name.isEmpty())
        return nullptr;
    // The cleaned name is what the row gets, so the look-ups and the undo step must use it as
    // well: with the raw name, undoing would not find a row whose name had a line break.
    const QString cleaned = removingLineBreaksAndTabs(name);
    UndoManager* undoManager = undoManagerOfDocument();
    const bool undoing = isUndoing(undoManager);
    const bool exists = rowNamed(cleaned) != nullptr;

    // A call for a name in use changes nothing and records nothing: its undo would remove the existing row.
    if (undoManager && (undoing || !exists)) {
        // The step calls addRow with the same name and colour again; run while undoing, that call
        // takes the branch that removes the row. It does not keep the row itself, so adding once
        // more makes a new Row.
        undoManager->registerUndo(this, [weak = weak_from_this(), cleaned, color] {
            if (auto timeline = weak.lock())
                timeline->addRow(cleaned, color, true);
        });
        undoManager->setActionName(localized("add row", "Add row"));
    }

    if (undoing) {
        if (const auto index = firstIndex(m_rows, [&](const auto& row) { return row->name() == cleaned; })) {
            const auto removed = m_rows[*index];
            m_rows.erase(m_rows.begin() + static_cast<std::ptrdiff_t>(*index));
            didChange({ .subject = TimelineChange::Subject::rows, .kind = TimelineChange::Kind::removed,
                .row = removed, .name = cleaned });
        }
        return nullptr;
    }
    if (!exists) {
        auto row = Row::create(cleaned, color);
        row->setTimeline(weak_from_this());
        m_rows.push_back(row);
        didChange({ .subject = TimelineChange::Subject::rows, .kind = TimelineChange::Kind::added, .row = row,
            .name = cleaned });
    }
    if (applySorting) {
        if (auto* owner = document())
            owner->applySorting();
    }
    return rowNamed(cleaned);
}

// One method for both ways. The forward call looks at `name` only; `row`, `index` and `notFound`
// carry what an earlier call remembered and are read while undoing. Removing the row at index 2
// records that row, 2 and false; the undo enters with them and inserts the row at 2 again.
void Timeline::removeRow(const QString& name, std::shared_ptr<Row> row, std::size_t index, bool notFound)
{
    assertMainThread("Timeline::removeRow");
    const auto foundIndex = firstIndex(m_rows, [&](const auto& each) { return each->name() == name; });
    std::shared_ptr<Row> remembered = foundIndex ? m_rows[*foundIndex] : nullptr;
    const std::size_t rememberedIndex = foundIndex.value_or(0);
    const bool rememberedNotFound = !foundIndex;

    UndoManager* undoManager = undoManagerOfDocument();
    if (undoManager) {
        undoManager->registerUndo(
            this, [weak = weak_from_this(), name, remembered, rememberedIndex, rememberedNotFound] {
                if (auto timeline = weak.lock())
                    timeline->removeRow(name, remembered, rememberedIndex, rememberedNotFound);
            });
        undoManager->setActionName(localized("remove row", "Remove row"));
    }

    if (isUndoing(undoManager)) {
        if (!row || notFound)
            return;
        // The index is capped at the row count, since inserting past the end is undefined: index 5
        // with 3 rows appends.
        m_rows.insert(m_rows.begin() + static_cast<std::ptrdiff_t>(std::min(index, m_rows.size())), row);
        tellSubscriptions(row->name(), static_cast<long long>(row->highlights().size()));
        didChange({ .subject = TimelineChange::Subject::rows, .kind = TimelineChange::Kind::added, .row = row,
            .name = row->name() });
        return;
    }
    if (foundIndex) {
        m_rows.erase(m_rows.begin() + static_cast<std::ptrdiff_t>(*foundIndex));
        didChange({ .subject = TimelineChange::Subject::rows, .kind = TimelineChange::Kind::removed,
            .row = remembered, .name = name, .tellsCompanions = true });
    }
    tellSubscriptions(name, 0);
}

void Timeline::removeRowObject(const std::shared_ptr<Row>& row)
{
    // Compared by pointer, so that of two rows sharing a name the right one goes. An object not in
    // the list leaves no undo step.
    const auto index = firstIndex(m_rows, [&](const auto& each) { return each == row; });
    if (!index)
        return;
    if (auto* undoManager = undoManagerOfDocument()) {
        // This method and reinsertRowObject register each other, so neither has to ask whether an
        // undo is running.
        undoManager->registerUndo(this, [weak = weak_from_this(), row, at = *index] {
            if (auto timeline = weak.lock())
                timeline->reinsertRowObject(row, at);
        });
    }
    m_rows.erase(m_rows.begin() + static_cast<std::ptrdiff_t>(*index));
    didChange({ .subject = TimelineChange::Subject::rows, .kind = TimelineChange::Kind::removed, .row = row,
        .name = row->name(), .tellsCompanions = true });
    tellSubscriptions(row->name(), 0);
}

void Timeline::reinsertRowObject(const std::shared_ptr<Row>& row, std::size_t index)
{
    if (auto* undoManager = undoManagerOfDocument()) {
        undoManager->registerUndo(this, [weak = weak_from_this(), row] {
            if (auto timeline = weak.lock())
                timeline->removeRowObject(row);
        });
    }
    m_rows.insert(m_rows.begin() + static_cast<std::ptrdiff_t>(std::min(index, m_rows.size())), row);
    didChange({ .subject = TimelineChange::Subject::rows, .kind = TimelineChange::Kind::added, .row = row,
        .name = row->name() });
    tellSubscriptions(row->name(), static_cast<long long>(row->highlights().size()));
}

void Timeline::removeEmptyRows()
{
    UndoManager* undoManager = undoManagerOfDocument();
    if (undoManager)
        undoManager->beginUndoGrouping();
    // By object, not by name: a non-empty row that shares an empty row's name stays.
    const RowList rowsAtStart = m_rows;
    // Removal erases from m_rows, so the loop needs the copy. Undo takes the group backwards,
    // which makes the indexes fit: with A and B empty before C, both are removed at 0, and B then
    // A go back in at 0, giving A, B, C.
    for (const auto& row : rowsAtStart) {
        if (row->highlights().empty())
            removeRowObject(row);
    }
    if (undoManager) {
        undoManager->setActionName(localized("remove empty rows", "Remove empty rows"));
        undoManager->endUndoGrouping();
    }
    buildEventRows();
}

void Timeline::renameRow(const QString& oldName, const QString& newName)
{
    assertMainThread("Timeline::renameRow");
    const auto row = rowNamed(oldName);
    // Nothing to rename records nothing: undoing it would rename another row.
    if (!row)
        return;
    if (auto* undoManager = undoManagerOfDocument()) {
        undoManager->registerUndo(this, [weak = weak_from_this(), oldName, newName] {
            if (auto timeline = weak.lock())
                timeline->renameRow(newName, oldName);
        });
        undoManager->setActionName(localized("rename row", "Rename row"));
    }
    row->setName(newName);
    didChange({ .subject = TimelineChange::Subject::rows, .kind = TimelineChange::Kind::changed, .row = row,
        .previousName = oldName, .name = newName, .color = row->color(), .tellsCompanions = true });
    // Subscriptions go by row name: those for the old name have lost their row, those for the new
    // one gain its highlights.
    tellSubscriptions(oldName, 0);
    tellSubscriptions(newName, static_cast<long long>(row->highlights().size()));
}

void Timeline::sortRows(const QString& key, bool ascending)
{
    assertMainThread("Timeline::sortRows");
    UndoManager* undoManager = undoManagerOfDocument();
    if (undoManager) {
        // The step puts the old order back itself and then calls sortRows, which while undoing
        // only registers and reports. The step registered there holds that old order too, and
        // running it later sorts by the same key again.
        undoManager->registerUndo(this, [weak = weak_from_this(), order = m_rows, key, ascending] {
            if (auto timeline = weak.lock()) {
                timeline->m_rows = order;
                timeline->sortRows(key, ascending);
            }
        });
        undoManager->setActionName(localized("sorting rows", "sorting rows"));
    }
    const TimelineChange reordered { .subject = TimelineChange::Subject::rows };
    if (isUndoing(undoManager)) {
        didChange(reordered);
        return;
    }

    RowList sorted = m_rows;
    if (key == QLatin1String("name")) {
        sortRowsByName(sorted, ascending);
    } else if (key == QLatin1String("colour")) {
        std::stable_sort(sorted.begin(), sorted.end(), [ascending](const auto& a, const auto& b) {
            // Rows of one colour go by name, ascending even when the colours descend.
            if (a->color() == b->color())
                return localizedStandardCompare(a->name(), b->name()) < 0;
            const auto order = compareColors(a->color(), b->color());
            return ascending ? order < 0 : order > 0;
        });
    }
    m_rows = std::move(sorted);
    didChange(reordered);
}

// ---------------------------------------------------------------- event rows and look-ups

void Timeline::buildEventRows()
{
    if (!m_changed)
        return;
    // Outside the event mode the flag stays set, so the first call after a switch to it builds the
    // rows. Without a host the mode is not asked and they are built.
    if (auto* owner = document(); owner && owner->mode() != TimelineMode::event)
        return;

    m_eventRows.clear();
    QHash<QString, Row*> byName; // the first event row of each name, as a look-up would find it
    const auto self = weak_from_this();
    for (const auto& row : rows()) {
        if (!row->isVisible)
            continue;
        for (const auto& highlight : row->highlights()) {
            if (!highlight->isVisible)
                continue;
            for (const auto& event : highlight->events()) {
                if (!event->isVisible || event->time())
                    continue;
                // The reference points into the hash, where a new name starts as null, so the
                // assignment below stores the row for later events. The raw pointer holds because
                // m_eventRows owns the row.
                Row*& eventRow = byName[event->name()];
                if (!eventRow) {
                    auto made = Row::create(event->name(), QColor(Qt::black));
                    made->setTimeline(self);
                    eventRow = made.get();
                    m_eventRows.push_back(std::move(made));
                }
                // The event row gets a highlight of its own with the times copied, so selecting it
                // leaves the source alone, and a later change of the source shows only after a
                // rebuild. A highlight from 10 to 15 with events "Pass" and "Shot" gives one in
                // each of the two rows.
                eventRow->mutableHighlights().push_back(std::make_shared<Highlight>(
                    eventRow->shared_from_this(), highlight->start(), highlight->end(), std::optional<QUuid>()));
            }
        }
    }
    m_changed = false;
}

namespace {

// A highlight counts as selected through its row, itself or one of its events, but not through a
// timed event. Hidden ones never count, whatever their flags.
bool isSelectedHighlight(const Row& row, const Highlight& highlight)
{
    if (!row.isVisible || !highlight.isVisible)
        return false;
    if (row.selected || highlight.selected)
        return true;
    const auto& events = highlight.events();
    return std::any_of(
        events.begin(), events.end(), [](const auto& event) { return event->selected && !event->time(); });
}

} // namespace

namespace {

// A copy of the event rows by name, descending: the order range walks take in the event mode.
Timeline::RowList rangeWalkEventRows(const Timeline::RowList& eventRows)
{
    auto sorted = eventRows;
    sortEventRows(sorted);
    return sorted;
}

// Calls `take` for every row from the first that is a boundary to the next one, both included; to the end when
// the second never comes. A single boundary row that is both ends is taken alone.
template <typename IsBoundary, typename Take>
void walkRange(const Timeline::RowList& rows, IsBoundary isBoundary, bool sameRow, Take take)
{
    // Of A, B, C, D with boundaries D and B, this takes B, C and D: the one that comes first in
    // the list opens the range, whichever was selected first.
    bool inside = false;
    for (const auto& row : rows) {
        if (!inside) {
            if (!isBoundary(row))
                continue;
            inside = true;
            take(row);
            // Without this return the walk would look for a second boundary that does not exist
            // and take every row to the end.
            if (sameRow)
                return;
            continue;
        }
        take(row);
        if (isBoundary(row))
            return;
    }
}

} // namespace

bool Timeline::hasOverlappingHighlights() const
{
    return std::any_of(m_rows.begin(), m_rows.end(), [](const auto& row) {
        return row->readWriteLock().read([&row] { return row->hasOverlappingHighlights(); });
    });
}

void Timeline::mergeOverlapping()
{
    changeOverlappingRows(localized("merge overlapping highlights", "Merge overlapping highlights"),
        [](Row& row) { row.mergeOverlapping(); });
}

void Timeline::splitOverlapping()
{
    changeOverlappingRows(localized("split overlapping highlights", "Split overlapping highlights"),
        [](Row& row) { row.splitOverlapping(); });
}

void Timeline::changeOverlappingRows(const QString& actionName, const std::function<void(Row&)>& change)
{
    // Checked first, so that no empty undo group and no change report come of a call with nothing
    // to do.
    if (!hasOverlappingHighlights())
        return;
    UndoManager* undoManager = undoManagerOfDocument();
    if (undoManager)
        undoManager->beginUndoGrouping();
    // Rows without an overlap get the call too. Each write lock is let go before setChanged below,
    // so that observers can read the rows.
    for (const auto& row : m_rows)
        row->readWriteLock().write([&] { change(*row); });
    if (undoManager) {
        undoManager->setActionName(actionName);
        undoManager->endUndoGrouping();
    }
    setChanged(true);
}

void Timeline::selectGlobalMarker(const std::shared_ptr<GlobalMarker>& marker)
{
    if (!marker)
        return;
    if (!m_lastSelectedGlobalMarker || m_lastSelectedGlobalMarker == marker) {
        marker->selected = true;
    } else {
        // The times are put in order first, so the direction does not matter: from a marker at 30
        // selected last to one at 10, everything from 10 to 30 is selected, both ends included.
        // Nothing is deselected.
        const double lo = std::min(m_lastSelectedGlobalMarker->time, marker->time);
        const double hi = std::max(m_lastSelectedGlobalMarker->time, marker->time);
        for (const auto& each : m_globalMarkers) {
            if (each->time >= lo && each->time <= hi)
                each->selected = true;
        }
    }
    m_lastSelectedGlobalMarker = marker;
}

void Timeline::selectRow(const std::shared_ptr<Row>& row)
{
    if (!row)
        return;
    if (!m_lastSelectedRow || m_lastSelectedRow == row) {
        row->selected = true;
    } else {
        const auto last = m_lastSelectedRow;
        walkRange(
            rows(), [&](const auto& each) { return each == row || each == last; }, false,
            [](const auto& each) { each->selected = true; });
    }
    m_lastSelectedRow = row;
}

void Timeline::selectHighlight(const std::shared_ptr<Highlight>& highlight)
{
    if (!highlight)
        return;
    const auto last = m_lastSelectedHighlight;
    // Set ahead of the early returns, so the highlight becomes the start of the next range in each
    // case; `last` keeps the old one for this call.
    m_lastSelectedHighlight = highlight;
    if (!last || last == highlight) {
        highlight->selected = true;
        return;
    }
    const auto rowOfLast = last->row();
    const auto rowOfThis = highlight->row();
    if (!rowOfLast || !rowOfThis)
        return;
    // The time span of both highlights together. With 10 to 15 selected last and 30 to 40 now, a
    // candidate from 12 to 35 is selected and one from 38 to 42 is not, as it must lie inside
    // whole.
    const double lo = std::min(last->start(), highlight->start());
    const double hi = std::max(last->end(), highlight->end());
    TimelineHost* owner = document();
    const RowList walked = owner && owner->mode() == TimelineMode::event ? rangeWalkEventRows(m_eventRows) : rows();
    walkRange(
        walked, [&](const auto& each) { return each == rowOfLast || each == rowOfThis; }, rowOfLast == rowOfThis,
        [&](const auto& each) {
            for (const auto& candidate : each->highlights()) {
                if (candidate->start() >= lo && candidate->end() <= hi)
                    candidate->selected = true;
            }
        });
}

void Timeline::selectEventRow(const QString& name)
{
    const auto selectAllOf = [this](const QString& rowName) {
        if (auto first = eventRow(rowName)) {
            for (const auto& each : first->highlights())
                each->selected = true;
        }
    };
    if (!m_lastSelectedEventRow || *m_lastSelectedEventRow == name) {
        selectAllOf(name);
    } else {
        const QString last = *m_lastSelectedEventRow;
        walkRange(
            rangeWalkEventRows(m_eventRows),
            [&](const auto& each) { return each->name() == name || each->name() == last; }, name == last,
            [&](const auto& each) { selectAllOf(each->name()); });
    }
    m_lastSelectedEventRow = name;
}

void Timeline::deselectAll()
{
    const auto& all = rows();
    for (const auto& row : all)
        row->selected = false;
    for (const auto& row : all) {
        for (const auto& highlight : row->highlights()) {
            for (const auto& event : highlight->events())
                event->selected = false;
        }
    }
    for (const auto& marker : m_globalMarkers)
        marker->selected = false;
    for (const auto& row : all) {
        for (const auto& highlight : row->highlights())
            highlight->selected = false;
    }
    // The event rows hold highlights of their own, which the loops over the timeline's rows do not
    // reach.
    for (const auto& row : m_eventRows) {
        row->selected = false;
        for (const auto& highlight : row->highlights()) {
            highlight->selected = false;
            for (const auto& event : highlight->events())
                event->selected = false;
        }
    }
}

Timeline::HighlightList Timeline::selectedHighlights()
{
    HighlightList selected;
    for (const auto& row : rows()) {
        for (const auto& highlight : row->highlights()) {
            if (isSelectedHighlight(*row, *highlight))
                selected.push_back(highlight);
        }
    }
    return selected;
}

std::size_t Timeline::selectedItemCount()
{
    // Highlights selected through their row or an event count here too: a selected row with 3
    // visible highlights plus one selected visible marker makes 4. Highlights of event rows are
    // left out.
    std::size_t count = selectedHighlights().size();
    for (const auto& marker : globalMarkers()) {
        if (marker->isVisible && marker->selected)
            ++count;
    }
    return count;
}

Timeline::HighlightList Timeline::collectSelectedHighlights(bool includingEventRows, bool sorted)
{
    HighlightList collected = selectedHighlights();
    if (includingEventRows) {
        for (const auto& eventRow : m_eventRows) {
            if (!eventRow->isVisible)
                continue;
            for (const auto& highlight : eventRow->highlights()) {
                if (highlight->isVisible && (highlight->selected || eventRow->selected))
                    collected.push_back(highlight);
            }
        }
    }
    if (!sorted)
        return collected;
    // By start over all rows when the preference is on, else by row and then start. The second
    // sort is needed only for the appended event-row highlights: without them the list already
    // follows the rows.
    if (HighlightPlayOrder::fromPreference())
        sortHighlightsByStart(collected);
    else if (includingEventRows)
        sortHighlightsByRowAndStart(collected);
    return collected;
}

void Timeline::selectTimedEvents(const QString& name)
{
    for (const auto& event : timedEvents(name))
        event->selected = true;
}

Timeline::EventList Timeline::timedEvents(const QString& name)
{
    // Visibility is not asked here, unlike in timedEventNames, so events in hidden rows are found
    // and selected too.
    EventList found;
    for (const auto& row : rows()) {
        for (const auto& highlight : row->highlights()) {
            for (const auto& event : highlight->events()) {
                if (event->time() && event->name() == name)
                    found.push_back(event);
            }
        }
    }
    return found;
}

namespace {

// `timed` chooses between events with a time and those without; a null row, as rowNamed gives for
// an unknown name, yields an empty list.
Timeline::EventList eventsInRow(const Row* row, const QString& name, bool timed)
{
    Timeline::EventList found;
    if (!row)
        return found;
    for (const auto& highlight : row->highlights()) {
        for (const auto& event : highlight->events()) {
            if (event->time().has_value() == timed && event->name() == name)
                found.push_back(event);
        }
    }
    return found;
}

} // namespace

Timeline::EventList Timeline::events(const QString& name, const QString& rowName)
{
    rows();
    return eventsInRow(rowNamed(rowName).get(), name, false);
}

Timeline::EventList Timeline::timedEvents(const QString& name, const QString& rowName)
{
    rows();
    return eventsInRow(rowNamed(rowName).get(), name, true);
}

namespace {

// Visible rows and visible events only, as the views show them.
QStringList namesOfEvents(const Timeline::RowList& rows, bool timed)
{
    QStringList names;
    // The set answers whether a name was taken, the list is what gets sorted and returned; an
    // event used a hundred times adds one entry.
    QSet<QString> seen;
    for (const auto& row : rows) {
        if (!row->isVisible)
            continue;
        for (const auto& highlight : row->highlights()) {
            for (const auto& event : highlight->events()) {
                if (event->isVisible && event->time().has_value() == timed && !seen.contains(event->name())) {
                    seen.insert(event->name());
                    names.append(event->name());
                }
            }
        }
    }
    sortLocalizedStandard(names);
    return names;
}

QStringList rowsHoldingEvent(const Timeline::RowList& rows, const QString& name, bool timed)
{
    QStringList names;
    for (const auto& row : rows) {
        // Rows can share a name, so one already listed is not searched again. A hidden row is
        // passed over before its name is noted, and a visible one of the same name can still be
        // listed.
        if (!row->isVisible || names.contains(row->name()))
            continue;
        const bool holds = std::any_of(row->highlights().begin(), row->highlights().end(), [&](const auto& h) {
            return std::any_of(h->events().begin(), h->events().end(), [&](const auto& event) {
                return event->isVisible && event->time().has_value() == timed && event->name() == name;
            });
        });
        if (holds)
            names.append(row->name());
    }
    sortLocalizedStandard(names);
    return names;
}

} // namespace

QStringList Timeline::eventNames()
{
    return namesOfEvents(rows(), false);
}

QStringList Timeline::timedEventNames()
{
    return namesOfEvents(rows(), true);
}

QStringList Timeline::eventOccurrences(const QString& name)
{
    return rowsHoldingEvent(rows(), name, false);
}

QStringList Timeline::timedEventOccurrences(const QString& name)
{
    return rowsHoldingEvent(rows(), name, true);
}

Timeline::HighlightList Timeline::highlightsForEvent(const QString& name)
{
    HighlightList found;
    for (const auto& row : rows()) {
        const auto timeline = row->timeline().lock();
        if (!timeline)
            continue;
        const auto& from = timeline->dynamicStartTime();
        const auto& to = timeline->dynamicEndTime();
        for (const auto& highlight : row->highlights()) {
            // An unset limit lets everything through, and the limits themselves are excluded: with
            // 10 and 60, a highlight from 10 to 20 is left out and one from 11 to 59 stays.
            if ((from && !(highlight->start() > *from)) || (to && !(highlight->end() < *to)))
                continue;
            for (const auto& event : highlight->events()) {
                if (!event->time() && event->name() == name)
                    found.push_back(highlight);
            }
        }
    }
    return found;
}
