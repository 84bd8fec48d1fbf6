#include "cloud/HeskTransport.h"

#include "services/LocalizedString.h"

#include <QFile>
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
    : m_reply(reply)
{
}

void HeskUploadTask::cancel()
{
    if (m_reply && m_reply->isRunning())
        m_reply->abort();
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
    QNetworkRequest networkRequest = heskRequestWithHeaders(request);
    networkRequest.setHeader(QNetworkRequest::ContentLengthHeader, size);
    QIODevice* device = body.release();
    QNetworkReply* reply = network().post(networkRequest, device);
    device->setParent(reply);
    QObject::connect(
        reply, &QNetworkReply::uploadProgress, reply, [progress = std::move(progress)](qint64 sent, qint64) {
            if (sent > 0)
                progress(sent);
        });
    answerOnce(reply, request.replyLimit, std::move(done));
    return std::make_shared<HeskUploadTask>(reply);
}

namespace {

// The state of one download: the file, what the answer announced, and the first failure.
struct HeskDownloadState {
    QFile file;
    qint64 offset = 0;
    qint64 total = -1;
    bool started = false;
    HeskDownloadResult result;
};

// Judges the answer's head once: where the body goes in the file and how long it may be. False stops the
// transfer (the reason is in the result).
bool heskStartDownload(QNetworkReply& reply, HeskDownloadState& state)
{
    state.started = true;
    const int status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const bool rest = status == 206 && state.offset > 0;
    if (status != 200 && !rest) {
        state.result.refusedStatus = status;
        return false;
    }
    if (rest) {
        // The rest must start where the file ends.
        const QString range = QString::fromLatin1(reply.rawHeader("Content-Range"));
        if (!range.startsWith(QLatin1String("bytes "))
            || range.mid(6).section(QLatin1Char('-'), 0, 0).toLongLong() != state.offset) {
            state.result.refusedStatus = status;
            return false;
        }
    } else {
        state.offset = 0;
    }
    if (!state.file.resize(state.offset) || !state.file.seek(state.offset)) {
        state.result.error = state.file.errorString();
        return false;
    }
    const QVariant length = reply.header(QNetworkRequest::ContentLengthHeader);
    state.total = length.isValid() ? state.offset + length.toLongLong() : -1;
    return true;
}

// Writes what has arrived; false stops the transfer (the reason is in the result).
bool heskStoreArrived(QNetworkReply& reply, HeskDownloadState& state)
{
    const qint64 limit = state.total >= 0 ? state.total : HeskTransport::downloadLimit;
    while (reply.bytesAvailable() > 0) {
        const QByteArray bytes = reply.read(256 * 1024);
        if (state.file.pos() + bytes.size() > limit) {
            state.result.error = localizedString(
                "The server sent more than the file's announced size.", "Cloud download over its length");
            return false;
        }
        if (state.file.write(bytes) != bytes.size()) {
            state.result.error = state.file.errorString();
            return false;
        }
    }
    return true;
}

} // namespace

std::shared_ptr<HeskUploadTask> HeskTransport::download(const QUrl& address, const QString& path, qint64 offset,
    std::function<void(qint64 received, qint64 total)> progress, std::function<void(const HeskDownloadResult&)> done)
{
    QNetworkRequest request = heskRequestFor(address, QByteArray(), 60 * 1000);
    auto state = std::make_shared<HeskDownloadState>();
    state->file.setFileName(path);
    state->offset = offset;
    if (!state->file.open(QIODevice::ReadWrite)) {
        state->result.error = state->file.errorString();
        QMetaObject::invokeMethod(
            &network(), [state, done = std::move(done)] { done(state->result); }, Qt::QueuedConnection);
        return std::make_shared<HeskUploadTask>(nullptr);
    }
    state->offset = std::min(offset, state->file.size());
    if (state->offset > 0)
        request.setRawHeader("Range", "bytes=" + QByteArray::number(state->offset) + "-");
    QNetworkReply* reply = network().get(request);
    // The body goes to the file as it comes: little of it waits in memory.
    reply->setReadBufferSize(1024 * 1024);
    auto failed = std::make_shared<bool>(false);
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, state, failed, progress = std::move(progress)] {
        if (*failed)
            return;
        if ((!state->started && !heskStartDownload(*reply, *state)) || !heskStoreArrived(*reply, *state)) {
            *failed = true;
            // Not from inside the reply's own signal.
            QMetaObject::invokeMethod(reply, &QNetworkReply::abort, Qt::QueuedConnection);
            return;
        }
        progress(state->file.pos(), state->total);
    });
    QObject::connect(
        reply, &QNetworkReply::finished, reply,
        [reply, state, failed, done = std::move(done)] {
            if (!*failed && reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid()) {
                if ((!state->started && !heskStartDownload(*reply, *state)) || !heskStoreArrived(*reply, *state))
                    *failed = true;
            }
            HeskDownloadResult result = state->result;
            if (!*failed) {
                if (reply->error() != QNetworkReply::NoError) {
                    result.cancelled = reply->error() == QNetworkReply::OperationCanceledError;
                    result.error = reply->errorString();
                } else if (state->total >= 0 && state->file.pos() != state->total) {
                    result.error = localizedString(
                        "The download ended before the whole file arrived.", "Cloud download cut short");
                }
            }
            if (!state->file.flush() && !result.error)
                result.error = state->file.errorString();
            result.size = state->file.size();
            state->file.close();
            reply->deleteLater();
            done(result);
        },
        Qt::QueuedConnection);
    return std::make_shared<HeskUploadTask>(reply);
}
