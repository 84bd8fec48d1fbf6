/*
 * Runs the web server on the loopback address and checks what a peer gets back, and calls the
 * range, routing and response code directly where no socket is needed. The socket tests each build
 * a ServerFixture, send requests written out by hand, and compare the parsed reply or its raw
 * bytes. The order of registration carries meaning: it decides whose project a shared secret
 * selects, the first server to register starts the listening and the last to leave ends it. The
 * port is read from static preferences, so a test that sets them has to remove them before it
 * builds another fixture.
 */
#include "webserver/HTTPHandler.h"
#include "webserver/IncomingMessage.h"
#include "webserver/WebServerNetwork.h"
#include "platform/KeyedArchiver.h"
#include "remote/RemoteRecordCoding.h"
#include "services/Preferences.h"
#include "services/StringExtensions.h"
#include "tests/webserver/WebServerSupport.h"
#include "tests/common/TestSupport.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTcpServer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>

using namespace webserversupport;

namespace {

// The body is 17 bytes long; the HTTP/1.0 request further down writes that length as a literal, so
// a change here must be made there too.
const QByteArray pingBody = R"({"action":"ping"})";
// Compared with the raw reply, not the parsed one, so a single extra field in a refusal, such as a
// date or an echoed secret, fails the test.
const QByteArray bareForbidden = "HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";

// `secretField` is either empty or a complete header line with its own CRLF, since it is pasted
// between two others. The length is taken from `body`, so a body of any size stays correctly
// framed.
QByteArray post(const QByteArray& secretField, const QByteArray& body)
{
    return "POST /ping HTTP/1.1\r\nHost: x\r\n" + secretField + "Content-Type: application/json\r\nContent-Length: "
        + QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

// Keeps the order, the repeats and the spelling as sent. Reply::field ignores letter case, so only
// a comparison of this list notices a field that moved or changed its capitals.
std::vector<QByteArray> fieldNames(const Reply& reply)
{
    std::vector<QByteArray> names;
    for (const auto& entry : reply.fields)
        names.push_back(entry.first);
    return names;
}

// Builds a parsed GET without a connection, for the tests that call the parser and the router
// directly. The caller's fields come first and the secret is appended last. The result is
// dereferenced unchecked, so the target and fields must form a head that initWithHead accepts.
IncomingMessage messageFor(const QByteArray& target, std::vector<std::pair<QByteArray, QByteArray>> fields = {})
{
    RequestHead head;
    head.method = "GET";
    head.target = target;
    fields.emplace_back("X-Qorl-Sharedsecret", "s");
    head.fields = std::move(fields);
    return *IncomingMessage::initWithHead(std::move(head));
}

} // namespace

// Only a request with the secret of an accepted client of a registered server comes in; the header's name may be
// written in any case, its value may not. A refusal echoes nothing.
TEST(WebServerAdmission, theSecretOfAnAcceptedClientAdmitsAndAnythingElseIsABare403)
{
    ServerFixture fixture;
    // The fixture stores 0 when the server has no bound port, so this stops the test before it
    // sends requests to nowhere.
    ASSERT_NE(fixture.port, 0);
    const QByteArray secret = fixture.secret.toUtf8();
    struct Case {
        const char* name;
        QByteArray field;
        int status;
    };
    // The secret contains capitals, so its lower-case form really is a different value. The last
    // case puts a wrong value before the right one: the first field of that name decides, and a
    // later correct one does not rescue the request.
    const std::vector<Case> cases { { "lower-case name", "x-qorl-sharedsecret: " + secret + "\r\n", 200 },
        { "other letter case of the value", "X-Qorl-Sharedsecret: " + secret.toLower() + "\r\n", 403 },
        { "empty value (a client without a secret)", "X-Qorl-Sharedsecret: \r\n", 403 },
        { "no secret", "", 403 }, { "second field ignored", "X-Qorl-Sharedsecret: no\r\nX-Qorl-Sharedsecret: " + secret + "\r\n", 403 } };
    // Installed before the first request so that it sees the lines of admitted and refused
    // requests alike. Being declared after the fixture, it is destroyed first and puts the earlier
    // message handler back before the server goes.
    LogCapture log;
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.name);
        const Reply reply = exchange(fixture.port, post(entry.field, pingBody));
        EXPECT_EQ(reply.status, entry.status);
        if (entry.status == 403) {
            EXPECT_EQ(reply.raw, bareForbidden);
        }
    }
    // The check covers the whole loop, so neither an accepted nor a refused request may leave the
    // secret in the log.
    EXPECT_FALSE(log.all().contains(fixture.secret));

    // Through an ordinary HTTP client too.
    QNetworkAccessManager manager;
    QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1/ping").arg(fixture.port)));
    request.setRawHeader("x-qorl-sharedsecret", secret);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    QNetworkReply* reply = manager.post(request, pingBody);
    ASSERT_TRUE(waitUntil([&] { return reply->isFinished(); }));
    EXPECT_EQ(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
    EXPECT_EQ(reply->readAll(), QByteArray(R"({"result":"pong"})"));
    reply->deleteLater();
}

// When two registered servers hold the secret, the first registered one's project is the request's.
TEST(WebServerAdmission, theFirstRegisteredServerWins)
{
    ServerFixture fixture;
    const auto other = std::make_shared<FakeRemoteServer>();
    other->angles = { QUuid::createUuid() };
    other->secrets = { fixture.secret };
    // The fixture registered its own server in its constructor, so it has to leave before `other`
    // can become the first. Its leaving also drops its project's live streams.
    fixture.server->removeRemoteServer(*fixture.remote);
    // Puts back the live stream that the removal has just dropped; without it the later request
    // for the live path would find nothing to play.
    fixture.live = fixture.stores->liveStream(fixture.remote->project, fixture.angle);
    fixture.server->registerRemoteServer(other);
    fixture.server->registerRemoteServer(fixture.remote);
    // The server stopped when its only remote server left and started again with `other`, so the
    // port is asked for anew instead of using the one the fixture remembers.
    const quint16 port = fixture.server->boundPort().value_or(0);
    fixture.addParts(1);
    // The live path of the second server's project is a foreign project for the first: not live, and without
    // highlights no on-demand stream.
    EXPECT_EQ(exchange(port, fixture.get(fixture.livePath(QStringLiteral("index.m3u8")))).status, 400);
    // With `other` gone, the fixture's server is the first holder of the secret, so the very
    // request that was answered 400 now gets 200. One registered server is enough to keep the
    // listening up.
    fixture.server->removeRemoteServer(*other);
    EXPECT_TRUE(fixture.server->isServing());
    EXPECT_EQ(exchange(port, fixture.get(fixture.livePath(QStringLiteral("index.m3u8")))).status, 200);
    // A changed server is read again: a secret it no longer accepts is refused.
    fixture.remote->secrets = { QStringLiteral("another") };
    fixture.server->remoteServerChanged(*fixture.remote);
    EXPECT_EQ(exchange(port, fixture.get(fixture.livePath(QStringLiteral("index.m3u8")))).raw, bareForbidden);
}

// What a peer can make the server take is bounded: bodies, heads and open connections; a body in chunks is joined.
TEST(WebServerAdmission, bodiesAndHeadsAreBoundedAndChunksJoined)
{
    ServerFixture fixture;
    const QByteArray secretField = "X-Qorl-Sharedsecret: " + fixture.secret.toUtf8() + "\r\n";
    // The chunks carry 5, 6 and 6 bytes, which join to the 17 bytes of the ping body. Both cuts
    // fall inside a JSON string, so a parser that looked at a single chunk could not find the
    // action.
    const QByteArray chunked = "POST /ping HTTP/1.1\r\nHost: x\r\n" + secretField
        + "Transfer-Encoding: chunked\r\n\r\n5\r\n{\"act\r\n6\r\nion\":\"\r\n6\r\nping\"}\r\n0\r\n\r\n";
    const Reply joined = exchange(fixture.port, chunked);
    EXPECT_EQ(joined.status, 200);
    EXPECT_EQ(joined.body, QByteArray(R"({"result":"pong"})"));

    // Only the head is sent. The declared length is one byte over the bound, so the 413 has to
    // come from the number alone, without a body byte arriving.
    const QByteArray tooLong = "POST /ping HTTP/1.1\r\nHost: x\r\n" + secretField + "Content-Length: "
        + QByteArray::number(RequestReader::maximumBodyBytes + 1) + "\r\n\r\n";
    EXPECT_EQ(exchange(fixture.port, tooLong).status, 413);
    // A refused request is answered on its head: its body is never waited for.
    const QByteArray refusedHead = "POST /ping HTTP/1.1\r\nX-Qorl-Sharedsecret: wrong\r\nContent-Length: 1000000\r\n\r\n";
    EXPECT_EQ(exchange(fixture.port, refusedHead).raw, bareForbidden);
    // The filler's value alone is as long as the whole permitted head, so the request line and the
    // other fields push it over the bound.
    const QByteArray bigHead = fixture.get("/x", "X-Filler: " + QByteArray(RequestReader::maximumHeaderBytes, 'f') + "\r\n");
    EXPECT_EQ(exchange(fixture.port, bigHead).status, 431);
    // There is no secret here either, yet the answer is 400 and not 403: a head that cannot be
    // parsed is refused before admission is looked at.
    EXPECT_EQ(exchange(fixture.port, "NOT HTTP AT ALL\r\n\r\n").status, 400);

    // At the bound the oldest connection that has not sent its request makes room for a new one, so that peers
    // that never finish a request cannot keep a device out.
    std::vector<std::unique_ptr<QTcpSocket>> idle;
    for (std::size_t index = 0; index < WebServerNetwork::maximumConnections; ++index) {
        idle.push_back(std::make_unique<QTcpSocket>());
        idle.back()->connectToHost(QHostAddress::LocalHost, fixture.port);
        ASSERT_TRUE(idle.back()->waitForConnected(scaledMs(10000)));
    }
    // A connected client socket only shows that the system completed the handshake; the server may
    // not have taken the connection yet. Waiting for its own count makes sure that the next
    // connection is the one beyond the bound.
    ASSERT_TRUE(waitUntil([&] { return fixture.server->connectionCount() == WebServerNetwork::maximumConnections; }));
    // The blank line that ends a head is left out, so each of these requests stays unfinished and
    // its connection remains a candidate for making room.
    for (auto& socket : idle)
        socket->write("GET /x HTTP/1.1\r\nHost: x\r\n");
    EXPECT_EQ(exchange(fixture.port, post(secretField, pingBody)).status, 200);
    // The short wait lets each socket process what has arrived, as a QTcpSocket changes its state
    // only when it handles the peer's close.
    const auto closed = [&] {
        return std::count_if(idle.begin(), idle.end(), [](const auto& socket) {
            socket->waitForReadyRead(1);
            return socket->state() == QAbstractSocket::UnconnectedState;
        });
    };
    // One newcomer costs exactly one idle connection, and the next check shows that it is the one
    // opened first.
    EXPECT_TRUE(waitUntil([&] { return closed() == 1; }));
    EXPECT_EQ(idle.front()->state(), QAbstractSocket::UnconnectedState);
    // Destroying the sockets closes them. The count must fall to 0 and a new ping must succeed,
    // which shows that the places are given back.
    idle.clear();
    ASSERT_TRUE(waitUntil([&] { return fixture.server->connectionCount() == 0; }));
    EXPECT_EQ(exchange(fixture.port, post(secretField, pingBody)).status, 200);
}

// A range needs both numbers: an open end, a missing start or a list of ranges yields none, and
// the unit is matched in lower case only. The order of the numbers is not judged here, so "5-3"
// comes back as 5 and 3, and whoever uses the pair must check it. A plus sign is accepted as part
// of a number.
TEST(WebServerAdmission, rangesAreTwoDecimalsAfterBytes)
{
    struct Case {
        const char* value;
        std::optional<std::pair<std::int64_t, std::int64_t>> range;
    };
    using Range = std::pair<std::int64_t, std::int64_t>;
    // The last value has twenty digits and exceeds the largest 64-bit signed integer,
    // 9223372036854775807, so it gives no range instead of a wrapped or clamped one.
    const std::vector<Case> cases { { "bytes=0-99", Range { 0, 99 } }, { "bytes=100-", std::nullopt },
        { "bytes=-500", std::nullopt }, { "bytes=0-99,200-299", std::nullopt }, { "bytes=a-9", std::nullopt },
        { "items=0-9", std::nullopt }, { "bytes=5-3", Range { 5, 3 } }, { "bytes=+7-+8", Range { 7, 8 } },
        { "Bytes=0-1", std::nullopt }, { "bytes=0-99999999999999999999", std::nullopt } };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.value);
        EXPECT_EQ(messageFor("/x", { { "range", entry.value } }).range(), entry.range);
    }
    EXPECT_FALSE(messageFor("/x").range());
    EXPECT_EQ(messageFor("/a/b.m3u8?x=1").path(), QStringLiteral("/a/b.m3u8"));
    EXPECT_EQ(messageFor("/x?").path(), QStringLiteral("/x"));
    // A question mark with nothing after it may give no list or an empty one; callers have to cope
    // with both, so both pass.
    const auto none = messageFor("/x?").queryItems();
    EXPECT_TRUE(!none || none->empty());
}

// Every response is HTTP/1.1 with the standard fields in their order and the request's secret last.
TEST(WebServerResponse, standardFieldsInOrderWithTheSecretLast)
{
    ServerFixture fixture;
    const Reply init = exchange(fixture.port,
        fixture.get(fixture.livePath(QStringLiteral("init.mp4")), "Range: bytes=0-99\r\nConnection: close\r\n"));
    ASSERT_EQ(init.status, 206);
    // The comparison is exact in order, number and capitals, so a field added to the server's
    // answers must be added here in its place.
    const std::vector<QByteArray> expected { "Access-Control-Allow-Origin", "Access-Control-Allow-Methods",
        "Access-Control-Expose-Headers", "Access-Control-Allow-Headers", "Date", "Last-Modified", "Server",
        "Accept-Ranges", "Cache-Control", "Expires", "Content-Range", "Content-Type", "Content-Length", "Connection",
        "X-Qorl-Sharedsecret" };
    EXPECT_EQ(fieldNames(init), expected);
    EXPECT_EQ(init.field("X-Qorl-Sharedsecret"), fixture.secret.toUtf8());
    EXPECT_EQ(init.field("Content-Range"), QByteArray("bytes 0-99/100"));
    EXPECT_TRUE(init.field("Server").startsWith("Quorlane "));
    EXPECT_TRUE(init.field("Date").endsWith(" GMT"));

    // The literal 17 is the size of `pingBody`. The request speaks HTTP/1.0, and the status line
    // of the answer must still say 1.1.
    const QByteArray old = "POST /ping HTTP/1.0\r\nX-Qorl-Sharedsecret: " + fixture.secret.toUtf8()
        + "\r\nContent-Length: 17\r\n\r\n" + pingBody;
    const Reply pong = exchange(fixture.port, old);
    EXPECT_EQ(pong.statusLine, QByteArray("HTTP/1.1 200 OK"));
    // A ping's answer carries just these four fields, without the date, caching and access-control
    // fields of the init segment's answer, but the secret is still last.
    EXPECT_EQ(fieldNames(pong), (std::vector<QByteArray> { "Content-Type", "Content-Length", "Connection", "X-Qorl-Sharedsecret" }));
    EXPECT_EQ(pong.field("Content-Length"), QByteArray("17"));

    QByteArray delivered;
    // The callback overwrites `delivered` each time, so a second delivery would replace the 200
    // with the 500. The check at the end thus proves that only the first sendStatus sends
    // anything. The content range is set before it, since the head goes out with that call.
    ServerResponse response([&](QByteArray bytes, bool) { delivered = bytes; }, nullptr);
    response.setContentRange(0, 99, 1000);
    response.sendStatus(200);
    response.sendStatus(500);
    EXPECT_TRUE(delivered.startsWith("HTTP/1.1 200 OK\r\nContent-Range: bytes 0-99/1000\r\n"));
}

// Conditional requests, methods and the GET paths.
TEST(WebServerRouting, methodsConditionsAndPaths)
{
    ServerFixture fixture;
    fixture.addParts(1);
    const QByteArray secret = fixture.secret.toUtf8();
    const QString foreign = QUuid::createUuid().toString(QUuid::WithoutBraces);
    struct Case {
        const char* name;
        QByteArray request;
        int status;
    };
    // The two conditional cases would fail otherwise: /vod has no highlights and "abc" is not
    // JSON. Their 304 shows that the condition is answered before the path or the body is
    // examined, and "x" is no date, so the field's presence is enough. Actions are compared with
    // their letter case, and one that is not a string counts as none.
    const std::vector<Case> cases {
        { "If-None-Match first", fixture.get("/vod", "If-None-Match: *\r\n"), 304 },
        { "POST with If-Modified-Since", "POST /ping HTTP/1.1\r\nX-Qorl-Sharedsecret: " + secret
                + "\r\nIf-Modified-Since: x\r\nContent-Length: 3\r\n\r\nabc", 304 },
        { "HEAD", "HEAD / HTTP/1.1\r\nX-Qorl-Sharedsecret: " + secret + "\r\n\r\n", 501 },
        { "PUT", "PUT / HTTP/1.1\r\nX-Qorl-Sharedsecret: " + secret + "\r\nContent-Length: 0\r\n\r\n", 405 },
        { "OPTIONS", "OPTIONS / HTTP/1.1\r\nX-Qorl-Sharedsecret: " + secret + "\r\n\r\n", 405 },
        { "live path in lower case", fixture.get(fixture.livePath(QStringLiteral("index.m3u8"))), 200 },
        { "live path in upper case", fixture.get(fixture.livePath(QStringLiteral("INDEX.M3U8"), true)), 200 },
        { "foreign project", fixture.get(fixture.livePath(QStringLiteral("index.m3u8")).replace(
              fixture.remote->project.toString(QUuid::WithoutBraces).toUtf8(), foreign.toUtf8())), 400 },
        { "live movie", fixture.get(fixture.livePath(QStringLiteral("a.mov"))), 400 },
        { "/vod without highlights", fixture.get("/vod"), 400 },
        { "POST of another action", post("X-Qorl-Sharedsecret: " + secret + "\r\n", R"({"action":"PING"})"), 404 },
        { "POST of no action", post("X-Qorl-Sharedsecret: " + secret + "\r\n", R"({"action":1})"), 404 },
    };
    // Collects the lines of all the cases; the checks after the loop tie the refused ones to their
    // messages. The text "PING" is named in its line, while the number 1 is reported as no action.
    LogCapture log;
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.name);
        EXPECT_EQ(exchange(fixture.port, entry.request).status, entry.status);
    }
    EXPECT_TRUE(log.all().contains(QStringLiteral("Unknown GET /vod")));
    EXPECT_TRUE(log.all().contains(QStringLiteral("POST with unknown action: PING")));
    EXPECT_TRUE(log.all().contains(QStringLiteral("POST with no action")));

    // A project without angles has no first angle to fall back on.
    fixture.remote->angles.clear();
    // The fake's list was changed behind the server's back, so the server has to be told before
    // the request can show the effect.
    fixture.server->remoteServerChanged(*fixture.remote);
    EXPECT_EQ(exchange(fixture.port, fixture.get("/index.m3u8")).status, 404);
}

// What a GET path addresses: live angles, the file kind, the query's index and the highlights header.
TEST(WebServerRouting, routesOfGetPaths)
{
    FakeRemoteServer server;
    const QUuid angle = QUuid::createUuid();
    const QUuid second = QUuid::createUuid();
    server.angles = { angle, second };
    // The entry is filled from the fake's address and its lists as they stand now, so the angles
    // must be set before this line and `server` must outlive the entry.
    const auto entry = std::make_shared<RemoteServerEntry>(RemoteServerEntry { &server, server.project, server.angles, {} });
    // Attaches the entry first, because the router takes the project and its angles from the
    // message. It returns the route with the failure status, which starts at 0 and is of interest
    // when there is no route.
    const auto route = [&](const QByteArray& target, std::vector<std::pair<QByteArray, QByteArray>> fields = {}) {
        IncomingMessage message = messageFor(target, std::move(fields));
        message.setRemoteServer(entry);
        int failure = 0;
        auto result = HTTPHandler::routeOfGet(message, failure);
        return std::pair { result, failure };
    };
    const QString project = server.project.toString(QUuid::WithoutBraces);
    const QString angleText = angle.toString(QUuid::WithoutBraces);
    const QByteArray live = ("/" + project + "/" + angleText + "/index.m3u8").toUtf8();
    const auto [liveRoute, liveFailure] = route(live);
    ASSERT_TRUE(liveRoute) << liveFailure;
    EXPECT_TRUE(liveRoute->live);
    // The path was written in small letters, but the route gives the angle's text in capitals.
    // Code that compares it with text from a path must allow for that.
    EXPECT_EQ(liveRoute->angleText, angleText.toUpper());
    EXPECT_EQ(liveRoute->etag, sha256Hex(QString::fromUtf8(live).toLower()));
    EXPECT_EQ(liveRoute->hlsType, HLSType::M3U8);

    // The index comes from the query, not from the file name: the 3 in "movie-3" is ignored, "abc"
    // gives -1, and "index=12" below gives 12.
    const auto movie = route(("/" + project + "/" + angleText + "/movie-3.mp4?index=abc").toUtf8()).first;
    ASSERT_TRUE(movie);
    EXPECT_EQ(movie->hlsType, HLSType::fMP4);
    EXPECT_EQ(movie->index, -1) << "no number: a segment of none";
    EXPECT_EQ(route("/a/b/movie-3.mp4?index=12").first->index, 12);
    // The init segment is a kind of its own although it ends in .mp4 too, and its index stays 0
    // whatever the query says, here 7.
    const auto init = route("/a/b/init.mp4?index=7").first;
    EXPECT_EQ(init->hlsType, HLSType::fMP4Map);
    EXPECT_EQ(init->index, 0);
    // Three pieces of another project are not live; a path of no known kind has no route.
    const auto other = route("/A/B/C.m3u8").first;
    ASSERT_TRUE(other);
    EXPECT_FALSE(other->live);
    const auto unknown = route("/A/B/C/");
    EXPECT_FALSE(unknown.first);
    EXPECT_EQ(unknown.second, 400);
    // Four pieces: the named angle when it is one of the project's, else the first.
    EXPECT_EQ(route("/a/b/c/d.mov", { { "X-Qorl-AngleUUID", second.toString().toUtf8() } }).first->angleText,
        second.toString());
    // A UUID that is not among the project's angles falls back to the first one, written in
    // capitals without braces. The named angle above keeps the braces and small letters its header
    // had.
    EXPECT_EQ(route("/a/b/c/d.mov", { { "X-Qorl-AngleUUID", QUuid::createUuid().toString().toUtf8() } }).first->angleText,
        angleText.toUpper());

    // Highlights: Base64 of an archive of highlight records; anything else is ignored.
    RemoteHighlight highlight;
    highlight.name = QStringLiteral("Goal");
    highlight.start = 3;
    highlight.end = 9;
    registerRemoteRecordClasses();
    const QByteArray archive
        = KeyedArchiver::archivedData(ArchivedRemoteHighlight::toVariant(std::vector { highlight })).value();
    const auto vod = route("/vod", { { "X-Qorl-Highlights", archive.toBase64() } }).first;
    ASSERT_TRUE(vod);
    ASSERT_TRUE(vod->remoteHighlights);
    ASSERT_EQ(vod->remoteHighlights->size(), 1u);
    EXPECT_EQ(vod->remoteHighlights->front().name, QStringLiteral("Goal"));
    EXPECT_EQ(vod->hlsType, HLSType::M3U8);
    // The tag hashes the Base64 text as sent, a hyphen and the angle's text. No angle is named, so
    // the first one stands in; other highlights or another angle would make another tag.
    EXPECT_EQ(vod->etag, sha256Hex(QString::fromLatin1(archive.toBase64()) + QLatin1Char('-') + angleText.toUpper()));
    // The same header leads to a playlist under /vod and to a movie under /clip, so the path alone
    // decides the kind.
    EXPECT_EQ(route("/clip", { { "X-Qorl-Highlights", archive.toBase64() } }).first->hlsType, HLSType::MOV);
    // Three ways to fail: characters outside the alphabet, well-formed Base64 that is no archive,
    // and an archive cut short. Forty characters are a multiple of four, so the last still decodes
    // and it is the archive that is incomplete. Each is answered like /vod without highlights.
    for (const QByteArray& bad : { QByteArray("not base64!"), QByteArray("aGVsbG8="), archive.toBase64().left(40) }) {
        const auto [refused, status] = route("/vod", { { "X-Qorl-Highlights", bad } });
        EXPECT_FALSE(refused);
        EXPECT_EQ(status, 400);
    }
}

// The port comes from the settings; one of two servers leaving drops only its project's streams, the last stops
// the server.
TEST(WebServerLifecycle, portsAndUnregistering)
{
    // Without settings the port is 0, which lets the system choose a free one. The manual default
    // applies once automatic choice is off, and a stored port replaces that default.
    EXPECT_EQ(WebServer::port(), 0);
    Preferences::set(QStringLiteral("QorlRemoteAutoChoosePort"), false);
    EXPECT_EQ(WebServer::port(), WebServer::manualPortDefault);
    Preferences::set(QStringLiteral("QorlRemoteManualVideoPort"), 5001);
    EXPECT_EQ(WebServer::port(), 5001);

    // A port that is taken: the server does not start, and says so.
    QTcpServer occupied;
    // Port 0 makes the system pick a free port, and `occupied` holds it until the test ends, so
    // the server below is certain to collide with it.
    ASSERT_TRUE(occupied.listen(QHostAddress::Any, 0));
    Preferences::set(QStringLiteral("QorlRemoteManualVideoPort"), int(occupied.serverPort()));
    {
        LogCapture log;
        WebServer blocked(StreamStores::create());
        // Empty until the callback runs, which keeps "not told yet" apart from "told that it did
        // not start".
        std::optional<bool> serving;
        blocked.registerRemoteServer(std::make_shared<FakeRemoteServer>(), [&](bool started) { serving = started; });
        ASSERT_TRUE(waitUntil([&] { return serving.has_value(); }));
        EXPECT_FALSE(*serving);
        EXPECT_FALSE(blocked.isServing());
        // A server that could not start does not keep the remote server that asked for it.
        EXPECT_TRUE(blocked.remoteServers()->isEmpty());
        EXPECT_TRUE(log.all().contains(QStringLiteral("Starting on port %1").arg(occupied.serverPort())));
        EXPECT_TRUE(log.all().contains(QStringLiteral("Failed to start ")));
    }
    // Both settings must go before the fixture is made; its server would otherwise try the port
    // that is still occupied.
    Preferences::remove(QStringLiteral("QorlRemoteAutoChoosePort"));
    Preferences::remove(QStringLiteral("QorlRemoteManualVideoPort"));

    ServerFixture fixture;
    EXPECT_TRUE(fixture.server->isServing());
    EXPECT_NE(fixture.port, 0);
    const auto other = std::make_shared<FakeRemoteServer>();
    other->secrets = { QStringLiteral("other") };
    // `other` has no angles and so no stream of its own. An empty entry is put in by hand to have
    // something whose removal can be seen.
    fixture.stores->hlsLive.set(StreamStores::key(other->project), StreamStores::LiveAngles {});
    fixture.server->registerRemoteServer(other);
    // A second registration joins the running server and does not bind again, so devices keep the
    // port they know.
    EXPECT_EQ(fixture.server->boundPort(), fixture.port);

    fixture.server->removeRemoteServer(*other);
    EXPECT_TRUE(fixture.server->isServing());
    EXPECT_FALSE(fixture.stores->hlsLive.get(StreamStores::key(other->project)));
    EXPECT_TRUE(fixture.stores->hlsLive.get(StreamStores::key(fixture.remote->project)));
    fixture.server->removeRemoteServer(*fixture.remote);
    EXPECT_FALSE(fixture.server->isServing());
    EXPECT_TRUE(fixture.stores->hlsLive.isEmpty());
    // Nobody listens any more, so no bytes arrive. Reply::parse finds no end of a head in them and
    // leaves the status at 0.
    EXPECT_EQ(exchange(fixture.port, fixture.get("/vod")).status, 0);
}

// An answer that closes its connection comes with the end of the server's stream; the connection then stays until
// its peer closes, or for the linger time at most when the peer never does.
TEST(WebServerLifecycle, answeredConnectionsEndWithTheirPeerOrAfterTheLinger)
{
    ServerFixture fixture;
    fixture.addParts(1);
    const QByteArray request = fixture.get(fixture.livePath(QStringLiteral("index.m3u8")), "Connection: close\r\n");
    // The client inside `exchange` is destroyed on return and closes its socket, so this
    // connection ends through its peer, well before any linger.
    EXPECT_EQ(exchange(fixture.port, request).status, 200);
    ASSERT_TRUE(waitUntil([&] { return fixture.server->connectionCount() == 0; }));

    // A plain socket is used because QTcpSocket closes its own side when the peer ends the stream.
    // Here our end has to stay open after the server's has finished.
    const int peer = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons(fixture.port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::connect(peer, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // Limits each read to 20 seconds, so a server that never ends its stream fails the test
    // instead of hanging it.
    const timeval patience { 20, 0 };
    ::setsockopt(peer, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
    // MSG_NOSIGNAL turns a broken connection into an error that the check reports, where a SIGPIPE
    // would end the whole test program.
    ASSERT_EQ(::send(peer, request.constData(), std::size_t(request.size()), MSG_NOSIGNAL), request.size());
    QByteArray raw;
    char buffer[4096];
    ssize_t got = 0;
    // A socket call with a time-out is not restarted after a signal (an earlier test's child ending): read on.
    while ((got = ::recv(peer, buffer, sizeof buffer, 0)) > 0 || (got < 0 && errno == EINTR)) {
        // After an interrupted call `got` is -1 and the buffer holds nothing new, so only a
        // positive count is appended.
        if (got > 0)
            raw.append(buffer, got);
    }
    EXPECT_EQ(got, 0) << std::strerror(errno); // the server's end, with our end still open
    EXPECT_EQ(Reply::parse(raw).body, fixture.store->playlist(false).toUtf8());
    // `peer` is closed only after this wait, so the count can reach 0 only by the server giving
    // up. The limit is therefore the linger time itself plus a margin for slow machines.
    EXPECT_TRUE(waitUntil([&] { return fixture.server->connectionCount() == 0; },
        int(std::chrono::milliseconds(WebServerNetwork::lingerTimeout).count()) + scaledMs(20000)));
    ::close(peer);
}
