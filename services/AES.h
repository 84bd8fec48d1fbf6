#pragma once

#include "services/AESError.h"
#include "services/Cryptable.h"

#include <QByteArray>
#include <QString>

#include <optional>

// The cipher of read-only documents: AES in CBC mode with PKCS#7 padding. An enciphered document is a fresh
// random 16-byte IV followed by the cipher text, nothing before or after; installations exchange these files,
// so the layout never changes. Stateless apart from the key: any thread, build one per operation.
class AES : public Cryptable {
public:
    // Fails with invalidKeySize unless the key text has exactly 32 characters.
    static std::optional<AES> withKeyString(const QString& keyString, AESError* error = nullptr);

    std::optional<QByteArray> encrypt(const QString& text, AESError* error = nullptr) const override;
    std::optional<QString> decrypt(const QByteArray& data, AESError* error = nullptr) const override;

    static constexpr int ivSize = 16;

private:
    explicit AES(QByteArray key);

    QByteArray m_key;
};
