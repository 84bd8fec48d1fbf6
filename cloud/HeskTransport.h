#pragma once

#include <QByteArray>
#include <QList>
#include <QNetworkRequest>
#include <QPointer>
#include <QSslCertificate>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

class QIODevice;
class QNetworkAccessManager;
class QNetworkReply;

// What came back for one request of the team service.
struct HeskReply {
    // Set when no HTTP answer came (connection, TLS, time-out, a reply over the size limit).
    std::optional<QString> transportError;
    // The request was stopped by its caller (the transport error is then its description).
    bool cancelled = false;
    // The answer passed the request's reply limit (the transport error says so).
    bool tooLarge = false;
    // The HTTP status of an answer.
    std::optional<int> status;
    // The media type of the answer without its parameters ("application/json").
    QString mimeType;
    QByteArray body;
};

// Where a test serves the team service: every address goes to 127.0.0.1 at `port` with `scheme`, keeping the
// host name it was formed for in the "Host" header and, over TLS, as the name the certificate must carry.
struct HeskTestRoute {
    QString scheme;
    quint16 port = 0;
    // Trusted in addition to the system's authorities.
    QList<QSslCertificate> trustedCertificates;
};

// A call with headers of its own: "Accept" is always "application/json", "Content-Type" is set as given.
struct HeskRequest {
    QUrl address;
    QByteArray contentType = "application/json";
    // Further headers, in order. They carry the token: never logged.
    QList<std::pair<QByteArray, QByteArray>> headers;
    // Without bytes moving for this long the call fails.
    int timeoutMs = 60 * 1000;
    // The longest answer read; a longer one fails the call.
    qint64 replyLimit = 16 * 1024 * 1024;
};

// What a download into a file ended with.
struct HeskDownloadResult {
    // A transport, file or size failure, as a message; none when the file is complete.
    std::optional<QString> error;
    // Stopped by its caller.
    bool cancelled = false;
    // Set when the answer's status was not one that delivers the file (200, or 206 for the rest): nothing of
    // its body was stored.
    std::optional<int> refusedStatus;
    // Bytes in the file now, also after a failure (what a later resume asks the rest of).
    qint64 size = 0;
};

// A streamed transfer under way; the caller stops it with `cancel`, after which it still answers once (cancelled).
class HeskUploadTask {
public:
    // A transfer on the main thread's network.
    explicit HeskUploadTask(QNetworkReply* reply);
    // One whose reply lives elsewhere: `cancel` runs the given stop.
    explicit HeskUploadTask(std::function<void()> stop);
    void cancel();

private:
    std::function<void()> m_stop;
};

// The HTTP client of the team service: JSON requests with a time-out and TLS verification always on, replies
// read up to a bounded size, each request answered exactly once on the main thread. Main thread only.
class HeskTransport {
public:
    static constexpr qint64 replyLimit = 16 * 1024 * 1024;

    // A GET (no body) or a POST of a JSON body; `done` runs once on the main thread.
    static void send(const QUrl& address, std::optional<QByteArray> jsonBody, int timeoutMs,
        std::function<void(const HeskReply&)> done);

    // A POST of `body` with the request's headers; `done` runs once on the main thread.
    static void post(const HeskRequest& request, const QByteArray& body, std::function<void(const HeskReply&)> done);
    // A POST whose body is read from `body` (open, at the first byte to send, without a parent) as it goes, `size`
    // bytes in all; the device is the task's from now on. It runs on a thread of its own (cloud/HeskStreamTransfer),
    // so that its pace never waits on the main thread's turns. `progress` gets the body bytes sent so far, at
    // most once per turn of the main thread, on the main thread.
    static std::shared_ptr<HeskUploadTask> stream(const HeskRequest& request, std::unique_ptr<QIODevice> body,
        qint64 size, std::function<void(qint64 sent)> progress, std::function<void(const HeskReply&)> done);

    // The largest download taken when the server announces no length.
    static constexpr qint64 downloadLimit = qint64(64) * 1024 * 1024 * 1024;
    // A GET of `address` whose body is written into the file at `path` as it arrives. With `offset` above 0 it
    // asks for the rest ("Range"): a 206 answer is appended after the first `offset` bytes, a 200 one replaces
    // the file. Any other status stores nothing. A body past its announced length (or `downloadLimit`) fails.
    // `progress` gets the bytes in the file and the whole size (-1 when unknown); both callbacks on the main thread.
    static std::shared_ptr<HeskUploadTask> download(const QUrl& address, const QString& path, qint64 offset,
        std::function<void(qint64 received, qint64 total)> progress,
        std::function<void(const HeskDownloadResult&)> done);

    // Only code sets a route, never a setting: the team service is never reached elsewhere in a test.
    static void setTestRoute(std::optional<HeskTestRoute> route);

private:
    static QNetworkAccessManager& network();
    // A request of the team service as every call makes it (time-out, redirects, the test route).
    static QNetworkRequest request(const QUrl& address, const QByteArray& contentType, int timeoutMs);
    static void answerOnce(QNetworkReply* reply, qint64 limit, std::function<void(const HeskReply&)> done);
};
