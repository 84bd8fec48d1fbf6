#pragma once

#include <QByteArray>
#include <QList>
#include <QSslCertificate>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

class QNetworkAccessManager;

// What came back for one request of the team service.
struct HeskReply {
    // Set when no HTTP answer came (connection, TLS, time-out, a reply over the size limit).
    std::optional<QString> transportError;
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

// The HTTP client of the team service: JSON requests with a time-out and TLS verification always on, replies
// read up to a bounded size, each request answered exactly once on the main thread. Main thread only.
class HeskTransport {
public:
    static constexpr qint64 replyLimit = 16 * 1024 * 1024;

    // A GET (no body) or a POST of a JSON body; `done` runs once on the main thread.
    static void send(const QUrl& address, std::optional<QByteArray> jsonBody, int timeoutMs,
        std::function<void(const HeskReply&)> done);

    // Only code sets a route, never a setting: the team service is never reached elsewhere in a test.
    static void setTestRoute(std::optional<HeskTestRoute> route);

private:
    static QNetworkAccessManager& network();
};
