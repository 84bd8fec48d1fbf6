/*
 * Turns loosely typed JSON members into optionals or plain defaults, so the record readers need no
 * kind checks of their own. A missing key reads as an undefined value and fails the same kind test
 * as a member of the wrong kind.
 */
#include "cloud/HeskJson.h"

#include <QStringList>

std::optional<QString> HeskJson::text(const QJsonObject& object, const QString& key)
{
    const QJsonValue member = object.value(key);
    if (!member.isString())
        return std::nullopt;
    return member.toString();
}

std::optional<double> HeskJson::number(const QJsonObject& object, const QString& key)
{
    const QJsonValue member = object.value(key);
    if (!member.isDouble())
        return std::nullopt;
    return member.toDouble();
}

std::optional<QJsonObject> HeskJson::object(const QJsonObject& object, const QString& key)
{
    const QJsonValue member = object.value(key);
    if (!member.isObject())
        return std::nullopt;
    return member.toObject();
}

bool HeskJson::requiredTexts(const QJsonObject& object, std::initializer_list<std::pair<const char*, QString*>> fields)
{
    for (const auto& [key, field] : fields) {
        if (!object.value(QLatin1String(key)).isString())
            return false;
    }
    // Filled in a second pass, once every key has passed, so that a failure leaves no field half
    // written.
    for (const auto& [key, field] : fields)
        *field = object.value(QLatin1String(key)).toString();
    return true;
}

std::optional<bool> HeskJson::booleanValue(const QJsonValue& value)
{
    if (value.isBool())
        return value.toBool();
    if (value.isDouble()) {
        const double number = value.toDouble();
        // Compared exactly: 0.5 or 2 is neither on nor off and gives nothing.
        if (number == 0.0)
            return false;
        if (number == 1.0)
            return true;
    }
    return std::nullopt;
}

bool HeskJson::boolean(const QJsonObject& object, const QString& key)
{
    return booleanValue(object.value(key)).value_or(false);
}

qint64 HeskJson::number(const QString& identifier)
{
    // Empty pieces are dropped before counting, so "/org//12" still gives 12, while "12" alone has
    // no second piece and gives 0.
    const QStringList pieces = identifier.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (pieces.size() < 2)
        return 0;
    const QString& piece = pieces.at(1);
    const qsizetype digitsFrom = (piece.startsWith(QLatin1Char('+')) || piece.startsWith(QLatin1Char('-'))) ? 1 : 0;
    if (digitsFrom == piece.size())
        return 0;
    // The digits are checked by hand because toLongLong would also take surrounding spaces, as in
    // "org/ 12".
    for (qsizetype index = digitsFrom; index < piece.size(); ++index) {
        const QChar character = piece.at(index);
        if (character < QLatin1Char('0') || character > QLatin1Char('9'))
            return 0;
    }
    bool ok = false;
    const qint64 value = piece.toLongLong(&ok, 10);
    // Too many digits for 64 bits clear `ok` and give 0.
    return ok ? value : 0;
}
