#pragma once

#include "webserver/HLSVod.h"
#include "webserver/StreamStores.h"
#include "webserver/WebServer.h"
#include "platform/KeyedArchiver.h"
#include "remote/RemoteRecordCoding.h"
#include "tests/webserver/WebServerSupport.h"
#include "tests/media/MediaFixtures.h"

#include <QImage>
#include <QProcess>

#include <atomic>
#include <thread>
#include <utility>
#include <vector>

namespace vodsupport {

using webserversupport::FakeRemoteServer;
using webserversupport::Reply;

// Highlights of `(start, end)` seconds, named by their place.
inline std::vector<RemoteHighlight> highlights(const std::vector<std::pair<double, double>>& times)
{
    std::vector<RemoteHighlight> list;
    for (const auto& [start, end] : times) {
        RemoteHighlight highlight;
        highlight.name = QStringLiteral("Highlight %1").arg(list.size() + 1);
        highlight.start = start;
        highlight.end = end;
        list.push_back(highlight);
    }
    return list;
}

// The "X-Qorl-Highlights" value of a list, as a companion app sends it.
inline QByteArray highlightsHeader(const std::vector<RemoteHighlight>& list)
{
    registerRemoteRecordClasses();
    return KeyedArchiver::archivedData(ArchivedRemoteHighlight::toVariant(list)).value().toBase64();
}

// A serving server whose one registered project has two recorded angles made by ffmpeg, each frame carrying its
// index (24 fps): the first 10 s with sound, the second 6 s without.
struct VodFixture {
    QTemporaryDir folder;
    std::shared_ptr<StreamStores> stores = StreamStores::create();
    std::unique_ptr<WebServer> server = std::make_unique<WebServer>(stores);
    std::shared_ptr<FakeRemoteServer> remote = std::make_shared<FakeRemoteServer>();
    QString secret = QStringLiteral("VodSecret0123456789abcdefABCDEF01");
    std::shared_ptr<Angle> first;
    std::shared_ptr<Angle> second;
    quint16 port = 0;

    VodFixture()
    {
        const QString withSound = MediaFixtures::indexedMp4WithAudio(10);
        const QString silent = MediaFixtures::indexedMp4(6, QSize(320, 240));
        if (!withSound.isEmpty() && !silent.isEmpty()) {
            first = Angle::create(
                folder.path(), QStringLiteral("Angle 1"), QUuid::createUuid(), { AngleVideo::open(withSound, 0, 0, 0) });
            second = Angle::create(
                folder.path(), QStringLiteral("Angle 2"), QUuid::createUuid(), { AngleVideo::open(silent, 0, 0, 0) });
            remote->angles = { first->uuid, second->uuid };
            remote->angleObjects = { first, second };
        }
        remote->secrets = { secret };
        server->registerRemoteServer(remote);
        port = server->boundPort().value_or(0);
    }
    QString projectKey() const { return StreamStores::key(remote->project); }
    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(port); }
    // The fields of a request for `list` of `angle`.
    QByteArray highlightFields(const std::shared_ptr<Angle>& angle, const std::vector<RemoteHighlight>& list) const
    {
        return "X-Qorl-AngleUUID: " + StreamStores::key(angle->uuid).toUtf8() + "\r\nX-Qorl-Highlights: "
            + highlightsHeader(list) + "\r\n";
    }
    // A request that closes its connection after the answer, unless `keepAlive`.
    QByteArray get(const QByteArray& target, const QByteArray& fields = {}, const QByteArray& version = "HTTP/1.1",
        bool keepAlive = false) const
    {
        return "GET " + target + " " + version + "\r\nHost: 127.0.0.1\r\nX-Qorl-Sharedsecret: " + secret.toUtf8()
            + "\r\n" + (keepAlive ? QByteArray() : QByteArray("Connection: close\r\n")) + fields + "\r\n";
    }
    // The request from a thread of its own, the main loop turning meanwhile: the highlights are compiled there.
    Reply exchange(const QByteArray& request) const
    {
        Reply reply;
        std::atomic<bool> done { false };
        std::thread client([&] {
            reply = webserversupport::exchange(port, request);
            done = true;
        });
        waitUntil([&] { return done.load(); }, 120000);
        client.join();
        return reply;
    }
    std::shared_ptr<HLSVod> stream(const QString& key) const { return stores->vodStream(projectKey(), key.toUpper()); }
    std::size_t streamCount() const
    {
        const auto streams = stores->hlsVod.get(projectKey());
        return streams ? streams->size() : 0;
    }
};

// The `-headers` option of ffmpeg and ffprobe for a request of `fields`.
inline QStringList headerOption(const VodFixture& fixture, const QByteArray& fields)
{
    return { QStringLiteral("-headers"),
        QStringLiteral("X-Qorl-Sharedsecret: %1\r\n").arg(fixture.secret) + QString::fromUtf8(fields) };
}

// The frame index of every picture ffmpeg decodes from `url`, at 320x240; empty when it fails.
inline std::vector<int> decodedFrameIndices(const QString& url, const QStringList& options, QString* diagnostics = nullptr)
{
    QProcess process;
    process.start(QStringLiteral("ffmpeg"),
        QStringList { "-v", "error", "-nostdin" } + options
            + QStringList { "-i", url, "-map", "0:v:0", "-fps_mode", "passthrough", "-s", "320x240", "-pix_fmt", "gray", "-f", "rawvideo", "-" });
    const bool finished = process.waitForFinished(scaledMs(120000));
    if (diagnostics)
        *diagnostics = QString::fromUtf8(process.readAllStandardError());
    if (!finished || process.exitCode() != 0)
        return {};
    const QByteArray pixels = process.readAllStandardOutput();
    constexpr int frameBytes = 320 * 240;
    std::vector<int> indices;
    for (qsizetype at = 0; at + frameBytes <= pixels.size(); at += frameBytes) {
        const QImage frame(reinterpret_cast<const uchar*>(pixels.constData() + at), 320, 240, 320, QImage::Format_Grayscale8);
        indices.push_back(MediaFixtures::frameIndex(frame));
    }
    return indices;
}

} // namespace vodsupport
