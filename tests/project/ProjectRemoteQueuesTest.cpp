// What devices that ask for a large project's highlights and read nothing can make the server hold, over real sockets
// on 127.0.0.1: the answers waiting for all devices stay within their cap, a device's unanswered requests are capped
// too, and a device that comes meanwhile is let in.

#include "remote/RemoteSocketLink.h"
#include "tests/project/ProjectRemoteLinkSupport.h"
#include "tests/webserver/RemoteServerFixture.h"

#include <QRegularExpression>

#include <mutex>

using namespace remotelinktest;

namespace {

using Action = RemoteConnectionAction;

class RemoteQueues : public RemoteLinkFixture {
protected:
    void SetUp() override
    {
        RemoteLinkFixture::SetUp();
        {
            std::lock_guard lock(remoteserverpeer::remoteLinesMutex);
            remoteserverpeer::remoteLines.clear();
        }
        previousHandler = qInstallMessageHandler(remoteserverpeer::captureRemoteLine);
        // A season's worth of tagging: the list a device asks for is megabytes, more than the kernel takes for a
        // device that reads nothing.
        tag(0, highlightCount);
    }
    // Highlights `from` to `to` (exclusive), each with a comment of its own.
    void tag(int from, int to)
    {
        const auto& timeline = document->timeline();
        for (int i = from; i < to; ++i) {
            RemoteHighlight highlight = record(QStringLiteral("Shot"), 0.01 * i, 0.01 * i + 0.005);
            highlight.comment = QStringLiteral("%1 ").arg(i) + QString(commentLength, QLatin1Char('c'));
            timeline->addRemoteHighlight(highlight, true);
        }
        settle();
    }
    void TearDown() override
    {
        RemoteLinkFixture::TearDown();
        qInstallMessageHandler(previousHandler);
    }
    static QString logged()
    {
        std::lock_guard lock(remoteserverpeer::remoteLinesMutex);
        return remoteserverpeer::remoteLines.join(QLatin1Char('\n'));
    }
    // An accepted device that from now on takes nothing off its socket.
    TestPeer& deafDevice(const QString& id)
    {
        TestPeer& peer = device(id, QStringLiteral("View & Highlight"), {}, false);
        peer.stopReading();
        return peer;
    }

    static constexpr int highlightCount = 4000;
    static constexpr int commentLength = 1400;
    QtMessageHandler previousHandler = nullptr;
};

} // namespace

// 100 devices ask for the list and read nothing: what waits for them all stays within the cap, the links that took
// nothing for longest make room, and a device that comes while they keep asking is let in at once.
TEST_F(RemoteQueues, DevicesThatAskAndReadNothingStayWithinTheCapWhileANewDeviceGetsIn)
{
    constexpr int devices = 100;
    std::vector<TestPeer*> deaf;
    for (int i = 0; i < devices; ++i)
        deaf.push_back(&deafDevice(QStringLiteral("deaf-%1").arg(i)));
    qint64 most = 0;
    const auto total = [&] {
        most = std::max(most, RemoteSocketLink::totalQueuedBytes());
        return most;
    };
    for (TestPeer* each : deaf)
        each->send(Action::highlights);
    // Each answer is built and waits for its device, or its device was closed to make room.
    const auto dealtWith = [&] {
        total();
        int count = 0;
        for (int i = 0; i < devices; ++i) {
            const auto connection = connectionOf(QStringLiteral("deaf-%1").arg(i));
            count += !connection || connection->queuedBytes() > 0;
        }
        return count;
    };
    ASSERT_TRUE(waitUntil([&] { return dealtWith() == devices; }, 120000)) << dealtWith();
    EXPECT_LE(total(), RemoteSocketLink::maximumTotalQueuedBytes);
    // Made room for by the cap of all links, or, where more than a link's bound waited for a while, by that (on a slow
    // build the answers come slowly enough).
    EXPECT_TRUE(logged().contains(QRegularExpression("Closed the link to deaf-\\d+ at 127.0.0.1: (what waits for all "
                                                     "devices would pass 64 MiB|it read nothing for 5 s)")))
        << logged().toStdString();

    // They keep asking while a new device comes: it is answered within a second.
    for (int round = 0; round < 10; ++round) {
        for (TestPeer* each : deaf) {
            if (!each->closed())
                each->send(Action::highlights);
        }
    }
    peers.push_back(std::make_unique<TestPeer>(*server->port()));
    TestPeer& late = *peers.back();
    RemoteServerWhiteBlackListItem item { 0, "late", "late", "View & Highlight", true, { QStringLiteral("127.0.0.1") } };
    ASSERT_TRUE(database->insert(item));
    late.authenticate(QStringLiteral("late"), QStringLiteral("late"));
    EXPECT_TRUE(waitUntil(
        [&] {
            total();
            return late.first(Action::authenticate).has_value();
        },
        1000));
    settle();
    EXPECT_LE(total(), RemoteSocketLink::maximumTotalQueuedBytes);
}

// A device that reads nothing and asks again and again gets one answer to the same request, and only so many
// answers to different ones; once it read them, it is answered again.
TEST_F(RemoteQueues, ADevicesUnansweredRequestsAreCapped)
{
    // A list larger than the kernel takes for one device that reads nothing: its answer stays on its way.
    tag(highlightCount, 2 * highlightCount);
    constexpr int playlists = 12;
    std::vector<QUuid> shared;
    for (int i = 0; i < playlists; ++i)
        shared.push_back(sharedPlaylist(QStringLiteral("Attack %1").arg(i), SyncedPlaylist::AccessLevel::readonly,
            { QStringLiteral("Corner") })->synchedPlaylist.uuid);
    // The highlights take one place, the refreshes the others.
    constexpr int refreshed = RemoteConnection::maximumUnansweredRequests - 1;
    TestPeer& deaf = deafDevice(QStringLiteral("deaf"));
    for (int i = 0; i < 20; ++i)
        deaf.send(Action::highlights);
    // The list waits for the device before the refreshes are asked for, so that theirs wait behind it.
    ASSERT_TRUE(waitUntil([&] {
        return logged().count("Dropped request 100 of deaf: its answer to the same request has not left yet") == 19
            && connectionOf(QStringLiteral("deaf"))->queuedBytes() > 0;
    })) << logged().toStdString();
    for (int round = 0; round < 2; ++round) {
        for (const QUuid& uuid : shared)
            deaf.send(Action::playlistRefresh, { { "playlist", uuid } });
    }
    // The second round's first refreshes are the same requests as the first round's.
    ASSERT_TRUE(waitUntil([&] {
        return logged().count("Dropped request 704 of deaf: 8 of its requests are not answered yet")
            == 2 * (playlists - refreshed);
    })) << logged().toStdString();
    EXPECT_EQ(logged().count("Dropped request 704 of deaf: its answer to the same request has not left yet"), refreshed);

    deaf.readAgain();
    ASSERT_TRUE(waitUntil(
        [&] { return deaf.count(Action::playlistRefresh) == refreshed && deaf.count(Action::highlights) == 1; }, 60000))
        << deaf.count(Action::playlistRefresh) << " " << deaf.count(Action::highlights);
    settleSends(deaf);
    EXPECT_EQ(deaf.count(Action::highlights), 1);
    EXPECT_EQ(deaf.first(Action::highlights)->value("highlights").toList().size(), 2 * highlightCount);
    EXPECT_EQ(deaf.count(Action::playlistRefresh), refreshed);

    deaf.send(Action::highlights);
    ASSERT_TRUE(waitUntil([&] { return deaf.count(Action::highlights) == 2; }, 60000));
    EXPECT_FALSE(deaf.closed());
}
