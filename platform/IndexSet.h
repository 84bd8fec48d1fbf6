#pragma once

#include <QMetaType>
#include <QtGlobal>

#include <cstddef>
#include <limits>
#include <optional>
#include <vector>

// A set of indexes kept as ascending, disjoint ranges: the value an NSIndexSet carries in a keyed archive (the
// rows of a table being dragged, for one). Indexes and range ends stay within the signed 64-bit range.
class IndexSet {
public:
    struct Range {
        quint64 location = 0;
        quint64 length = 0;
        bool operator==(const Range&) const = default;
    };
    static constexpr quint64 maximumEnd = static_cast<quint64>(std::numeric_limits<qint64>::max());

    IndexSet() = default;
    // Any order, repeats allowed.
    static IndexSet fromIndexes(std::vector<std::size_t> indexes);
    // Ranges as an archive holds them: ascending, not overlapping, none empty, none ending past `maximumEnd`;
    // touching ranges are joined. Nothing for any other list.
    static std::optional<IndexSet> fromRanges(const std::vector<Range>& ranges);

    const std::vector<Range>& ranges() const { return m_ranges; }
    bool isEmpty() const { return m_ranges.empty(); }
    // The number of indexes.
    quint64 count() const;
    bool contains(quint64 index) const;
    // The indexes below `limit`, ascending: those a list of that size holds.
    std::vector<std::size_t> indexesBelow(std::size_t limit) const;

    bool operator==(const IndexSet&) const = default;

private:
    std::vector<Range> m_ranges;
};

Q_DECLARE_METATYPE(IndexSet)
