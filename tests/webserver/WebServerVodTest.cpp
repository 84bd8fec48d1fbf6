#include "webserver/HLSVod.h"
#include "webserver/VodTranscodeSlots.h"
#include "media/AssetWriter.h"
#include "platform/UserDefaults.h"
#include "services/AnalyticsManager.h"
#include "services/Functions.h"
#include "services/PreferenceIdentifier.h"
#include "services/StringExtensions.h"
#include "services/Preferences.h"
#include "tests/webserver/VodSupport.h"
#include "tests/capture/RecordingProbe.h"
#include "tests/common/ReportServer.h"

#include <QDir>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

using namespace vodsupport;

namespace {

// The analytics folder and everything in it, as a fresh start of each test.
void removeAnalyticsFolder()
{
    if (const auto folder = AnalyticsManager::analyticsFolderURL(); folder && !folder->isEmpty())
        QDir(*folder).removeRecursively();
}

const QByteArray sessionPingBody = R"({"action":"ping"})";

// The next reply of a connection that may stay open: read to the end of the body its length announces; what
// follows stays on the socket's property "pending" for the next one.
Reply readKeptAliveReply(QTcpSocket& socket)
{
    QByteArray raw = socket.property("pending").toByteArray();
    QDeadlineTimer deadline(scaledMs(30000));
    while (!deadline.hasExpired()) {
        const auto headEnd = raw.indexOf("\r\n\r\n");
        if (headEnd >= 0) {
            const qsizetype length = Reply::parse(raw.left(headEnd + 4)).field("Content-Length").toLongLong();
            if (raw.size() - headEnd - 4 >= length) {
                socket.setProperty("pending", raw.mid(headEnd + 4 + length));
                return Reply::parse(raw.left(headEnd + 4 + length));
            }
        }
        if (socket.state() != QAbstractSocket::ConnectedState)
            break;
        socket.waitForReadyRead(50);
        raw += socket.readAll();
    }
    return Reply::parse(raw);
}

QByteArray postTo(const VodFixture& fixture, const QByteArray& path, const QByteArray& body)
{
    return "POST " + path + " HTTP/1.1\r\nHost: x\r\nX-Qorl-Sharedsecret: " + fixture.secret.toUtf8()
        + "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

QByteArray fileContents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Highlights of an angle play as one VOD stream, made once for the same request; ffmpeg decodes each highlight's
// first frame from its place in the source; segments are served without the highlights, on a connection kept
// alive, and a number the stream does not have is a 404.
TEST(WebServerVod, highlightsPlayAsOneOnDemandStream)
{
    SKIP_WITHOUT_FFMPEG();
    VodFixture fixture;
    ASSERT_TRUE(fixture.first);
    const auto list = highlights({ { 1, 3 }, { 5, 6.5 }, { 8, 9 } });
    const QByteArray fields = fixture.highlightFields(fixture.first, list);
    const QString key = HLSVod::keyFor(fixture.first->uuid, list);
    const QString prefix = QLatin1Char('/') + fixture.projectKey() + QLatin1Char('/') + key + QLatin1Char('/');
    EXPECT_EQ(fixture.exchange(fixture.get(prefix.toUtf8() + "init.mp4")).status, 400) << "not prepared yet";

    const Reply playlist = fixture.exchange(fixture.get("/vod", fields));
    ASSERT_EQ(playlist.status, 200);
    EXPECT_EQ(playlist.field("Content-Type"), QByteArray("application/vnd.apple.mpegurl"));
    EXPECT_EQ(QString::fromUtf8(playlist.body),
        QStringLiteral("#EXTM3U\r\n#EXT-X-PLAYLIST-TYPE:VOD\r\n#EXT-X-TARGETDURATION:2\r\n#EXT-X-VERSION:9\r\n"
                       "#EXT-X-MAP:URI=\"%1init.mp4\"\r\n#EXTINF:2.0,\r\n%1movie-1.mp4?index=1\r\n#EXTINF:2.0,\r\n"
                       "%1movie-2.mp4?index=2\r\n#EXTINF:0.5,\r\n%1movie-3.mp4?index=3\r\n\r\n#EXT-X-ENDLIST\r\n")
            .arg(prefix));
    EXPECT_EQ(fixture.exchange(fixture.get("/vod", fields)).body, playlist.body);
    EXPECT_EQ(fixture.streamCount(), 1u) << "the same angle and highlights are one stream";
    const auto stream = fixture.stream(key);
    ASSERT_TRUE(stream);

    const QStringList options = headerOption(fixture, fields);
    QString diagnostics;
    const std::vector<int> frames = decodedFrameIndices(fixture.base() + QStringLiteral("/vod"), options, &diagnostics);
    ASSERT_EQ(frames.size(), 108u) << "4.5 s at 24 frames a second; ffmpeg said: " << diagnostics.toStdString();
    EXPECT_EQ(frames[0], 24);
    EXPECT_EQ(frames[47], 71);
    EXPECT_EQ(frames[48], 120);
    EXPECT_EQ(frames[84], 192);
    EXPECT_EQ(frames[107], 215);
    const auto probed = recordingprobe::probe(fixture.base() + QStringLiteral("/vod"), headerOption(fixture, fields));
    EXPECT_EQ(recordingprobe::stream(probed, QStringLiteral("audio")).value(QStringLiteral("codec_name")).toString(),
        QStringLiteral("aac"));
    ASSERT_TRUE(waitUntil([&] { return !stream->isTranscoding(); }, 120000)) << "the end of the transcoding";
    ASSERT_EQ(stream->partsAvailable(), 3);

    // Two segments on one connection, with no highlights.
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, fixture.port);
    ASSERT_TRUE(socket.waitForConnected(scaledMs(10000)));
    socket.write(fixture.get(prefix.toUtf8() + "init.mp4", {}, "HTTP/1.1", true));
    const Reply init = readKeptAliveReply(socket);
    EXPECT_EQ(init.status, 200);
    EXPECT_EQ(init.field("Content-Type"), QByteArray("video/iso.segment"));
    EXPECT_EQ(init.body, fileContents(QDir(stream->url()).filePath(QStringLiteral("0.mp4"))));
    socket.write(fixture.get(prefix.toUtf8() + "movie-2.mp4?index=2", {}, "HTTP/1.1", true));
    const Reply second = readKeptAliveReply(socket);
    EXPECT_EQ(second.status, 200);
    EXPECT_EQ(second.body, fileContents(QDir(stream->url()).filePath(QStringLiteral("2.mp4"))));
    // A segment far larger than the socket takes at once, read only after a while: it goes out from the file as
    // the peer takes it, whole, and the connection reads its next request after it.
    const QString large = QDir(stream->url()).filePath(QStringLiteral("3.mp4"));
    {
        QFile file(large);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QByteArray bytes(12 * 1024 * 1024, Qt::Uninitialized);
        for (qsizetype at = 0; at < bytes.size(); ++at)
            bytes[at] = char(at * 7 + at / 4099);
        ASSERT_EQ(file.write(bytes), bytes.size());
    }
    socket.write(fixture.get(prefix.toUtf8() + "movie-3.mp4?index=3", {}, "HTTP/1.1", true));
    ASSERT_TRUE(socket.waitForBytesWritten(scaledMs(10000)));
    QThread::msleep(300);
    const Reply third = readKeptAliveReply(socket);
    EXPECT_EQ(third.status, 200);
    EXPECT_TRUE(third.body == fileContents(large)) << "got " << third.body.size() << " bytes";
    socket.write(fixture.get(prefix.toUtf8() + "init.mp4", {}, "HTTP/1.1", true));
    EXPECT_EQ(readKeptAliveReply(socket).body, init.body);
    // HTTP/1.0 without keep-alive is closed after its file.
    auto plainOld = fixture.get(prefix.toUtf8() + "movie-1.mp4?index=1", {}, "HTTP/1.0", true);
    const Reply closed = fixture.exchange(plainOld);
    EXPECT_EQ(closed.status, 200);
    EXPECT_EQ(closed.field("Connection"), QByteArray("close"));

    for (const char* query : { "?index=abc", "?index=-1", "?index=4", "?index=99", "" })
        EXPECT_EQ(fixture.exchange(fixture.get(prefix.toUtf8() + "movie-1.mp4" + query)).status, 404) << query;
    auto wrong = fixture.get(prefix.toUtf8() + "init.mp4");
    wrong.replace(fixture.secret.toUtf8(), "not-the-secret");
    EXPECT_EQ(fixture.exchange(wrong).status, 403);
}

// Lists beyond the bounds are refused; highlights outside the angle are dropped, and a list of only those is a
// 400; the playlist of the second angle lists what is left.
TEST(WebServerVod, theHighlightsOfARequestAreBoundedAndCheckedAgainstTheAngle)
{
    SKIP_WITHOUT_FFMPEG();
    VodFixture fixture;
    ASSERT_TRUE(fixture.first);
    const auto long_ = highlights({ { 0, 5 * 3600 } });
    EXPECT_EQ(fixture.exchange(fixture.get("/vod", fixture.highlightFields(fixture.first, long_))).status, 413);
    const auto empty = highlights({ { 4, 4 } });
    EXPECT_EQ(fixture.exchange(fixture.get("/vod", fixture.highlightFields(fixture.first, empty))).status, 400);
    const auto outside = highlights({ { 20, 25 } });
    EXPECT_EQ(fixture.exchange(fixture.get("/vod", fixture.highlightFields(fixture.second, outside))).status, 400);
    const auto partly = highlights({ { 1, 2 }, { 5, 8 }, { 20, 25 } });
    const Reply kept = fixture.exchange(fixture.get("/vod", fixture.highlightFields(fixture.second, partly)));
    ASSERT_EQ(kept.status, 200);
    // 1 s, and the second that 5-8 keeps of an angle of 6 s.
    EXPECT_TRUE(kept.body.contains("#EXTINF:2.0,\r\n/")) << kept.body.constData();
    EXPECT_TRUE(kept.body.contains("movie-1.mp4?index=1\r\n\r\n#EXT-X-ENDLIST")) << kept.body.constData();
    const auto stream = fixture.stream(HLSVod::keyFor(fixture.second->uuid, partly));
    ASSERT_TRUE(stream);
    ASSERT_TRUE(waitUntil([&] { return !stream->isTranscoding(); }, 120000)) << "the end of the transcoding";
}

// A movie request gets one QuickTime file of the highlights, which is gone once sent; a file found at its cached
// name that this run did not write is not what it gets.
TEST(WebServerVod, aMovieOfTheHighlightsIsOneQuickTimeFile)
{
    SKIP_WITHOUT_FFMPEG();
    VodFixture fixture;
    ASSERT_TRUE(fixture.first);
    const auto list = highlights({ { 1, 2.5 }, { 4, 5.5 } });
    const QString etag = sha256Hex(QString::fromUtf8(highlightsHeader(list)) + QLatin1Char('-')
        + StreamStores::key(fixture.second->uuid));
    {
        QFile planted(QDir(Functions::temporaryItemsURL(QStringLiteral("QorlWebServer"))).filePath(etag + ".mov"));
        ASSERT_TRUE(planted.open(QIODevice::WriteOnly));
        planted.write("planted");
    }
    const Reply movie = fixture.exchange(fixture.get("/clip.mov", fixture.highlightFields(fixture.second, list)));
    ASSERT_EQ(movie.status, 200);
    EXPECT_EQ(movie.field("Content-Type"), QByteArray("video/quicktime"));
    EXPECT_EQ(movie.field("Content-Length"), QByteArray::number(movie.body.size()));
    EXPECT_NE(movie.body, QByteArray("planted"));
    QTemporaryDir folder;
    QFile file(folder.filePath(QStringLiteral("clip.mov")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(movie.body);
    file.close();
    const auto probed = recordingprobe::probe(file.fileName());
    const auto format = probed.value(QStringLiteral("format")).toObject();
    EXPECT_EQ(format.value(QStringLiteral("tags")).toObject().value(QStringLiteral("major_brand")).toString().trimmed(),
        QStringLiteral("qt"));
    // Copied, not encoded: the cuts move to the source's frames.
    EXPECT_NEAR(format.value(QStringLiteral("duration")).toString().toDouble(), 3.0, 0.2);
    const QDir cache(Functions::temporaryItemsURL(QStringLiteral("QorlWebServer")));
    EXPECT_TRUE(waitUntil([&] { return cache.entryList(QDir::Files).isEmpty(); })) << "the sent movie's removal";
}

// The tick drops a stream unused for five minutes with its folder; a project leaving while its stream is
// transcoding stops the transcoder and leaves no folder.
TEST(WebServerVod, unusedAndClosedStreamsGoWithTheirFolders)
{
    SKIP_WITHOUT_FFMPEG();
    VodFixture fixture;
    ASSERT_TRUE(fixture.first);
    const auto brief = highlights({ { 0, 1 } });
    ASSERT_EQ(fixture.exchange(fixture.get("/vod", fixture.highlightFields(fixture.second, brief))).status, 200);
    const auto unused = fixture.stream(HLSVod::keyFor(fixture.second->uuid, brief));
    ASSERT_TRUE(unused);
    ASSERT_TRUE(waitUntil([&] { return !unused->isTranscoding(); }, 120000)) << "the end of the short transcoding";
    const QDateTime used = unused->lastUsed();
    fixture.server->cleanUp(used.addSecs(WebServer::unusedStreamSeconds));
    EXPECT_EQ(fixture.streamCount(), 1u) << "used exactly five minutes ago";
    fixture.server->cleanUp(used.addSecs(WebServer::unusedStreamSeconds).addMSecs(1));
    EXPECT_EQ(fixture.streamCount(), 0u);
    EXPECT_FALSE(QFileInfo::exists(unused->url()));

    // 400 s of highlights: still transcoding when the project goes.
    const auto long_ = highlights(std::vector<std::pair<double, double>>(40, { 0, 10 }));
    ASSERT_EQ(fixture.exchange(fixture.get("/vod", fixture.highlightFields(fixture.first, long_))).status, 200);
    const auto busy = fixture.stream(HLSVod::keyFor(fixture.first->uuid, long_));
    ASSERT_TRUE(busy);
    ASSERT_TRUE(waitUntil([&] { return busy->partsAvailable() >= 1; }, 120000)) << "the first segment";
    QTcpSocket waiting;
    waiting.connectToHost(QHostAddress::LocalHost, fixture.port);
    ASSERT_TRUE(waiting.waitForConnected(scaledMs(10000)));
    waiting.write(fixture.get("/" + fixture.projectKey().toUtf8() + "/" + busy->uuid().toUtf8() + "/movie-200.mp4?index=200"));
    ASSERT_TRUE(waitUntil([&] { return busy->waitingSegmentRequests() == 1; })) << "the request for segment 200";
    fixture.server->removeRemoteServer(*fixture.remote);
    EXPECT_EQ(readKeptAliveReply(waiting).status, 404) << "a waiting segment request is answered";
    EXPECT_FALSE(QFileInfo::exists(busy->url()));
    EXPECT_FALSE(QFileInfo::exists(HLSVod::projectFolder(fixture.projectKey())));
    ASSERT_TRUE(waitUntil([&] { return !busy->isTranscoding(); })) << "the transcoder's stop";
    EXPECT_EQ(VodTranscodeSlots::shared().running(fixture.projectKey()), 0);
    EXPECT_FALSE(QFileInfo::exists(busy->url())) << "nothing written after the stop";
}

// A companion app's usage session is stored under a name of ours with exactly its bytes; one over 1 MiB is
// refused; "/sessions" without its slash is an action body.
TEST(WebServerVod, usageSessionsAreStored)
{
    VodFixture fixture;
    const auto before = AnalyticsManager::sessionFileURLs();
    const QByteArray session = R"({"events":[{"name":"launch"}],"../name":"x"})";
    EXPECT_EQ(fixture.exchange(postTo(fixture, "/sessions/", session)).status, 200);
    QStringList added = AnalyticsManager::sessionFileURLs();
    for (const QString& old : before)
        added.removeAll(old);
    ASSERT_EQ(added.size(), 1);
    EXPECT_TRUE(added.front().endsWith(QStringLiteral(".Qorlanalytics")));
    EXPECT_EQ(fileContents(added.front()), session);
    EXPECT_EQ(QFileInfo(*AnalyticsManager::analyticsFolderURL()).permissions() & (QFile::ReadOther | QFile::ReadGroup), 0);
    EXPECT_EQ(fixture.exchange(postTo(fixture, "/sessions/", QByteArray(1024 * 1024 + 1, 'x'))).status, 413);
    EXPECT_EQ(AnalyticsManager::sessionFileURLs().size(), before.size() + 1);
    const Reply ping = fixture.exchange(postTo(fixture, "/sessions", sessionPingBody));
    EXPECT_EQ(ping.status, 200);
    EXPECT_EQ(ping.body, QByteArray(R"({"result":"pong"})"));
    for (const QString& file : added)
        QFile::remove(file);
}

// With usage statistics on, a companion's stored session goes to the analytics endpoint with those waiting, and
// what was sent is removed.
TEST(WebServerVod, aStoredSessionIsSentWhenStatisticsAreOn)
{
    QTemporaryDir settings;
    UserDefaults::setStandardForTesting(std::make_shared<UserDefaults>(settings.filePath("defaults.plist")));
    Preferences::registerDefaults();
    ReportServer analytics;
    Preferences::set(QString::fromLatin1(PreferenceIdentifier::General::sendUsageStatistics), true);
    Preferences::set(QString::fromLatin1(AnalyticsManager::endpointKey), analytics.url("/sessions"));
    AnalyticsManager::waitForBackgroundUpload();
    removeAnalyticsFolder();
    {
        VodFixture fixture;
        EXPECT_EQ(fixture.exchange(postTo(fixture, "/sessions/", R"({"watch":1})")).status, 200);
        ASSERT_TRUE(waitUntil([&] { return analytics.requests.size() == 1; }));
        AnalyticsManager::waitForBackgroundUpload();
    }
    EXPECT_EQ(analytics.requests[0].body, R"({"sessions":[{"watch":1}]})");
    EXPECT_TRUE(AnalyticsManager::sessionFileURLs().isEmpty());
    UserDefaults::setStandardForTesting(nullptr);
}

// A transcoder that fails leaves its stream answering 500 for the segments it did not write, the waiting ones
// and the later ones alike, instead of holding them.
TEST(WebServerVod, aFailedTranscoderAnswers500)
{
    SKIP_WITHOUT_FFMPEG();
    VodFixture fixture;
    ASSERT_TRUE(fixture.first);
    AssetWriter::setVideoFailureAfterForTesting(30);
    const auto list = highlights({ { 0, 6 } });
    ASSERT_EQ(fixture.exchange(fixture.get("/vod", fixture.highlightFields(fixture.second, list))).status, 200);
    const auto stream = fixture.stream(HLSVod::keyFor(fixture.second->uuid, list));
    ASSERT_TRUE(stream);
    ASSERT_TRUE(waitUntil([&] { return !stream->isTranscoding(); }, 120000)) << "the failed transcoder's end";
    AssetWriter::setVideoFailureAfterForTesting(-1);
    const QByteArray prefix = "/" + fixture.projectKey().toUtf8() + "/" + stream->uuid().toUtf8() + "/";
    EXPECT_EQ(fixture.exchange(fixture.get(prefix + "movie-3.mp4?index=3")).status, 500);
    EXPECT_EQ(fixture.exchange(fixture.get(prefix + "init.mp4")).status, 500);
}
