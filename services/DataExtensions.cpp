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
