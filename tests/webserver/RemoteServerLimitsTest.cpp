// What accepted and hostile peers can make the server hold, over real sockets on loopback addresses.

#include "remote/RemoteSocketLink.h"
#include "tests/webserver/RemoteServerFixture.h"

#include <QElapsedTimer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

using namespace remoteserverpeer;

namespace {

// A blocking socket connected to the server on 127.0.0.1, or -1.
int connectedLoopbackSocket(quint16 port)
{
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socket >= 0 && ::connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(socket);
        return -1;
    }
    return socket;
}

} // namespace

TEST_F(RemoteServerTest, ADeviceThatReadsNothingIsClosedWhenItsQueuePassesTheCap)
{
    list("Reader", "reader-1", "View & Highlight", true);
    list("Frozen", "frozen-1", "View & Highlight", true);
    const auto server = start();
    TestPeer& reader = device(*server, QStringLiteral("Reader"), QStringLiteral("reader-1"));
    TestPeer& frozen = device(*server, QStringLiteral("Frozen"), QStringLiteral("frozen-1"));
    ASSERT_TRUE(reader.waitFor(RemoteConnectionAction::authenticate));
    ASSERT_TRUE(frozen.waitFor(RemoteConnectionAction::authenticate));
    frozen.stopReading();
    const auto link = connectionOf(*server, QStringLiteral("frozen-1"));
    ASSERT_TRUE(link);

    // 200 MB of notifications relayed to every device; the one that reads them keeps up.
    const QVariantMap payload { { "row", QStringLiteral("Shot") }, { "padding", QString(128 * 1024, 'n') } };
    const qint64 frameBytes = RemoteFrame::encode(RemoteConnectionAction::highlightAdd, payload).size();
    const qint64 total = 200 * 1000 * 1000;
    int sent = 0;
    qint64 mostQueued = 0;
    // Closed as a lost link: its status ends as an error.
    const auto lost = [&] {
        return link->status() == RemoteConnectionStatus::disconnected || link->status() == RemoteConnectionStatus::error;
    };
    // Sent until more than the link's bound waits for the frozen one, then it is given its time to read.
    while (sent * frameBytes < total && !lost() && link->queuedBytes() <= RemoteSocketLink::maximumQueuedBytes) {
        server->broadcast(int(RemoteConnectionAction::highlightAdd), payload);
        ++sent;
        // Paced by the device that reads: the relay runs no further ahead of the network than a few messages.
        ASSERT_TRUE(waitUntil([&] { return reader.count(RemoteConnectionAction::highlightAdd) >= sent - 8; }, 60000));
        mostQueued = std::max(mostQueued, link->queuedBytes());
    }
    ASSERT_TRUE(waitUntil(lost, 4 * RemoteSocketLink::readTimeoutMs))
        << "sent " << sent << " of " << frameBytes << " bytes, most queued " << mostQueued << ", frozen took "
        << frozen.socket.bytesAvailable() << " and read " << frozen.count(RemoteConnectionAction::highlightAdd);
    EXPECT_LT(sent * frameBytes, total) << "still open after 200 MB";
    // Beyond the bound only the few messages on their way when it was passed.
    EXPECT_LT(mostQueued, 2 * RemoteSocketLink::maximumQueuedBytes);
    EXPECT_TRUE(logged().contains("Closed the link to Frozen at 127.0.0.1: it read nothing for 5 s while more than 4 MiB waited for it"))
        << logged().toStdString();
    EXPECT_FALSE(connectionOf(*server, QStringLiteral("frozen-1")));
    EXPECT_FALSE(reader.closed());

    // Back, it is let in unasked, as a device whose link was lost.
    TestPeer& back = device(*server, QStringLiteral("Frozen"), QStringLiteral("frozen-1"));
    ASSERT_TRUE(back.waitFor(RemoteConnectionAction::authenticate));
}

// A large frame is no sign of a peer that stopped reading: one that reads gets it whole and what follows it.
TEST_F(RemoteServerTest, AReadingDeviceGetsALargeFrameAndTheMessagesAfterIt)
{
    list("Reader", "reader-1", "View & Highlight", true);
    const auto server = start();
    TestPeer& reader = device(*server, QStringLiteral("Reader"), QStringLiteral("reader-1"));
    ASSERT_TRUE(reader.waitFor(RemoteConnectionAction::authenticate));
    const QVariantMap large { { "row", QStringLiteral("Shot") }, { "padding", QString(12 * 1000 * 1000, 'n') } };
    ASSERT_GE(RemoteFrame::encode(RemoteConnectionAction::highlightAdd, large).size(), 12 * 1000 * 1000);
    ASSERT_LE(RemoteFrame::encode(RemoteConnectionAction::highlightAdd, large).size(), RemoteFrame::maximumArchiveLength);
    constexpr int following = 20;
    server->broadcast(RemoteConnectionAction::highlightAdd, large);
    for (int i = 0; i < following; ++i)
        server->broadcast(RemoteConnectionAction::notification, { { "notification", QStringLiteral("n%1").arg(i) } });
    ASSERT_TRUE(waitUntil([&] { return reader.count(RemoteConnectionAction::notification) == following || reader.closed(); }, 60000));
    EXPECT_FALSE(reader.closed());
    const auto received = reader.first(RemoteConnectionAction::highlightAdd);
    ASSERT_TRUE(received);
    EXPECT_EQ(received->value("padding").toString().size(), 12 * 1000 * 1000);
    EXPECT_EQ(reader.last(RemoteConnectionAction::notification)->value("notification"), QStringLiteral("n%1").arg(following - 1));
    EXPECT_FALSE(logged().contains("Closed the link")) << logged().toStdString();
    EXPECT_TRUE(connectionOf(*server, QStringLiteral("reader-1")));
}

TEST_F(RemoteServerTest, AcceptedDevicesUnfinishedMessagesAreCappedTogether)
{
    constexpr int devices = 5;
    constexpr qsizetype part = 15 * 1024 * 1024;
    static_assert((devices - 1) * part <= RemoteConnection::maximumUnfinishedFrameBytes);
    static_assert(devices * part > RemoteConnection::maximumUnfinishedFrameBytes);
    listTablets(devices);
    const auto server = start();
    std::vector<TestPeer*> tablets;
    for (int i = 0; i < devices; ++i) {
        tablets.push_back(&device(*server, QStringLiteral("Tablet %1").arg(i), QStringLiteral("tablet-%1").arg(i)));
        ASSERT_TRUE(tablets.back()->waitFor(RemoteConnectionAction::authenticate));
    }
    const qint64 before = RemoteConnection::unfinishedFrameBytes();
    // Each sends all but the end of the largest message a device may send: the server holds the part.
    for (int i = 0; i < devices - 1; ++i)
        tablets[i]->socket.write(announcedFrame(RemoteFrame::maximumArchiveLength, part));
    ASSERT_TRUE(waitUntil([&] { return RemoteConnection::unfinishedFrameBytes() - before >= (devices - 1) * part; }, 60000));
    tablets.back()->socket.write(announcedFrame(RemoteFrame::maximumArchiveLength, part));
    const auto last = connectionOf(*server, QStringLiteral("tablet-%1").arg(devices - 1));
    ASSERT_TRUE(last);
    ASSERT_TRUE(waitUntil([&] { return last->status() == RemoteConnectionStatus::disconnected; }, 60000));
    EXPECT_LE(RemoteConnection::unfinishedFrameBytes(), RemoteConnection::maximumUnfinishedFrameBytes);
    EXPECT_TRUE(logged().contains(QStringLiteral("Closed the link of Tablet %1 at 127.0.0.1: its unfinished message would pass the 64 MiB").arg(devices - 1)))
        << logged().toStdString();
    for (int i = 0; i < devices - 1; ++i)
        EXPECT_TRUE(connectionOf(*server, QStringLiteral("tablet-%1").arg(i))) << i;
    // Closed, they hold nothing.
    server->stop();
    EXPECT_EQ(RemoteConnection::unfinishedFrameBytes(), before);
}

namespace {

// How the flood's strangers and the listed devices behave.
struct Flood {
    // What each stranger sends the moment it is connected: nothing, or a part of a frame.
    QByteArray strangersBytes;
    // How long each listed device waits after its connect before it sends its request.
    std::chrono::milliseconds requestDelay;
};

// A stranger that keeps every pending place taken, from a thread of its own as from another machine: listed devices
// connecting together all get in, since only those whose request is not in make room.
void admitsEveryListedDeviceDuringAFlood(const std::shared_ptr<RemoteServer>& server, int devices, const Flood& flood)
{
    // The clock stands still, so that only the cap of all pending connections closes any.
    server->setWaitingClock([] { return qint64(1'000'000); });
    const quint16 port = *server->port();
    std::atomic<bool> flooding = true;
    std::atomic<int> opened = 0;
    std::vector<int> sockets;
    std::thread stranger([&] {
        while (flooding) {
            const int socket = connectedLoopbackSocket(port);
            if (socket < 0)
                continue;
            if (!flood.strangersBytes.isEmpty())
                ::send(socket, flood.strangersBytes.constData(), size_t(flood.strangersBytes.size()), MSG_NOSIGNAL);
            sockets.push_back(socket);
            ++opened;
            // The server closes the oldest: the stranger lets go of those, as a flood would not need them.
            if (sockets.size() > 2 * RemoteServer::maximumPendingConnections) {
                ::close(sockets.front());
                sockets.erase(sockets.begin());
            }
        }
    });
    const auto pending = [&] { return int(server->readConnectedClients().size()); };
    ASSERT_TRUE(waitUntil([&] { return pending() >= RemoteServer::maximumPendingConnections; }, 60000));
    const int openedBefore = opened;

    // The tablets too connect from a thread of their own, each sending its request once it has been connected for
    // the flood's delay, as devices of their own would: on the test's thread their requests would wait for the
    // server's work there.
    std::vector<QByteArray> requests;
    for (int i = 0; i < devices; ++i) {
        requests.push_back(RemoteFrame::encode(RemoteConnectionAction::authenticate,
            { { QStringLiteral("displayName"), QStringLiteral("Tablet %1").arg(i) },
                { QStringLiteral("deviceID"), QStringLiteral("tablet-%1").arg(i) },
                { QStringLiteral("build"), qint64(5000) } }));
    }
    std::mutex heardLock;
    std::vector<QByteArray> heard(devices);
    std::vector<bool> ended(devices, false);
    std::atomic<bool> listening = true;
    std::thread tabletsThread([&] {
        std::vector<pollfd> links;
        std::vector<std::chrono::steady_clock::time_point> connectedAt;
        int requested = 0;
        // Each due request goes out; a tablet whose request could not be sent is closed.
        const auto sendDue = [&](bool all) {
            for (; requested < int(links.size()); ++requested) {
                if (!all && std::chrono::steady_clock::now() < connectedAt[requested] + flood.requestDelay)
                    return;
                const int socket = links[requested].fd;
                const QByteArray& request = requests[requested];
                if (socket >= 0
                    && ::send(socket, request.constData(), size_t(request.size()), MSG_NOSIGNAL) == request.size())
                    continue;
                if (socket >= 0)
                    ::close(socket);
                links[requested].fd = -1;
                std::lock_guard lock(heardLock);
                ended[requested] = true;
            }
        };
        for (int i = 0; i < devices; ++i) {
            links.push_back({ connectedLoopbackSocket(port), POLLIN, 0 });
            connectedAt.push_back(std::chrono::steady_clock::now());
            sendDue(false);
        }
        std::this_thread::sleep_until(connectedAt.back() + flood.requestDelay);
        sendDue(true);
        char buffer[4096];
        while (listening) {
            if (::poll(links.data(), links.size(), 20) <= 0)
                continue;
            for (int i = 0; i < devices; ++i) {
                if (links[i].fd < 0 || !(links[i].revents & (POLLIN | POLLHUP | POLLERR)))
                    continue;
                const ssize_t got = ::recv(links[i].fd, buffer, sizeof buffer, 0);
                std::lock_guard lock(heardLock);
                if (got > 0) {
                    heard[i].append(buffer, got);
                } else {
                    ended[i] = true;
                    ::close(links[i].fd);
                    links[i].fd = -1;
                }
            }
        }
        for (const pollfd& link : links)
            if (link.fd >= 0)
                ::close(link.fd);
    });
    std::vector<RemoteFrameReader> readers(devices);
    std::vector<bool> answered(devices, false);
    const auto decided = [&] {
        std::lock_guard lock(heardLock);
        int count = 0;
        for (int i = 0; i < devices; ++i) {
            for (const auto& result : readers[i].append(std::exchange(heard[i], {})))
                answered[i] = answered[i] || (result.message && result.message->action == RemoteConnectionAction::authenticate);
            count += answered[i] || ended[i];
        }
        return count;
    };
    // The flood goes on until every tablet is answered or closed and a thousand strangers came during the burst.
    const bool allIn = waitUntil([&] { return opened - openedBefore >= 1000 && decided() == devices; }, 120000);
    flooding = false;
    stranger.join();
    for (const int socket : sockets)
        ::close(socket);
    const int strangers = opened - openedBefore;
    listening = false;
    tabletsThread.join();
    ASSERT_TRUE(allIn);
    EXPECT_GE(strangers, 1000);
    const auto admitted = std::count(answered.begin(), answered.end(), true);
    EXPECT_EQ(admitted, devices);
    EXPECT_EQ(std::count(ended.begin(), ended.end(), true), 0) << "tablets closed";
}

} // namespace

TEST_F(RemoteServerTest, ListedDevicesConnectingTogetherAreAllAdmittedWhileStrangersKeepThePendingPlacesFull)
{
    listTablets(200);
    admitsEveryListedDeviceDuringAFlood(start(), 200, { QByteArray(), std::chrono::milliseconds(0) });
    EXPECT_TRUE(logged().contains("Too many connections waiting to authenticate, closed the oldest"));
}

// Strangers that each send a part of a frame hold their places no longer than a device that has sent nothing yet:
// a tablet that sends its request a few milliseconds after its connect is younger than they, and gets in.
TEST_F(RemoteServerTest, ListedDevicesThatSendTheirRequestAMomentAfterConnectingGetInWhileStrangersSendParts)
{
    listTablets(200);
    admitsEveryListedDeviceDuringAFlood(start(), 200, { QByteArray(2, 'x'), std::chrono::milliseconds(5) });
    EXPECT_TRUE(logged().contains("Too many connections waiting to authenticate, closed the oldest"));
}
