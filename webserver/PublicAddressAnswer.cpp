/*
 * Malformed JSON, a missing member and a non-string all end as an empty text, which parses to a
 * null address and yields none.
 */
#include "webserver/PublicAddressAnswer.h"

#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

std::optional<QString> publicAddressFromAnswer(const QByteArray& body)
{
    const QJsonValue ip = QJsonDocument::fromJson(body).object().value(QStringLiteral("ip"));
    const QHostAddress address(ip.toString());
    if (!ip.isString() || address.isNull())
        return std::nullopt;
    return address.toString();
}
