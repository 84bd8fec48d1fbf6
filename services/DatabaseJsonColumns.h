#pragma once

#include "services/HotKey.h"

#include <QByteArray>
#include <QRectF>

#include <optional>

// The columns of the local database that hold JSON objects, read back: the file is outside input (another version,
// another tool, a damaged disk may have written it), so every value is type-checked and a column that is no JSON
// object reads as nothing.
namespace DatabaseJsonColumns {

// {"x", "y", "width", "height"}.
std::optional<QRectF> rect(const QByteArray& stored);
// {"stringValue", "keyCode", "modifierFlags"}, as HotKey::recorded takes them.
std::optional<HotKey> hotKey(const QByteArray& stored);

} // namespace DatabaseJsonColumns
