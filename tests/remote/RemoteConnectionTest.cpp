/*
 * Runs real RemoteConnection objects against each other over a local TCP socket and checks the
 * handshake, message order, security levels, timeouts, closing and stream errors. The RemoteLink
 * fixture listens, turns accepted sockets into server-side connections kept in `accepted`, and
 * builds the client side on request. The two sides report to separate DelegateLog objects, whose
 * string lists give the order of events that the tests compare. Timeouts depend on `nowMs`, which
 * tests move by hand before calling tick(), while socket traffic takes real time and is awaited
 * with waitUntil. Notifications are counted separately, through observers bound to one connection.
 */
#include "remote/RemoteConnection.h"
#include "remote/RemoteRecordCoding.h"

#include "platform/Dispatch.h"
#include "platform/NotificationCenter.h"
#include "services/SystemInformation.h"

#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimeZone>
#include <QtEndian>

namespace {

// Limit for every waitUntil in these tests. It is real time, unlike the injected clock, because
// sockets and queued deliveries do not follow `nowMs`.
constexpr int deadlineMs = 30000;

// Puts three kinds of callback into one list, so their order relative to each other can be
// compared: a fixed word for authentication, the status text for a status change and the decimal
// code for an action.
class DelegateLog : public RemoteConnectionDelegate {
public:
    void connectionDidAuthenticate(const std::shared_ptr<RemoteConnection>&, const QVariantMap& payload) override
    {
        log << "authenticate";
        authenticated = payload;
    }
    void connectionStatusDidChange(const std::shared_ptr<RemoteConnection>&, RemoteConnectionStatus status) override
    {
        log << remoteConnectionStatusRaw(status);
    }
    void connectionDidReceiveAction(
        const std::shared_ptr<RemoteConnection>&, RemoteConnectionAction action, const QVariantMap& payload) override
    {
        log << QString::number(remoteConnectionActionCode(action));
        // Grows only with actions, so its indexes are not those of `log`. After "Waiting for
        // authentication", "authenticate", "100", the payload of action 100 is payloads[0]
        // although its log entry is the third.
        payloads.push_back(payload);
    }
    QStringList log;
    QVariantMap authenticated;
    std::vector<QVariantMap> payloads;
};

// Fixed date in UTC, so the result does not depend on the time zone of the machine. Differences
// are plain milliseconds: clockAt(12, 0, 11, 0) - clockAt(12, 0, 0, 900) is 10,100.
qint64 clockAt(int hour, int minute, int second, int ms)
{
    return QDateTime(QDate(2026, 12, 16), QTime(hour, minute, second, ms), QTimeZone::utc()).toMSecsSinceEpoch();
}

// Every queued delivery made before this call has run once it returns true.
bool drainMainQueue()
{
    bool reached = false;
    runOnMain([&] { reached = true; });
    return waitUntil([&] { return reached; }, deadlineMs);
}

// A server socket on 127.0.0.1 whose accepted sockets become server-side connections, on an injected clock.
class RemoteLink : public ::testing::Test {
protected:
    void SetUp() override
    {
        registerRemoteRecordClasses();
        // Port 0 lets the system choose a free port, which serverPort() then reports, so test runs
        // side by side do not compete for one number.
        ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
        QObject::connect(&server, &QTcpServer::newConnection, &server, [this] {
            // One signal can stand for several waiting sockets, so sockets are taken until none is
            // left.
            while (QTcpSocket* socket = server.nextPendingConnection()) {
                // Peers get their host and project names from this service string: the handshake
                // test expects "Mac" and "Match" from it.
                auto connection = RemoteConnection::initWithSocket(
                    socket, RemoteService { "Mac|Match", "127.0.0.1", server.serverPort() }, clock());
                // All accepted connections share one log, so in a test with two peers their
                // entries are mixed.
                connection->setDelegate(serverLog);
                accepted.push_back(connection);
            }
        });
    }
    // The order matters. Both ends are closed first, then the main queue is drained while the
    // fixture still holds its connections and logs, and only then are the references dropped.
    void TearDown() override
    {
        for (const auto& connection : accepted)
            connection->close();
        if (m_client)
            m_client->close();
        drainMainQueue();
        accepted.clear();
        m_client.reset();
        // Objects given to deleteLater() are destroyed when their DeferredDelete event is handled.
        // The null receiver covers all objects of this thread, so nothing pending is carried into
        // the next test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The returned function reads `nowMs` at the time it is called, so assigning `nowMs` moves
    // time for the connections already made too. It holds a plain `this` and must not be called
    // after the fixture is gone.
    RemoteConnection::Clock clock()
    {
        return [this] { return nowMs; };
    }

    // Sets both names, without which connect() ends in `disconnected`, but does not connect yet. A
    // second call would replace `m_client`, and TearDown would then close only the newer one.
    std::shared_ptr<RemoteConnection> client(const QString& name = "Coach's iPad")
    {
        m_client = RemoteConnection::initWithHost("127.0.0.1", server.serverPort(), clock());
        m_client->displayName = name;
        m_client->deviceID = "device-1";
        m_client->setDelegate(clientLog);
        return m_client;
    }

    // The client (made here unless it was) authenticated, and its server-side connection.
    std::shared_ptr<RemoteConnection> handshake(const QString& name = "Coach's iPad")
    {
        // A test may call client() first, to act on the connection before it is connected or to
        // add observers. `name` has no effect in that case.
        if (!m_client)
            client(name);
        m_client->connect();
        // Waits on the server's log, because the client logs "authenticate" only when the server
        // sends one back. A timeout here marks a failure but does not stop the test, so callers
        // check the returned pointer themselves.
        EXPECT_TRUE(waitUntil([&] { return serverLog->log.contains("authenticate"); }, deadlineMs));
        return accepted.empty() ? nullptr : accepted.front();
    }

    // Starts 900 ms into a second, so the timeout test can tell a clock reading of 10 seconds from
    // 10 seconds really elapsed.
    qint64 nowMs = clockAt(12, 0, 0, 900);
    QTcpServer server;
    // In order of arrival: the first socket is accepted[0], a second one accepted[1].
    std::vector<std::shared_ptr<RemoteConnection>> accepted;
    std::shared_ptr<DelegateLog> serverLog = std::make_shared<DelegateLog>();
    std::shared_ptr<DelegateLog> clientLog = std::make_shared<DelegateLog>();
    std::shared_ptr<RemoteConnection> m_client;
};

TEST_F(RemoteLink, TheHandshakeCarriesTheRequestAndMessagesArriveInOrder)
{
    const auto connection = client();
    connection->send(RemoteConnectionAction::highlightAdd); // in `none`: dropped
    const auto peer = handshake();
    ASSERT_NE(peer, nullptr);
    EXPECT_EQ(serverLog->log, (QStringList { "Waiting for authentication", "authenticate" }));
    EXPECT_EQ(serverLog->authenticated.value("displayName"), QVariant("Coach's iPad"));
    EXPECT_EQ(serverLog->authenticated.value("deviceID"), QVariant("device-1"));
    EXPECT_EQ(serverLog->authenticated.value("build").toLongLong(), buildNumber());
    EXPECT_EQ(peer->build(), buildNumber());
    EXPECT_FALSE(serverLog->authenticated.value("version").toString().isEmpty());
    EXPECT_EQ(peer->hostName(), "Mac");
    EXPECT_EQ(peer->projectName(), "Match");

    const RemoteHighlight shot { "Shot", Qt::red, 3, 8, QString("near post"), { { "Goal", 5.0 } } };
    connection->send(RemoteConnectionAction::highlights,
        { { "highlights", ArchivedRemoteHighlight::toVariant(std::vector<RemoteHighlight> { shot }) } });
    connection->send(
        RemoteConnectionAction::highlightAdd, { { "highlight", ArchivedRemoteHighlight::toVariant(shot) } });
    connection->send(RemoteConnectionAction::ping);
    connection->send(RemoteConnectionAction::rowEdit, { { "name", "Shot" } });
    // The last message sent is the one waited for. As order is kept, the earlier ones have been
    // logged by the time "200" appears.
    ASSERT_TRUE(waitUntil([&] { return serverLog->log.contains("200"); }, deadlineMs))
        << serverLog->log.join(", ").toStdString();
    // The ping sent between 101 and 200 leaves no "0" here, so the connection does not pass pings
    // to its delegate. A leading "101" would be the message sent before connecting, which must
    // have been dropped.
    EXPECT_EQ(serverLog->log.mid(2), (QStringList { "100", "101", "200" }));
    const auto received = ArchivedRemoteHighlight::listFromVariant(serverLog->payloads[0].value("highlights"));
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].comment, QString("near post"));
    EXPECT_EQ(received[0].events[0].time, 5.0);
}

TEST_F(RemoteLink, AClientTakesItsSecurityFromTheServerAndPostsEachChangeOnce)
{
    const auto peer = handshake();
    ASSERT_NE(peer, nullptr);
    int securityPosts = 0;
    const auto token = NotificationCenter::defaultCenter().addObserver("RemoteConnectionSecurityChange", m_client.get(),
        NotificationCenter::Delivery::PostingThread, [&](const Notification& notification) {
            ++securityPosts;
            EXPECT_EQ(notification.userInfo.value("security"), QVariant("View only"));
        });

    // After the handshake the server side stays in `waitingForAuthenticate` until its owner
    // decides. The test plays the owner here and moves it on before answering.
    peer->setStatus(RemoteConnectionStatus::connecting);
    peer->send(RemoteConnectionAction::authenticate, { { "security", "View only" }, { "build", 5000 } });
    ASSERT_TRUE(waitUntil([&] { return clientLog->log.contains("authenticate"); }, deadlineMs));
    EXPECT_EQ(m_client->security(), RemoteConnectionSecurity::view);
    EXPECT_EQ(m_client->build(), 5000);
    // Neither of the next two messages may change the level: one repeats it, the other names a
    // level that does not exist. The post count must therefore stay at 1.
    peer->send(RemoteConnectionAction::security, { { "security", "View only" } });
    peer->send(RemoteConnectionAction::security, { { "security", "Everything" } });
    // Serves as a marker. Messages arrive in order, so once the client logs "10" both security
    // messages before it have been handled.
    peer->send(RemoteConnectionAction::project);
    ASSERT_TRUE(waitUntil([&] { return clientLog->log.contains("10"); }, deadlineMs));
    // Gives a second post that is still queued the chance to run before the count is checked.
    ASSERT_TRUE(drainMainQueue());
    EXPECT_EQ(securityPosts, 1);
    EXPECT_EQ(m_client->security(), RemoteConnectionSecurity::view);

    // A server-side connection takes no level from its peer.
    m_client->send(RemoteConnectionAction::security, { { "security", "Highlight only" } });
    // The same marker in the other direction, showing that the server side has already handled the
    // security message.
    m_client->send(RemoteConnectionAction::project);
    ASSERT_TRUE(waitUntil([&] { return serverLog->log.contains("10"); }, deadlineMs));
    // This is neither the level just sent by the client nor the "View only" that was given to the
    // client, so the two ends keep separate levels.
    EXPECT_EQ(peer->security(), RemoteConnectionSecurity::viewAndHighlight);
    NotificationCenter::defaultCenter().removeObserver(token);
}

TEST_F(RemoteLink, ANameIsHandedOnWholeForTheOwnerToJudge)
{
    const auto peer = handshake(QString(5000, 'x'));
    ASSERT_NE(peer, nullptr);
    EXPECT_EQ(serverLog->authenticated.value("displayName").toString().size(), 5000);
}

TEST_F(RemoteLink, APeerSilentForMoreThanTenWholeSecondsIsReconnectingThenClosed)
{
    const auto peer = handshake();
    ASSERT_NE(peer, nullptr);
    // Silence counts against a connected peer. One still waiting for its owner is left alone, as
    // the next test shows.
    peer->setStatus(RemoteConnectionStatus::connected);
    // The injected clock has not moved, so the last ping time is exactly the start time and the
    // later steps can be worked out from it.
    ASSERT_EQ(peer->pingLastTimeReceivedMs(), clockAt(12, 0, 0, 900));

    // Ticks run back to back, so the ping the first one sends is not written in between.
    nowMs = clockAt(12, 0, 10, 500);
    // 9,600 ms have passed, from 12:00:00.900 to 12:00:10.500, which is still accepted.
    peer->tick();
    EXPECT_EQ(peer->status(), RemoteConnectionStatus::connected);
    nowMs = clockAt(12, 0, 11, 0);
    // Now 10,100 ms have passed. This tick both changes the status and counts as the first try.
    peer->tick();
    EXPECT_EQ(peer->status(), RemoteConnectionStatus::reconnecting);
    EXPECT_EQ(peer->reconnectTries(), 1);

    // The ping written afterwards makes the link healthy again.
    ASSERT_TRUE(waitUntil([&] { return peer->status() == RemoteConnectionStatus::connected; }, deadlineMs));
    EXPECT_EQ(peer->reconnectTries(), 0);

    nowMs = clockAt(12, 1, 0, 0);
    // No events are processed inside the loop, so no ping can be written in between and each tick
    // uses up one try.
    for (int i = 0; i < RemoteConnection::maximumReconnectTries; ++i)
        peer->tick();
    // Reaching the maximum is still allowed. Only the tick after it closes the link.
    EXPECT_EQ(peer->status(), RemoteConnectionStatus::reconnecting);
    EXPECT_EQ(peer->reconnectTries(), RemoteConnection::maximumReconnectTries);
    peer->tick();
    EXPECT_EQ(peer->status(), RemoteConnectionStatus::disconnected);
}

TEST_F(RemoteLink, AnAuthenticatedPeerMayWaitButOneThatNeverAuthenticatesIsClosedAfter30Seconds)
{
    const auto waiting = handshake();
    ASSERT_NE(waiting, nullptr);
    // 100 seconds, well past the 30 allowed to a peer that has not authenticated. Having
    // authenticated is what keeps this one open.
    nowMs += 100'000;
    waiting->tick();
    EXPECT_EQ(waiting->status(), RemoteConnectionStatus::waitingForAuthenticate);

    // A bare socket connects but sends nothing, so its server-side connection never sees an
    // authenticate message.
    QTcpSocket silent;
    silent.connectToHost(QHostAddress::LocalHost, server.serverPort());
    // The size is tested first, so accepted[1] is not touched before it exists.
    ASSERT_TRUE(waitUntil(
        [&] { return accepted.size() == 2 && accepted[1]->status() == RemoteConnectionStatus::waitingForAuthenticate; },
        deadlineMs));
    const auto quiet = accepted[1];
    // The wait is counted from this peer's own arrival, after the 100 seconds above. At 29,999 ms
    // it is still open, and one more millisecond makes exactly 30,000, which closes it.
    nowMs += 29'999;
    quiet->tick();
    EXPECT_EQ(quiet->status(), RemoteConnectionStatus::waitingForAuthenticate);
    nowMs += 1;
    quiet->tick();
    EXPECT_EQ(quiet->status(), RemoteConnectionStatus::disconnected);
    // Looks from the other end, to make sure the socket was really closed and not just the status
    // changed.
    EXPECT_TRUE(waitUntil([&] { return silent.state() == QAbstractSocket::UnconnectedState; }, deadlineMs));
}

TEST_F(RemoteLink, ClosingTwicePostsOneChange)
{
    const auto connection = client();
    int disconnectedPosts = 0;
    const auto token = NotificationCenter::defaultCenter().addObserver("RemoteConnectionStatusChange", connection.get(),
        NotificationCenter::Delivery::PostingThread, [&](const Notification& notification) {
            // Counts only this status, since connecting posts changes under the same notification
            // name.
            if (notification.userInfo.value("status") == QVariant("Disconnected"))
                ++disconnectedPosts;
        });
    connection->connect();
    ASSERT_TRUE(waitUntil([&] { return connection->didConnect(); }, deadlineMs));
    connection->close();
    connection->close();
    // A second post could still be queued after close() returns, so the queue is emptied before
    // counting.
    ASSERT_TRUE(drainMainQueue());
    EXPECT_EQ(disconnectedPosts, 1);
    EXPECT_EQ(clientLog->log, (QStringList { "Waiting for authentication", "Disconnected" }));
    NotificationCenter::defaultCenter().removeObserver(token);
}

TEST_F(RemoteLink, AStreamErrorGivesDisconnectedThenError)
{
    // Listening and closing again yields a port number on which nothing answers, so the connection
    // attempt below fails.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    const quint16 port = closed.serverPort();
    closed.close();
    // Built directly because client() goes to the fixture's own server. The names are still
    // needed, or connect() would close without trying the network.
    const auto connection = RemoteConnection::initWithHost("127.0.0.1", port);
    connection->displayName = "iPad";
    connection->deviceID = "device-1";
    connection->setDelegate(clientLog);
    QVariantMap errorInfo;
    const auto token = NotificationCenter::defaultCenter().addObserver("RemoteConnectionStatusChange", connection.get(),
        NotificationCenter::Delivery::PostingThread, [&](const Notification& notification) {
            // "Disconnected" is reported before "Error", so the handler picks out the post that
            // carries the error text.
            if (notification.userInfo.value("status") == QVariant("Error"))
                errorInfo = notification.userInfo;
        });
    connection->connect();
    ASSERT_TRUE(waitUntil([&] { return clientLog->log.size() >= 2; }, deadlineMs));
    EXPECT_EQ(clientLog->log, (QStringList { "Disconnected", "Error" }));
    EXPECT_FALSE(connection->errorDescription().isEmpty());
    EXPECT_EQ(errorInfo.value("error").toString(), connection->errorDescription());
    NotificationCenter::defaultCenter().removeObserver(token);
}

TEST_F(RemoteLink, AnAnnouncementOverTheLimitClosesTheLink)
{
    QTcpSocket peer;
    peer.connectToHost(QHostAddress::LocalHost, server.serverPort());
    ASSERT_TRUE(waitUntil([&] { return !accepted.empty() && accepted[0]->didConnect(); }, deadlineMs));
    QByteArray header(4, Qt::Uninitialized);
    // Only the four length bytes are sent, announcing one byte more than the limit. The refusal
    // must come without any archive bytes.
    qToLittleEndian<quint32>(RemoteFrame::maximumArchiveLength + 1, header.data());
    peer.write(header);
    ASSERT_TRUE(waitUntil([&] { return accepted[0]->status() == RemoteConnectionStatus::disconnected; }, deadlineMs));
    EXPECT_EQ(accepted[0]->errorCode(), RemoteConnectionErrorCode::UnknownData);
    ASSERT_TRUE(drainMainQueue());
    // The reverse of a failed connection attempt, where "Disconnected" comes before "Error". Here
    // the error is reported first and the link ends as `disconnected`.
    EXPECT_EQ(serverLog->log, (QStringList { "Waiting for authentication", "Error", "Disconnected" }));
}

TEST_F(RemoteLink, ALinkClosedAndGoneWithFramesStillQueuedDropsTheRestAndWhatArrivedIsInOrder)
{
    const auto peer = handshake();
    ASSERT_NE(peer, nullptr);
    peer->setStatus(RemoteConnectionStatus::connected);
    // Far more than the socket takes at once: most of it is still queued on the network thread when the link goes.
    const QString filler(100'000, QLatin1Char('x'));
    constexpr int frames = 400;
    // `n` numbers the frames so the receiver can check the order. With the filler they come to
    // more than 40 million characters.
    for (int index = 0; index < frames; ++index)
        peer->send(RemoteConnectionAction::notification, { { "n", qint64(index) }, { "notification", filler } });
    peer->close();
    accepted.clear();
    ASSERT_TRUE(waitUntil([&] { return clientLog->log.contains("Disconnected"); }, deadlineMs));
    ASSERT_TRUE(drainMainQueue());
    // Fewer than 400 shows that the queued rest was dropped. How many did arrive depends on the
    // sockets, so no exact number is expected.
    EXPECT_LT(clientLog->payloads.size(), std::size_t(frames));
    // Payload 0 must carry n = 0, payload 1 n = 1 and so on: what arrived is the start of the
    // sequence, with no gap and no repeat.
    for (std::size_t index = 0; index < clientLog->payloads.size(); ++index)
        EXPECT_EQ(clientLog->payloads[index].value("n").toLongLong(), qint64(index));
}

TEST_F(RemoteLink, AClientWithoutItsNamesClosesAndNamesComeFromTheService)
{
    const auto nameless = RemoteConnection::initWithHost("10.0.0.2", 4365);
    EXPECT_EQ(nameless->hostName(), "10.0.0.2:4365");
    nameless->connect();
    // Read straight after connect() without waiting, so the missing names must be noticed before
    // any network work.
    EXPECT_EQ(nameless->status(), RemoteConnectionStatus::disconnected);

    // The name must split at "|" into exactly two parts, with empty ones skipped: "a||b" gives a
    // and b. One part or three give both fallback names, not a partial result.
    const struct {
        const char* service;
        const char* host;
        const char* project;
    } cases[] = {
        { "Mac|Match", "Mac", "Match" },
        { "a||b", "a", "b" },
        { "Mac", "Unknown host", "Unknown project" },
        { "a|b|c", "Unknown host", "Unknown project" },
    };
    for (const auto& each : cases) {
        const auto connection = RemoteConnection::initWithService(RemoteService { each.service, "127.0.0.1", 1 });
        EXPECT_EQ(connection->hostName(), each.host) << each.service;
        EXPECT_EQ(connection->projectName(), each.project) << each.service;
    }
    const auto byService = RemoteConnection::initWithService(RemoteService { "Mac|Match", "127.0.0.1", 1 });
    EXPECT_TRUE(
        byService->isSameService(*RemoteConnection::initWithService(RemoteService { "Mac|Match", "127.0.0.1", 1 })));
    // The port belongs to the identity: the same host on 4366 is another service.
    EXPECT_FALSE(nameless->isSameService(*RemoteConnection::initWithHost("10.0.0.2", 4366)));
    EXPECT_TRUE(nameless->isSameService(*RemoteConnection::initWithHost("10.0.0.2", 4365)));
}

TEST(RemoteConnectionSecurity, AnUnknownTitleGrantsTheFewestRights)
{
    EXPECT_EQ(remoteConnectionSecurityFromTitle("Highlight only"), RemoteConnectionSecurity::highlight);
    // The title lookup always needs an answer and falls back to `view`. The raw lookup below can
    // return nothing instead, and it is case-sensitive: "view only" does not match "View only".
    EXPECT_EQ(remoteConnectionSecurityFromTitle("Everything"), RemoteConnectionSecurity::view);
    EXPECT_EQ(remoteConnectionSecurityFromRaw("View & Highlight (no capture control)"),
        RemoteConnectionSecurity::viewAndHighlightNoCapture);
    EXPECT_FALSE(remoteConnectionSecurityFromRaw("view only"));
}

} // namespace
