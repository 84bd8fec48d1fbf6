#pragma once

#include "webserver/HLSLive.h"
#include "webserver/RemoteServers.h"
#include "webserver/StreamStores.h"
#include "webserver/WebServer.h"
#include "capture/fMP4SegmentationData.h"
#include "tests/common/TestSupport.h"
#include "video/Angle.h"
#include "video/AngleVideo.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QHostAddress>
#include <QList>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <vector>

namespace webserversupport {

// The peer side of the remote link as the web server sees it: a project, its angles and accepted secrets.
struct FakeRemoteServer final : WebServerRemoteServer {
    QUuid project = QUuid::createUuid();
    std::vector<QUuid> angles;
    std::vector<QString> secrets;
    // The project's angle objects, for the recorded highlights.
    std::vector<std::shared_ptr<Angle>> angleObjects;
    bool recording = false;
    QUuid projectUuid() const override { return project; }
    std::vector<QUuid> angleUuids() const override { return angles; }
    std::vector<QString> acceptedSecrets() const override { return secrets; }
    std::shared_ptr<Angle> projectAngle(const QUuid& uuid) const override
    {
        for (const auto& angle : angleObjects)
            if (angle->uuid == uuid)
                return angle;
        return nullptr;
    }
    bool isRecording() const override { return recording; }
};

// The log lines written while it lives.
struct LogCapture {
    static std::mutex& linesMutex()
    {
        static std::mutex mutex;
        return mutex;
    }
    static QStringList& lines()
    {
        static QStringList written;
        return written;
    }
    static void capture(QtMsgType, const QMessageLogContext&, const QString& message)
    {
        std::lock_guard lock(linesMutex());
        lines().append(message);
    }
    QtMessageHandler previous = nullptr;
    LogCapture()
    {
        std::lock_guard lock(linesMutex());
        lines().clear();
        previous = qInstallMessageHandler(capture);
    }
    ~LogCapture() { qInstallMessageHandler(previous); }
    QString all() const
    {
        std::lock_guard lock(linesMutex());
        return lines().join(QLatin1Char('\n'));
    }
};

// A reply read off the wire: its status, its header fields in order and its body.
struct Reply {
    QByteArray raw;
    int status = 0;
    QByteArray statusLine;
    std::vector<std::pair<QByteArray, QByteArray>> fields;
    QByteArray body;

    QByteArray field(const QByteArray& name) const
    {
        for (const auto& entry : fields) {
            if (entry.first.compare(name, Qt::CaseInsensitive) == 0)
                return entry.second;
        }
        return {};
    }
    static Reply parse(const QByteArray& raw)
    {
        Reply reply;
        reply.raw = raw;
        const auto headEnd = raw.indexOf("\r\n\r\n");
        if (headEnd < 0)
            return reply;
        const QList<QByteArray> lines = raw.left(headEnd).split('\n');
        reply.statusLine = lines.front().trimmed();
        reply.status = reply.statusLine.split(' ').value(1).toInt();
        for (qsizetype line = 1; line < lines.size(); ++line) {
            const auto colon = lines[line].indexOf(':');
            reply.fields.emplace_back(lines[line].left(colon), lines[line].mid(colon + 1).trimmed());
        }
        reply.body = raw.mid(headEnd + 4);
        return reply;
    }
};

// Whether `raw` holds a whole reply that keeps its connection open (no "Connection: close"): its body is as long
// as its Content-Length says, and the server sends nothing more until the next request.
inline bool isWholeKeptAliveReply(const QByteArray& raw)
{
    const Reply reply = Reply::parse(raw);
    return reply.status != 0 && reply.field("Connection").compare("close", Qt::CaseInsensitive) != 0
        && reply.body.size() >= reply.field("Content-Length").toLongLong();
}

// A raw client on 127.0.0.1: sends its bytes and reads until the server closes, or until a reply that keeps the
// connection alive is whole (bounded).
class RawClient {
public:
    RawClient(quint16 port, const QByteArray& request)
    {
        m_socket.connectToHost(QHostAddress::LocalHost, port);
        if (m_socket.waitForConnected(scaledMs(10000))) {
            m_socket.write(request);
            m_socket.waitForBytesWritten(scaledMs(10000));
        }
    }
    Reply reply(int timeoutMs = 30000)
    {
        QDeadlineTimer deadline(scaledMs(timeoutMs));
        while (m_socket.state() == QAbstractSocket::ConnectedState && !deadline.hasExpired()
            && !isWholeKeptAliveReply(m_raw)) {
            m_socket.waitForReadyRead(50);
            m_raw += m_socket.readAll();
        }
        m_raw += m_socket.readAll();
        return Reply::parse(m_raw);
    }
    // The next request on the same connection; `reply` reads its answer.
    void send(const QByteArray& request)
    {
        m_raw.clear();
        m_socket.write(request);
        m_socket.waitForBytesWritten(scaledMs(10000));
    }
    bool connected() const { return m_socket.state() == QAbstractSocket::ConnectedState; }
    const QByteArray& raw() const { return m_raw; }
    // Whether anything arrived so far.
    bool hasBytes()
    {
        m_socket.waitForReadyRead(0);
        m_raw += m_socket.readAll();
        return !m_raw.isEmpty();
    }

private:
    QTcpSocket m_socket;
    QByteArray m_raw;
};

inline Reply exchange(quint16 port, const QByteArray& request)
{
    return RawClient(port, request).reply();
}

// A running server of the test's own with one registered fake server whose one angle is recorded live.
struct ServerFixture {
    QTemporaryDir folder;
    std::shared_ptr<StreamStores> stores = StreamStores::create();
    std::unique_ptr<WebServer> server = std::make_unique<WebServer>(stores);
    std::shared_ptr<FakeRemoteServer> remote = std::make_shared<FakeRemoteServer>();
    QString secret = QStringLiteral("Secret0123456789abcdefABCDEF0123");
    std::shared_ptr<Angle> angle = Angle::create(
        folder.path(), QStringLiteral("Angle 1"), QUuid::createUuid(), { AngleVideo::placeholder(0, 10, 0, 0) });
    std::shared_ptr<fMP4SegmentationData> store;
    std::shared_ptr<HLSLive> live;
    quint16 port = 0;

    explicit ServerFixture(qsizetype initBytes = 812)
    {
        remote->angles = { angle->uuid };
        remote->secrets = { QString(), secret };
        store = fMP4SegmentationData::initWithURL(
            QByteArray(initBytes, 'i'), folder.filePath(QStringLiteral("videos/capture-1.mov")));
        angle->videos().back()->segmentationData = store;
        live = stores->liveStream(remote->project, angle);
        server->registerRemoteServer(remote);
        port = server->boundPort().value_or(0);
    }
    // The path of the live angle, "/<project>/<angle>/<name>".
    QByteArray livePath(const QString& name, bool upper = false) const
    {
        const auto text = [upper](const QUuid& uuid) {
            const QString plain = uuid.toString(QUuid::WithoutBraces);
            return upper ? plain.toUpper() : plain.toLower();
        };
        return (QLatin1Char('/') + text(remote->project) + QLatin1Char('/') + text(angle->uuid) + QLatin1Char('/') + name)
            .toUtf8();
    }
    QByteArray get(const QByteArray& target, const QByteArray& fields = {}) const
    {
        return "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Qorl-Sharedsecret: " + secret.toUtf8() + "\r\n"
            + fields + "\r\n";
    }
    void addParts(int count, qsizetype size = 100)
    {
        for (int part = 0; part < count; ++part)
            store->appendSegment(QByteArray(size, char('a' + part % 26)), 1.0);
    }
};

} // namespace webserversupport
