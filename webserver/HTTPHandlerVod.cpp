// The routes of the recorded highlights: an on-demand HLS stream of one angle (its playlist and segments) or one
// movie file of them; and the companion apps' usage sessions.

#include "webserver/FileResponse.h"
#include "webserver/HLSVod.h"
#include "webserver/HTTPHandler.h"
#include "webserver/HighlightCompilation.h"
#include "webserver/StreamStores.h"
#include "export/VideoExporter.h"
#include "platform/AtomicFile.h"
#include "platform/Dispatch.h"
#include "platform/Error.h"
#include "services/AnalyticsManager.h"
#include "services/Functions.h"
#include "services/Logging.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <mutex>

namespace {

const QByteArray vodPlaylistType = QByteArrayLiteral("application/vnd.apple.mpegurl");

// The largest usage session a companion app may hand over.
constexpr qsizetype maximumSessionBytes = 1024 * 1024;

void answerVodPlaylistRequest(bool ready, const std::weak_ptr<HLSVod>& weak, ServerResponse& response)
{
    const auto stream = weak.lock();
    if (!ready || !stream) {
        response.sendStatus(stream ? stream->failureStatus() : 404);
        return;
    }
    response.addHeader(QByteArrayLiteral("Content-Type"), vodPlaylistType);
    response.sendBody(stream->playlist());
}

// The movies this run wrote: the cache serves nothing else, whatever is found at a name.
std::mutex writtenMoviesMutex;
QSet<QString> writtenMovies;

bool wroteMovie(const QString& file)
{
    std::lock_guard lock(writtenMoviesMutex);
    return writtenMovies.contains(file);
}

void rememberMovie(const QString& file)
{
    std::lock_guard lock(writtenMoviesMutex);
    writtenMovies.insert(file);
}

} // namespace

void HTTPHandler::handleVod(const QString& projectKey, const Route& route, const IncomingMessage& message,
    const std::shared_ptr<ServerResponse>& response)
{
    const FileAnswer answer { m_connection, response, message.header().keepAlive() };
    const HLSType type = *route.hlsType;
    const bool segment = type == HLSType::fMP4 || type == HLSType::fMP4Map;
    if (segment) {
        // A prepared stream's segments need no highlights.
        const auto stream = m_context.stores->vodStream(projectKey, route.angleText);
        if (stream && stream->done()) {
            stream->handleSegmentRequest(type == HLSType::fMP4Map ? 0 : route.index, answer);
            return;
        }
    }
    if (!route.remoteHighlights || segment) {
        response->sendStatus(400);
        return;
    }
    std::vector<RemoteHighlight> highlights = *route.remoteHighlights;
    if (const int refused = HighlightCompilation::check(highlights)) {
        response->sendStatus(refused);
        return;
    }
    const auto& server = message.remoteServer();
    const QUuid angle = QUuid::fromString(route.angleText);
    if (angle.isNull() || std::find(server->angles.begin(), server->angles.end(), angle) == server->angles.end()) {
        response->sendStatus(404);
        return;
    }
    if (type == HLSType::MOV) {
        handleMovie(route, angle, std::move(highlights), message, response);
        return;
    }
    auto made = HLSVod::initForHighlights({ projectKey, m_context.remoteServers, server->server }, angle, std::move(highlights));
    if (!made) {
        response->sendStatus(500);
        return;
    }
    // The same angle and highlights are the same stream: a second request finds the first one's.
    const auto stream = m_context.stores->storeVodStream(projectKey, made->uuid().toUpper(), made);
    stream->handlePlaylistRequest([weak = std::weak_ptr<HLSVod>(stream), response](bool ready) {
        answerVodPlaylistRequest(ready, weak, *response);
    });
}

void HTTPHandler::handleMovie(const Route& route, const QUuid& angle, std::vector<RemoteHighlight> highlights,
    const IncomingMessage& message, const std::shared_ptr<ServerResponse>& response)
{
    const FileAnswer answer { m_connection, response, message.header().keepAlive() };
    // The name is a digest or a UUID of ours, never the peer's text.
    const QString name = route.etag.value_or(QUuid::createUuid().toString(QUuid::WithoutBraces));
    const QString folder = Functions::temporaryItemsURL(QStringLiteral("QorlWebServer"));
    if (folder.isEmpty()) {
        response->sendStatus(500);
        return;
    }
    const QString file = QDir(folder).filePath(name + QStringLiteral(".mov"));
    // Only a movie this run wrote is served again; anything else at the name is made anew.
    if (wroteMovie(file) && QFileInfo::exists(file)) {
        FileResponse::sendFile(answer, file, FileKind::movie, true);
        return;
    }
    runOnMain([servers = m_context.remoteServers, server = message.remoteServer()->server, angle,
                  highlights = std::move(highlights), file, answer]() mutable {
        HighlightCompilation::compile(*servers, server, angle, std::move(highlights),
            [file, answer](std::shared_ptr<Composition> composition, std::vector<RemoteHighlight>, int status) {
                if (!composition) {
                    answer.response->sendStatus(status == 400 ? 400 : 500);
                    return;
                }
                // A name of its own per export: two requests for one movie never write one file.
                const QString temporary = file + QLatin1Char('-') + Functions::randomString(16) + QStringLiteral(".tmp");
                auto exporter = VideoExporter::initWithComposition(std::move(composition));
                // The job is held by its own handler, which it drops after its last report.
                exporter->progressHandler = [exporter, file, temporary, answer](
                                                const VideoExporter::ErrorPointer& error, float progress) {
                    if (error) {
                        answer.response->sendStatus(500);
                        QFile::remove(temporary);
                        return;
                    }
                    if (progress < 1.0f)
                        return;
                    QFile::remove(file);
                    QFile moved(temporary);
                    if (!moved.rename(file)) {
                        logInternal(QStringLiteral("HTTPHandler"), QStringLiteral("Send failure ") + moved.errorString());
                        answer.response->sendStatus(500);
                        return;
                    }
                    rememberMovie(file);
                    FileResponse::sendFile(answer, file, FileKind::movie, true);
                };
                exporter->exportForStreaming(temporary);
            });
    });
}

void HTTPHandler::handleSessionUpload(const QByteArray& body, ServerResponse& response)
{
    if (body.size() > maximumSessionBytes) {
        response.sendStatus(413);
        return;
    }
    AnalyticsManager::createAnalyticsFolder();
    const auto folder = AnalyticsManager::analyticsFolderURL();
    if (!folder) {
        response.sendStatus(500);
        return;
    }
    // The name is ours: nothing of the request reaches the path.
    if (AtomicFile::write(QDir(*folder).filePath(QUuid::createUuid().toString(QUuid::WithoutBraces) + QLatin1Char('.')
                              + QLatin1String(AnalyticsManager::sessionExtension)),
            body)) {
        response.sendStatus(500);
        return;
    }
    response.sendStatus(200);
    // The companion's session goes out with those waiting, without holding this server thread.
    AnalyticsManager::limitWaitingSessions();
    AnalyticsManager::uploadSessionsInBackground();
}
