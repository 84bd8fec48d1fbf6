/*
 * Builds one HTTP answer, head and body in a single buffer, and hands it to the `Deliver` callback
 * once. Headers are collected first; a send method then writes the head, appends the body and
 * calls `end`. `m_didWriteHeader` and `m_didEnd`, guarded by `m_sendLock` in the send methods,
 * make the first answer win and later ones do nothing. A streamed answer takes only its head from
 * here, through `takeStreamHead`, and bypasses the callback.
 */
#include "webserver/ServerResponse.h"

#include "webserver/IncomingMessage.h"
#include "services/DateExtensions.h"
#include "services/SystemInformation.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <mutex>

namespace {

// The standard headers' two dates, formatted once a second (to the second, as they are written): formatting a
// date through the locale is most of a small answer's head, and a part answers a hundred held requests at once.
struct StandardDates {
    // No current time gives -1, so the first call formats the dates.
    qint64 second = -1;
    QByteArray now;
    QByteArray expires;
};

StandardDates standardDates()
{
    static std::mutex lock;
    static StandardDates made;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const qint64 second = now.toSecsSinceEpoch();
    std::lock_guard guard(lock);
    // Tested for any difference, not for a later second, so a clock set back also renews the
    // dates.
    if (made.second != second)
        made = { second, httpDateString(now).toLatin1(), httpDateString(now.addSecs(3600)).toLatin1() };
    return made;
}

} // namespace

ServerResponse::ServerResponse(Deliver deliver, const IncomingMessage* message)
    : m_deliver(std::move(deliver))
{
    // Without a message the secret stays unset, and `writeHeader` leaves its field out.
    if (message)
        m_secret = message->secret().toUtf8();
}

void ServerResponse::addStandardHeaders()
{
    const StandardDates dates = standardDates();
    const QByteArray& date = dates.now;
    // Ten fields are added here; the other four places suit a content type, the length,
    // `Connection` and the secret.
    m_headers.reserve(m_headers.size() + 14);
    addHeader(QByteArrayLiteral("Access-Control-Allow-Origin"), QByteArrayLiteral("*"));
    addHeader(QByteArrayLiteral("Access-Control-Allow-Methods"), QByteArrayLiteral("GET, HEAD, OPTIONS"));
    addHeader(QByteArrayLiteral("Access-Control-Expose-Headers"),
        QByteArrayLiteral("Accept-Ranges, Content-Encoding, Content-Length, Content-Range, Etag, Cache-Control, Expires"));
    addHeader(QByteArrayLiteral("Access-Control-Allow-Headers"),
        QByteArrayLiteral("Origin, X-Requested-With, Content-Type, Accept, Range, If-None-Match"));
    addHeader(QByteArrayLiteral("Date"), date);
    addHeader(QByteArrayLiteral("Last-Modified"), date);
    addHeader(QByteArrayLiteral("Server"), "Quorlane " + appVersionString().toUtf8());
    addHeader(QByteArrayLiteral("Accept-Ranges"), QByteArrayLiteral("bytes"));
    addHeader(QByteArrayLiteral("Cache-Control"), QByteArrayLiteral("public, max-age=3600"));
    // One hour ahead, in agreement with `max-age=3600` above.
    addHeader(QByteArrayLiteral("Expires"), dates.expires);
}

// Works on the headers present so far, so it belongs after `addStandardHeaders`, which adds both
// fields.
void ServerResponse::setNoCache()
{
    // In the standard field's place; a date to expire at means nothing then.
    std::erase_if(m_headers, [](const auto& field) { return field.first == QByteArrayLiteral("Expires"); });
    const auto found = std::find_if(m_headers.begin(), m_headers.end(),
        [](const auto& field) { return field.first == QByteArrayLiteral("Cache-Control"); });
    if (found != m_headers.end())
        found->second = QByteArrayLiteral("no-cache");
    else
        addHeader(QByteArrayLiteral("Cache-Control"), QByteArrayLiteral("no-cache"));
}

// `end` is inclusive: 0 and 499 with a total of 2000 give "bytes 0-499/2000". Without a total the
// range is taken to reach the end, which gives "bytes 0-499/500".
void ServerResponse::setContentRange(std::uint64_t start, std::uint64_t end, std::optional<std::uint64_t> total)
{
    const std::uint64_t size = total ? *total : end + 1;
    addHeader(QByteArrayLiteral("Content-Range"),
        "bytes " + QByteArray::number(start) + '-' + QByteArray::number(end) + '/' + QByteArray::number(size));
}

QByteArray ServerResponse::reasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 206: return "Partial Content";
    case 304: return "Not Modified";
    case 400: return "Bad Request";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 408: return "Request Timeout";
    case 413: return "Payload Too Large";
    case 416: return "Range Not Satisfiable";
    case 431: return "Request Header Fields Too Large";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    case 503: return "Service Unavailable";
    default: return "Unknown";
    }
}

// `contentLength` is what the client is told, `bodyLength` only what is reserved in the buffer.
// They differ for a stream, whose body never passes through here. Callers hold `m_sendLock`.
void ServerResponse::writeHeader(qsizetype contentLength, qsizetype bodyLength, bool closes)
{
    if (m_didWriteHeader)
        return;
    m_didWriteHeader = true;
    // The length frames the body; a response that does not keep its connection alive is the last on it.
    addHeader(QByteArrayLiteral("Content-Length"), QByteArray::number(contentLength));
    if (closes)
        addHeader(QByteArrayLiteral("Connection"), QByteArrayLiteral("close"));
    if (m_secret)
        addHeader(QByteArrayLiteral("X-Qorl-Sharedsecret"), *m_secret);
    // Head and body in one allocation: a part answers a hundred held requests at once.
    const QByteArray status = QByteArray::number(m_status);
    const QByteArray reason = reasonPhrase(m_status);
    // The 9 is "HTTP/1.1 " with its space, and the two 2s are the line ends after the reason and
    // after the last field. For 200 that makes 9 + 3 + 1 + 2 + 2 + 2 = 19 bytes before fields and
    // body.
    qsizetype size = 9 + status.size() + 1 + reason.size() + 2 + 2 + bodyLength;
    for (const auto& [name, value] : m_headers)
        size += name.size() + 2 + value.size() + 2;
    m_bytes.clear();
    m_bytes.reserve(size);
    m_bytes.append("HTTP/1.1 ").append(status).append(' ').append(reason).append("\r\n");
    for (const auto& [name, value] : m_headers)
        m_bytes.append(name).append(": ").append(value).append("\r\n");
    m_bytes.append("\r\n");
}

void ServerResponse::sendStatus(int status)
{
    std::lock_guard lock(m_sendLock);
    // Once a head is written its status stands.
    if (!m_didWriteHeader)
        m_status = status;
    writeHeader(0, 0, !m_keepAlive);
    end();
}

void ServerResponse::sendBody(const QByteArray& body)
{
    std::lock_guard lock(m_sendLock);
    if (m_didEnd)
        return;
    writeHeader(body.size(), body.size(), !m_keepAlive);
    m_bytes.append(body);
    end();
}

// Sends like the other `sendBody`, but reuses the finished bytes in `last` when this answer would
// come out identical. Everything that shapes the head is compared. With the standard headers the
// date is among them, so the bytes are reused only within the same second.
void ServerResponse::sendBody(const QByteArray& body, Rendered& last)
{
    std::lock_guard lock(m_sendLock);
    if (m_didEnd)
        return;
    // The body held in `last` keeps its buffer: the same address is the same bytes.
    const bool sameBody = last.body.size() == body.size()
        && (last.body.constData() == body.constData() || last.body == body);
    if (m_didWriteHeader || !sameBody || last.status != m_status || last.secret != m_secret
        || last.keepAlive != m_keepAlive || last.headers != m_headers) {
        // Copied before `writeHeader` adds the length, `Connection` and the secret; with those
        // included, the next answer's headers would never compare equal.
        auto headers = m_headers;
        writeHeader(body.size(), body.size(), !m_keepAlive);
        m_bytes.append(body);
        last = { m_status, std::move(headers), m_secret, m_keepAlive, body, m_bytes };
    } else {
        // Set by hand, because `writeHeader` is skipped.
        m_didWriteHeader = true;
        m_bytes = last.bytes;
    }
    end();
}

std::optional<QByteArray> ServerResponse::takeStreamHead(qint64 contentLength, bool keepAlive)
{
    std::lock_guard lock(m_sendLock);
    if (m_didEnd || m_didWriteHeader)
        return std::nullopt;
    writeHeader(contentLength, 0, !keepAlive);
    // Ended without calling `m_deliver`: the caller sends the head and the body itself, and later
    // sends find the answer finished.
    m_didEnd = true;
    return std::exchange(m_bytes, {});
}

void ServerResponse::sendJSON(const QVariantMap& object)
{
    {
        // The lock is released before `sendBody` takes it again. If another answer gets in
        // between, `sendBody` sees `m_didEnd` and drops this one.
        std::lock_guard lock(m_sendLock);
        if (m_didEnd)
            return;
        addHeader(QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json"));
    }
    sendBody(QJsonDocument(QJsonObject::fromVariantMap(object)).toJson(QJsonDocument::Compact));
}

// The send methods call this with `m_sendLock` held, so `m_deliver` runs under that lock and must
// not send on the same response.
void ServerResponse::end()
{
    if (m_didEnd)
        return;
    m_didEnd = true;
    if (m_deliver)
        m_deliver(std::exchange(m_bytes, {}), m_keepAlive);
}
