/*
 * Converts four-character codes to text and back, first letter in the top byte. The two are not
 * exact inverses: 0x72617720 ("raw ") gives "raw", which fourCharCode refuses for its length.
 */
#include "media/FourCharCode.h"

#include <QByteArray>

QString fourCharCodeString(std::uint32_t code)
{
    QByteArray bytes;
    for (int shift = 24; shift >= 0; shift -= 8) {
        const char byte = static_cast<char>((code >> shift) & 0xff);
        if (byte == 0)
            break;
        bytes.append(byte);
    }
    QString text = QString::fromUtf8(bytes);
    qsizetype begin = 0;
    qsizetype end = text.size();
    // Spaces of every kind and tabs; line breaks stay.
    auto isBlank = [](QChar c) { return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space; };
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;
    return text.mid(begin, end - begin);
}

std::optional<std::uint32_t> fourCharCode(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    // Both lengths are needed: "café" has four characters but five UTF-8 bytes, which would push
    // the first letter out of the 32 bits.
    if (text.size() != 4 || bytes.size() != 4)
        return std::nullopt;
    std::uint32_t code = 0;
    for (const char byte : bytes)
        code = (code << 8) | static_cast<unsigned char>(byte);
    return code;
}
