#pragma once

#include "services/AESError.h"

#include <QByteArray>
#include <QString>

#include <optional>

// A text cipher. Both directions may fail; the reason goes to `error` when it is given.
class Cryptable {
public:
    virtual ~Cryptable() = default;
    virtual std::optional<QByteArray> encrypt(const QString& text, AESError* error = nullptr) const = 0;
    virtual std::optional<QString> decrypt(const QByteArray& data, AESError* error = nullptr) const = 0;
};
