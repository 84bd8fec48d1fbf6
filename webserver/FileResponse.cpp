#include "webserver/FileResponse.h"

#include "webserver/HTTPHandler.h"
#include "webserver/ServerResponse.h"
#include "services/Logging.h"

#include <QFile>

namespace {

const QString fileCategory = QStringLiteral("HTTPHandler");

// One file on its way: the next chunk is read in the completion of the previous write, on the connection's
// thread. The open file keeps its bytes readable when its name is removed meanwhile.
struct FileSend : std::enable_shared_from_this<FileSend> {
    FileAnswer answer;
    QFile file;
    qint64 size = 0;
    qint64 sent = 0;
    bool deleteAfterSending = false;
    // The bytes after the first piece go from the file to the socket directly until the connection says it cannot.
    bool fromFile = true;

    // The next chunk, or none (logged) when the file gives fewer bytes than it had.
    std::optional<QByteArray> readChunk()
    {
        const qint64 wanted = std::min(FileResponse::chunkBytes, size - sent);
        QByteArray chunk = file.read(wanted);
        if (chunk.size() != wanted) {
            logInternal(fileCategory, QStringLiteral("Send error ") + (file.error() != QFileDevice::NoError
                    ? file.errorString() : QStringLiteral("the file ended early")));
            return std::nullopt;
        }
        sent += chunk.size();
        return chunk;
    }

    void writeFailed()
    {
        logInternal(fileCategory, QStringLiteral("Send error ") + QStringLiteral("the connection closed"));
        file.close();
    }

    // Writes `bytes`, then chunk after chunk while the socket takes them at once; when one waits for the
    // socket, its completion goes on.
    void write(QByteArray bytes)
    {
        while (true) {
            const auto result = answer.connection->write(std::move(bytes), [self = shared_from_this()](bool written) {
                if (written)
                    self->writeNext();
                else
                    self->writeFailed();
            });
            if (result == HTTPConnection::Write::pending)
                return;
            if (result == HTTPConnection::Write::failed) {
                writeFailed();
                return;
            }
            if (fromFile && sent < size) {
                writeFromFile();
                return;
            }
            auto chunk = nextChunk();
            if (!chunk)
                return;
            bytes = std::move(*chunk);
        }
    }

    void writeNext()
    {
        if (fromFile && sent < size) {
            writeFromFile();
            return;
        }
        if (auto chunk = nextChunk())
            write(std::move(*chunk));
    }

    // The rest straight from the file while the connection can; a connection or file that cannot takes pieces
    // read from where the file stopped.
    void writeFromFile()
    {
        const auto result = answer.connection->writeFile(file.handle(), sent, size, [self = shared_from_this()](bool writable) {
            if (writable)
                self->writeNext();
            else
                self->writeFailed();
        });
        switch (result) {
        case HTTPConnection::FileWrite::sent:
            nextChunk();
            return;
        case HTTPConnection::FileWrite::pending:
            return;
        case HTTPConnection::FileWrite::failed:
            writeFailed();
            return;
        case HTTPConnection::FileWrite::fileEnded:
            logInternal(fileCategory, QStringLiteral("Send error ") + QStringLiteral("the file ended early"));
            file.close();
            answer.connection->endStream(false);
            return;
        case HTTPConnection::FileWrite::unsupported:
            fromFile = false;
            if (!file.seek(sent)) {
                logInternal(fileCategory, QStringLiteral("Send error ") + file.errorString());
                file.close();
                answer.connection->endStream(false);
                return;
            }
            writeNext();
            return;
        }
    }

    // The next chunk; none once the file is sent (the answer ended) or cannot be read (the connection closed).
    std::optional<QByteArray> nextChunk()
    {
        if (sent == size) {
            file.close();
            answer.connection->endStream(answer.keepAlive);
            if (deleteAfterSending)
                QFile::remove(file.fileName());
            return std::nullopt;
        }
        auto chunk = readChunk();
        if (!chunk) {
            file.close();
            answer.connection->endStream(false);
        }
        return chunk;
    }
};

} // namespace

QByteArray FileResponse::contentType(FileKind kind)
{
    switch (kind) {
    case FileKind::playlist: return QByteArrayLiteral("application/vnd.apple.mpegurl");
    case FileKind::mp4: return QByteArrayLiteral("video/mp4");
    case FileKind::segment: return QByteArrayLiteral("video/iso.segment");
    case FileKind::json: return QByteArrayLiteral("application/json");
    case FileKind::movie: return QByteArrayLiteral("video/quicktime");
    }
    return QByteArrayLiteral("application/octet-stream");
}

void FileResponse::sendFile(const FileAnswer& answer, const QString& path, FileKind kind, bool deleteAfterSending)
{
    if (!answer.connection || !answer.response)
        return;
    auto send = std::make_shared<FileSend>();
    send->answer = answer;
    send->deleteAfterSending = deleteAfterSending;
    send->file.setFileName(path);
    if (!send->file.open(QIODevice::ReadOnly)) {
        logInternal(fileCategory, QStringLiteral("Send failure ") + send->file.errorString());
        answer.response->sendStatus(500);
        return;
    }
    send->size = send->file.size();
    // The head leaves with the first chunk: a read failing before it is still a 500.
    std::optional<QByteArray> first = send->size > 0 ? send->readChunk() : QByteArray();
    if (!first) {
        answer.response->sendStatus(500);
        return;
    }
    answer.response->addHeader(QByteArrayLiteral("Content-Type"), contentType(kind));
    auto head = answer.response->takeStreamHead(send->size, answer.keepAlive);
    if (!head)
        return;
    head->append(*first);
    send->write(std::move(*head));
}
