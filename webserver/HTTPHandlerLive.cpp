// The live routes: an angle's media playlist with blocking reload, its initialization section and its parts, each
// part chosen by the first byte of the requested range.

#include "webserver/HLSLive.h"
#include "webserver/HTTPHandler.h"
#include "webserver/StreamStores.h"

#include <QFile>

#include <cstdio>

namespace {

const QByteArray playlistType = QByteArrayLiteral("application/vnd.apple.mpegurl");

// For the developer's console, as the companion apps' developers expect it; never a secret.
void printLine(const QString& line)
{
    std::fprintf(stdout, "%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

// The requested range when it is usable: first <= last and a length that 64 bits hold.
std::optional<std::pair<std::int64_t, std::int64_t>> usableRange(const IncomingMessage& message)
{
    const auto range = message.range();
    if (!range || range->first > range->second || range->second - range->first == INT64_MAX)
        return std::nullopt;
    return range;
}

void answerPlaylistRequest(const std::optional<QByteArray>& text, ServerResponse& response)
{
    if (!text) {
        response.sendStatus(404);
        return;
    }
    // One part answers its held requests in a row on one thread: their bytes are made once and shared.
    thread_local ServerResponse::Rendered last;
    response.addHeader(QByteArrayLiteral("Content-Type"), playlistType);
    response.sendBody(*text, last);
}

void sendRange(ServerResponse& response, const std::pair<std::int64_t, std::int64_t>& range, const QByteArray& type,
    const QByteArray& body)
{
    response.setStatus(206);
    response.setContentRange(std::uint64_t(range.first), std::uint64_t(range.second));
    response.addHeader(QByteArrayLiteral("Content-Type"), type);
    response.sendBody(body);
}

} // namespace

void HTTPHandler::handleLive(const QString& projectKey, const Route& route, const IncomingMessage& message,
    const std::shared_ptr<ServerResponse>& response)
{
    // A player asks for the playlist again and again, and for each part, on one kept-alive connection: a blocking
    // reload answered costs no end of stream and no new connection for the next one.
    response->setKeepAlive(message.header().keepAlive());
    std::shared_ptr<HLSLive> live;
    if (const auto angles = m_context.stores->hlsLive.get(projectKey)) {
        if (const auto found = angles->find(route.angleText); found != angles->end())
            live = found->second;
    }
    if (!live) {
        printLine(QStringLiteral("Not found: ") + projectKey + QLatin1Char(' ') + route.angleText);
        response->sendStatus(404);
        return;
    }
    if (*route.hlsType == HLSType::M3U8) {
        handlePlaylist(live, message, response);
        return;
    }
    if (*route.hlsType == HLSType::MOV) {
        response->sendStatus(400);
        return;
    }
    const auto range = usableRange(message);
    if (!range) {
        response->sendStatus(416);
        return;
    }
    const std::int64_t count = range->second - range->first + 1;
    const auto& store = *live->segmentationData();
    if (*route.hlsType == HLSType::fMP4Map) {
        // All of the section whatever the range asked for; its length is checked only off the start.
        if (range->first != 0 && store.initData().size() != count) {
            printLine(QStringLiteral("Incorrect data length"));
            response->sendStatus(416);
            return;
        }
        sendRange(*response, *range, "video/mp4", store.initData());
        return;
    }
    // The name is a number: no path of the peer's making reaches the file system.
    QFile file(store.partPath(range->first));
    QByteArray bytes;
    const bool read = !store.finished() && file.open(QIODevice::ReadOnly)
        && file.size() <= RequestReader::maximumBodyBytes * 4 && (bytes = file.readAll()).size() == file.size();
    if (!read) {
        printLine(QStringLiteral("Unable to generate part"));
        response->sendStatus(404);
        return;
    }
    if (bytes.size() != count) {
        printLine(QStringLiteral("Incorrect data length"));
        response->sendStatus(416);
        return;
    }
    sendRange(*response, *range, "video/iso.segment", bytes);
}

void HTTPHandler::handlePlaylist(
    const std::shared_ptr<HLSLive>& live, const IncomingMessage& message, const std::shared_ptr<ServerResponse>& response)
{
    std::optional<std::int64_t> msn;
    if (const auto value = message.queryValue(QStringLiteral("_HLS_msn")))
        msn = parseDecimal(*value);
    if (!msn) {
        if (const auto header = message.header().field("X-Qorl-Requiredmsn"))
            msn = parseDecimal(QString::fromUtf8(*header));
    }
    const bool skip = message.queryValue(QStringLiteral("_HLS_skip")) == QStringLiteral("YES");
    // The playlist changes with every part, its blocking reloads included; the parts themselves never change.
    response->setNoCache();
    std::uint64_t heldId = 0;
    // The answer's bytes go to the connection's strand; a part answering a hundred requests makes them once.
    const auto answer = live->request(
        msn, skip, [response](const std::optional<QByteArray>& text) { answerPlaylistRequest(text, *response); },
        &heldId);
    if (answer == HLSLive::Answer::refused) {
        response->sendStatus(400);
        return;
    }
    if (answer != HLSLive::Answer::held)
        return;
    // A held request ends with 404 after its time, unless a part or the stream's end answered it first.
    m_connection->expireAfter(m_context.heldRequestTimeout, [weak = std::weak_ptr<HLSLive>(live), heldId, response] {
        const auto stream = weak.lock();
        if (!stream || stream->removeHeldRequest(heldId))
            response->sendStatus(404);
    });
}
