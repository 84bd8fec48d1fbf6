/*
 * Enciphers text under a fresh random IV and puts that IV in front of the result, so that decrypt
 * can cut it off again with nothing but the key. Both directions hand the bytes to aesCBCCrypt and
 * turn an empty result into an AESError. The text travels as UTF-8, which decrypt checks strictly.
 */
#include "services/AES.h"

#include "services/AESCipherCall.h"

#include <QStringDecoder>

#include <openssl/rand.h>

namespace {
// invalidKeySize has the value 0 and success leaves the code untouched, so the empty optional
// tells a failure, not the code.
template <typename T> std::optional<T> failure(AESError code, AESError* error)
{
    if (error)
        *error = code;
    return std::nullopt;
}

// Strict UTF-8: an invalid sequence is a failure, not a replacement character.
std::optional<QString> decodeUTF8(const QByteArray& bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The conversion to QString is what runs the decoder, so hasError must come after it.
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}
} // namespace

AES::AES(QByteArray key)
    : m_key(std::move(key))
{
}

std::optional<AES> AES::withKeyString(const QString& keyString, AESError* error)
{
    if (!hasCipherKeyLength(keyString))
        return failure<AES>(AESError::invalidKeySize, error);
    return AES(keyString.toUtf8());
}

std::optional<QByteArray> AES::encrypt(const QString& text, AESError* error) const
{
    QByteArray iv(ivSize, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(iv.data()), ivSize) != 1)
        return failure<QByteArray>(AESError::generateRandomIVFailed, error);
    const std::optional<QByteArray> cipherText = aesCBCCrypt(CipherOperation::encrypt, m_key, iv, text.toUtf8());
    if (!cipherText)
        return failure<QByteArray>(AESError::encryptionFailed, error);
    // Empty text still gives 32 bytes: 16 of IV and one block of padding.
    return iv + *cipherText;
}

std::optional<QString> AES::decrypt(const QByteArray& data, AESError* error) const
{
    // Shorter input has no room for an IV and a block of cipher text.
    if (data.size() < ivSize)
        return failure<QString>(AESError::decryptionFailed, error);
    const std::optional<QByteArray> plain
        = aesCBCCrypt(CipherOperation::decrypt, m_key, data.first(ivSize), data.sliced(ivSize));
    if (!plain)
        return failure<QString>(AESError::decryptionFailed, error);
    // A wrong key can pass the padding check by chance; its bytes are then mostly caught here.
    std::optional<QString> text = decodeUTF8(*plain);
    if (!text)
        return failure<QString>(AESError::dataToStringFailed, error);
    return text;
}
