#pragma once

#include "platform/Expected.h"
#include "services/AngleLayoutPreset.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>

// The exchange file of one angle layout ("Qorlanglelayout"): the layout's dictionary form as compact JSON. Files
// come from other analysts, so reading is bounded: at most `maximumBytes`, at most
// `AngleLayoutPreset::maximumPositions` positions, taken whole or not at all.
namespace AngleLayoutFile {

inline constexpr const char* fileExtension = "Qorlanglelayout";
inline constexpr std::int64_t maximumBytes = 1024 * 1024;

// What a file gave: a layout (not stored, with a fresh UUID); nothing when its JSON is no layout, which is not
// reported; or the reason it could not be read, to show the analyst.
using ReadResult = Expected<std::optional<AngleLayoutPreset>, QString>;

ReadResult parse(const QByteArray& bytes);
ReadResult read(const QString& path);

// Writes the layout (normalised first) atomically to `path`; the reason on failure.
std::optional<QString> write(AngleLayoutPreset layout, const QString& path);

} // namespace AngleLayoutFile
