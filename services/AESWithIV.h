#pragma once

#include "services/AESCipherCall.h"

#include <QByteArray>
#include <QString>

#include <optional>

// AES in CBC mode with PKCS#7 padding under an IV the caller supplies (the cloud service's login reply
// carries its own). Failures give nothing; the reason goes to the debug output only.
class AESWithIV {
public:
    // Nothing unless the key text has exactly 32 characters and the IV exactly 16 bytes; the key is checked first.
    static std::optional<AESWithIV> withKey(const QString& key, const QByteArray& iv);

    // Missing input or a failed call gives nothing.
    std::optional<QByteArray> crypt(const std::optional<QByteArray>& data, CipherOperation option) const;

private:
    AESWithIV(QByteArray key, QByteArray iv);

    QByteArray m_key;
    QByteArray m_iv;
};
