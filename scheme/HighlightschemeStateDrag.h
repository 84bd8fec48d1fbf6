#pragma once

#include "platform/IndexSet.h"

#include <QByteArray>

#include <cstdint>
#include <memory>
#include <optional>

class QMimeData;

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
