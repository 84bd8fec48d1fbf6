/*
 * Turns each result of a RequestReader into an answer: a reader's failure goes straight back, a
 * request without a matching shared secret gets 403, and the rest is routed by method. A GET is
 * first reduced to a Route, decided from the path, the headers and the matched server's angles,
 * and then passed to the live or the recorded-highlights handler. A POST is a usage session or a
 * JSON object with an action. Admission must come first, since it puts on the message the remote
 * server that GET routing reads.
 */
#include "webserver/HTTPHandler.h"

#include "webserver/RemoteServers.h"
#include "media/RecordingContainer.h"
#include "platform/KeyedUnarchiver.h"
#include "remote/RemoteRecordCoding.h"
#include "services/Logging.h"
#include "services/StringExtensions.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

const QString handlerCategory = QStringLiteral("HTTPHandler");
const QString postCategory = QStringLiteral("WebServer::HTTPHandler");

// Text that does not parse as a UUID arrives here as a null one, so null is refused before the
// list is searched.
bool isAngleOf(const RemoteServerEntry& server, const QUuid& angle)
{
    return !angle.isNull() && std::find(server.angles.begin(), server.angles.end(), angle) != server.angles.end();
}

QString upperUuidText(const QUuid& uuid)
{
    return uuid.toString(QUuid::WithoutBraces).toUpper();
}

} // namespace

std::optional<IncomingMessage> HTTPHandlerSecret::admit(RequestReader::Request request, const RemoteServers& servers)
{
    auto message = IncomingMessage::initWithHead(std::move(request.head));
    if (!message)
        return std::nullopt;
    auto server = RemoteServers::matching(*servers.list(), message->secret());
    if (!server)
        return std::nullopt;
    message->setRemoteServer(std::move(server));
    // The head was moved into the message above, so the method is read from there. The body of any
    // other method is dropped.
    if (message->header().method == "POST")
        message->buffer() = std::move(request.body);
    return message;
}

// A missing header and an unknown secret give the same 403. admit() matches the secret again once
// the whole request is read.
int HTTPHandlerSecret::checkHead(const RequestHead& head, const RemoteServers& servers)
{
    const auto secret = head.field("X-Qorl-Sharedsecret");
    return secret && RemoteServers::matching(*servers.list(), QString::fromUtf8(*secret)) ? 0 : 403;
}

RequestReader HTTPHandlerSecret::reader(std::shared_ptr<RemoteServers> servers)
{
    return RequestReader([servers = std::move(servers)](const RequestHead& head) { return checkHead(head, *servers); });
}

HTTPHandler::HTTPHandler(std::shared_ptr<HTTPConnection> connection, HTTPHandlerContext context)
    : m_connection(std::move(connection))
    , m_context(std::move(context))
{
}

std::shared_ptr<ServerResponse> HTTPHandler::makeResponse(const IncomingMessage* message) const
{
    // The closure holds the connection itself and not this handler, because a held playlist
    // request or a movie export may answer after the handler is gone.
    const auto deliver = [connection = m_connection](
                             QByteArray bytes, bool keepAlive) { connection->deliver(std::move(bytes), keepAlive); };
    return std::make_shared<ServerResponse>(deliver, message);
}

void HTTPHandler::handle(const RequestReader::Result& result)
{
    if (result.failureStatus || !result.request) {
        // A result with neither a failure status nor a request becomes 400.
        makeResponse(nullptr)->sendStatus(result.failureStatus ? result.failureStatus : 400);
        return;
    }
    const auto message = HTTPHandlerSecret::admit(*result.request, *m_context.remoteServers);
    if (!message) {
        makeResponse(nullptr)->sendStatus(403);
        return;
    }
    routeRequest(*message);
}

void HTTPHandler::routeRequest(const IncomingMessage& message)
{
    const auto response = makeResponse(&message);
    const RequestHead& head = message.header();
    if (head.field("If-None-Match") || head.field("If-Modified-Since")) {
        response->sendStatus(304);
        return;
    }
    // handlePost answers before it returns and so takes a plain reference; handleGet takes the
    // shared pointer, as its answer may come later from another thread.
    if (head.method == "POST")
        handlePost(message, *response);
    else if (head.method == "HEAD")
        response->sendStatus(501);
    else if (head.method == "GET")
        handleGet(message, response);
    else
        response->sendStatus(405);
}

std::optional<std::vector<RemoteHighlight>> HTTPHandler::decodeHighlights(const QByteArray& value)
{
    // With this option a single invalid character fails the decoding instead of being skipped.
    const auto bytes = QByteArray::fromBase64Encoding(value, QByteArray::AbortOnBase64DecodingErrors);
    if (!bytes || bytes.decoded.isEmpty())
        return std::nullopt;
    registerRemoteRecordClasses();
    const auto root = KeyedUnarchiver::unarchivedObject(bytes.decoded, remoteLinkClasses());
    if (!root || root->typeId() != QMetaType::QVariantList)
        return std::nullopt;
    std::vector<RemoteHighlight> highlights;
    // One item that is no highlight rejects the whole value, so a shortened list is never served.
    // An empty list passes and gives an empty vector, not none.
    for (const QVariant& item : root->toList()) {
        auto highlight = ArchivedRemoteHighlight::fromVariant(item);
        if (!highlight)
            return std::nullopt;
        highlights.push_back(std::move(*highlight));
    }
    return highlights;
}

std::optional<HTTPHandler::Route> HTTPHandler::routeOfGet(const IncomingMessage& message, int& failureStatus)
{
    const auto& server = message.remoteServer();
    if (!server || server->project.isNull()) {
        failureStatus = 404;
        return std::nullopt;
    }
    Route route;
    const QString path = message.path().toLower();
    const QStringList pieces = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    // Three pieces are project, angle or stream key, and file name. A 64-digit stream key fails
    // the length test of 36, so its UUID is null and the route is not live; its upper-case text
    // then stays in angleText, the form under which handleVod stores and finds streams.
    if (pieces.size() == 3) {
        route.etag = sha256Hex(path);
        route.angleText = pieces[1].toUpper();
        const QUuid angle = pieces[1].size() == 36 ? QUuid::fromString(pieces[1]) : QUuid();
        route.live = pieces[0] == server->project.toString(QUuid::WithoutBraces).toLower() && isAngleOf(*server, angle);
    } else {
        // At any other depth the header may choose the angle. One that is absent or names no angle
        // of this server falls back to the server's first angle; only a server without angles gets
        // 404. Such a route is never live.
        const auto named = message.header().field("X-Qorl-AngleUUID");
        if (named && isAngleOf(*server, QUuid::fromString(QString::fromUtf8(*named)))) {
            route.angleText = QString::fromUtf8(*named);
        } else if (!server->angles.empty()) {
            route.angleText = upperUuidText(server->angles.front());
        } else {
            failureStatus = 404;
            return std::nullopt;
        }
    }
    if (!route.live) {
        if (const auto header = message.header().field("X-Qorl-Highlights")) {
            // A value that does not decode is not refused here: the route just has no highlights,
            // and handleVod answers 400 where they are needed.
            if (auto highlights = decodeHighlights(*header)) {
                route.remoteHighlights = std::move(highlights);
                // Replaces the tag made from the path. The angle is part of it because handleMovie
                // names its cached file by this tag, and the same highlights of two angles are two
                // movies.
                route.etag = sha256Hex(QString::fromUtf8(*header) + QLatin1Char('-') + route.angleText);
            }
        }
    }
    const bool highlightsWithoutLive = route.remoteHighlights && !route.live;
    // Segments are named as the recording container names them ("init.mp4", "movie-<n>.mp4").
    const RecordingContainer& container = RecordingContainer::standard();
    // Keep this before the general segment test, which could otherwise take "init.mp4" for a
    // numbered segment and, without an index, leave it at -1.
    if (path.endsWith(container.segmentFileName(QStringLiteral("init")))) {
        route.hlsType = HLSType::fMP4Map;
        route.index = 0;
    } else if (path.endsWith(container.segmentFileName(QString()))) {
        route.hlsType = HLSType::fMP4;
        // Only a number the peer gave names a segment; anything else names none, which is answered 404.
        route.index = -1;
        // The number comes from the query, not from the file name: "movie-3.mp4?index=3" gives 3,
        // while "movie-3.mp4" alone stays at -1.
        if (const auto index = message.queryValue(QStringLiteral("index"))) {
            if (const auto number = parseDecimal(*index, false))
                route.index = *number;
        }
    } else if (path.endsWith(QLatin1String(".m3u8"))) {
        route.hlsType = HLSType::M3U8;
    } else if (path.endsWith(QLatin1String(".mov"))) {
        route.hlsType = HLSType::MOV;
    } else if (highlightsWithoutLive) {
        // With highlights given, a path needs no known ending: "/vod" asks for the playlist, any
        // other for the movie file.
        route.hlsType = path == QLatin1String("/vod") ? HLSType::M3U8 : HLSType::MOV;
    } else {
        // The peer's path, cut to a length a log line can hold.
        logInternal(handlerCategory, QStringLiteral("Unknown GET ") + message.path().left(256));
        failureStatus = 400;
        return std::nullopt;
    }
    // Every route returned has its hlsType set, and handleLive and handleVod dereference it
    // without a check. A new branch above must set it or return none.
    return route;
}

void HTTPHandler::handleGet(const IncomingMessage& message, const std::shared_ptr<ServerResponse>& response)
{
    int failure = 0;
    const auto route = routeOfGet(message, failure);
    if (!route) {
        response->sendStatus(failure);
        return;
    }
    response->addStandardHeaders();
    if (route->live)
        handleLive(upperUuidText(message.remoteServer()->project), *route, message, response);
    else
        handleVod(upperUuidText(message.remoteServer()->project), *route, message, response);
}

void HTTPHandler::handlePost(const IncomingMessage& message, ServerResponse& response)
{
    const auto& body = message.buffer();
    if (!body) {
        response.sendStatus(400);
        return;
    }
    // Tested before the JSON parsing, since a session's bytes are stored as they came and need not
    // be a JSON object.
    if (message.path() == QLatin1String("/sessions/")) {
        handleSessionUpload(*body, response);
        return;
    }
    const QJsonDocument document = QJsonDocument::fromJson(*body);
    const QJsonObject object = document.object();
    // all_of holds for an empty object, so "{}" is refused only by the missing action. One value
    // that is not text refuses the whole object: {"action":"ping","n":1} gets 404, not a pong.
    const bool onlyTexts = document.isObject()
        && std::all_of(object.begin(), object.end(), [](const auto& value) { return value.isString(); });
    if (!onlyTexts || !object.contains(QLatin1String("action"))) {
        logInternal(postCategory, QStringLiteral("POST with no action"));
        response.sendStatus(404);
        return;
    }
    const QString action = object.value(QLatin1String("action")).toString();
    if (action == QLatin1String("ping")) {
        response.sendJSON({ { QStringLiteral("result"), QStringLiteral("pong") } });
        return;
    }
    // The action is the peer's text: logged only in a bounded length.
    logInternal(postCategory, QStringLiteral("POST with unknown action: ") + action.left(64));
    response.sendStatus(404);
}
