#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The direction of one cipher call; the values are the operation codes callers pass.
enum class CipherOperation {
    encrypt = 0,
    decrypt = 1,
};

// One AES call in CBC mode with PKCS#7 padding. The key length picks AES-128, -192 or -256; any other
// length, an IV that is not 16 bytes or a failed padding check gives nothing. `status` receives the
// library's error code on failure (0 when it had none to give).
std::optional<QByteArray> aesCBCCrypt(CipherOperation operation, const QByteArray& key, const QByteArray& iv,
    const QByteArray& input, unsigned long* status = nullptr);

// True when the key text has exactly 32 user-perceived characters.
bool hasCipherKeyLength(const QString& keyText);
