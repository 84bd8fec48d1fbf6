/*
 * Finds the button table of a scheme dictionary in either layout and decides, by position number
 * and value type, which of its members are button records.
 */
#include "scheme/HighlightschemeButtonTable.h"

namespace HighlightschemeButtonTable {

std::optional<qint64> positionOfKey(const QString& key)
{
    QString digits;
    // Other characters are skipped wherever they stand: "b1x2" reads as 12 and "-3" as 3.
    for (QChar character : key) {
        if (character >= u'0' && character <= u'9')
            digits += character;
    }
    if (digits.isEmpty())
        return std::nullopt;
    bool ok = false;
    const qint64 position = digits.toLongLong(&ok);
    // More digits than a qint64 holds make ok false, so such a name has no position.
    return ok ? std::optional(position) : std::nullopt;
}

bool isButtonEntry(const QString& key, const QJsonValue& value, qsizetype count)
{
    const auto position = positionOfKey(key);
    return position && *position >= 0 && *position < count && value.isObject();
}

QJsonObject table(const QJsonObject& dictionary, bool* legacy)
{
    const QJsonValue buttons = dictionary.value(QStringLiteral("buttons"));
    // An empty dictionary counts as the older layout and comes back as it is.
    const bool older = dictionary.isEmpty() || !buttons.isObject();
    if (legacy)
        *legacy = older;
    return older ? dictionary : buttons.toObject();
}

} // namespace HighlightschemeButtonTable
