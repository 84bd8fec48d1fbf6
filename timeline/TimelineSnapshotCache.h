#pragma once

#include "timeline/TimelineJsonFile.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

class Highlight;
class Row;
class Timeline;

// The autosave's snapshot of a timeline (everything, angle data included), made again only where it changed since
// the previous one: a row's copy is kept in runs of highlights, and a run whose highlights are the same objects in
// the same order, none written since (TimelineRevision), is shared with the new snapshot as it is. A row whose
// revision did not move either is taken without looking at its highlights, only at its list.
//
// Copied again every time, as their objects are edited in place and shared between highlights and playlist items:
// highlights with still frames or drawings, and runs holding a highlight that does not name the row it is in.
// An event edited in place (events are shared between highlights and do not know every list that holds them) is
// found through the events each run was made from; only when more were edited than TimelineRevision keeps is every
// event looked at once. The result is the same as TimelineJsonFile::snapshot(timeline, false, false).
// Main thread, like the snapshot itself.
class TimelineSnapshotCache {
public:
    // Highlights per run when a run is made again.
    static constexpr std::size_t runLength = 256;

    TimelineJsonSnapshot take(Timeline& timeline);
    // Forgets every copy: the next snapshot is made whole.
    void clear();

    // What the last take did, for tests and benchmarks.
    struct Statistics {
        std::size_t highlightsCopied = 0;
        std::size_t runsShared = 0;
        std::size_t rowsShared = 0;
        // Highlights whose events were looked at for an edit in place.
        std::size_t highlightsExamined = 0;
    };
    const Statistics& lastStatistics() const { return m_statistics; }

private:
    // What a run was made from: compared, never followed.
    struct RunKeys {
        // The highlights, in order.
        std::vector<const Highlight*> highlights;
        // Their events, sorted: an event edited in place is found in the runs holding it.
        std::vector<const void*> events;
    };
    struct Run {
        std::shared_ptr<const RunKeys> keys;
        std::shared_ptr<const TimelineJsonSnapshot::HighlightRun> copy;
        // False when a highlight of it is always copied again.
        bool reusable = true;
        std::size_t size() const { return keys ? keys->highlights.size() : 0; }
    };
    struct RowCopy {
        std::vector<Run> runs;
    };

    // `editedEvents`: the events edited in place since the last take, sorted, when they are all known; runs holding
    // one are copied again. Without them (`eventsEdited`) every event of a run is looked at.
    RowCopy copyRow(const Row& row, const RowCopy* previous, bool rowUnchanged, bool eventsEdited,
        const std::vector<const void*>& editedEvents);
    bool unchangedSince(const Highlight& highlight, bool eventsEdited) const;

    std::unordered_map<const Row*, RowCopy> m_rows;
    // The count read by the last take; nothing is shared before the first.
    std::uint64_t m_takenAt = 0;
    bool m_taken = false;
    Statistics m_statistics;
};
