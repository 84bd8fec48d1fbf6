#include "services/DataExtensions.h"

#include <openssl/evp.h>

namespace {
QByteArray digest(const EVP_MD* type, const QByteArray& data)
{
    unsigned char bytes[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // EVP_Digest takes a size_t, so inputs past 4 GiB are hashed whole.
    if (EVP_Digest(data.constData(), static_cast<size_t>(data.size()), bytes, &length, type, nullptr) != 1)
        return {};
    return QByteArray(reinterpret_cast<const char*>(bytes), static_cast<qsizetype>(length));
}
} // namespace

QByteArray sha256(const QByteArray& data)
{
    return digest(EVP_sha256(), data);
}

QByteArray md5(const QByteArray& data)
{
    return digest(EVP_md5(), data);
}

QString hexString(const QByteArray& data)
{
    return QString::fromLatin1(data.toHex());
}

QString md5HexString(const QByteArray& data)
{
    return hexString(md5(data));
}

namespace {
int hexDigitValue(QChar character)
{
    const char16_t c = character.unicode();
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}
} // namespace

std::optional<QByteArray> dataFromHexString(const QString& text)
{
    if (text.size() % 2 != 0)
        return std::nullopt;
    QByteArray bytes;
    bytes.reserve(text.size() / 2);
    // Every character is checked: a signed, spaced or "0x" pair is not a byte.
    for (qsizetype index = 0; index < text.size(); index += 2) {
        const int high = hexDigitValue(text[index]);
        const int low = hexDigitValue(text[index + 1]);
        if (high < 0 || low < 0)
            return std::nullopt;
        bytes.append(char(high * 16 + low));
    }
    return bytes;
}
