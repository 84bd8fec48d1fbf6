/*
 * Runs a whole buffer through OpenSSL's EVP interface in one call, and counts the characters of a
 * key text. The key's byte length chooses the cipher, and the Update and Final outputs are joined
 * in one buffer. Each call makes its own context, so calls on one thread share only OpenSSL's
 * error queue.
 */
#include "services/AESCipherCall.h"

#include <QTextBoundaryFinder>

#include <openssl/err.h>
#include <openssl/evp.h>

#include <memory>

namespace {
const EVP_CIPHER* cipherForKeyLength(qsizetype length)
{
    switch (length) {
    case 16:
        return EVP_aes_128_cbc();
    case 24:
        return EVP_aes_192_cbc();
    case 32:
        return EVP_aes_256_cbc();
    default:
        return nullptr;
    }
}

struct ContextDeleter {
    void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};
} // namespace

std::optional<QByteArray> aesCBCCrypt(CipherOperation operation, const QByteArray& key, const QByteArray& iv,
    const QByteArray& input, unsigned long* status)
{
    if (status)
        *status = 0;
    const EVP_CIPHER* cipher = cipherForKeyLength(key.size());
    // EVP_CipherUpdate takes an int length; the margin keeps the input plus one block within it.
    // Refusals here leave the status at 0.
    if (!cipher || iv.size() != 16 || input.size() > INT_MAX - 32)
        return std::nullopt;
    std::unique_ptr<EVP_CIPHER_CTX, ContextDeleter> context(EVP_CIPHER_CTX_new());
    if (!context)
        return std::nullopt;

    // EVP counts the other way round from CipherOperation: 1 enciphers, 0 deciphers.
    const int encrypting = operation == CipherOperation::encrypt ? 1 : 0;
    const auto* keyBytes = reinterpret_cast<const unsigned char*>(key.constData());
    const auto* ivBytes = reinterpret_cast<const unsigned char*>(iv.constData());
    // The output never exceeds the input plus one block.
    QByteArray output(input.size() + 16, Qt::Uninitialized);
    auto* out = reinterpret_cast<unsigned char*>(output.data());
    int written = 0;
    int finalWritten = 0;
    // Enciphering 20 bytes, Update writes 16 and Final a padded 16 behind them: 32 of the 36
    // reserved.
    const bool succeeded = EVP_CipherInit_ex(context.get(), cipher, nullptr, keyBytes, ivBytes, encrypting) == 1
        && EVP_CIPHER_CTX_set_padding(context.get(), 1) == 1
        && EVP_CipherUpdate(context.get(), out, &written, reinterpret_cast<const unsigned char*>(input.constData()),
               static_cast<int>(input.size()))
            == 1
        && EVP_CipherFinal_ex(context.get(), out + written, &finalWritten) == 1;
    if (!succeeded) {
        const unsigned long code = ERR_get_error();
        // Entries left in the queue would be reported by a later failure on this thread.
        ERR_clear_error();
        if (status)
            *status = code;
        // Update may have written plain text before Final rejected the padding.
        output.fill('\0');
        return std::nullopt;
    }
    output.truncate(written + finalWritten);
    return output;
}

bool hasCipherKeyLength(const QString& keyText)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, keyText);
    int count = 0;
    // A letter with a combining accent is one step, so the count can differ from the UTF-8 length.
    while (finder.toNextBoundary() != -1)
        ++count;
    return count == 32;
}
