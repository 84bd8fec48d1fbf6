/*
 * Hashes byte strings and files with OpenSSL and converts between bytes and hexadecimal text.
 * In-memory input goes through one shared digest helper, while a file is fed piece by piece into a
 * hashing context. The two report failure differently: the in-memory functions give an empty
 * result, the file function gives no value.
 */
#include "services/DataExtensions.h"

#include <QFile>

#include <openssl/evp.h>

#include <memory>

namespace {
QByteArray digest(const EVP_MD* type, const QByteArray& data)
{
    unsigned char bytes[EVP_MAX_MD_SIZE];
    // OpenSSL sets the length, 32 for SHA-256 and 16 for MD5, so only that part of the larger
    // buffer is returned.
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

std::optional<QString> sha256HexOfFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // The context is freed on every return path below.
    const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    if (!context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1)
        return std::nullopt;
    constexpr qint64 pieceSize = 1024 * 1024;
    const std::unique_ptr<char[]> piece(new char[pieceSize]);
    for (;;) {
        const qint64 read = file.read(piece.get(), pieceSize);
        // An error midway gives no value, so the digest of a mere beginning is never taken for the
        // whole file's.
        if (read < 0)
            return std::nullopt;
        if (read == 0)
            break;
        if (EVP_DigestUpdate(context.get(), piece.get(), static_cast<size_t>(read)) != 1)
            return std::nullopt;
    }
    unsigned char bytes[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(context.get(), bytes, &length) != 1)
        return std::nullopt;
    return hexString(QByteArray(reinterpret_cast<const char*>(bytes), static_cast<qsizetype>(length)));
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
// Only ASCII digits count, so digits of other scripts give -1 too.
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
    // An even length also keeps index + 1 inside the text in the loop.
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
        // For "4f" this is 4 * 16 + 15 = 79.
        bytes.append(char(high * 16 + low));
    }
    return bytes;
}
