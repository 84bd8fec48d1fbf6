#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

// The body of the login call's answer, judged in order: not JSON, not an object, an "error" text, a validation
// ("validateOnly" true with a "token" text), else a full reply carrying the token and the person.
struct HeskLoginReply {
    enum class Kind { failure, validation, full };

    Kind kind = Kind::failure;
    // Why it failed.
    QString message;
    // The renewed token of a validation.
    QString token;
    // The whole object of a full reply.
    QJsonObject object;

    static HeskLoginReply judge(const QByteArray& body);
};
