#pragma once

#include <QByteArray>

#include <cstdint>
#include <optional>

// The payload of a preview tile dragged to another place of the preset: the tile's index as a 64-bit signed
// integer, little-endian.
class CapturePreviewDragData {
public:
    CapturePreviewDragData() = delete;

    static QByteArray encode(std::int64_t index);
    // The index of a payload of exactly 8 bytes that lies within 0 ..< `count`; none otherwise, since the data
    // may come from any program.
    static std::optional<std::int64_t> decode(const QByteArray& data, std::int64_t count);
};
