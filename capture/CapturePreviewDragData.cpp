/*
 * Packs a tile index into a payload of fixed size and byte order, and reads it back with a range
 * check.
 */
#include "capture/CapturePreviewDragData.h"

#include <QtEndian>

QByteArray CapturePreviewDragData::encode(std::int64_t index)
{
    QByteArray data(sizeof(std::int64_t), Qt::Uninitialized);
    qToLittleEndian<std::int64_t>(index, data.data());
    return data;
}

std::optional<std::int64_t> CapturePreviewDragData::decode(const QByteArray& data, std::int64_t count)
{
    // Checked before the read, which takes 8 bytes however short the data is.
    if (data.size() != qsizetype(sizeof(std::int64_t)))
        return std::nullopt;
    const auto index = qFromLittleEndian<std::int64_t>(data.constData());
    if (index < 0 || index >= count)
        return std::nullopt;
    return index;
}
