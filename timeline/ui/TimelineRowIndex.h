#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

class Row;
class Timeline;
struct TimelineChange;

// The highlights of each row by time, so that a paint looks only at the bars in view instead of walking every
// highlight of every row. A row's entry is made on first use and made again after the timeline's change signal
// names the row (or no row: an edit spanning rows, a reader's batch), after the row's list or times were changed
// from outside (Row::layoutGeneration), or when the list's length no longer matches (a companion app's highlight
// going in on another thread before its announcement arrives). Main thread only.
class TimelineRowIndex {
public:
    TimelineRowIndex() = default;
    ~TimelineRowIndex();
    TimelineRowIndex(const TimelineRowIndex&) = delete;
    TimelineRowIndex& operator=(const TimelineRowIndex&) = delete;

    // Follows the change signal of `timeline`; another timeline (or null) drops what was kept of the last one.
    void follow(const std::shared_ptr<Timeline>& timeline);
    // Everything kept is made again on its next use.
    void invalidateAll();

    // Positions in the row's list, in list order, of the highlights whose [start, end] may meet [from, to] (in
    // seconds): every one that does, and those with times that cannot be placed (not finite). To be called under the
    // row's read lock; the result is valid until the next call.
    const std::vector<std::uint32_t>& candidates(const std::shared_ptr<Row>& row, double from, double to);
    // The row's highlights by time, for a paint that walks the crowded bars of a far zoom itself, from these arrays
    // alone, looking at a highlight only where its bar is wide enough to show more than its pixels or it is
    // selected. Null where the row holds no more highlights meeting [from, to] than the pixel columns they span at
    // `pixelsPerSecond`, and where it cannot be done: highlights with times that cannot be placed, a list not in
    // time order (then `candidates`), or a hidden highlight. Under the row's read lock; valid until the next call.
    struct Placed {
        // The highlights that may meet [from, to]: [begin, end).
        std::size_t begin = 0;
        std::size_t end = 0;
        // Index i is list position i.
        std::span<const double> starts;
        // The larger of each one's times, and the latest of them up to each.
        std::span<const double> ends;
        std::span<const double> endsSoFar;
        // The positions of the selected highlights, ascending.
        std::span<const std::uint32_t> selected;
    };
    std::optional<Placed> placed(const std::shared_ptr<Row>& row, double from, double to, double pixelsPerSecond);
    // The number of visible highlights before each position in the row's list, as counted when its entry was
    // made (empty for a row without one); valid until the next call of candidates.
    std::span<const std::uint32_t> visibleBefore(const Row& row) const;

private:
    // Times sorted by start (equal starts in list order), with the list position of each.
    struct Entry {
        std::weak_ptr<Row> row;
        std::uint64_t generation = 0;
        std::size_t size = 0;
        bool listSorted = true;
        std::vector<double> starts;
        std::vector<double> ends;
        std::vector<std::uint32_t> positions;
        // The latest end up to each entry (for the first that may reach `from`), and per block of entries.
        std::vector<double> endsSoFar;
        std::vector<double> blockLatestEnd;
        std::vector<std::uint32_t> unplaced;
        // Visible highlights before each list position, counted at the display flags' count `visibleCounted`: a
        // highlight hidden or shown since, announced or not, numbers the bars after it anew.
        std::vector<std::uint32_t> visibleBefore;
        std::uint64_t visibleCounted = 0;
        // What the highlights' display flags were at the flags' count `flagsSeen` (HighlightDisplayFlag).
        std::uint64_t flagsSeen = 0;
        bool flagsRead = false;
        std::vector<std::uint32_t> selected;
        bool anyHidden = false;
    };
    static constexpr std::size_t blockSize = 32;

    void changed(const TimelineChange& change);
    Entry& entryFor(const std::shared_ptr<Row>& row);
    static void build(Entry& entry, const Row& row);
    static void countVisible(Entry& entry, const Row& row);

    std::weak_ptr<Timeline> m_timeline;
    int m_observer = -1;
    std::unordered_map<const Row*, Entry> m_rows;
    std::vector<std::uint32_t> m_result;
};
