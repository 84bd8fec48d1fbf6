#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The answer of a successful token poll: {"iv", "encryptedData"} in hexadecimal, AES-256-CBC under the
// login-reply key, holding {"url", "token"}.
struct HeskTokenReply {
    enum class Failure {
        // The body or the deciphered text is not JSON: the user is told.
        notJson,
        // Anything else on the way: the login ends without a message.
        unreadable,
    };

    QString zone;
    QString token;

    // The zone and token, or why not. `key` is the login-reply key (32 characters).
    static std::optional<HeskTokenReply> read(const QByteArray& body, const QString& key, Failure* failure = nullptr);
};
