#pragma once

#include "platform/Expected.h"
#include "services/AngleLayoutPreset.h"

#include <QByteArray>
#include <QString>
#include <QVariantMap>

#include <cstdint>
#include <optional>

// The exchange file of one angle layout ("Qorlanglelayout"): the layout's dictionary form as compact JSON. Files
// come from other analysts, so reading is bounded: at most `maximumBytes`, at most
// `AngleLayoutPreset::maximumPositions` positions, taken whole or not at all.
namespace AngleLayoutFile {

inline constexpr const char* fileExtension = "Qorlanglelayout";
inline constexpr std::int64_t maximumBytes = 1024 * 1024;

// What a file gave: its top-level object (empty when the JSON is no object), for AngleLayoutPreset::insert or
// fromDictionary, which refuse an object that is no layout without a word; or the reason the file could not be
// read, to show the analyst.
using ReadResult = Expected<QVariantMap, QString>;

ReadResult parse(const QByteArray& bytes);
ReadResult read(const QString& path);

// Writes the layout (normalised first) atomically to `path`; the reason on failure.
std::optional<QString> write(AngleLayoutPreset layout, const QString& path);

} // namespace AngleLayoutFile
