/*
 * Builds and queries a set of indexes held as sorted ranges. Both factories append to the last
 * range or start a new one after a gap, so touching ranges are merged and equal sets have equal
 * range lists, which the defaulted comparison relies on.
 */
#include "platform/IndexSet.h"

#include <algorithm>

IndexSet IndexSet::fromIndexes(std::vector<std::size_t> indexes)
{
    std::sort(indexes.begin(), indexes.end());
    IndexSet set;
    for (const std::size_t index : indexes) {
        const auto value = static_cast<quint64>(index);
        // An index at the maximum is dropped, since its range would end one past it.
        if (value >= maximumEnd)
            continue;
        if (!set.m_ranges.empty()) {
            Range& last = set.m_ranges.back();
            // Sorting leaves repeats next to each other: 5, 3, 4, 4 becomes 3, 4, 4, 5, the second
            // 4 is skipped and one range {3, 3} results.
            if (value < last.location + last.length)
                continue;
            if (value == last.location + last.length) {
                ++last.length;
                continue;
            }
        }
        set.m_ranges.push_back({ value, 1 });
    }
    return set;
}

std::optional<IndexSet> IndexSet::fromRanges(const std::vector<Range>& ranges)
{
    IndexSet set;
    for (const Range& range : ranges) {
        // The location is checked before the subtraction, which would otherwise wrap; comparing
        // lengths avoids an overflowing sum.
        if (range.length == 0 || range.location > maximumEnd || range.length > maximumEnd - range.location)
            return std::nullopt;
        if (!set.m_ranges.empty()) {
            Range& last = set.m_ranges.back();
            const quint64 end = last.location + last.length;
            if (range.location < end)
                return std::nullopt;
            if (range.location == end) {
                last.length += range.length;
                continue;
            }
        }
        set.m_ranges.push_back(range);
    }
    return set;
}

quint64 IndexSet::count() const
{
    quint64 total = 0;
    for (const Range& range : m_ranges)
        total += range.length;
    return total;
}

bool IndexSet::contains(quint64 index) const
{
    // Finds the first range starting after the index; the one before it is the only range that can
    // hold the index.
    const auto after = std::upper_bound(m_ranges.begin(), m_ranges.end(), index,
        [](quint64 value, const Range& range) { return value < range.location; });
    if (after == m_ranges.begin())
        return false;
    const Range& range = *(after - 1);
    // The subtraction cannot wrap, as this range starts at or before the index. In {3, 3}, 5 gives
    // 2 and is inside, 6 gives 3 and is not.
    return index - range.location < range.length;
}

std::vector<std::size_t> IndexSet::indexesBelow(std::size_t limit) const
{
    std::vector<std::size_t> indexes;
    const auto bound = static_cast<quint64>(limit);
    for (const Range& range : m_ranges) {
        if (range.location >= bound)
            break;
        // Clipping to the limit bounds the work even for an enormous range.
        const quint64 end = std::min(bound, range.location + range.length);
        for (quint64 index = range.location; index < end; ++index)
            indexes.push_back(static_cast<std::size_t>(index));
    }
    return indexes;
}
