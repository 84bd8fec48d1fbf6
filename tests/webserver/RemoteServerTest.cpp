/*
 * Drives a RemoteServer over loopback sockets and checks which devices are admitted, asked about
 * or closed, and what each one receives. Most tests put rows in the device lists, start a server
 * and then connect TestPeer objects. The outcome is read from the frames a peer collected, from
 * the server's own lists and from the log. Sockets make progress while an event loop runs, so an
 * expected result is awaited with waitUntil or waitFor before it is read, and an unexpected one is
 * looked for after spinning the loop for a while. Time limits are tested with a clock the test
 * moves by hand.
 */
#include "webserver/RemoteServer.h"
#include "webserver/RemoteServerWhiteBlackList.h"
#include "webserver/StreamStores.h"
#include "webserver/WebServer.h"
#include "platform/NotificationCenter.h"
#include "platform/NotificationName.h"
#include "remote/RemoteConnection.h"
#include "remote/RemoteRecordCoding.h"
#include "services/CoreDataController.h"
#include "services/Preferences.h"
#include "tests/webserver/RemoteServerFixture.h"
#include "tests/webserver/RemoteServerPeer.h"
#include "tests/common/TestSupport.h"

#include <QFile>
#include <QtEndian>
#include <QTcpServer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>

using namespace remoteserverpeer;

// The manual port is one the system chose and this test holds, so that the test never meets another program on
// the default port and sees the raise past a port another program holds.
TEST_F(RemoteServerTest, ManualPortsAreRaisedPastTheProcesssServersAndFreedOnStop)
{
    QTcpServer held;
    ASSERT_TRUE(held.listen(QHostAddress::AnyIPv4, 0));
    const int base = held.serverPort();
    // The settings have to be in place before start(), which picks the port from them.
    Preferences::set(QStringLiteral("QorlRemoteAutoChoosePort"), false);
    Preferences::set(QStringLiteral("QorlRemoteManualPort"), qlonglong(base));
    Preferences::set(QStringLiteral("QorlRemoteManualVideoPort"), 0);
    const auto first = start();
    const auto second = start();
    // port() is an optional, so it is tested before the two dereferences below.
    ASSERT_TRUE(first->port() && second->port());
    const int firstPort = *first->port();
    const int secondPort = *second->port();
    // Greater, not exactly one more: with base 50000 the servers may get 50001 and 50002, but
    // another program may hold one of those. Just the order is certain.
    EXPECT_GT(firstPort, base);
    EXPECT_GT(secondPort, firstPort);
    // The list covers the whole process, so the exact comparison needs every server of an earlier
    // test to be stopped by now.
    EXPECT_EQ(RemoteServer::remoteServerPortsInUse(), (std::vector<int> { firstPort, secondPort }));
    EXPECT_EQ(first->serviceName(), QStringLiteral("Quorlane|Final"));
    EXPECT_EQ(first->serviceType(), QStringLiteral("_Qorl._tcp."));
    // Two servers for the same project are two entries here; neither replaces the other.
    EXPECT_EQ(web.remoteServers()->list()->size(), 2u);

    first->stop();
    EXPECT_EQ(first->status(), RemoteServerStatus::inactive);
    // A stopped server has no port at all, rather than a stale number or zero.
    EXPECT_FALSE(first->port());
    EXPECT_EQ(RemoteServer::remoteServerPortsInUse(), (std::vector<int> { secondPort }));
    // The freed port is the first one free again past the held one.
    const auto third = start();
    // With base 50000 and servers on 50001 and 50002, stopping the first makes the third land on
    // 50001, not 50003: the search starts from the manual port each time, not from the highest
    // port in use.
    EXPECT_EQ(third->port(), std::optional<quint16>(quint16(firstPort)));
    second->stop();
    third->stop();
    EXPECT_TRUE(RemoteServer::remoteServerPortsInUse().empty());
    // With its last remote server stopped, the web server stops serving too.
    EXPECT_FALSE(web.isServing());
}

// Five devices cover the ways an authenticate request can end: denied by list, admitted with
// unknown rights, admitted as a watch, and left waiting because the identity is absent or of the
// wrong type.
TEST_F(RemoteServerTest, TheListsAndTheAuthenticationDecideAdmission)
{
    // The same device is on both lists with the same rights. It is turned away below, so the deny
    // list has precedence over the allow list.
    list("Both", "both-1", "View & Highlight", true);
    list("Both", "both-1", "View & Highlight", false);
    // "Admin" is no rights text the server knows. The device is still admitted, but the reply
    // below grants it "View only", so an unreadable entry never widens what a device may do.
    list("Admin", "admin-1", "Admin", true);
    list("Watch", "watch-1", "Highlight only", true);
    const auto server = start();

    TestPeer& denied = device(*server, QStringLiteral("Both"), QStringLiteral("both-1"));
    TestPeer& admin = device(*server, QStringLiteral("Admin"), QStringLiteral("admin-1"));
    TestPeer& watch = device(*server, QStringLiteral("Watch"), QStringLiteral("watch-1"), { { "deviceType", qint64(1) } });
    TestPeer& nameless = device(*server, QStringLiteral("No identity"), std::nullopt);
    // The ID is sent as the number 7 instead of a string. It counts as no identity and is not
    // converted to "7".
    TestPeer& numbered = device(*server, QStringLiteral("Numbered"), std::nullopt, { { "deviceID", qint64(7) } });

    ASSERT_TRUE(denied.waitUntilClosed());
    EXPECT_TRUE(logged().contains("Black listed device with ID both-1 tried connecting, declined access!"));
    ASSERT_TRUE(admin.waitFor(RemoteConnectionAction::authenticate));
    const QVariantMap reply = *admin.first(RemoteConnectionAction::authenticate);
    EXPECT_EQ(reply.value("security"), QVariant("View only"));
    // The secret is what the device later presents over HTTP, so its length is checked here; its
    // value differs from link to link.
    EXPECT_EQ(reply.value("sharedSecret").toString().size(), RemoteServer::sharedSecretLength);
    EXPECT_EQ(reply.value("name"), QVariant("Final"));
    // The port in the reply is the web server's, not the one the device's socket is connected to:
    // the device needs it for its HTTP requests.
    EXPECT_EQ(reply.value("port").toLongLong(), qint64(*web.boundPort()));
    EXPECT_TRUE(logged().contains("White listed device with ID admin-1 tried connecting, granted access!"));
    ASSERT_TRUE(watch.waitFor(RemoteConnectionAction::authenticate));
    EXPECT_EQ(watch.first(RemoteConnectionAction::authenticate)->value("security"), QVariant("Highlight only"));
    spinEventLoop(200); // for what must not arrive

    ASSERT_TRUE(connectionOf(*server, "admin-1"));
    // This device sent no deviceType and is taken for iOS; the watch sent 1.
    EXPECT_EQ(connectionOf(*server, "admin-1")->deviceType, RemoteClientDeviceType::iOS);
    EXPECT_EQ(connectionOf(*server, "watch-1")->deviceType, RemoteClientDeviceType::watchOS);
    // Sending the reply does not by itself take the connection out of the connecting state.
    EXPECT_EQ(connectionOf(*server, "admin-1")->status(), RemoteConnectionStatus::connecting);
    // Without a usable identity a device keeps waiting: connected, not asked about, not answered.
    EXPECT_FALSE(nameless.closed());
    EXPECT_FALSE(nameless.first(RemoteConnectionAction::authenticate));
    EXPECT_FALSE(numbered.first(RemoteConnectionAction::authenticate));
    EXPECT_TRUE(server->readIncomingConnections().empty());
    // Connected clients are open links, admitted or not: the two admitted devices plus the two
    // without a usable identity.
    EXPECT_EQ(server->readConnectedClients().size(), 4u); // all but the denied one
    // One secret for each admitted device, here two. The denied and the unanswered devices got
    // none.
    EXPECT_EQ(web.remoteServers()->list()->front()->secrets.size(), 2u);
}

// Silent sockets are closed one at a time, and just when three things meet: the limit is reached,
// a new socket arrives, and the oldest has outlived its grace.
TEST_F(RemoteServerTest, OverLongIdentitiesAreRefusedAndSilentSocketsDoNotKeepADeviceOut)
{
    const auto server = start();
    qint64 now = 1'000'000;
    server->setWaitingClock([&] { return now; });
    // One character over the limit is enough, although the ID itself is short. The device is
    // closed without being put to the analyst.
    TestPeer& longName = device(*server, QString(RemoteServer::maximumIdentityLength + 1, 'n'), QStringLiteral("long"));
    ASSERT_TRUE(longName.waitUntilClosed());
    EXPECT_TRUE(server->readIncomingConnections().empty());

    // Within the grace a silent socket is a device about to speak: none is closed.
    std::vector<TestPeer*> silent;
    for (int i = 0; i < RemoteServer::maximumUnacceptedConnections; ++i)
        silent.push_back(&peer(*server));
    // All of them must be registered before the clock moves. One accepted after the jump would
    // count as new and still be within its grace.
    ASSERT_TRUE(waitUntil([&] { return int(server->readConnectedClients().size()) == RemoteServer::maximumUnacceptedConnections; }));
    // Past it, at the limit, each new socket closes the oldest silent one; one that spoke something else counts too.
    const auto closings = [&] { return int(logged().count("Too many connections that did not authenticate, closed the oldest")); };
    // A move of exactly the grace period is enough: the limit counts as reached at equality.
    now += RemoteServer::silenceGraceMs;
    TestPeer& offProtocol = peer(*server);
    // A well-formed frame, but not an authenticate request. The link stays open and is marked as
    // off protocol, and it goes on taking up one of the limited places.
    offProtocol.send(RemoteConnectionAction::highlightAdd, { { "row", QStringLiteral("Shot") } });
    ASSERT_TRUE(waitUntil([&] {
        const auto all = server->readConnectedClients();
        // The closing follows from the connection and the mark from the frame, which may arrive
        // later, so both are awaited together.
        return closings() == 1
            && std::any_of(all.begin(), all.end(), [](const auto& each) { return each->sentOffProtocol(); });
    }));
    // Eight more sockets, each pushing out one old one. The off-protocol peer caused the first
    // closing, so the count goes from 2 at i = 0 to 9 at i = 7.
    for (int i = 0; i < 8; ++i) {
        now += RemoteServer::silenceGraceMs;
        silent.push_back(&peer(*server));
        ASSERT_TRUE(waitUntil([&] { return closings() == i + 2; }));
    }
    // All nine closings fell on sockets in this vector. The off-protocol peer is not in it, so it
    // was not closed: the first batch is older.
    ASSERT_TRUE(waitUntil([&] { return std::count_if(silent.begin(), silent.end(), [](TestPeer* each) { return each->closed(); }) == 9; }));
    EXPECT_TRUE(silent.front()->closed());
    EXPECT_FALSE(silent.back()->closed());
    // With the limit still reached, a device that does introduce itself gets through to the
    // waiting list and stays open.
    TestPeer& ipad = device(*server, QStringLiteral("Bench iPad"), QStringLiteral("ipad-1"));
    ASSERT_TRUE(waitUntil([&] { return server->readIncomingConnections().size() == 1; }));
    EXPECT_FALSE(ipad.closed());
}

// The clock is moved by hand and expireWaitingDevices() called directly, so the five minutes pass
// without waiting. The server keeps a cap on the unanswered devices, which a listed device does
// not count towards.
TEST_F(RemoteServerTest, WaitingStrangersAreCappedTimedOutAndNeverKeepAListedDeviceOut)
{
    list("Bench iPad", "ipad-1", "View & Highlight", true);
    const auto server = start();
    qint64 now = 1'000'000;
    server->setWaitingClock([&] { return now; });
    std::vector<TestPeer*> strangers;
    for (int i = 0; i < RemoteServer::maximumWaitingDevices; ++i)
        strangers.push_back(&device(*server, QStringLiteral("Stranger %1").arg(i), QStringLiteral("stranger-%1").arg(i)));
    // The list has to be full before the next two devices connect, or neither would meet the cap.
    ASSERT_TRUE(waitUntil([&] { return int(server->readIncomingConnections().size()) == RemoteServer::maximumWaitingDevices; }));

    // A device on the allow list is answered at once and needs no place among the waiting, so a
    // full list does not stop it.
    TestPeer& listed = device(*server, QStringLiteral("Bench iPad"), QStringLiteral("ipad-1"));
    ASSERT_TRUE(listed.waitFor(RemoteConnectionAction::authenticate));
    // It comes from the same address as all the others waiting, so it is refused itself and pushes
    // none of them out.
    TestPeer& oneTooMany = device(*server, QStringLiteral("Stranger 33"), QStringLiteral("stranger-33"));
    ASSERT_TRUE(oneTooMany.waitUntilClosed());
    EXPECT_TRUE(logged().contains("Too many devices waiting for an answer, closed the one with ID stranger-33"));
    EXPECT_EQ(int(server->readIncomingConnections().size()), RemoteServer::maximumWaitingDevices);

    // Five minutes unanswered: closed and off the list; a later one still waits.
    now += RemoteServer::waitingTimeoutMs - 1;
    // One millisecond short of the timeout nobody is removed. The next millisecond removes them
    // all, which pins the limit to equality.
    server->expireWaitingDevices();
    EXPECT_EQ(int(server->readIncomingConnections().size()), RemoteServer::maximumWaitingDevices);
    now += 1;
    server->expireWaitingDevices();
    EXPECT_TRUE(server->readIncomingConnections().empty());
    // Being off the list is not enough: the sockets themselves must be closed, or the strangers
    // would go on holding connections.
    for (TestPeer* each : strangers)
        ASSERT_TRUE(each->waitUntilClosed());
    TestPeer* late = &device(*server, QStringLiteral("Late"), QStringLiteral("late-1"));
    ASSERT_TRUE(waitUntil([&] { return server->readIncomingConnections().size() == 1; }));
    // The wait is counted from when this device began to wait. At 1000 ms it stays, though the
    // clock is far past the point where the first devices expired.
    now += 1000;
    server->expireWaitingDevices();
    EXPECT_EQ(server->readIncomingConnections().size(), 1u);
    EXPECT_FALSE(late->closed());
    // An answered device is no longer subject to the waiting timeout, however long it has been
    // connected.
    EXPECT_FALSE(listed.closed());
}

// One stranger making up devices fills the waiting list: a device from another address is still asked about, in
// place of the stranger's oldest, and the stranger's own next one is refused.
TEST_F(RemoteServerTest, AnAddressThatFillsTheWaitingListMakesRoomFromItsOwn)
{
    const auto server = start();
    const QHostAddress stranger(QStringLiteral("127.0.0.2"));
    std::vector<TestPeer*> madeUp;
    for (int i = 0; i < RemoteServer::maximumWaitingDevices; ++i) {
        madeUp.push_back(&device(*server, QStringLiteral("Made up %1").arg(i), QStringLiteral("made-up-%1").arg(i), {}, stranger));
        // In order, so that the first is the oldest.
        ASSERT_TRUE(waitUntil([&] { return int(server->readIncomingConnections().size()) == i + 1; }));
    }
    TestPeer& ipad = device(*server, QStringLiteral("Bench iPad"), QStringLiteral("ipad-1"));
    ASSERT_TRUE(madeUp.front()->waitUntilClosed());
    const auto waiting = server->readIncomingConnections();
    // One out, one in: the size stays at the maximum, and the newcomer is at the back because the
    // list runs from oldest to newest.
    ASSERT_EQ(int(waiting.size()), RemoteServer::maximumWaitingDevices);
    EXPECT_EQ(waiting.back().deviceID, QStringLiteral("ipad-1"));
    EXPECT_EQ(waiting.back().address, QStringLiteral("127.0.0.1"));
    EXPECT_TRUE(logged().contains("Too many devices waiting for an answer from 127.0.0.2, closed the one with ID made-up-0"));

    // The list is full again, now with one entry from 127.0.0.1. A further device from the crowded
    // address may take neither that place nor one of its own address's, so it is closed.
    TestPeer& more = device(*server, QStringLiteral("Made up more"), QStringLiteral("made-up-more"), {}, stranger);
    ASSERT_TRUE(more.waitUntilClosed());
    spinEventLoop(200); // for what must not happen
    EXPECT_FALSE(ipad.closed());
    // Starts at the second entry, as the first was closed to make room.
    EXPECT_TRUE(std::none_of(madeUp.begin() + 1, madeUp.end(), [](TestPeer* each) { return each->closed(); }));
}

// Follows one device through question, acceptance, disconnect and return, counting the questions
// by the notifications posted. The memory of an accepted device belongs to the running server; no
// list entry is made here.
TEST_F(RemoteServerTest, AnAcceptedDeviceReconnectsUnaskedOnlyUnderItsIdentityAndName)
{
    const auto server = start();
    int asked = 0;
    // Delivery on the posting thread means the counter is already up to date when the server's
    // call returns. The callback refers to local variables, so the observer is removed before the
    // test ends.
    const auto token = NotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(NotificationName::remoteIncomingClients), nullptr, NotificationCenter::Delivery::PostingThread,
        [&](const Notification& notification) {
            ++asked;
            EXPECT_EQ(notification.userInfo.value("RemoteServer"), server->userInfoValue());
        });
    TestPeer& first = device(*server, QStringLiteral("Bench iPad"), QStringLiteral("ipad-1"));
    ASSERT_TRUE(waitUntil([&] { return server->readIncomingConnections().size() == 1; }));
    // The same request again on the same link must neither add a second entry nor ask the analyst
    // twice.
    first.authenticate(QStringLiteral("Bench iPad"), QStringLiteral("ipad-1"));
    spinEventLoop(200); // for what must not arrive
    EXPECT_EQ(server->readIncomingConnections().size(), 1u);
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(first.first(RemoteConnectionAction::authenticate));

    // The analyst accepts it with "View only" (what the popover's Yes does).
    const auto waiting = server->readIncomingConnections().front();
    // The entry holds its connection weakly, hence the lock(). It is a copy, so it stays usable
    // after the server changes its list.
    server->authenticate(waiting.connection.lock(), waiting.displayName, waiting.deviceID, waiting.deviceType,
        RemoteConnectionSecurity::view);
    // False because authenticate() has already taken the entry off the waiting list, leaving
    // nothing to remove.
    EXPECT_FALSE(server->removeIncomingConnection(waiting));
    ASSERT_TRUE(first.waitFor(RemoteConnectionAction::authenticate));
    const QString firstSecret = first.first(RemoteConnectionAction::authenticate)->value("sharedSecret").toString();
    first.socket.disconnectFromHost();
    ASSERT_TRUE(waitUntil([&] { return server->readConnectedClients().empty(); }));
    // The link is gone but the acceptance stays, which is what lets the device return without a
    // question.
    EXPECT_EQ(server->readAcceptedConnections().size(), 1u);

    TestPeer& again = device(*server, QStringLiteral("Bench iPad"), QStringLiteral("ipad-1"));
    ASSERT_TRUE(again.waitFor(RemoteConnectionAction::authenticate));
    EXPECT_EQ(again.first(RemoteConnectionAction::authenticate)->value("security"), QVariant("View only"));
    // Every link gets a new secret, so the one from the closed link is not handed out again.
    EXPECT_NE(again.first(RemoteConnectionAction::authenticate)->value("sharedSecret").toString(), firstSecret);
    EXPECT_TRUE(logged().contains("Auto reconnect: Bench iPad"));

    // Same ID, other name: both must match what was accepted, so this one is asked about.
    TestPeer& renamed = device(*server, QStringLiteral("Renamed iPad"), QStringLiteral("ipad-1"));
    ASSERT_TRUE(waitUntil([&] { return server->readIncomingConnections().size() == 1; }));
    spinEventLoop(200); // for what must not arrive
    EXPECT_FALSE(renamed.first(RemoteConnectionAction::authenticate));
    // One question for the first connection and one for the renamed device; the automatic
    // reconnect in between posted none.
    EXPECT_EQ(asked, 2);
    NotificationCenter::defaultCenter().removeObserver(token);
}

// Four peers at different stages, two of them accepted, show that a broadcast reaches accepted
// devices and is also filtered by device type.
TEST_F(RemoteServerTest, OnlyAcceptedDevicesReceiveBroadcastsAndStopClosesEverything)
{
    list("Allowed", "allowed-1", "View & Highlight", true);
    // The watch has the same rights as the other device, so what it does not get below is due to
    // its type and not to its rights.
    list("Watch", "watch-1", "View & Highlight", true);
    const auto server = start();
    TestPeer& silent = peer(*server);
    TestPeer& waiting = device(*server, QStringLiteral("Stranger"), QStringLiteral("stranger-1"));
    TestPeer& allowed = device(*server, QStringLiteral("Allowed"), QStringLiteral("allowed-1"));
    TestPeer& watch = device(*server, QStringLiteral("Watch"), QStringLiteral("watch-1"), { { "deviceType", qint64(1) } });
    ASSERT_TRUE(allowed.waitFor(RemoteConnectionAction::authenticate));
    ASSERT_TRUE(watch.waitFor(RemoteConnectionAction::authenticate));
    // The stranger must have been registered as waiting before the broadcasts, or its receiving
    // nothing would prove nothing.
    ASSERT_TRUE(waitUntil([&] { return server->readIncomingConnections().size() == 1; }));

    server->broadcast(int(RemoteConnectionAction::highlightAdd), { { "row", QStringLiteral("Shot") } });
    server->broadcast(int(RemoteConnectionAction::project), { { "mode", qint64(4) } });
    // Messages on one link keep their order and the project message was sent last, so once it is
    // here an earlier tag would be here too. That is why the watch's missing tag needs no extra
    // wait.
    ASSERT_TRUE(allowed.waitFor(RemoteConnectionAction::project));
    ASSERT_TRUE(watch.waitFor(RemoteConnectionAction::project));
    EXPECT_EQ(allowed.first(RemoteConnectionAction::highlightAdd)->value("version").toLongLong(), 1);
    // The tag raised the version from 0 to 1; the project message carries the current number
    // without raising it.
    EXPECT_EQ(allowed.first(RemoteConnectionAction::project)->value("version").toLongLong(), 1);
    EXPECT_EQ(server->version(), 1);
    EXPECT_FALSE(watch.first(RemoteConnectionAction::highlightAdd));
    for (const TestPeer* stranger : { &silent, &waiting }) {
        EXPECT_FALSE(stranger->first(RemoteConnectionAction::highlightAdd));
        EXPECT_FALSE(stranger->first(RemoteConnectionAction::project));
    }

    server->stop();
    EXPECT_TRUE(server->readConnectedClients().empty());
    EXPECT_TRUE(server->readIncomingConnections().empty());
    // Unlike a device's own disconnect, stop() also forgets who was accepted.
    EXPECT_TRUE(server->readAcceptedConnections().empty());
    for (TestPeer* each : { &silent, &waiting, &allowed, &watch })
        EXPECT_TRUE(each->waitUntilClosed());
    EXPECT_TRUE(web.remoteServers()->isEmpty());
    server->stop(); // an inactive server does nothing
}

// The secret from the authenticate reply opens the web server's requests for as long as the link
// that got it exists.
TEST_F(RemoteServerTest, ADisconnectedDevicesSecretOpensNothing)
{
    list("Allowed", "allowed-1", "View & Highlight", true);
    const auto server = start();
    TestPeer& allowed = device(*server, QStringLiteral("Allowed"), QStringLiteral("allowed-1"));
    ASSERT_TRUE(allowed.waitFor(RemoteConnectionAction::authenticate));
    const QByteArray secret = allowed.first(RemoteConnectionAction::authenticate)->value("sharedSecret").toString().toUtf8();
    // Sends one request on a fresh connection and returns just the status line. The HTTP is
    // written by hand so that the test decides exactly which header goes out.
    const auto ask = [&] {
        QTcpSocket request;
        request.connectToHost(QHostAddress::LocalHost, *web.boundPort());
        const QByteArray body = R"({"action":"ping"})";
        request.write("POST /ping HTTP/1.1\r\nHost: x\r\nX-Qorl-Sharedsecret: " + secret
            + "\r\nContent-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body);
        QByteArray reply;
        // The reply can come in pieces, so they are added up until the blank line that ends the
        // headers, or until the server closes.
        waitUntil([&] {
            reply += request.readAll();
            return reply.contains("\r\n\r\n") || request.state() == QAbstractSocket::UnconnectedState;
        });
        return reply.left(reply.indexOf("\r\n"));
    };
    EXPECT_EQ(ask(), "HTTP/1.1 200 OK");
    allowed.socket.disconnectFromHost();
    // The server must have noticed the disconnect first; until then the secret is still valid and
    // the request would be answered with 200.
    ASSERT_TRUE(waitUntil([&] { return server->readConnectedClients().empty(); }));
    EXPECT_EQ(ask(), "HTTP/1.1 403 Forbidden");
}

TEST_F(RemoteServerTest, ADamagedDatabaseRefusesTheDeviceAndWritesNoEntry)
{
    const auto server = start();
    // The store's file is overwritten under the open database, once it has written what it had.
    ASSERT_TRUE(waitUntil([&] { return !database->hasChanges(); }));
    // Opened for reading and writing, which does not truncate or replace the file: the database
    // meets the damage in the very file it has open.
    QFile file(database->storePath());
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // Covers the whole file and at least 4096 bytes: a file of 1000 bytes is overwritten with
    // 4096, one of 20480 with 20480. No readable start is left.
    const qint64 size = std::max<qint64>(file.size(), 4096);
    ASSERT_TRUE(file.seek(0));
    file.write(QByteArray(size, 'x'));
    file.close();

    // The local variable hides the fixture's method of the same name, hence this->.
    TestPeer& device = this->device(*server, QStringLiteral("Bench iPad"), QStringLiteral("ipad-1"));
    // With the lists unreadable the server cannot know whether the device is denied, so it closes
    // it instead of asking.
    ASSERT_TRUE(device.waitUntilClosed());
    EXPECT_TRUE(server->readIncomingConnections().empty());
    EXPECT_TRUE(logged().contains("Can't read the remote device lists, declined access for device with ID ipad-1"));
    // Adding fails as well, and says so with an empty result.
    EXPECT_FALSE(RemoteServerWhiteBlackList::add("Bench iPad", "ipad-1", RemoteConnectionSecurity::view, true));
}

// Works on the stored lists directly, without a server. An entry is unique by device within one
// list, and the allow and deny lists are independent of each other.
TEST_F(RemoteServerTest, TheListsKeepOneEntryPerDeviceAndReadUnknownRightsAsViewOnly)
{
    const auto added = RemoteServerWhiteBlackList::add("iPad", "ipad-1", RemoteConnectionSecurity::highlight, true);
    ASSERT_TRUE(added);
    // A second add for the same device is refused and does not update the first: the rights read
    // back below are still highlight, not view.
    EXPECT_FALSE(RemoteServerWhiteBlackList::add("iPad", "ipad-1", RemoteConnectionSecurity::view, true));
    EXPECT_TRUE(RemoteServerWhiteBlackList::add("iPad", "ipad-1", RemoteConnectionSecurity::view, false)); // the other list
    const auto allowed = RemoteServerWhiteBlackList::items(true);
    ASSERT_TRUE(allowed);
    ASSERT_EQ(allowed->size(), 1u);
    EXPECT_EQ(RemoteServerWhiteBlackList::security(allowed->front()), RemoteConnectionSecurity::highlight);
    // An entry built by hand with a rights text nobody wrote through the enum: reading it falls
    // back to view and does not fail.
    EXPECT_EQ(RemoteServerWhiteBlackList::security({ 0, "x", "y", "Admin", true }), RemoteConnectionSecurity::view);

    // New rights are stored; the same rights again ask for no save.
    auto entry = allowed->front();
    ASSERT_TRUE(RemoteServerWhiteBlackList::setSecurity(entry, RemoteConnectionSecurity::viewAndHighlightNoCapture));
    // The call updates the entry passed in as well as the stored one, so the caller need not read
    // it again.
    EXPECT_EQ(entry.securityRaw, QStringLiteral("View & Highlight (no capture control)"));
    // The first change has to be saved before the repeat, or hasChanges() could not tell the old
    // change from a new one.
    ASSERT_TRUE(waitUntil([&] { return !database->hasChanges(); }));
    EXPECT_TRUE(RemoteServerWhiteBlackList::setSecurity(entry, RemoteConnectionSecurity::viewAndHighlightNoCapture));
    EXPECT_FALSE(database->hasChanges());
    // Read from the store again, since the copy above would show the new rights even if nothing
    // had been stored.
    const auto reread = RemoteServerWhiteBlackList::items(true);
    ASSERT_TRUE(reread && reread->size() == 1u);
    EXPECT_EQ(RemoteServerWhiteBlackList::security(reread->front()), RemoteConnectionSecurity::viewAndHighlightNoCapture);
}

// Checks order and numbering on three links at once. Tags raise the version by one each; project
// messages are interleaved every 100 tags and must neither overtake a tag nor fall behind one.
TEST_F(RemoteServerTest, EveryDeviceGetsManyTagsInTheirOrderWithTheMessagesBetween)
{
    // Two current devices share one archived frame per message; the old one gets its own (legacy records, "mode" 0).
    list("One", "one-1", "View & Highlight", true);
    list("Two", "two-1", "View & Highlight", true);
    list("Old", "old-1", "View & Highlight", true);
    const auto server = start();
    TestPeer& one = device(*server, QStringLiteral("One"), QStringLiteral("one-1"));
    TestPeer& two = device(*server, QStringLiteral("Two"), QStringLiteral("two-1"));
    // Build 3000 makes this the old device. The other two send no build, so the peer fills in
    // 5000.
    TestPeer& old = device(*server, QStringLiteral("Old"), QStringLiteral("old-1"), { { "build", qint64(3000) } });
    for (TestPeer* each : { &one, &two, &old })
        ASSERT_TRUE(each->waitFor(RemoteConnectionAction::authenticate));

    constexpr int tags = 400;
    for (int tag = 1; tag <= tags; ++tag) {
        // The tag's number is also its comment, so the last record received can be told from all
        // the others.
        const RemoteHighlight record { "Shot", Qt::red, double(tag), double(tag) + 2, QString::number(tag), {} };
        server->broadcast(RemoteConnectionAction::highlightAdd,
            { { "highlight", ArchivedRemoteHighlight::toVariant(record) } });
        if (tag % 100 == 0)
            server->broadcast(RemoteConnectionAction::project, { { "mode", qint64(4) } });
    }
    for (TestPeer* each : { &one, &two, &old }) {
        // The last of the four project messages is sent after tag 400, so once it has arrived
        // every tag before it has too.
        ASSERT_TRUE(waitUntil([&] { return each->count(RemoteConnectionAction::project) == tags / 100; }));
        qint64 version = 0;
        int added = 0;
        for (const auto& message : each->received) {
            if (message.action == RemoteConnectionAction::highlightAdd) {
                ++added;
                // Compared with the previous version plus one, so a lost, doubled or swapped tag
                // fails at the place where it happens.
                EXPECT_EQ(message.payload.value("version").toLongLong(), ++version);
            } else if (message.action == RemoteConnectionAction::project) {
                // The counter it carries is the last tag's: it came right after it.
                EXPECT_EQ(added % 100, 0);
                // The first project message comes after 100 tags and carries version 100, the last
                // carries 400.
                EXPECT_EQ(message.payload.value("version").toLongLong(), version);
                // The old device is sent 0 where the others get the 4 that was broadcast.
                EXPECT_EQ(message.payload.value("mode").toLongLong(), each == &old ? 0 : 4);
            }
        }
        EXPECT_EQ(added, tags);
    }
    // Used for the two current devices alone, as the old one gets its tags in the legacy form.
    const auto lastOf = [](const TestPeer& peer) {
        const auto payload = peer.last(RemoteConnectionAction::highlightAdd);
        return payload ? ArchivedRemoteHighlight::fromVariant(payload->value("highlight")) : std::nullopt;
    };
    ASSERT_TRUE(lastOf(one));
    EXPECT_EQ(lastOf(one)->comment, QString::number(tags));
    EXPECT_EQ(lastOf(two)->comment, QString::number(tags));
}

// Name and ID can be copied by anyone who has seen them, so the address a device was accepted from
// also counts. This is checked both for a listed device and for one accepted during the run.
TEST_F(RemoteServerTest, ACopiedIdentityFromAnotherAddressIsAskedAboutAndTheDevicesOwnAddressReplacesItsOldLink)
{
    list("Bench iPad", "ipad-1", "View & Highlight", true);
    const auto server = start();
    const QHostAddress elsewhere(QStringLiteral("127.0.0.2"));
    TestPeer& ipad = device(*server, QStringLiteral("Bench iPad"), QStringLiteral("ipad-1"));
    ASSERT_TRUE(ipad.waitFor(RemoteConnectionAction::authenticate));

    // The same words from another device on the network: asked about, naming the address, not admitted.
    TestPeer& copy = device(*server, QStringLiteral("Bench iPad"), QStringLiteral("ipad-1"), {}, elsewhere);
    ASSERT_TRUE(waitUntil([&] { return server->readIncomingConnections().size() == 1; }));
    EXPECT_EQ(server->readIncomingConnections().front().address, QStringLiteral("127.0.0.2"));
    EXPECT_TRUE(logged().contains("White listed device with ID ipad-1 connected from 127.0.0.2, an address it was not accepted from: asking"));
    spinEventLoop(200); // for what must not arrive
    EXPECT_FALSE(copy.first(RemoteConnectionAction::authenticate));
    EXPECT_FALSE(ipad.closed());

    // The tablet back from its own address while its old link is still open: the new link replaces it.
    TestPeer& back = device(*server, QStringLiteral("Bench iPad"), QStringLiteral("ipad-1"));
    ASSERT_TRUE(back.waitFor(RemoteConnectionAction::authenticate));
    // The order matters to the device: its new link is answered, and the old one is closed rather
    // than left beside it.
    ASSERT_TRUE(ipad.waitUntilClosed());
    EXPECT_FALSE(copy.closed());
    // The replaced link's secret went with it. The copy, still waiting, has none.
    EXPECT_EQ(web.remoteServers()->list()->front()->secrets.size(), 1u);

    // A device the analyst accepted in this run comes back unasked only from where it was accepted.
    TestPeer& guest = device(*server, QStringLiteral("Guest"), QStringLiteral("guest-1"));
    // Two waiting: the copied tablet from before and now the guest, who is the newer one and so at
    // the back.
    ASSERT_TRUE(waitUntil([&] { return server->readIncomingConnections().size() == 2; }));
    const auto waiting = server->readIncomingConnections().back();
    server->authenticate(waiting.connection.lock(), waiting.displayName, waiting.deviceID, waiting.deviceType,
        RemoteConnectionSecurity::view);
    server->removeIncomingConnection(waiting);
    ASSERT_TRUE(guest.waitFor(RemoteConnectionAction::authenticate));
    TestPeer& guestCopy = device(*server, QStringLiteral("Guest"), QStringLiteral("guest-1"), {}, elsewhere);
    // Two again, but other ones: the guest left the list on being accepted and its copy took the
    // place.
    ASSERT_TRUE(waitUntil([&] { return server->readIncomingConnections().size() == 2; }));
    TestPeer& guestBack = device(*server, QStringLiteral("Guest"), QStringLiteral("guest-1"));
    ASSERT_TRUE(guestBack.waitFor(RemoteConnectionAction::authenticate));
    ASSERT_TRUE(guest.waitUntilClosed());
    spinEventLoop(200); // for what must not arrive
    EXPECT_FALSE(guestCopy.first(RemoteConnectionAction::authenticate));
    // Accepting a device once binds no list entry it does not have.
    EXPECT_FALSE(RemoteServerWhiteBlackList::item(true, QStringLiteral("guest-1")));
}

// An entry without an address is not enough to admit a device, but accepting the device once
// writes the address into it.
TEST_F(RemoteServerTest, AnEntryFromBeforeAddressesIsAskedAboutOnceThenBound)
{
    // The empty last argument leaves the entry without any accepted address.
    list("Bench iPad", "ipad-1", "Highlight only", true, {});
    const auto server = start();
    TestPeer& first = device(*server, QStringLiteral("Bench iPad"), QStringLiteral("ipad-1"));
    ASSERT_TRUE(waitUntil([&] { return server->readIncomingConnections().size() == 1; }));
    EXPECT_FALSE(first.first(RemoteConnectionAction::authenticate));
    const auto waiting = server->readIncomingConnections().front();
    server->authenticate(waiting.connection.lock(), waiting.displayName, waiting.deviceID, waiting.deviceType,
        RemoteConnectionSecurity::highlight);
    server->removeIncomingConnection(waiting);
    ASSERT_TRUE(first.waitFor(RemoteConnectionAction::authenticate));
    // The address comes from the connection that was accepted. Here, unlike for a device without
    // an entry, there is a row to write it to.
    EXPECT_EQ(RemoteServerWhiteBlackList::item(true, QStringLiteral("ipad-1"))->acceptedAddresses,
        QStringList { QStringLiteral("127.0.0.1") });

    // Another run of the server: the entry alone admits it, from that address only.
    server->stop();
    const auto again = start();
    TestPeer& next = device(*again, QStringLiteral("Bench iPad"), QStringLiteral("ipad-1"));
    ASSERT_TRUE(next.waitFor(RemoteConnectionAction::authenticate));
    EXPECT_EQ(next.first(RemoteConnectionAction::authenticate)->value("security"), QVariant("Highlight only"));
    device(*again, QStringLiteral("Bench iPad"), QStringLiteral("ipad-1"), {}, QHostAddress(QStringLiteral("127.0.0.2")));
    ASSERT_TRUE(waitUntil([&] { return again->readIncomingConnections().size() == 1; }));
}

TEST_F(RemoteServerTest, ABurstOfListedDevicesIsAllAdmittedAndSilentSocketsCannotLockOneOut)
{
    constexpr int devices = 200;
    listTablets(devices);
    const auto server = start();
    std::vector<TestPeer*> tablets = connectTablets(*server, devices);
    ASSERT_TRUE(waitUntil([&] {
        return std::all_of(tablets.begin(), tablets.end(),
            [](TestPeer* each) { return each->first(RemoteConnectionAction::authenticate).has_value(); });
    }));
    EXPECT_TRUE(std::none_of(tablets.begin(), tablets.end(), [](TestPeer* each) { return each->closed(); }));
    // Both messages about a full house end in these words, so the check rules out closings by the
    // silence limit and by the overall cap alike.
    EXPECT_FALSE(logged().contains("closed the oldest"));

    // A thousand sockets that never speak, then one more tablet: the flood makes room for it, not the other way.
    // The clock stands still, so that only the cap of all of them closes any.
    server->setWaitingClock([] { return qint64(1'000'000); });
    for (int i = 0; i < 1000; ++i)
        peer(*server);
    // The wording differs from that of the silence limit: this is the cap on all connections not
    // yet authenticated, which applies even within the grace.
    ASSERT_TRUE(waitUntil([&] { return logged().contains("Too many connections waiting to authenticate, closed the oldest"); }));
    // Added while the server is running: the list is consulted when a device introduces itself,
    // not just at the start.
    list(QStringLiteral("Late tablet"), QStringLiteral("tablet-late"), "View & Highlight", true);
    TestPeer& late = device(*server, QStringLiteral("Late tablet"), QStringLiteral("tablet-late"));
    ASSERT_TRUE(late.waitFor(RemoteConnectionAction::authenticate));
    // At most the 200 tablets, the late one and the permitted number of pending links may remain
    // of the more than 1200 connections opened.
    EXPECT_TRUE(waitUntil([&] {
        return int(server->readConnectedClients().size()) <= devices + 1 + RemoteServer::maximumPendingConnections;
    }));
    // Accepted devices do not count as pending, so the flood closed none of them, although they
    // are the oldest connections.
    EXPECT_TRUE(std::none_of(tablets.begin(), tablets.end(), [](TestPeer* each) { return each->closed(); }));
}

TEST_F(RemoteServerTest, BeforeItIsAcceptedAPeersFramesAreSmallAndWhatTheServerHoldsStaysBounded)
{
    list("Bench iPad", "ipad-1", "View & Highlight", true);
    const auto server = start();
    // Over the limit: closed on the announcement, before any of the body is sent.
    TestPeer& large = peer(*server);
    // Announces one byte more than allowed and sends a body of 0 bytes, so the server can have
    // closed it on the announced length alone.
    large.socket.write(announcedFrame(RemoteConnection::unacceptedFrameBytes + 1, 0));
    ASSERT_TRUE(large.waitUntilClosed());
    // The log says why, beside the server's line of the closing.
    EXPECT_TRUE(logged().contains(QStringLiteral("Closed the connection from 127.0.0.1: it announced a message of %1 bytes, over the %2 bytes it may send")
                                      .arg(RemoteConnection::unacceptedFrameBytes + 1)
                                      .arg(RemoteConnection::unacceptedFrameBytes)));

    // An accepted device may send as large a frame as the link allows.
    TestPeer& ipad = device(*server, QStringLiteral("Bench iPad"), QStringLiteral("ipad-1"));
    ASSERT_TRUE(ipad.waitFor(RemoteConnectionAction::authenticate));
    // 204800 characters are well over the limit before acceptance: the bound checked below allows
    // that limit to be less than 156250 bytes, as 128 times it has to stay under 20000000.
    ipad.send(RemoteConnectionAction::ping, { { "padding", QString(200 * 1024, 'p') } });
    spinEventLoop(300);
    EXPECT_FALSE(ipad.closed());

    // 64 strangers each sending the largest frame allowed, all but its last byte, so that the server holds it.
    std::vector<TestPeer*> strangers;
    for (int i = 0; i < 64; ++i) {
        strangers.push_back(&peer(*server));
        strangers.back()->socket.write(
            announcedFrame(RemoteConnection::unacceptedFrameBytes, RemoteConnection::unacceptedFrameBytes));
    }
    // Adds up what the server buffers over all its connections, the accepted device included.
    const auto held = [&] {
        qint64 bytes = 0;
        for (const auto& connection : server->readConnectedClients())
            bytes += connection->bufferedBytes();
        return bytes;
    };
    // What it holds: the frame being read and what waits for the main thread (the socket's own buffer, of the same
    // bound, beside it).
    ASSERT_TRUE(waitUntil([&] { return held() >= 64 * qint64(RemoteConnection::unacceptedFrameBytes); }));
    // Gives the server time to take in more than it should, so that the upper bound is checked on
    // a settled state.
    spinEventLoop(300);
    EXPECT_LT(held() + 64 * qint64(RemoteConnection::unacceptedFrameBytes), 20 * 1000 * 1000);
    // An announcement of exactly the limit is allowed; one byte more closed the first peer above.
    EXPECT_TRUE(std::none_of(strangers.begin(), strangers.end(), [](TestPeer* each) { return each->closed(); }));
}

// A device chooses its own name, which ends up in log lines. A line break in it must not start a
// line that looks like the program's own, and repeated messages must not fill the log.
TEST_F(RemoteServerTest, APeersWordsAreEscapedInTheLogAndItsLinesAreCapped)
{
    // The list entry holds the name with its raw line break, as the device sends it; just the log
    // shows it escaped.
    list("Watch\nSYSTEM :: forged line", "watch-1", "View only", true);
    const auto server = start();
    TestPeer& watch = device(*server, QStringLiteral("Watch\nSYSTEM :: forged line"), QStringLiteral("watch-1"));
    ASSERT_TRUE(watch.waitFor(RemoteConnectionAction::authenticate));
    // Each action beyond its rights would be a line of its own.
    for (int i = 0; i < 3 * RemoteServer::maximumLogLinesPerConnection; ++i)
        watch.send(RemoteConnectionAction::startCapture);
    const QString further = QStringLiteral("Further lines about the connection from 127.0.0.1 are not logged");
    ASSERT_TRUE(waitUntil([&] { return logged().contains(further); }));
    // The notice may be logged while more of the sent actions are still to come. They are let in
    // first, so that the count of one covers them all.
    spinEventLoop(300);
    const QString lines = logged();
    EXPECT_EQ(lines.count(further), 1);
    // Two of the permitted lines are taken up by something other than dropped actions: a limit of
    // 20 would leave 18. A new log line about an admitted connection changes this number.
    EXPECT_EQ(lines.count("Dropped action"), RemoteServer::maximumLogLinesPerConnection - 2);
    EXPECT_TRUE(lines.contains("Watch\\u000aSYSTEM :: forged line"));
    EXPECT_FALSE(lines.contains("\nSYSTEM :: forged line"));
}

// A waiting device's name with a bidirectional mark or an invisible character would look like another's, or turn the
// question's line around: each is shown escaped, as the controls are.
TEST_F(RemoteServerTest, BidirectionalAndInvisibleCharactersInAWaitingDevicesNameAreShownEscaped)
{
    const char16_t characters[] = { 0x200b, 0x200c, 0x200d, 0x200e, 0x200f, 0x061c, 0xfeff, 0x2060, 0x2061, 0x2062,
        0x2063, 0x2064 };
    // Each character needs a waiting device of its own. With more of them than places, the surplus
    // would be refused and the wait below would not end well.
    static_assert(std::size(characters) <= RemoteServer::maximumWaitingDevices);
    const auto server = start();
    for (const char16_t character : characters) {
        // Padded to the four digits the escape uses: 0x61c gives "61c" and becomes "061c".
        const QString code = QString::number(int(character), 16).rightJustified(4, QLatin1Char('0'));
        // The code is also part of the ID, so each entry can be checked whatever order the devices
        // arrive in.
        device(*server, QStringLiteral("Bench") + QChar(character) + QStringLiteral("iPad"), QStringLiteral("ipad-") + code);
    }
    ASSERT_TRUE(waitUntil([&] { return server->readIncomingConnections().size() == std::size(characters); }));
    for (const auto& waiting : server->readIncomingConnections()) {
        // Skips the five characters of "ipad-", leaving the code.
        const QString code = waiting.deviceID.mid(5);
        EXPECT_EQ(waiting.shownName(), QStringLiteral("Bench\\u") + code + QStringLiteral("iPad")) << code.toStdString();
        // Five letters, the one special character and four letters make 10. The escaping is for
        // display and leaves the stored name as it was, so it still compares equal to what the
        // device sends.
        EXPECT_EQ(waiting.displayName.size(), 10) << "the name itself stays the device's own";
    }
}
