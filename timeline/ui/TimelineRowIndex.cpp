/*
 * Finds the highlights of a row that may meet a time span by binary search over sorted arrays kept
 * per row. Both span queries go through entryFor, which rebuilds an entry that no longer matches
 * its row and merely recounts the visible highlights when only the display flags have moved.
 * Change signals of the followed timeline drop entries, and the next query makes them again.
 * Results refer to storage owned here, so a later call can overwrite them.
 */
#include "timeline/ui/TimelineRowIndex.h"

#include "timeline/Highlight.h"
#include "timeline/HighlightDisplayFlag.h"
#include "timeline/Row.h"
#include "timeline/Timeline.h"
#include "timeline/TimelineChange.h"

#include <algorithm>
#include <cmath>
#include <limits>

TimelineRowIndex::~TimelineRowIndex()
{
    // The observer captures `this`, so it has to come off the timeline before the index goes.
    follow(nullptr);
}

void TimelineRowIndex::follow(const std::shared_ptr<Timeline>& timeline)
{
    // A timeline that has died locks to null just as none at all does. An observer number still
    // held tells the two apart, so following null after such a death clears the entries instead of
    // returning early.
    const auto followed = m_timeline.lock();
    if (followed == timeline && (timeline || m_observer < 0))
        return;
    if (followed && m_observer >= 0)
        followed->removeChangeObserver(m_observer);
    m_observer = -1;
    m_rows.clear();
    m_timeline = timeline;
    if (timeline)
        m_observer = timeline->addChangeObserver([this](const TimelineChange& change) { changed(change); });
}

void TimelineRowIndex::invalidateAll()
{
    m_rows.clear();
}

void TimelineRowIndex::changed(const TimelineChange& change)
{
    // Markers are not indexed; an edit naming no row may have touched any of them.
    if (change.subject == TimelineChange::Subject::markers && !change.row)
        return;
    // The pointer serves only as a key here. Entries of other rows stay usable.
    if (change.row)
        m_rows.erase(change.row.get());
    else
        m_rows.clear();
}

TimelineRowIndex::Entry& TimelineRowIndex::entryFor(const std::shared_ptr<Row>& row)
{
    // A row seen for the first time gets an empty entry, whose weak link locks to null and so
    // differs from `row`: it is built at once.
    Entry& entry = m_rows[row.get()];
    // A freed row's address may come back for a new one: the weak link tells them apart.
    const bool current = entry.row.lock() == row && entry.generation == row->layoutGeneration()
        && entry.size == row->highlights().size();
    if (!current) {
        entry.row = row;
        build(entry, *row);
    } else if (entry.visibleCounted != HighlightDisplayFlag::changes()) {
        countVisible(entry, *row);
    }
    return entry;
}

void TimelineRowIndex::countVisible(Entry& entry, const Row& row)
{
    // Read before the flags: a change while they are read moves the count past it.
    entry.visibleCounted = HighlightDisplayFlag::changes();
    const auto& list = row.highlights();
    entry.visibleBefore.resize(list.size());
    std::uint32_t visible = 0;
    for (std::uint32_t i = 0; i < list.size(); ++i) {
        // The highlight itself is not counted: visible, hidden, visible gives 0, 1, 1.
        entry.visibleBefore[i] = visible;
        visible += list[i]->isVisible ? 1 : 0;
    }
}

void TimelineRowIndex::build(Entry& entry, const Row& row)
{
    const auto& list = row.highlights();
    entry.generation = row.layoutGeneration();
    entry.size = list.size();
    entry.starts.clear();
    entry.ends.clear();
    entry.positions.clear();
    entry.unplaced.clear();
    entry.listSorted = true;
    entry.flagsRead = false;
    countVisible(entry, row);

    std::vector<std::uint32_t> placed;
    placed.reserve(list.size());
    double lastStart = -std::numeric_limits<double>::infinity();
    for (std::uint32_t i = 0; i < list.size(); ++i) {
        const Highlight& highlight = *list[i];
        // NaN would break the ordering that the sort and the binary searches rely on. Such
        // highlights are set aside, and candidates returns them for every span.
        if (!std::isfinite(highlight.start()) || !std::isfinite(highlight.end())) {
            entry.unplaced.push_back(i);
            continue;
        }
        if (highlight.start() < lastStart)
            entry.listSorted = false;
        lastStart = highlight.start();
        placed.push_back(i);
    }
    if (!entry.listSorted) {
        // Stable, so that highlights with equal starts keep their list order.
        std::stable_sort(placed.begin(), placed.end(),
            [&list](std::uint32_t a, std::uint32_t b) { return list[a]->start() < list[b]->start(); });
    }
    entry.starts.reserve(placed.size());
    entry.ends.reserve(placed.size());
    entry.positions = std::move(placed);
    for (const std::uint32_t position : entry.positions) {
        // An inside-out highlight is drawn from its start on: it is found by the larger of its times.
        const Highlight& highlight = *list[position];
        entry.starts.push_back(highlight.start());
        entry.ends.push_back(std::max(highlight.start(), highlight.end()));
    }
    // Ends need not rise with the starts, but their running maximum never falls, which is what a
    // binary search needs: ends 10, 3, 12 become 10, 10, 12.
    entry.endsSoFar.resize(entry.ends.size());
    double latest = -std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i < entry.ends.size(); ++i) {
        latest = std::max(latest, entry.ends[i]);
        entry.endsSoFar[i] = latest;
    }
    // The division rounds up: 33 entries make two blocks, the second holding a single entry.
    entry.blockLatestEnd.assign(
        (entry.ends.size() + blockSize - 1) / blockSize, -std::numeric_limits<double>::infinity());
    for (std::size_t i = 0; i < entry.ends.size(); ++i)
        entry.blockLatestEnd[i / blockSize] = std::max(entry.blockLatestEnd[i / blockSize], entry.ends[i]);
}

const std::vector<std::uint32_t>& TimelineRowIndex::candidates(const std::shared_ptr<Row>& row, double from, double to)
{
    m_result.clear();
    if (!row)
        return m_result;
    const Entry& entry = entryFor(row);
    m_result = entry.unplaced;
    // The first entry whose start lies after `to`, and the first one that reaches `from`: only those between can
    // meet the span, and of those only the blocks whose latest end reaches it.
    const auto end = static_cast<std::size_t>(
        std::upper_bound(entry.starts.begin(), entry.starts.end(), to) - entry.starts.begin());
    // Every entry before `begin` ends before `from`. With running maxima 10, 10, 12 and `from` at
    // 11 the walk begins at index 2.
    const auto begin = static_cast<std::size_t>(
        std::lower_bound(entry.endsSoFar.begin(), entry.endsSoFar.begin() + static_cast<std::ptrdiff_t>(end), from)
        - entry.endsSoFar.begin());
    // The loop has no step of its own, as both branches move `i` on. A block's latest end may come
    // from an entry outside [begin, end). That can let a block through needlessly, but never skips
    // a match.
    for (std::size_t i = begin; i < end;) {
        const std::size_t block = i / blockSize;
        const std::size_t blockEnd = std::min(end, (block + 1) * blockSize);
        if (entry.blockLatestEnd[block] < from) {
            i = blockEnd;
            continue;
        }
        for (; i < blockEnd; ++i) {
            if (entry.ends[i] >= from)
                m_result.push_back(entry.positions[i]);
        }
    }
    // The walk yields start order, which is list order only if the list was sorted and no unplaced
    // positions stand in front.
    if (!entry.listSorted || !entry.unplaced.empty())
        std::sort(m_result.begin(), m_result.end());
    return m_result;
}

std::span<const std::uint32_t> TimelineRowIndex::visibleBefore(const Row& row) const
{
    // This only looks up and never builds, so candidates or placed has to have made the row's
    // entry first.
    const auto found = m_rows.find(&row);
    if (found == m_rows.end())
        return {};
    return found->second.visibleBefore;
}

std::optional<TimelineRowIndex::Placed> TimelineRowIndex::placed(
    const std::shared_ptr<Row>& row, double from, double to, double pixelsPerSecond)
{
    if (!row || !(pixelsPerSecond > 0) || !std::isfinite(pixelsPerSecond))
        return std::nullopt;
    Entry& entry = entryFor(row);
    // The caller reads index i as list position i, which holds only for a sorted list from which
    // nothing was set aside.
    if (!entry.listSorted || !entry.unplaced.empty() || entry.starts.empty())
        return std::nullopt;
    const auto end = static_cast<std::size_t>(
        std::upper_bound(entry.starts.begin(), entry.starts.end(), to) - entry.starts.begin());
    const auto begin = static_cast<std::size_t>(
        std::lower_bound(entry.endsSoFar.begin(), entry.endsSoFar.begin() + static_cast<std::ptrdiff_t>(end), from)
        - entry.endsSoFar.begin());
    if (begin >= end)
        return std::nullopt;
    const double columns
        = (std::min(to, entry.endsSoFar[end - 1]) - std::max(from, entry.starts[begin])) * pixelsPerSecond;
    // With 200 highlights over 10 seconds, 15 pixels per second give 150 columns and the arrays
    // are handed out. At 20 there are 200 columns, no fewer than the highlights, and the answer is
    // null.
    if (!(double(end - begin) > columns))
        return std::nullopt;
    // Read before the flags: a change while they are read moves the count past it.
    const std::uint64_t flags = HighlightDisplayFlag::changes();
    // This walks the whole list, not just the span, so its outcome is kept until the flags' count
    // moves or build resets `flagsRead`. One hidden highlight anywhere in the row therefore rules
    // the arrays out.
    if (!entry.flagsRead || entry.flagsSeen != flags) {
        entry.selected.clear();
        entry.anyHidden = false;
        const auto& list = row->highlights();
        for (std::uint32_t position = 0; position < list.size(); ++position) {
            entry.anyHidden = entry.anyHidden || !list[position]->isVisible;
            if (list[position]->selected)
                entry.selected.push_back(position);
        }
        entry.flagsSeen = flags;
        entry.flagsRead = true;
    }
    if (entry.anyHidden)
        return std::nullopt;
    return Placed { begin, end, entry.starts, entry.ends, entry.endsSoFar, entry.selected };
}
