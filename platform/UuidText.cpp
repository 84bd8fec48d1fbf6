/*
 * Writes a UUID as 36 characters through one moving output pointer, so the calls must follow the
 * order of the text.
 */
#include "platform/UuidText.h"

QString upperCaseUuidText(const QUuid& uuid)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    QString text(36, Qt::Uninitialized);
    QChar* out = text.data();
    // Highest digit first, leading zeros kept: 0xAB with 4 digits shifts by 12, 8, 4, 0 and gives
    // 00AB.
    const auto put = [&out](quint64 value, int hexDigits) {
        for (int shift = (hexDigits - 1) * 4; shift >= 0; shift -= 4)
            *out++ = QLatin1Char(digits[(value >> shift) & 0xF]);
    };
    put(uuid.data1, 8);
    *out++ = QLatin1Char('-');
    put(uuid.data2, 4);
    *out++ = QLatin1Char('-');
    put(uuid.data3, 4);
    *out++ = QLatin1Char('-');
    put((quint64(uuid.data4[0]) << 8) | uuid.data4[1], 4);
    *out++ = QLatin1Char('-');
    quint64 node = 0;
    for (int index = 2; index < 8; ++index)
        node = (node << 8) | uuid.data4[index];
    put(node, 12);
    return text;
}
