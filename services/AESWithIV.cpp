/*
 * Checks a key and an IV once, keeps both, and passes later inputs to aesCBCCrypt with them,
 * logging what fails.
 */
#include "services/AESWithIV.h"

#include <QDebug>

namespace {
// UTF-8 has no form for a lone surrogate: toUtf8 would substitute something else and silently
// change the key.
bool hasLoneSurrogate(const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A proper pair is stepped over whole; a high surrogate at the end or a low one on its own
        // reaches the second test.
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
        else if (c.isSurrogate())
            return true;
    }
    return false;
}
} // namespace

AESWithIV::AESWithIV(QByteArray key, QByteArray iv)
    : m_key(std::move(key))
    , m_iv(std::move(iv))
{
}

std::optional<AESWithIV> AESWithIV::withKey(const QString& key, const QByteArray& iv)
{
    if (!hasCipherKeyLength(key) || hasLoneSurrogate(key)) {
        qDebug().noquote() << "Error: Failed to set a key.";
        return std::nullopt;
    }
    if (iv.size() != 16) {
        qDebug().noquote() << "Error: Failed to set an initial vector.";
        return std::nullopt;
    }
    return AESWithIV(key.toUtf8(), iv);
}

std::optional<QByteArray> AESWithIV::crypt(const std::optional<QByteArray>& data, CipherOperation option) const
{
    if (!data)
        return std::nullopt;
    unsigned long status = 0;
    // A logged status of 0 can mean that the input was refused before OpenSSL saw it.
    std::optional<QByteArray> result = aesCBCCrypt(option, m_key, m_iv, *data, &status);
    if (!result)
        qDebug().noquote() << QStringLiteral("Error: Failed to crypt data. Status %1").arg(status);
    return result;
}
