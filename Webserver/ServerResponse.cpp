/*
 * Builds one HTTP response in memory and hands it over whole through the deliver callback. Headers
 * collect in m_headers until a send method writes the head, adds any body and calls end(). The
 * flags m_didWriteHeader and m_didEnd make the first send win, and the send methods hold
 * m_sendLock while they test and set them.
 */
#include "Webserver/ServerResponse.h"

#include "Webserver/IncomingMessage.h"
#include "services/DateExtensions.h"
#include "services/SystemInformation.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>

#include <mutex>

namespace {

// The standard headers' two dates, formatted once a second (to the second, as they are written): formatting a
// date through the locale is most of a small answer's head, and a part answers a hundred held requests at once.
struct StandardDates {
    // No current time gives -1, so the first call always formats the dates.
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
    // The lock covers both the comparison and the copy returned, so a caller never sees one date
    // from an old second and one from a new.
    std::lock_guard guard(lock);
    if (made.second != second)
        made = { second, httpDateString(now).toLatin1(), httpDateString(now.addSecs(3600)).toLatin1() };
    return made;
}

} // namespace

// Without a message there is no secret, and writeHeader() leaves its header out.
ServerResponse::ServerResponse(Deliver deliver, const IncomingMessage* message)
    : m_deliver(std::move(deliver))
{
    if (message)
        m_secret = message->secret();
}

void ServerResponse::addStandardHeaders()
{
    const StandardDates dates = standardDates();
    const QByteArray& date = dates.now;
    addHeader("Access-Control-Allow-Origin", "*");
    addHeader("Access-Control-Allow-Methods", "GET, HEAD, OPTIONS");
    addHeader("Access-Control-Expose-Headers",
        "Accept-Ranges, Content-Encoding, Content-Length, Content-Range, Etag, Cache-Control, Expires");
    addHeader("Access-Control-Allow-Headers", "Origin, X-Requested-With, Content-Type, Accept, Range, If-None-Match");
    addHeader("Date", date);
    addHeader("Last-Modified", date);
    addHeader("Server", "Quorlane " + appVersionString().toUtf8());
    addHeader("Accept-Ranges", "bytes");
    addHeader("Cache-Control", "public, max-age=3600");
    addHeader("Expires", dates.expires);
}

// The end is inclusive, so an unknown total is taken as end + 1: start 0 and end 499 give "bytes
// 0-499/500".
void ServerResponse::setContentRange(std::uint64_t start, std::uint64_t end, std::optional<std::uint64_t> total)
{
    const std::uint64_t size = total ? *total : end + 1;
    addHeader("Content-Range",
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

// Called with m_sendLock held. Headers added after this point no longer reach m_bytes. A status of
// 404 begins the head with "HTTP/1.1 404 Not Found".
void ServerResponse::writeHeader(qsizetype contentLength)
{
    if (m_didWriteHeader)
        return;
    m_didWriteHeader = true;
    // The length frames the body; every response is the last of its connection.
    addHeader("Content-Length", QByteArray::number(contentLength));
    addHeader("Connection", "close");
    if (m_secret)
        addHeader("X-Qorl-Sharedsecret", m_secret->toUtf8());
    m_bytes = "HTTP/1.1 " + QByteArray::number(m_status) + ' ' + reasonPhrase(m_status) + "\r\n";
    for (const auto& [name, value] : m_headers)
        m_bytes += name + ": " + value + "\r\n";
    m_bytes += "\r\n";
}

// Once the head is written its status stands, and after a finished response this call changes
// nothing.
void ServerResponse::sendStatus(int status)
{
    std::lock_guard lock(m_sendLock);
    if (!m_didWriteHeader)
        m_status = status;
    writeHeader(0);
    end();
}

void ServerResponse::sendBody(const QByteArray& body)
{
    std::lock_guard lock(m_sendLock);
    if (m_didEnd)
        return;
    writeHeader(body.size());
    m_bytes += body;
    end();
}

// The inner block gives m_sendLock back before sendBody() takes it again. Should another send
// finish in between, sendBody() sees m_didEnd and drops this one.
void ServerResponse::sendJSON(const QVariantMap& object)
{
    {
        std::lock_guard lock(m_sendLock);
        if (m_didEnd)
            return;
        addHeader("Content-Type", "application/json");
    }
    sendBody(QJsonDocument(QJsonObject::fromVariantMap(object)).toJson(QJsonDocument::Compact));
}

// Also runs under the sender's lock, and so does m_deliver. The exchange moves the bytes out and
// leaves m_bytes empty.
void ServerResponse::end()
{
    if (m_didEnd)
        return;
    m_didEnd = true;
    if (m_deliver)
        m_deliver(std::exchange(m_bytes, {}));
}
