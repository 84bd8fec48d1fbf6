/*
 * Builds each autosave snapshot from the pieces of the one before. take walks the stored rows and
 * has copyRow turn each into runs, putting earlier runs back where they still fit and copying the
 * other highlights through TimelineJsonFile. The rows' runs and the revision count of the last
 * take are the state carried from one call to the next, and take replaces both once the rows are
 * done.
 */
#include "timeline/TimelineSnapshotCache.h"

#include "timeline/Event.h"
#include "timeline/GlobalMarker.h"
#include "timeline/Highlight.h"
#include "timeline/Row.h"
#include "timeline/Timeline.h"
#include "timeline/TimelineRevision.h"

#include <algorithm>

namespace {

// Still frames and drawings are objects edited in place (the drawing tool, re-timing) and shared with duplicates
// and playlist items: their highlight never knows, so it is copied every time. An empty drawing counts, as
// objects may be drawn into it.
bool holdsAnnotationObjects(const Highlight& highlight)
{
    for (const auto& [uuid, list] : highlight.stillFramesInAngle()) {
        if (!list.empty())
            return true;
    }
    if (const auto& drawings = highlight.animatedDrawingInAngle()) {
        for (const auto& [uuid, drawing] : *drawings) {
            if (drawing)
                return true;
        }
    }
    return false;
}

} // namespace

void TimelineSnapshotCache::clear()
{
    m_rows.clear();
    m_taken = false;
    m_takenAt = 0;
}

// A revision equal to the count of the last take is unchanged: with m_takenAt at 40, a highlight
// stamped 40 is shared and one stamped 41 is copied.
bool TimelineSnapshotCache::unchangedSince(const Highlight& highlight, bool eventsEdited) const
{
    if (highlight.revision() > m_takenAt)
        return false;
    if (eventsEdited) {
        for (const auto& event : highlight.events()) {
            if (event->revision() > m_takenAt)
                return false;
        }
    }
    return true;
}

// At each position of the list either a whole earlier run fits and is shared, or one highlight is
// copied into the run being filled. Say 600 highlights were kept as runs of 256, 256 and 88, and
// one is inserted at position 300: the first run is shared, 257 highlights are copied into runs of
// 256 and 1, and at index 513 the old last run fits again.
TimelineSnapshotCache::RowCopy TimelineSnapshotCache::copyRow(const Row& row, const RowCopy* previous,
    bool rowUnchanged, bool eventsEdited, const std::vector<const void*>& editedEvents)
{
    const Row::HighlightList& list = row.highlights();
    const std::size_t count = list.size();
    const std::weak_ptr<const Row> self = row.weak_from_this();

    // A run is found again by its first highlight; a run holding an event edited in place is not offered.
    const auto holdsEditedEvent = [&](const RunKeys& keys) {
        // The binary search relies on flush having sorted the events of every finished run.
        return std::any_of(editedEvents.begin(), editedEvents.end(),
            [&](const void* event) { return std::binary_search(keys.events.begin(), keys.events.end(), event); });
    };
    std::unordered_map<const Highlight*, std::size_t> runStarts;
    if (previous) {
        runStarts.reserve(previous->runs.size());
        for (std::size_t index = 0; index < previous->runs.size(); ++index) {
            const Run& run = previous->runs[index];
            // The size check also covers a run without keys, so front() has an element to return.
            if (run.reusable && run.size() > 0 && !holdsEditedEvent(*run.keys))
                runStarts.emplace(run.keys->highlights.front(), index);
        }
    }
    const auto sharable = [&](const Run& run, std::size_t at) {
        const auto& keys = run.keys->highlights;
        if (keys.size() > count - at)
            return false;
        for (std::size_t offset = 0; offset < keys.size(); ++offset) {
            if (list[at + offset].get() != keys[offset])
                return false;
        }
        // With an unmoved row revision the same objects in the same order are proof enough, which
        // spares reading each highlight's revision.
        if (rowUnchanged)
            return true;
        if (eventsEdited)
            m_statistics.highlightsExamined += keys.size();
        for (std::size_t offset = 0; offset < keys.size(); ++offset) {
            if (!unchangedSince(*list[at + offset], eventsEdited))
                return false;
        }
        return true;
    };

    RowCopy result;
    Run fresh;
    auto freshKeys = std::make_shared<RunKeys>();
    auto freshCopy = std::make_shared<TimelineJsonSnapshot::HighlightRun>();
    // Closes the run being filled and starts an empty one. With nothing collected it does nothing,
    // so callers need not check first.
    const auto flush = [&] {
        if (freshKeys->highlights.empty())
            return;
        std::sort(freshKeys->events.begin(), freshKeys->events.end());
        fresh.keys = std::move(freshKeys);
        fresh.copy = std::move(freshCopy);
        result.runs.push_back(std::move(fresh));
        // The keys and the copy were moved away, so new ones are needed before another highlight
        // can be added.
        fresh = Run();
        freshKeys = std::make_shared<RunKeys>();
        freshCopy = std::make_shared<TimelineJsonSnapshot::HighlightRun>();
    };

    std::size_t index = 0;
    while (index < count) {
        const Highlight* at = list[index].get();
        if (!runStarts.empty()) {
            const auto start = runStarts.find(at);
            if (start != runStarts.end() && sharable(previous->runs[start->second], index)) {
                // The highlights copied so far stand before the shared run in the list, so their
                // run has to be stored first.
                flush();
                result.runs.push_back(previous->runs[start->second]);
                index += result.runs.back().size();
                ++m_statistics.runsShared;
                continue;
            }
        }
        const Highlight& highlight = *list[index];
        // Copied every time, in a run of its own so that its neighbours' runs stay shared. A highlight that names
        // another row is not seen by this row's revision.
        const bool reusable = highlight.namesRow(self) && !holdsAnnotationObjects(highlight);
        // Ends the run of the preceding highlights; the flush after the copy then closes this
        // highlight's run at length one.
        if (!reusable)
            flush();
        if (freshCopy->empty()) {
            const std::size_t length = reusable ? std::min(runLength, count - index) : 1;
            freshCopy->reserve(length);
            freshKeys->highlights.reserve(length);
        }
        freshCopy->push_back(TimelineJsonFile::snapshotHighlight(highlight, false));
        freshKeys->highlights.push_back(at);
        // A run that is never offered again needs no event keys.
        if (reusable) {
            for (const auto& event : highlight.events())
                freshKeys->events.push_back(event.get());
        }
        fresh.reusable = reusable;
        ++m_statistics.highlightsCopied;
        ++index;
        if (!reusable || freshKeys->highlights.size() == runLength)
            flush();
    }
    flush();
    return result;
}

TimelineJsonSnapshot TimelineSnapshotCache::take(Timeline& timeline)
{
    // Read before anything is copied: an edit stamped above it comes after this snapshot.
    const std::uint64_t now = TimelineRevision::current();
    TimelineRevision::noteSnapshot(now);
    const bool sharing = m_taken;
    // The events edited in place since the last take; when too many were to be kept, every event is looked at.
    auto editedEvents = TimelineRevision::eventsEditedAfter(m_takenAt);
    const bool eventsEdited = !editedEvents;
    // An empty list lets the code below use the optional either way; eventsEdited is what tells
    // copyRow that the edits are not known one by one.
    if (!editedEvents)
        editedEvents.emplace();
    std::sort(editedEvents->begin(), editedEvents->end());
    editedEvents->erase(std::unique(editedEvents->begin(), editedEvents->end()), editedEvents->end());
    m_statistics = {};

    TimelineJsonSnapshot result;
    result.fileRecord = TimelineJsonFile::fileRecord(timeline);
    for (const auto& marker : timeline.storedGlobalMarkers())
        result.globalMarkers.push_back({ marker->name, marker->time });

    // Built beside m_rows, as `previous` points into the old map during the loop. Replacing the
    // map at the end also drops the copies of rows no longer in the timeline.
    std::unordered_map<const Row*, RowCopy> rows;
    rows.reserve(timeline.storedRows().size());
    result.rows.reserve(timeline.storedRows().size());
    for (const auto& row : timeline.storedRows()) {
        TimelineJsonSnapshot::Row out { row->name(), TimelineJsonFile::colorText(row->color()), {} };
        const auto found = sharing ? m_rows.find(row.get()) : m_rows.end();
        const RowCopy* previous = found != m_rows.end() ? &found->second : nullptr;
        RowCopy copy;
        // One read lock spans the revision check and the copying, so both see the same state of
        // the row.
        row->readWriteLock().read([&] {
            const std::size_t copiedBefore = m_statistics.highlightsCopied;
            const bool rowUnchanged = previous && !eventsEdited && row->revision() <= m_takenAt;
            copy = copyRow(*row, previous, rowUnchanged, eventsEdited, *editedEvents);
            // A row counts as shared when none of its highlights was copied, so one with a
            // highlight that is always copied does not count.
            if (previous && m_statistics.highlightsCopied == copiedBefore)
                ++m_statistics.rowsShared;
        });
        out.runs.reserve(copy.runs.size());
        for (const Run& run : copy.runs)
            out.runs.push_back(run.copy);
        rows[row.get()] = std::move(copy);
        result.rows.push_back(std::move(out));
    }
    m_rows = std::move(rows);
    // Takes the count read at the start, not the present one, so an edit stamped while the rows
    // were being copied is still newer at the next take.
    m_takenAt = now;
    m_taken = true;
    return result;
}
