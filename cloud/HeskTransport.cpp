#include "cloud/HeskTransport.h"

#include "services/LocalizedString.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSslConfiguration>

#include <memory>

namespace {

std::optional<HeskTestRoute>& heskTestRoute()
{
    static std::optional<HeskTestRoute> route;
    return route;
}

QNetworkRequest heskRequestFor(const QUrl& address, bool hasBody, int timeoutMs)
{
    QUrl target = address;
    const std::optional<HeskTestRoute>& route = heskTestRoute();
    if (route) {
        target.setScheme(route->scheme);
        target.setHost(QStringLiteral("127.0.0.1"));
        target.setPort(route->port);
    }
    QNetworkRequest request(target);
    request.setTransferTimeout(timeoutMs);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    if (hasBody)
        request.setRawHeader("Content-Type", "application/json");
    request.setRawHeader("Accept", "application/json");
    if (route) {
        request.setRawHeader("Host", address.host().toUtf8());
        request.setPeerVerifyName(address.host());
        QSslConfiguration configuration = request.sslConfiguration();
        configuration.addCaCertificates(route->trustedCertificates);
        configuration.setPeerVerifyMode(QSslSocket::VerifyPeer);
        request.setSslConfiguration(configuration);
    }
    return request;
}

HeskReply heskReplyOf(QNetworkReply& reply, bool tooLarge)
{
    HeskReply result;
    const QVariant status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (tooLarge) {
        result.transportError = localizedString("The server's answer was too large.", "Cloud reply over its limit");
        return result;
    }
    // An HTTP answer is judged by its status and body, whatever Qt calls its status.
    if (!status.isValid()) {
        result.transportError = reply.errorString();
        return result;
    }
    result.status = status.toInt();
    result.mimeType
        = reply.header(QNetworkRequest::ContentTypeHeader).toString().section(QLatin1Char(';'), 0, 0).trimmed();
    result.body = reply.read(HeskTransport::replyLimit + 1);
    return result;
}

} // namespace

QNetworkAccessManager& HeskTransport::network()
{
    static QNetworkAccessManager* manager = new QNetworkAccessManager;
    return *manager;
}

void HeskTransport::setTestRoute(std::optional<HeskTestRoute> route)
{
    heskTestRoute() = std::move(route);
    // Connections and TLS sessions of another route are not reused.
    network().clearConnectionCache();
    network().clearAccessCache();
}

void HeskTransport::send(
    const QUrl& address, std::optional<QByteArray> jsonBody, int timeoutMs, std::function<void(const HeskReply&)> done)
{
    const QNetworkRequest request = heskRequestFor(address, jsonBody.has_value(), timeoutMs);
    QNetworkReply* reply = jsonBody ? network().post(request, *jsonBody) : network().get(request);
    auto tooLarge = std::make_shared<bool>(false);
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [reply, tooLarge](qint64 received, qint64 total) {
        if (received > replyLimit || total > replyLimit) {
            *tooLarge = true;
            reply->abort();
        }
    });
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, tooLarge, done = std::move(done)] {
        const HeskReply result = heskReplyOf(*reply, *tooLarge);
        reply->deleteLater();
        done(result);
    });
}
