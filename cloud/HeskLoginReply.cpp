/*
 * Sorts the login answer through a chain of early returns in which the first match wins. The reply
 * starts out as a failure, so the failing exits fill in the message alone, and the kind changes
 * just on the two successful paths.
 */
#include "cloud/HeskLoginReply.h"

#include "cloud/HeskJson.h"
#include "services/LocalizedString.h"

#include <QJsonDocument>
#include <QJsonParseError>

HeskLoginReply HeskLoginReply::judge(const QByteArray& body)
{
    HeskLoginReply reply;
    if (body.isEmpty()) {
        reply.message = QStringLiteral("No data received");
        return reply;
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError) {
        reply.message = error.errorString();
        return reply;
    }
    if (!document.isObject()) {
        reply.message = localizedString("The server's answer could not be read.", "Cloud reply that is not an object");
        return reply;
    }
    const QJsonObject object = document.object();
    if (const auto message = HeskJson::text(object, QStringLiteral("error"))) {
        reply.message = *message;
        return reply;
    }
    const auto token = HeskJson::text(object, QStringLiteral("token"));
    // Stricter than HeskJson::boolean: a "validateOnly" of 1 does not match and, like one without
    // a token text, falls through to a full reply.
    if (object.value(QStringLiteral("validateOnly")) == QJsonValue(true) && token) {
        reply.kind = Kind::validation;
        reply.token = *token;
        return reply;
    }
    reply.kind = Kind::full;
    reply.object = object;
    return reply;
}
