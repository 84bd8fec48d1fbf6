#pragma once

#include <QByteArray>
#include <QString>
#include <QVariantMap>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

class IncomingMessage;

// The kind of file a request asks for.
enum class HLSType { M3U8, fMP4, fMP4Map, MOV };

// One HTTP/1.1 response: status and header fields in the order they were added, the request's shared secret
// echoed as the last field, then the body. The whole response goes to its connection in one piece, which then
// closes (companion apps open a connection per request) unless the response keeps it alive. The first send wins;
// a held request's answer and its time-out may race.
class ServerResponse {
public:
    // Takes the response's bytes once; the connection writes them, then closes or, with `keepAlive`, reads the
    // peer's next request.
    using Deliver = std::function<void(QByteArray bytes, bool keepAlive)>;

    ServerResponse(Deliver deliver, const IncomingMessage* message);

    int status() const { return m_status; }
    void setStatus(int status) { m_status = status; }
    const std::vector<std::pair<QByteArray, QByteArray>>& headers() const { return m_headers; }
    void addHeader(const QByteArray& name, const QByteArray& value) { m_headers.emplace_back(name, value); }

    void addStandardHeaders();
    // For an answer that changes from one request to the next (a live playlist): a cache between asks again each
    // time, in place of the standard hour.
    void setNoCache();
    // Whether the connection stays open for the peer's next request after this response (false: "Connection:
    // close" and the connection ends). Before anything is sent.
    void setKeepAlive(bool keepAlive) { m_keepAlive = keepAlive; }
    // "bytes <start>-<end>/<total>", the total end + 1 when none is given.
    void setContentRange(std::uint64_t start, std::uint64_t end, std::optional<std::uint64_t> total = std::nullopt);

    // Status only (the head written before keeps its status).
    void sendStatus(int status);
    void sendBody(const QByteArray& body);
    // The bytes of a response as `sendBody` made them, with what they were made of.
    struct Rendered {
        int status = 0;
        std::vector<std::pair<QByteArray, QByteArray>> headers;
        std::optional<QByteArray> secret;
        bool keepAlive = false;
        QByteArray body;
        QByteArray bytes;
    };
    // As `sendBody`, giving the bytes of `last` again when they were made of the same status, fields, secret and
    // body, else remembering the new ones there: the held playlist requests one part answers share one copy.
    void sendBody(const QByteArray& body, Rendered& last);
    void sendJSON(const QVariantMap& object);
    bool didEnd() const { return m_didEnd; }
    // The head of an answer whose `contentLength` bytes of body the caller streams itself; without "Connection:
    // close" for a keep-alive request. None when the response was sent already; it counts as sent afterwards.
    std::optional<QByteArray> takeStreamHead(qint64 contentLength, bool keepAlive);

    static QByteArray reasonPhrase(int status);

private:
    // The head, with room for `bodyLength` bytes of body after it.
    void writeHeader(qsizetype contentLength, qsizetype bodyLength, bool closes = true);
    void end();

    int m_status = 200;
    std::vector<std::pair<QByteArray, QByteArray>> m_headers;
    std::optional<QByteArray> m_secret;
    Deliver m_deliver;
    QByteArray m_bytes;
    bool m_keepAlive = false;
    bool m_didWriteHeader = false;
    bool m_didEnd = false;
    std::mutex m_sendLock;
};
