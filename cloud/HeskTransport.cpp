#include "cloud/HeskTransport.h"

#include "cloud/HeskStreamTransfer.h"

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

QNetworkRequest heskRequestFor(const QUrl& address, const QByteArray& contentType, int timeoutMs)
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
    if (!contentType.isEmpty())
        request.setRawHeader("Content-Type", contentType);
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

HeskReply heskReplyOf(QNetworkReply& reply, bool tooLarge, qint64 limit)
{
    HeskReply result;
    const QVariant status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (tooLarge) {
        result.tooLarge = true;
        result.transportError = localizedString("The server's answer was too large.", "Cloud reply over its limit");
        return result;
    }
    // An HTTP answer is judged by its status and body, whatever Qt calls its status.
    if (!status.isValid()) {
        result.cancelled = reply.error() == QNetworkReply::OperationCanceledError;
        result.transportError = reply.errorString();
        return result;
    }
    result.status = status.toInt();
    result.mimeType
        = reply.header(QNetworkRequest::ContentTypeHeader).toString().section(QLatin1Char(';'), 0, 0).trimmed();
    result.body = reply.read(limit + 1);
    return result;
}

} // namespace

QNetworkRequest HeskTransport::request(const QUrl& address, const QByteArray& contentType, int timeoutMs)
{
    return heskRequestFor(address, contentType, timeoutMs);
}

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

HeskUploadTask::HeskUploadTask(QNetworkReply* reply)
    : m_stop([reply = QPointer<QNetworkReply>(reply)] {
        if (reply && reply->isRunning())
            reply->abort();
    })
{
}

HeskUploadTask::HeskUploadTask(std::function<void()> stop)
    : m_stop(std::move(stop))
{
}

void HeskUploadTask::cancel()
{
    if (m_stop)
        m_stop();
}

void HeskTransport::answerOnce(QNetworkReply* reply, qint64 limit, std::function<void(const HeskReply&)> done)
{
    auto tooLarge = std::make_shared<bool>(false);
    QObject::connect(
        reply, &QNetworkReply::downloadProgress, reply, [reply, tooLarge, limit](qint64 received, qint64 total) {
            if (received > limit || total > limit) {
                *tooLarge = true;
                reply->abort();
            }
        });
    // Queued: an answer never runs inside the call that started or stopped its request.
    QObject::connect(
        reply, &QNetworkReply::finished, reply,
        [reply, tooLarge, limit, done = std::move(done)] {
            const HeskReply result = heskReplyOf(*reply, *tooLarge, limit);
            reply->deleteLater();
            done(result);
        },
        Qt::QueuedConnection);
}

void HeskTransport::send(
    const QUrl& address, std::optional<QByteArray> jsonBody, int timeoutMs, std::function<void(const HeskReply&)> done)
{
    const QNetworkRequest request
        = heskRequestFor(address, jsonBody ? QByteArray("application/json") : QByteArray(), timeoutMs);
    QNetworkReply* reply = jsonBody ? network().post(request, *jsonBody) : network().get(request);
    answerOnce(reply, replyLimit, std::move(done));
}

namespace {

QNetworkRequest heskRequestWithHeaders(const HeskRequest& call)
{
    QNetworkRequest request = heskRequestFor(call.address, call.contentType, call.timeoutMs);
    for (const auto& [name, value] : call.headers)
        request.setRawHeader(name, value);
    return request;
}

} // namespace

void HeskTransport::post(const HeskRequest& request, const QByteArray& body, std::function<void(const HeskReply&)> done)
{
    answerOnce(network().post(heskRequestWithHeaders(request), body), request.replyLimit, std::move(done));
}

std::shared_ptr<HeskUploadTask> HeskTransport::stream(const HeskRequest& request, std::unique_ptr<QIODevice> body,
    qint64 size, std::function<void(qint64 sent)> progress, std::function<void(const HeskReply&)> done)
{
    return HeskStreamTransfer::start(
        request, heskTestRoute(), std::move(body), size, std::move(progress), std::move(done));
}
