#include "tests/webserver/WebServerSupport.h"
#include "tests/common/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QThread>

using namespace webserversupport;

namespace {

QString playlistQuery(const char* query)
{
    return QStringLiteral("index.m3u8") + QLatin1String(query);
}

} // namespace

// Blocking playlist requests: answered at once when the part exists, else when it arrives; the header's number
// stands in for a query number that is no number; a delta on "YES" only; a number far ahead is refused.
TEST(WebServerLive, playlistRequestsWaitForThePartTheyName)
{
    ServerFixture fixture;
    fixture.addParts(7);
    const Reply now = exchange(fixture.port, fixture.get(fixture.livePath(playlistQuery("?_HLS_msn=5"))));
    EXPECT_EQ(now.status, 200);
    EXPECT_EQ(now.field("Content-Type"), QByteArray("application/vnd.apple.mpegurl"));
    EXPECT_EQ(now.body, fixture.store->playlist(false).toUtf8());
    EXPECT_EQ(exchange(fixture.port, fixture.get(fixture.livePath(playlistQuery("?_HLS_msn=10")))).status, 400);

    ServerFixture waiting;
    waiting.addParts(4);
    RawClient five(waiting.port, waiting.get(waiting.livePath(playlistQuery("?_HLS_msn=5"))));
    ASSERT_TRUE(waitUntil([&] { return waiting.live->heldRequestCount() == 1; }));
    EXPECT_FALSE(five.hasBytes());
    waiting.addParts(1);
    const Reply answered = five.reply();
    EXPECT_EQ(answered.status, 200);
    EXPECT_TRUE(answered.body.endsWith("movie-5.mp4\r\n"));

    // Before the first part every request waits for part 1.
    ServerFixture empty;
    RawClient first(empty.port, empty.get(empty.livePath(playlistQuery("?_HLS_msn=3"))));
    ASSERT_TRUE(waitUntil([&] { return empty.live->heldRequestCount() == 1; }));
    empty.addParts(1);
    EXPECT_TRUE(first.reply().body.endsWith("movie-1.mp4\r\n"));
    RawClient byHeader(
        empty.port, empty.get(empty.livePath(playlistQuery("?_HLS_msn=abc")), "X-Qorl-Requiredmsn: 3\r\n"));
    ASSERT_TRUE(waitUntil([&] { return empty.live->heldRequestCount() == 1; }));
    empty.addParts(1);
    EXPECT_FALSE(byHeader.hasBytes());
    empty.addParts(1);
    EXPECT_TRUE(byHeader.reply().body.endsWith("movie-3.mp4\r\n"));

    fixture.addParts(5);
    for (const char* skip : { "?_HLS_skip=YES", "?_HLS_skip=yes", "?_HLS_skip=NO" }) {
        SCOPED_TRACE(skip);
        const bool delta = QByteArray(skip).endsWith("YES");
        EXPECT_EQ(exchange(fixture.port, fixture.get(fixture.livePath(playlistQuery(skip)))).body,
            fixture.store->playlist(delta).toUtf8());
    }
}

// Held requests one part answers together each get their own answer: their own secret echoed, their own kind
// of playlist, their own end of the connection (they are answered newest first: each differs from the one before
// it in one thing).
TEST(WebServerLive, heldRequestsAnsweredTogetherKeepTheirOwnAnswers)
{
    ServerFixture fixture;
    const QString other = QStringLiteral("Other0123456789abcdefABCDEF01234");
    fixture.remote->secrets.push_back(other);
    fixture.server->remoteServerChanged(*fixture.remote);
    fixture.addParts(12);
    const QByteArray full = fixture.get(fixture.livePath(playlistQuery("?_HLS_msn=13")));
    QByteArray fullAsOther = full;
    fullAsOther.replace(fixture.secret.toUtf8(), other.toUtf8());
    const QByteArray delta = fixture.get(fixture.livePath(playlistQuery("?_HLS_msn=13&_HLS_skip=YES")));
    const QByteArray fullClosing
        = fixture.get(fixture.livePath(playlistQuery("?_HLS_msn=13")), "Connection: close\r\n");
    std::vector<std::unique_ptr<RawClient>> clients;
    for (const QByteArray& request : { full, fullAsOther, delta, full, fullClosing }) {
        clients.push_back(std::make_unique<RawClient>(fixture.port, request));
        ASSERT_TRUE(waitUntil([&] { return fixture.live->heldRequestCount() == clients.size(); }));
    }
    fixture.addParts(1);
    const QByteArray fullText = fixture.store->playlist(false).toUtf8();
    const QByteArray deltaText = fixture.store->playlist(true).toUtf8();
    ASSERT_NE(fullText, deltaText);
    const std::vector<std::pair<QByteArray, QString>> expected { { fullText, fixture.secret }, { fullText, other },
        { deltaText, fixture.secret }, { fullText, fixture.secret }, { fullText, fixture.secret } };
    for (std::size_t index = 0; index < clients.size(); ++index) {
        SCOPED_TRACE(index);
        const Reply reply = clients[index]->reply();
        EXPECT_EQ(reply.status, 200);
        EXPECT_EQ(reply.body, expected[index].first);
        EXPECT_EQ(reply.field("X-Qorl-Sharedsecret"), expected[index].second.toUtf8());
        EXPECT_EQ(reply.field("Connection"), index == 4 ? QByteArray("close") : QByteArray());
    }
}

// A player's blocking reloads on one kept-alive connection: each held request is answered when its part comes,
// and the connection then reads the next, also one sent behind the first before its answer; a request that asks
// for the connection to close (or an HTTP/1.0 one that does not ask to keep it) gets "Connection: close" and the
// end of the stream.
TEST(WebServerLive, playersReloadOnTheirKeptAliveConnection)
{
    ServerFixture fixture;
    fixture.addParts(2);
    const auto playlist
        = [&](int msn) { return fixture.get(fixture.livePath(QStringLiteral("index.m3u8?_HLS_msn=%1").arg(msn))); };
    RawClient player(fixture.port, playlist(3));
    for (int msn : { 3, 4 }) {
        SCOPED_TRACE(msn);
        if (msn > 3)
            player.send(playlist(msn));
        ASSERT_TRUE(waitUntil([&] { return fixture.live->heldRequestCount() == 1; }));
        fixture.addParts(1);
        const Reply reply = player.reply();
        EXPECT_EQ(reply.status, 200);
        EXPECT_TRUE(reply.body.endsWith(QStringLiteral("movie-%1.mp4\r\n").arg(msn).toUtf8()))
            << reply.body.toStdString();
        EXPECT_EQ(reply.field("Connection"), QByteArray());
        EXPECT_TRUE(player.connected());
    }
    EXPECT_EQ(fixture.server->connectionCount(), 1u);

    // The init section asked for while the next reload is held: both answered, in order.
    player.send(playlist(5));
    ASSERT_TRUE(waitUntil([&] { return fixture.live->heldRequestCount() == 1; }));
    player.send(fixture.get(fixture.livePath(QStringLiteral("init.mp4")), "Range: bytes=0-811\r\n"));
    QThread::msleep(50);
    EXPECT_FALSE(player.hasBytes());
    fixture.addParts(1);
    ASSERT_TRUE(waitUntil([&] {
        return player.hasBytes() && player.raw().count("HTTP/1.1 ") == 2 && player.raw().endsWith(QByteArray(812, 'i'));
    })) << player.raw().left(300).toStdString();
    const Reply reload = Reply::parse(player.raw());
    EXPECT_EQ(reload.status, 200);
    EXPECT_TRUE(reload.body.startsWith(fixture.store->playlist(false).toUtf8()));
    EXPECT_TRUE(reload.body.contains("HTTP/1.1 206 Partial Content"));

    const QByteArray target = fixture.livePath(playlistQuery(""));
    const QByteArray secret = "X-Qorl-Sharedsecret: " + fixture.secret.toUtf8() + "\r\n";
    const struct {
        QByteArray request;
        bool keptAlive;
    } kinds[] {
        { fixture.get(target, "Connection: close\r\n"), false },
        { "GET " + target + " HTTP/1.0\r\n" + secret + "\r\n", false },
        { "GET " + target + " HTTP/1.0\r\nConnection: keep-alive\r\n" + secret + "\r\n", true },
    };
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.request.toStdString());
        RawClient client(fixture.port, kind.request);
        const Reply reply = client.reply();
        EXPECT_EQ(reply.status, 200);
        EXPECT_EQ(reply.field("Connection"), kind.keptAlive ? QByteArray() : QByteArray("close"));
        EXPECT_EQ(client.connected(), kind.keptAlive);
    }
}

// A part answers many held players at once, its thread and the server's threads writing side by side: each gets
// its one answer, keeps its connection, and has its next reload read there and answered by the next part.
TEST(WebServerLive, manyPlayersAnsweredByOnePartEachReloadOnTheirConnection)
{
    ServerFixture fixture;
    fixture.addParts(2);
    const auto playlist
        = [&](int msn) { return fixture.get(fixture.livePath(QStringLiteral("index.m3u8?_HLS_msn=%1").arg(msn))); };
    constexpr std::size_t count = 40;
    std::vector<std::unique_ptr<RawClient>> players;
    for (std::size_t index = 0; index < count; ++index)
        players.push_back(std::make_unique<RawClient>(fixture.port, playlist(3)));
    for (int msn : { 3, 4 }) {
        SCOPED_TRACE(msn);
        if (msn > 3) {
            for (auto& player : players)
                player->send(playlist(msn));
        }
        ASSERT_TRUE(waitUntil([&] { return fixture.live->heldRequestCount() == count; }))
            << fixture.live->heldRequestCount();
        fixture.addParts(1);
        for (std::size_t index = 0; index < count; ++index) {
            SCOPED_TRACE(index);
            const Reply reply = players[index]->reply();
            EXPECT_EQ(reply.status, 200);
            EXPECT_TRUE(reply.body.endsWith(QStringLiteral("movie-%1.mp4\r\n").arg(msn).toUtf8()));
            EXPECT_EQ(players[index]->raw().count("HTTP/1.1 "), 1);
            EXPECT_TRUE(players[index]->connected());
        }
    }
    EXPECT_EQ(fixture.server->connectionCount(), count);
}

// A held request ends with 404 when the stream ends or its time is up, and with its connection when the peer
// leaves: no part ever comes for it, and nothing of it is kept.
TEST(WebServerLive, heldRequestsEndWhenTheStreamEndsOrTheirTimeIsUp)
{
    {
        ServerFixture left;
        left.addParts(2);
        {
            RawClient leaving(left.port, left.get(left.livePath(playlistQuery("?_HLS_msn=4"))));
            ASSERT_TRUE(waitUntil([&] { return left.live->heldRequestCount() == 1; }));
        }
        EXPECT_TRUE(waitUntil([&] { return left.live->heldRequestCount() == 0 && left.server->connectionCount() == 0; }))
            << left.live->heldRequestCount() << " held, " << left.server->connectionCount() << " connections";
    }

    ServerFixture fixture;
    fixture.addParts(2);
    RawClient held(fixture.port, fixture.get(fixture.livePath(playlistQuery("?_HLS_msn=4"))));
    ASSERT_TRUE(waitUntil([&] { return fixture.live->heldRequestCount() == 1; }));
    fixture.store->finish();
    EXPECT_EQ(held.reply().status, 404);
    EXPECT_EQ(exchange(fixture.port, fixture.get(fixture.livePath(playlistQuery("")))).status, 404);

    ServerFixture timed;
    timed.server->stop();
    timed.server->setHeldRequestTimeout(std::chrono::milliseconds(scaledMs(300)));
    timed.live = timed.stores->liveStream(timed.remote->project, timed.angle);
    timed.server->registerRemoteServer(timed.remote);
    RawClient late(*timed.server->boundPort(), timed.get(timed.livePath(playlistQuery("?_HLS_msn=1"))));
    EXPECT_EQ(late.reply().status, 404);
    EXPECT_EQ(timed.live->heldRequestCount(), 0u);
}

// Parts and the initialization section by their byte ranges.
TEST(WebServerLive, partsAndTheInitSectionByTheirRanges)
{
    ServerFixture fixture;
    fixture.addParts(3, 40);
    const auto parts = fixture.store->parts();
    ASSERT_EQ(parts.size(), 3u);
    const auto rangeOf = [](std::int64_t first, std::int64_t last) {
        return "Range: bytes=" + QByteArray::number(first) + '-' + QByteArray::number(last) + "\r\n";
    };
    const QByteArray part = fixture.livePath(QStringLiteral("movie-2.mp4"));
    const Reply second = exchange(fixture.port, fixture.get(part, rangeOf(parts[1].start, parts[1].start + 39)));
    EXPECT_EQ(second.status, 206);
    EXPECT_EQ(second.field("Content-Type"), QByteArray("video/iso.segment"));
    EXPECT_EQ(second.field("Content-Range"), "bytes 852-891/892");
    EXPECT_EQ(second.body, QByteArray(40, 'b'));

    struct Case {
        const char* name;
        QByteArray fields;
        int status;
    };
    const std::vector<Case> cases { { "no range", {}, 416 },
        { "one byte short", rangeOf(parts[1].start, parts[1].start + 38), 416 },
        { "starting inside a part", rangeOf(parts[1].start + 1, parts[1].start + 40), 404 },
        { "reversed", rangeOf(10, 5), 416 }, { "overflowing", rangeOf(0, INT64_MAX), 416 } };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.name);
        EXPECT_EQ(exchange(fixture.port, fixture.get(part, entry.fields)).status, entry.status);
    }

    const QByteArray init = fixture.livePath(QStringLiteral("init.mp4"));
    const Reply section = exchange(fixture.port, fixture.get(init, rangeOf(0, 10)));
    EXPECT_EQ(section.status, 206);
    EXPECT_EQ(section.field("Content-Type"), QByteArray("video/mp4"));
    EXPECT_EQ(section.field("Content-Range"), QByteArray("bytes 0-10/11"));
    EXPECT_EQ(section.body.size(), 812);
    EXPECT_EQ(exchange(fixture.port, fixture.get(init, rangeOf(1, 10))).status, 416);
    EXPECT_EQ(exchange(fixture.port, fixture.get(init, rangeOf(1, 812))).status, 206);

    // A part whose file is gone is no part.
    QFile::remove(QDir(fixture.store->url()).filePath(QString::number(parts[0].start) + QStringLiteral(".mp4")));
    EXPECT_EQ(exchange(fixture.port, fixture.get(part, rangeOf(parts[0].start, parts[0].start + 39))).status, 404);
}

// The end of the feed: a held reload gets the final playlist with its end tag, and the listed parts stay served
// until the store is finished. Playlists, held or not, are never cached; parts keep the standard hour.
TEST(WebServerLive, theEndOfTheFeedClosesThePlaylistAndKeepsItsPartsServed)
{
    ServerFixture fixture;
    fixture.addParts(2, 40);
    const QByteArray playlist = fixture.livePath(playlistQuery(""));
    const Reply now = exchange(fixture.port, fixture.get(playlist));
    EXPECT_EQ(now.field("Cache-Control"), QByteArray("no-cache"));
    EXPECT_TRUE(now.field("Expires").isEmpty());
    RawClient held(fixture.port, fixture.get(fixture.livePath(playlistQuery("?_HLS_msn=3&_HLS_skip=YES"))));
    ASSERT_TRUE(waitUntil([&] { return fixture.live->heldRequestCount() == 1; }));
    fixture.store->end();
    const Reply last = held.reply();
    EXPECT_EQ(last.status, 200);
    EXPECT_TRUE(last.body.endsWith("movie-2.mp4\r\n#EXT-X-ENDLIST\r\n"));
    EXPECT_EQ(last.field("Cache-Control"), QByteArray("no-cache"));

    const auto parts = fixture.store->parts();
    ASSERT_EQ(parts.size(), 2u);
    const Reply part = exchange(fixture.port,
        fixture.get(fixture.livePath(QStringLiteral("movie-2.mp4")),
            "Range: bytes=" + QByteArray::number(parts[1].start) + '-' + QByteArray::number(parts[1].start + 39)
                + "\r\n"));
    EXPECT_EQ(part.status, 206);
    EXPECT_EQ(part.field("Cache-Control"), QByteArray("public, max-age=3600"));
    EXPECT_TRUE(exchange(fixture.port, fixture.get(playlist)).body.endsWith("#EXT-X-ENDLIST\r\n"));

    fixture.store->finish();
    EXPECT_EQ(exchange(fixture.port, fixture.get(playlist)).status, 404);
}
