#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

class HTTPConnection;
class ServerResponse;

// What a file answer is sent as.
enum class FileKind { playlist, mp4, segment, json, movie };

// Where a file answer goes: the request's response and connection, and whether the connection stays open after
// it. Copied into the completions that answer later (a segment once written, a movie once exported).
struct FileAnswer {
    std::shared_ptr<HTTPConnection> connection;
    std::shared_ptr<ServerResponse> response;
    bool keepAlive = false;
};

// Sends a file as the body of an answer without holding it in memory: the head with the first chunk, the rest
// straight from the file to the socket where the connection can (HTTPConnection::writeFile), else read in chunks,
// each read once the connection took the one before, so a slow peer slows the reading down. Any thread.
class FileResponse {
public:
    static constexpr qint64 chunkBytes = 32768;

    static QByteArray contentType(FileKind kind);
    // A file that cannot be opened is answered 500 ("Send failure "); a read or write failure closes the
    // connection after a 500 when nothing was sent yet ("Send error "). With `deleteAfterSending` the file goes
    // once the whole answer is out.
    static void sendFile(const FileAnswer& answer, const QString& path, FileKind kind, bool deleteAfterSending);
};
