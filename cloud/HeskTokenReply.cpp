#include "cloud/HeskTokenReply.h"

#include "cloud/HeskJson.h"
#include "services/AESWithIV.h"
#include "services/DataExtensions.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

namespace {

std::optional<HeskTokenReply> tokenReplyFailed(HeskTokenReply::Failure reason, HeskTokenReply::Failure* failure)
{
    if (failure)
        *failure = reason;
    return std::nullopt;
}

std::optional<QJsonDocument> tokenReplyJson(const QByteArray& bytes)
{
    QJsonParseError error;
    QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError)
        return std::nullopt;
    return document;
}

} // namespace

std::optional<HeskTokenReply> HeskTokenReply::read(const QByteArray& body, const QString& key, Failure* failure)
{
    const auto document = tokenReplyJson(body);
    if (!document)
        return tokenReplyFailed(Failure::notJson, failure);
    if (!document->isObject())
        return tokenReplyFailed(Failure::unreadable, failure);
    const QJsonObject reply = document->object();
    const auto ivText = HeskJson::text(reply, QStringLiteral("iv"));
    const auto iv = ivText ? dataFromHexString(*ivText) : std::nullopt;
    const auto cipherText = HeskJson::text(reply, QStringLiteral("encryptedData"));
    const auto cipher = cipherText ? dataFromHexString(*cipherText) : std::nullopt;
    if (!iv || !cipher)
        return tokenReplyFailed(Failure::unreadable, failure);
    const auto decipherer = AESWithIV::withKey(key, *iv);
    if (!decipherer)
        return tokenReplyFailed(Failure::unreadable, failure);
    const auto plain = decipherer->crypt(*cipher, CipherOperation::decrypt);
    if (!plain)
        return tokenReplyFailed(Failure::unreadable, failure);
    const auto content = tokenReplyJson(*plain);
    if (!content)
        return tokenReplyFailed(Failure::notJson, failure);
    if (!content->isObject())
        return tokenReplyFailed(Failure::unreadable, failure);
    const auto zone = HeskJson::text(content->object(), QStringLiteral("url"));
    const auto token = HeskJson::text(content->object(), QStringLiteral("token"));
    if (!zone || !token)
        return tokenReplyFailed(Failure::unreadable, failure);
    return HeskTokenReply { *zone, *token };
}
