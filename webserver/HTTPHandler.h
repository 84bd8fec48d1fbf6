#pragma once

#include "webserver/IncomingMessage.h"
#include "webserver/RequestReader.h"
#include "webserver/ServerResponse.h"
#include "remote/RemoteHighlight.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class HLSLive;
class RemoteServers;
class StreamStores;

// The connection a request came on, as its handler sees it. Callable from any thread.
class HTTPConnection {
public:
    virtual ~HTTPConnection() = default;
    // Writes a response's bytes, then closes the connection or, with `keepAlive`, reads the peer's next request.
    virtual void deliver(QByteArray bytes, bool keepAlive) = 0;
    // Runs `expired` on the connection's thread once `timeout` has passed, or when the connection closes first,
    // unless the request was answered meanwhile.
    virtual void expireAfter(std::chrono::milliseconds timeout, std::function<void()> expired) = 0;
    // A streamed answer (FileResponse): writes the next piece of it. `done` when the socket took all of it at
    // once; `pending` when the rest goes out later, and `written` then runs on the connection's thread (false
    // when that fails); `failed` when the connection is closed or fails now.
    enum class Write { done, pending, failed };
    virtual Write write(QByteArray bytes, std::function<void(bool written)> written) = 0;
    // A streamed answer's bytes straight from an open file (no copy through memory): from `offset` up to `end`,
    // what the socket takes now, moving `offset` on. `sent` once at `end`; `pending` when the socket is full, and
    // `writable` runs on the connection's thread once it takes more (false when the connection failed);
    // `failed` when the connection is closed or fails; `fileEnded` when the file has fewer bytes than `end`;
    // `unsupported` where the connection (or the file) cannot, and the caller writes pieces it read instead.
    enum class FileWrite { sent, pending, failed, fileEnded, unsupported };
    virtual FileWrite writeFile(int /*descriptor*/, qint64& /*offset*/, qint64 /*end*/,
        std::function<void(bool writable)> /*writable*/)
    {
        return FileWrite::unsupported;
    }
    // Ends a streamed answer (any thread): a keep-alive connection reads its next request, any other closes.
    virtual void endStream(bool keepAlive) = 0;
};

// What the handlers share: the registered servers, the stream tables and how long a playlist request is held.
struct HTTPHandlerContext {
    std::shared_ptr<RemoteServers> remoteServers;
    std::shared_ptr<StreamStores> stores;
    std::chrono::milliseconds heldRequestTimeout { 30000 };
};

// Admission: a request is let in only with the shared secret of an accepted client of a registered server; any
// other request is a bare 403 that echoes nothing.
class HTTPHandlerSecret {
public:
    static std::optional<IncomingMessage> admit(RequestReader::Request request, const RemoteServers& servers);
    // The head alone, before any body is read: 0 when it is admitted, else 403.
    static int checkHead(const RequestHead& head, const RemoteServers& servers);
    // A reader that refuses a head without an admitted secret.
    static RequestReader reader(std::shared_ptr<RemoteServers> servers);
};

// Answers one admitted request: conditional requests, methods, the GET routes to the live stream of an angle and
// to the recorded highlights (an on-demand stream or one movie file, HTTPHandlerVod.cpp), and the POST routes
// (the companion apps' usage sessions, the "ping" action).
class HTTPHandler {
public:
    // What a GET path addresses.
    struct Route {
        bool live = false;
        QString angleText;
        std::optional<QString> etag;
        std::optional<HLSType> hlsType;
        std::int64_t index = 0;
        std::optional<std::vector<RemoteHighlight>> remoteHighlights;
    };

    HTTPHandler(std::shared_ptr<HTTPConnection> connection, HTTPHandlerContext context);

    // Every request the reader gives: its failure status, the admission, then the route.
    void handle(const RequestReader::Result& result);
    void routeRequest(const IncomingMessage& message);

    // The route of a GET of the message's project, or the status it is refused with.
    static std::optional<Route> routeOfGet(const IncomingMessage& message, int& failureStatus);
    // The highlights of an "X-Qorl-Highlights" value: Base64 of a keyed archive whose root is a list of highlight
    // records; none for anything else.
    static std::optional<std::vector<RemoteHighlight>> decodeHighlights(const QByteArray& value);

private:
    std::shared_ptr<ServerResponse> makeResponse(const IncomingMessage* message) const;
    void handleGet(const IncomingMessage& message, const std::shared_ptr<ServerResponse>& response);
    void handlePost(const IncomingMessage& message, ServerResponse& response);
    void handleLive(const QString& projectKey, const Route& route, const IncomingMessage& message,
        const std::shared_ptr<ServerResponse>& response);
    void handlePlaylist(const std::shared_ptr<HLSLive>& live, const IncomingMessage& message,
        const std::shared_ptr<ServerResponse>& response);
    void handleVod(const QString& projectKey, const Route& route, const IncomingMessage& message,
        const std::shared_ptr<ServerResponse>& response);
    void handleMovie(const Route& route, const QUuid& angle, std::vector<RemoteHighlight> highlights,
        const IncomingMessage& message, const std::shared_ptr<ServerResponse>& response);
    void handleSessionUpload(const QByteArray& body, ServerResponse& response);

    std::shared_ptr<HTTPConnection> m_connection;
    HTTPHandlerContext m_context;
};
