#include "services/DatabaseJsonColumns.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

std::optional<QJsonObject> storedObject(const QByteArray& stored)
{
    const QJsonDocument document = QJsonDocument::fromJson(stored);
    if (!document.isObject())
        return std::nullopt;
    return document.object();
}

} // namespace

std::optional<QRectF> DatabaseJsonColumns::rect(const QByteArray& stored)
{
    const auto object = storedObject(stored);
    if (!object)
        return std::nullopt;
    return QRectF((*object)["x"].toDouble(), (*object)["y"].toDouble(), (*object)["width"].toDouble(),
        (*object)["height"].toDouble());
}

std::optional<HotKey> DatabaseJsonColumns::hotKey(const QByteArray& stored)
{
    const auto object = storedObject(stored);
    if (!object)
        return std::nullopt;
    std::optional<QString> stringValue;
    if ((*object)["stringValue"].isString())
        stringValue = (*object)["stringValue"].toString();
    std::optional<quint16> keyCode;
    if (const int code = (*object)["keyCode"].toInt(-1); code >= 0 && code <= 0xFFFF)
        keyCode = quint16(code);
    const double flags = (*object)["modifierFlags"].toDouble();
    // The flags as they were stored: the keypad rule was applied when the key was made. A number no flags can be
    // (negative, fractional beyond 64 bits, not finite) reads as none rather than converting out of range.
    const bool representable = flags > 0 && flags < 18446744073709551616.0;
    return HotKey::recorded(stringValue, keyCode, representable ? quint64(flags) : 0);
}
