#pragma once

#include "platform/IndexSet.h"

#include <QByteArray>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class QMimeData;

// Rows dragged inside one of the editor's tables: the table's own type declared, the row numbers as a keyed
// archive of an index set under the plain-text type. The archive is outside input: only an index set whose rows
// all lie within the table is used.
namespace TableRowDrag {

std::unique_ptr<QMimeData> mimeData(const QString& type, const IndexSet& rows);
// The index set of the plain-text archive; nothing for anything else.
std::optional<IndexSet> archivedRows(const QMimeData& mime);
// The rows, ascending, when there are some and every one is below `count`.
std::optional<std::vector<std::size_t>> rowsWithin(const std::optional<IndexSet>& rows, std::size_t count);
// The dragged rows of a drag of `type` onto a table of `count` rows.
std::optional<std::vector<std::size_t>> draggedRows(const QMimeData& mime, const QString& type, std::size_t count);

// Where a drop lands in a table of `count` rows: above row `row`, or below `onto` (a drop onto a row counts as a
// drop above the next one); the end when neither is given.
std::size_t dropDestination(int row, int onto, std::size_t count);

// Moves the entries at `rows` (ascending, each below the list's size) as one block to stand before the entry that
// was at `destination` (the end for the list's size); a destination past the end moves nothing.
template <typename T> void moveRows(std::vector<T>& list, const std::vector<std::size_t>& rows, std::size_t destination)
{
    if (destination > list.size())
        return;
    std::vector<T> moved;
    std::vector<T> kept;
    std::size_t before = 0;
    for (std::size_t index = 0; index < list.size(); ++index) {
        if (std::binary_search(rows.begin(), rows.end(), index)) {
            moved.push_back(list[index]);
            before += index < destination ? 1 : 0;
        } else {
            kept.push_back(list[index]);
        }
    }
    kept.insert(kept.begin() + static_cast<std::ptrdiff_t>(destination - before), moved.begin(), moved.end());
    list = std::move(kept);
}

} // namespace TableRowDrag

// What a drag of alternate-state or push-state rows carries: under its kind's type the position of the source
// button in the board's list (8 bytes, signed, little-endian), and as plain text a keyed archive of the dragged
// rows (an index set). The reader trusts nothing of it.
namespace HighlightschemeStateDrag {

enum class Kind { alternateStates, pushStates };

struct Source {
    Kind kind;
    std::int64_t sourceIndex;
    // Absent when the text is missing or holds no index set.
    std::optional<IndexSet> rows;
};

// The alternate-state type wins when both are there. Nothing without a payload of exactly 8 bytes.
std::optional<Source> source(const QMimeData& mime);
// The drag of `rows` of the button at `sourceIndex`, as the state tables start it.
std::unique_ptr<QMimeData> mimeData(Kind kind, std::int64_t sourceIndex, const IndexSet& rows);

} // namespace HighlightschemeStateDrag
