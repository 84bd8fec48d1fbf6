#include "tests/webserver/WebServerSupport.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

using namespace webserversupport;

namespace {

// One request on a connection of its own; all the bytes until the server's end or a whole reply that keeps the
// connection alive (bounded), or none when `hangUp` is given and the client leaves after that many milliseconds
// without reading.
QByteArray heldRequest(quint16 port, const QByteArray& request, int hangUpMs)
{
    const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    QByteArray bytes;
    if (::connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0
        && ::send(socket, request.constData(), std::size_t(request.size()), MSG_NOSIGNAL) == request.size()) {
        if (hangUpMs > 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(hangUpMs));
        } else {
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(scaledMs(20000));
            pollfd entry { socket, POLLIN, 0 };
            char buffer[4096];
            while (std::chrono::steady_clock::now() < deadline && !isWholeKeptAliveReply(bytes)
                && ::poll(&entry, 1, 100) >= 0) {
                if (!(entry.revents & (POLLIN | POLLHUP | POLLERR)))
                    continue;
                const auto got = ::recv(socket, buffer, sizeof buffer, 0);
                if (got <= 0)
                    break;
                bytes.append(buffer, got);
            }
        }
    }
    ::close(socket);
    return bytes;
}

} // namespace

// Parts arrive on the writer's thread, which writes the held answers itself, while the connections' own threads
// end held requests by their time-out and see peers that leave before their answer: every reply read is one whole
// answer (the playlist reaching its part, or 404), never two, and every connection closes in the end.
TEST(WebServerThreads, heldAnswersRaceTimeOutsAndPeersThatLeave)
{
    // The server takes the held time when it starts: set, then started again (set while serving, the requests
    // left after the last part waited the default 30 s, longer than their clients).
    ServerFixture fixture;
    fixture.server->stop();
    fixture.server->setHeldRequestTimeout(std::chrono::milliseconds(15));
    fixture.live = fixture.stores->liveStream(fixture.remote->project, fixture.angle);
    fixture.server->registerRemoteServer(fixture.remote);
    fixture.port = fixture.server->boundPort().value_or(0);
    ASSERT_NE(fixture.port, 0);
    fixture.addParts(1);

    std::atomic<bool> writing { true };
    std::thread writer([&] {
        for (int part = 0; part < 60 && writing.load(); ++part) {
            fixture.addParts(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });
    std::atomic<int> answered { 0 };
    std::atomic<int> expired { 0 };
    std::atomic<int> wrong { 0 };
    std::vector<std::thread> clients;
    for (int client = 0; client < 6; ++client) {
        clients.emplace_back([&, client] {
            for (int index = 0; index < 40; ++index) {
                const std::int64_t msn = fixture.store->totalMediaSequenceCount() + 1 + index % 2;
                const QByteArray target = fixture.livePath(QStringLiteral("index.m3u8?_HLS_msn=%1").arg(msn));
                const bool leaves = (client + index) % 4 == 0;
                // Half the clients keep their connections alive, half ask for them to close (read to the end, so
                // that a second answer would show).
                const QByteArray fields = client % 2 ? QByteArray("Connection: close\r\n") : QByteArray();
                const QByteArray raw
                    = heldRequest(fixture.port, fixture.get(target, fields), leaves ? 1 + index % 12 : 0);
                if (leaves)
                    continue;
                const Reply reply = Reply::parse(raw);
                if (raw.count("HTTP/1.1 ") != 1) {
                    ++wrong;
                } else if (reply.status == 200) {
                    const auto at = reply.body.lastIndexOf("movie-");
                    if (at < 0 || reply.body.mid(at + 6).split('.').front().toLongLong() < msn
                        || reply.field("Content-Length").toLongLong() != reply.body.size())
                        ++wrong;
                    ++answered;
                } else if (reply.status == 404) {
                    ++expired;
                } else {
                    ++wrong;
                }
            }
        });
    }
    for (std::thread& client : clients)
        client.join();
    writing = false;
    writer.join();

    EXPECT_EQ(wrong.load(), 0);
    EXPECT_GT(answered.load(), 0);
    EXPECT_TRUE(waitUntil([&] { return fixture.server->connectionCount() == 0; }, 20000))
        << fixture.server->connectionCount() << " connections still open";
}

// Forty held requests answered by one part from the writer's thread, while their connections' reads run on the
// server's threads: each gets its one whole answer and every connection closes.
TEST(WebServerThreads, aLargeRoundIsAnsweredWholeFromThePartsThread)
{
    ServerFixture fixture;
    ASSERT_NE(fixture.port, 0);
    fixture.addParts(1);
    constexpr int held = 40;
    const QByteArray request = fixture.get(fixture.livePath(QStringLiteral("index.m3u8?_HLS_msn=2")));
    std::vector<QByteArray> replies(held);
    std::vector<std::thread> clients;
    for (int client = 0; client < held; ++client)
        clients.emplace_back([&, client] { replies[std::size_t(client)] = heldRequest(fixture.port, request, 0); });
    ASSERT_TRUE(waitUntil([&] { return fixture.live->heldRequestCount() == std::size_t(held); }, 20000))
        << fixture.live->heldRequestCount();
    std::thread writer([&] { fixture.addParts(1); });
    writer.join();
    for (std::thread& client : clients)
        client.join();
    for (const QByteArray& raw : replies) {
        const Reply reply = Reply::parse(raw);
        EXPECT_EQ(reply.status, 200) << raw.left(200).toStdString();
        EXPECT_EQ(raw.count("HTTP/1.1 "), 1);
        EXPECT_TRUE(reply.body.contains("movie-2.mp4")) << reply.body.toStdString();
        EXPECT_EQ(reply.field("Content-Length").toLongLong(), reply.body.size());
    }
    EXPECT_TRUE(waitUntil([&] { return fixture.server->connectionCount() == 0; }, 20000));
}
