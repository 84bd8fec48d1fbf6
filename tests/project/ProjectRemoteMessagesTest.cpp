// What a project's remote server writes to the companion apps on 127.0.0.1: the reply, the snapshot after the
// device's confirmation, and the model's changes as the project's dispatch hands them on.

#include "tests/project/ProjectRemoteLinkSupport.h"

#include <thread>

using namespace remotelinktest;

namespace {

using Action = RemoteConnectionAction;

QStringList highlightNames(const QVariant& records)
{
    QStringList names;
    for (const auto& highlight : ArchivedRemoteHighlight::listFromVariant(records))
        names << QStringLiteral("%1 %2-%3").arg(highlight.name).arg(highlight.start).arg(highlight.end);
    return names;
}

// Records what the dispatch hands a receiver, as the web hook would get it.
class RecordingEndpoint : public RemoteEndpoint {
public:
    QStringList log;
    void sendAllHighlights() override { log << "highlights"; }
    void highlightAdded(const std::shared_ptr<Highlight>&) override { log << "highlightAdd"; }
    void highlightEdited(const std::shared_ptr<Highlight>&, const std::shared_ptr<Highlight>&) override { }
    void highlightDeleted(const std::shared_ptr<Highlight>&) override { }
    void rowDeleted(const QString&) override { }
    void rowEdited(const QString&, const QString&, const QColor&) override { }
    void playlistHighlightAdded(const std::shared_ptr<PlaylistHighlight>&) override { log << "playlistHighlightAdd"; }
};

using RemoteMessages = RemoteLinkFixture;

} // namespace

TEST_F(RemoteMessages, TheReplyThenTheSnapshotAfterTheConfirmation)
{
    const auto& timeline = document->timeline();
    timeline->addRemoteHighlight(record("Shot", 10, 12), true);
    timeline->addRemoteHighlight(record("Shot", 190, 210), true); // ends after the video
    const auto corner = timeline->addRow("Corner", Qt::green, false);
    corner->addHighlight(std::make_shared<Highlight>(corner, 30, 30, std::nullopt), { .plain = true });
    corner->addHighlight(std::make_shared<Highlight>(corner, 40, 44, std::nullopt), { .plain = true });
    timeline->addRemoteHighlight(record("Hidden", 50, 52), true);
    timeline->rowNamed("Hidden")->isVisible = false;
    settle();

    TestPeer& ipad = device("ipad", "View & Highlight", {}, false);
    auto reply = *ipad.first(Action::authenticate);
    reply.remove("action"); // the frame's own
    EXPECT_EQ(reply.size(), 19);
    EXPECT_EQ(reply.value("version").typeId(), QMetaType::QString) << "the application's version, as text";
    EXPECT_EQ(reply.value("security"), QStringLiteral("View & Highlight"));
    EXPECT_EQ(reply.value("port").toLongLong(), qint64(*web.boundPort()));
    EXPECT_EQ(reply.value("sharedSecret").toString().size(), RemoteServer::sharedSecretLength);
    EXPECT_EQ(reply.value("totalTime").toDouble(), 200);
    EXPECT_EQ(reply.value("maxReplaySeconds").toLongLong(), 300);
    settle();
    EXPECT_FALSE(ipad.first(Action::highlights)) << "the snapshot waits for the device's confirmation";

    ipad.send(Action::connected, { { "connected", true }, { "ip", QStringLiteral("127.0.0.1") }, { "port", 4365 } });
    ASSERT_TRUE(ipad.waitFor(Action::highlights));
    // Start == end, an end beyond the video and a hidden row are left out.
    EXPECT_EQ(highlightNames(ipad.first(Action::highlights)->value("highlights")),
        (QStringList { "Shot 10-12", "Corner 40-44" }));
    EXPECT_TRUE(web.hasConnection());
    EXPECT_EQ(web.succesfullIp(), QStringLiteral("127.0.0.1"));
    settle();
    EXPECT_FALSE(ipad.first(Action::playlists)) << "no shared playlist, no playlist message";
    EXPECT_FALSE(ipad.first(Action::variables)) << "no scheme, no variables";
}

TEST_F(RemoteMessages, TheCounterTheModeForOldBuildsAndTheWatchsShortList)
{
    TestPeer& old = device("old", "View & Highlight", { { "build", qint64(3000) } });
    TestPeer& current = device("current");
    TestPeer& watch = device("watch", "View & Highlight", { { "deviceType", qint64(1) } });
    const qint64 before = server->version();

    // Playing after capture is mode 4; the project message carries the counter without raising it.
    document->mainVideo()->showPlaying();
    ASSERT_TRUE(current.waitFor(Action::project));
    ASSERT_TRUE(old.waitFor(Action::project));
    ASSERT_TRUE(watch.waitFor(Action::project));
    EXPECT_EQ(current.last(Action::project)->value("mode").toLongLong(), 4);
    EXPECT_EQ(old.last(Action::project)->value("mode").toLongLong(), 0);
    EXPECT_EQ(current.last(Action::project)->value("version").toLongLong(), before);
    EXPECT_EQ(server->version(), before);
    EXPECT_TRUE(server->roundTripTime());

    document->timeline()->addRemoteHighlight(record("Shot", 10, 12), true);
    ASSERT_TRUE(current.waitFor(Action::highlightAdd));
    EXPECT_EQ(server->version(), before + 1);
    EXPECT_EQ(current.last(Action::highlightAdd)->value("version").toLongLong(), before + 1);

    document->remoteDispatch()->notification("Goal!");
    ASSERT_TRUE(watch.waitFor(Action::notification));
    EXPECT_EQ(watch.last(Action::notification)->value("notification"), QStringLiteral("Goal!"));
    settle();
    EXPECT_FALSE(watch.first(Action::highlightAdd));
    EXPECT_FALSE(watch.first(Action::highlights)) << "the watch gets no snapshot either";
}

TEST_F(RemoteMessages, SharedPlaylistsAndTheItemTheyFollow)
{
    sharedPlaylist("Private", SyncedPlaylist::AccessLevel::none, { "Cross" });
    const auto shared = sharedPlaylist("Attack", SyncedPlaylist::AccessLevel::readonly, { "Corner", "Shot" });
    TestPeer& ipad = device("ipad");
    ASSERT_TRUE(ipad.waitFor(Action::playlists));
    const QVariantList playlists = ipad.first(Action::playlists)->value("playlists").toList();
    ASSERT_EQ(playlists.size(), 1);
    const QVariantMap attack = playlists.front().toMap();
    EXPECT_EQ(attack.value("uuid").typeId(), QMetaType::QUuid);
    EXPECT_EQ(attack.value("uuid").toUuid(), shared->synchedPlaylist.uuid);
    EXPECT_EQ(attack.value("accesslevel"), QStringLiteral("readonly"));
    EXPECT_EQ(attack.value("highlights").toList().size(), 2);

    auto third = PlaylistHighlight::initHighlight(
        "Goal", Qt::blue, std::nullopt, nullptr, 20, 22, document.get(), nullptr, shared);
    third->remoteDispatchEnabled = true;
    shared->addHighlights(third);
    ASSERT_TRUE(ipad.waitFor(Action::playlistHighlightAdd));
    const auto added = *ipad.last(Action::playlistHighlightAdd);
    EXPECT_EQ(added.value("playlist").toUuid(), shared->synchedPlaylist.uuid);
    EXPECT_EQ(added.value("afterHighlight").toUuid(), shared->highlights()[1]->uuid);
    EXPECT_EQ(ArchivedRemotePlaylistHighlight::fromVariant(added.value("highlight"))->uuid, third->uuid);

    // A new name goes out without the items.
    document->renamePlaylist(shared, "Attack 2");
    ASSERT_TRUE(ipad.waitFor(Action::playlistEdit));
    const QVariantMap edited = ipad.last(Action::playlistEdit)->value("playlist").toMap();
    EXPECT_EQ(edited.value("name"), QStringLiteral("Attack 2"));
    EXPECT_FALSE(edited.contains("highlights"));
}

TEST_F(RemoteMessages, TheDispatchQueuesOnlyForReceiversThatRunWhenItRuns)
{
    const auto& dispatch = document->remoteDispatch();
    TestPeer& ipad = device("ipad");

    // A highlight added on another thread just before the server stops is dropped when its message would go on
    // the main thread; one added on the main thread goes out at once.
    const auto row = document->timeline()->addRow("Shot", Qt::red, false);
    settle();
    const qint64 atOnce = server->version();
    std::thread([&] { row->addHighlight(std::make_shared<Highlight>(row, 10, 12)); }).join();
    server->stop();
    dispatch->setRemoteServer(nullptr);
    settle();
    EXPECT_FALSE(ipad.first(Action::highlightAdd));
    EXPECT_EQ(server->version(), atOnce);

    // With no receiver nothing is queued: one attached later hears nothing of the edit.
    auto webHook = std::make_shared<RecordingEndpoint>();
    document->timeline()->addRemoteHighlight(record("Shot", 20, 22), true);
    dispatch->setWebHook(webHook);
    settle();
    EXPECT_TRUE(webHook->log.isEmpty());

    // The web hook alone hears of highlights, not of playlist items; an unshared playlist says nothing at all.
    document->timeline()->addRemoteHighlight(record("Shot", 30, 32), true);
    const auto shared = sharedPlaylist("Attack", SyncedPlaylist::AccessLevel::readwrite, {});
    const auto hidden = sharedPlaylist("Private", SyncedPlaylist::AccessLevel::none, {});
    for (const auto& playlist : { shared, hidden }) {
        auto item = PlaylistHighlight::initHighlight(
            "Goal", Qt::blue, std::nullopt, nullptr, 1, 2, document.get(), nullptr, playlist);
        item->remoteDispatchEnabled = true;
        playlist->addHighlights(item);
    }
    ASSERT_TRUE(waitUntil([&] { return webHook->log.contains("highlightAdd"); }));
    settle();
    EXPECT_FALSE(webHook->log.contains("playlistHighlightAdd"));
}

TEST_F(RemoteMessages, ARowDeletionRaisesEachServersOwnCounter)
{
    const auto second = startServer(false);
    document->remoteDispatch()->setWebHook(second);
    TestPeer& first = device("first");
    TestPeer& other = device("other", "View & Highlight", {}, true, second.get());
    document->timeline()->addRow("Shot", Qt::red, false);
    settle();
    const qint64 firstBefore = server->version();
    const qint64 secondBefore = second->version();

    document->timeline()->removeRow("Shot");
    ASSERT_TRUE(first.waitFor(Action::rowDelete));
    ASSERT_TRUE(other.waitFor(Action::rowDelete));
    EXPECT_EQ(first.last(Action::rowDelete)->value("row"), QStringLiteral("Shot"));
    EXPECT_EQ(server->version(), firstBefore + 1);
    EXPECT_EQ(second->version(), secondBefore + 1);
}
