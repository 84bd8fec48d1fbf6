/*
 * Writes one layout element to its stored dictionary and reads it back, refusing the element when
 * a required value is missing or of the wrong type.
 */
#include "playlist/PlaylistTitleSlideLayoutItem.h"

#include "services/RectExtensions.h"
#include "services/VariantExtensions.h"

#include <cmath>

namespace {

bool isTitleSlideInteger(const QVariant& value)
{
    if (!isNumberValue(value))
        return false;
    // JSON readers hand whole numbers over as doubles.
    const double number = value.toDouble();
    // 2.0 passes and 2.5 does not. Infinity equals its own floor, hence the separate test for
    // finite numbers.
    return std::isfinite(number) && number == std::floor(number);
}

} // namespace

QVariantMap PlaylistTitleSlideLayoutItem::dictionary() const
{
    // The kind is stored as its enum number, so renumbering the enumerators would change the
    // meaning of saved layouts.
    return { { "rect", safeDictionary(rect) }, { "type", static_cast<int>(type) }, { "aligment", alignment },
        { "vertical", vertical } };
}

std::optional<PlaylistTitleSlideLayoutItem> PlaylistTitleSlideLayoutItem::initFromDictionary(
    const QVariantMap& dictionary)
{
    const QVariant rectValue = dictionary.value("rect");
    if (rectValue.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    const QVariantMap rect = rectValue.toMap();
    for (const char* key : { "x", "y", "width", "height" }) {
        if (!isNumberValue(rect.value(key)))
            return std::nullopt;
    }
    // Any text is accepted here; it is not compared with the known alignments.
    const QVariant alignment = dictionary.value("aligment");
    if (alignment.typeId() != QMetaType::QString)
        return std::nullopt;
    const QVariant rawType = dictionary.value("type");
    if (!isTitleSlideInteger(rawType))
        return std::nullopt;
    const auto type = titleSlideLayoutType(rawType.toLongLong());
    if (!type)
        return std::nullopt;
    PlaylistTitleSlideLayoutItem item;
    item.rect = QRectF(rect.value("x").toDouble(), rect.value("y").toDouble(), rect.value("width").toDouble(),
        rect.value("height").toDouble());
    item.type = *type;
    item.alignment = alignment.toString();
    const QVariant vertical = dictionary.value("vertical");
    // Optional: a missing or non-boolean value reads as horizontal.
    item.vertical = vertical.typeId() == QMetaType::Bool && vertical.toBool();
    return item;
}
