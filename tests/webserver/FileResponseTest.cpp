#include "webserver/FileResponse.h"
#include "webserver/HTTPHandler.h"
#include "tests/webserver/WebServerSupport.h"

#include <QTemporaryDir>

#include <unistd.h>

#include <limits>

#include <gtest/gtest.h>

using namespace webserversupport;

namespace {

// Takes each piece at once and keeps how the answer ended.
struct PieceConnection final : HTTPConnection {
    QByteArray delivered;
    std::vector<QByteArray> pieces;
    std::optional<bool> endedKeepingAlive;
    bool refuses = false;
    void deliver(QByteArray bytes, bool) override { delivered = std::move(bytes); }
    void expireAfter(std::chrono::milliseconds, std::function<void()>) override { }
    // Every other piece goes out later, as a full socket makes it.
    std::function<void(bool)> later;
    Write write(QByteArray bytes, std::function<void(bool)> written) override
    {
        if (refuses)
            return Write::failed;
        pieces.push_back(std::move(bytes));
        if (pieces.size() % 2 == 0)
            return Write::done;
        later = std::move(written);
        return Write::pending;
    }
    // Lets the waiting pieces out, as the socket would.
    void drain()
    {
        while (later)
            std::exchange(later, nullptr)(true);
    }
    void endStream(bool keepAlive) override { endedKeepingAlive = keepAlive; }
};

// Takes the bytes after the first piece from the file itself, 40000 at a time, every other time once the socket
// would take more; stops sending from the file at `unsupportedFrom`; with `shortenTo` the file is cut at its
// first send.
struct FileConnection final : HTTPConnection {
    QByteArray delivered;
    QByteArray body;
    std::optional<bool> endedKeepingAlive;
    qint64 unsupportedFrom = std::numeric_limits<qint64>::max();
    QString path;
    std::optional<qint64> shortenTo;
    int fileWrites = 0;
    std::function<void(bool)> later;
    void deliver(QByteArray bytes, bool) override { delivered = std::move(bytes); }
    void expireAfter(std::chrono::milliseconds, std::function<void()>) override { }
    Write write(QByteArray bytes, std::function<void(bool)>) override
    {
        body += bytes;
        return Write::done;
    }
    FileWrite writeFile(int descriptor, qint64& offset, qint64 end, std::function<void(bool)> writable) override
    {
        if (offset >= unsupportedFrom)
            return FileWrite::unsupported;
        if (shortenTo && fileWrites == 0)
            QFile(path).resize(*shortenTo);
        ++fileWrites;
        QByteArray piece(std::min<qint64>(40000, end - offset), Qt::Uninitialized);
        const ssize_t got = ::pread(descriptor, piece.data(), std::size_t(piece.size()), off_t(offset));
        if (got <= 0)
            return FileWrite::fileEnded;
        body += piece.left(got);
        offset += got;
        if (offset == end)
            return FileWrite::sent;
        later = std::move(writable);
        return FileWrite::pending;
    }
    void drain()
    {
        while (later)
            std::exchange(later, nullptr)(true);
    }
    void endStream(bool keepAlive) override { endedKeepingAlive = keepAlive; }
};

struct Sent {
    std::shared_ptr<PieceConnection> connection = std::make_shared<PieceConnection>();
    Reply reply;
};

Sent sendThrough(const QString& path, FileKind kind, bool keepAlive, bool deleteAfterSending, bool refuses = false)
{
    Sent sent;
    sent.connection->refuses = refuses;
    const auto deliver = [connection = sent.connection](
                             QByteArray bytes, bool keepAlive) { connection->deliver(std::move(bytes), keepAlive); };
    auto response = std::make_shared<ServerResponse>(deliver, nullptr);
    FileResponse::sendFile({ sent.connection, response, keepAlive }, path, kind, deleteAfterSending);
    sent.connection->drain();
    QByteArray all = sent.connection->delivered;
    for (const QByteArray& piece : sent.connection->pieces)
        all += piece;
    sent.reply = Reply::parse(all);
    return sent;
}

QString patternedFile(QTemporaryDir& folder, const QString& name, qsizetype size)
{
    QFile file(folder.filePath(name));
    file.open(QIODevice::WriteOnly);
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype at = 0; at < size; ++at)
        bytes[at] = char(at * 7);
    file.write(bytes);
    return file.fileName();
}

} // namespace

// The file in chunks of 32768 bytes, the head with the first; the whole size announced; the kind's type.
TEST(FileResponse, sendsAFileInChunksWithItsLengthAndType)
{
    QTemporaryDir folder;
    struct Case {
        qsizetype size;
        std::size_t pieces;
    };
    for (const Case& entry : std::vector<Case> { { 0, 1 }, { 32768, 1 }, { 32769, 2 }, { 100000, 4 } }) {
        SCOPED_TRACE(entry.size);
        const QString path = patternedFile(folder, QStringLiteral("f%1").arg(entry.size), entry.size);
        const Sent sent = sendThrough(path, FileKind::segment, true, false);
        EXPECT_EQ(sent.connection->pieces.size(), entry.pieces);
        EXPECT_EQ(sent.reply.status, 200);
        EXPECT_EQ(sent.reply.field("Content-Length"), QByteArray::number(entry.size));
        EXPECT_EQ(sent.reply.field("Content-Type"), QByteArray("video/iso.segment"));
        EXPECT_EQ(sent.reply.field("Connection"), QByteArray()) << "a keep-alive request stays open";
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        EXPECT_EQ(sent.reply.body, file.readAll());
        EXPECT_EQ(sent.connection->endedKeepingAlive, true);
        EXPECT_TRUE(QFileInfo::exists(path)) << "a segment stays";
    }
}

// A movie goes once it was sent, and closes a connection that was not kept alive; a file that cannot be opened
// is a 500; a connection that went away ends the sending without an answer.
TEST(FileResponse, deletesClosesAndFails)
{
    QTemporaryDir folder;
    const QString movie = patternedFile(folder, QStringLiteral("movie.mov"), 50000);
    const Sent sent = sendThrough(movie, FileKind::movie, false, true);
    EXPECT_EQ(sent.reply.field("Content-Type"), QByteArray("video/quicktime"));
    EXPECT_EQ(sent.reply.field("Connection"), QByteArray("close"));
    EXPECT_EQ(sent.connection->endedKeepingAlive, false);
    EXPECT_FALSE(QFileInfo::exists(movie));

    LogCapture log;
    const Sent missing = sendThrough(folder.filePath(QStringLiteral("gone.mp4")), FileKind::segment, true, false);
    EXPECT_EQ(missing.reply.status, 500);
    EXPECT_TRUE(missing.connection->pieces.empty());
    EXPECT_TRUE(log.all().contains(QStringLiteral("Send failure ")));

    const QString kept = patternedFile(folder, QStringLiteral("kept.mov"), 50000);
    const Sent refused = sendThrough(kept, FileKind::movie, true, true, true);
    EXPECT_FALSE(refused.connection->endedKeepingAlive);
    EXPECT_TRUE(refused.connection->delivered.isEmpty());
    EXPECT_TRUE(QFileInfo::exists(kept)) << "a movie not sent is not deleted";
    EXPECT_TRUE(log.all().contains(QStringLiteral("Send error ")));
}

// Past the first piece the bytes go from the file to the socket; a connection that cannot go on that way goes on
// with pieces read from where it stopped; a file cut short after its head went out ends the connection.
TEST(FileResponse, sendsStraightFromTheFileWhereTheConnectionCan)
{
    QTemporaryDir folder;
    const QString path = patternedFile(folder, QStringLiteral("big.mov"), 300001);
    QFile original(path);
    original.open(QIODevice::ReadOnly);
    const QByteArray whole = original.readAll();
    struct Case {
        const char* name;
        qint64 unsupportedFrom;
        bool sendsFromFile;
    };
    for (const Case& entry : std::vector<Case> { { "all from the file", std::numeric_limits<qint64>::max(), true },
             { "from the file, then pieces", 112768, true }, { "pieces only", 0, false } }) {
        SCOPED_TRACE(entry.name);
        auto connection = std::make_shared<FileConnection>();
        connection->unsupportedFrom = entry.unsupportedFrom;
        auto response = std::make_shared<ServerResponse>(
            [connection](QByteArray bytes, bool keepAlive) { connection->deliver(std::move(bytes), keepAlive); }, nullptr);
        FileResponse::sendFile({ connection, response, true }, path, FileKind::movie, false);
        connection->drain();
        const Reply reply = Reply::parse(connection->body);
        EXPECT_EQ(reply.status, 200);
        EXPECT_EQ(reply.field("Content-Length"), QByteArray::number(whole.size()));
        EXPECT_EQ(reply.body, whole);
        EXPECT_EQ(connection->fileWrites > 0, entry.sendsFromFile);
        EXPECT_EQ(connection->endedKeepingAlive, true);
    }

    LogCapture log;
    auto cut = std::make_shared<FileConnection>();
    cut->path = patternedFile(folder, QStringLiteral("cut.mov"), 300001);
    cut->shortenTo = 100000;
    auto response = std::make_shared<ServerResponse>(
        [cut](QByteArray bytes, bool keepAlive) { cut->deliver(std::move(bytes), keepAlive); }, nullptr);
    FileResponse::sendFile({ cut, response, true }, cut->path, FileKind::movie, true);
    cut->drain();
    EXPECT_EQ(Reply::parse(cut->body).body.size(), 100000) << "sent up to the cut";
    EXPECT_EQ(cut->endedKeepingAlive, false);
    EXPECT_TRUE(log.all().contains(QStringLiteral("the file ended early")));
    EXPECT_TRUE(QFileInfo::exists(cut->path)) << "a movie not sent whole is not deleted";
}
