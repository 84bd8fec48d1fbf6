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
// After an event was edited in place (events are shared between highlights and do not know every list that holds
// them) every event is looked at once. The result is the same as TimelineJsonFile::snapshot(timeline, false, false).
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
    };
    const Statistics& lastStatistics() const { return m_statistics; }

private:
    struct Run {
        // The highlights the run was made from, in order: compared, never followed.
        std::vector<const Highlight*> keys;
        std::shared_ptr<const TimelineJsonSnapshot::HighlightRun> copy;
        // False when a highlight of it is always copied again.
        bool reusable = true;
    };
    struct RowCopy {
        std::vector<Run> runs;
    };

    RowCopy copyRow(const Row& row, const RowCopy* previous, bool rowUnchanged, bool eventsEdited);
    bool unchangedSince(const Highlight& highlight, bool eventsEdited) const;

    std::unordered_map<const Row*, RowCopy> m_rows;
    // The count read by the last take; nothing is shared before the first.
    std::uint64_t m_takenAt = 0;
    bool m_taken = false;
    Statistics m_statistics;
};
