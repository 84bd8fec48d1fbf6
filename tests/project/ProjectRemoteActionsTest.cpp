// What a project does with the actions of the companion apps it accepted, within their rights, through its model
// with undo; on 127.0.0.1 with test peers.

#include "tests/project/ProjectRemoteLinkSupport.h"

#include "capture/CameraEngine.h"
#include "project/RecordingSession.h"
#include "remote/RemoteFrame.h"
#include "tests/common/FuzzInputs.h"

#include <cmath>
#include <limits>

using namespace remotelinktest;

namespace {

using Action = RemoteConnectionAction;

// Puts a highlight into the archived form in which the payloads here carry it.
QVariant archived(const RemoteHighlight& highlight)
{
    return ArchivedRemoteHighlight::toVariant(highlight);
}

// Describes an existing item as a device would send it. Fields other than the uuid, name and times
// keep their defaults.
RemotePlaylistHighlight itemRecord(const PlaylistHighlight& item)
{
    RemotePlaylistHighlight record;
    record.uuid = item.uuid;
    record.name = item.name();
    record.start = item.start();
    record.end = item.end();
    return record;
}

// Adds to the link fixture a way to send an action and know that it has been handled, which also
// makes it possible to check that an action changed nothing.
class RemoteActions : public RemoteLinkFixture {
protected:
    // Sends and waits until the project has handled it: the server answers a later snapshot request only after.
    void act(TestPeer& peer, Action action, const QVariantMap& payload = {})
    {
        // A snapshot the test's own change sent is not the answer.
        settleSends(peer);
        // Counted before sending, so that even a quick answer raises the number above it.
        const int snapshots = peer.count(Action::highlights);
        peer.send(action, payload);
        // The request must follow the action on the same connection, since its answer is what
        // shows the action was handled. Work that the action merely starts, such as a recording,
        // may still be going on and needs its own wait.
        peer.send(Action::highlights);
        ASSERT_TRUE(waitUntil([&] { return peer.count(Action::highlights) > snapshots; }));
    }
    UndoManager& undo() { return *document->undoManager(); }
};

} // namespace

TEST_F(RemoteActions, AddedHighlightsGoThroughTheModelAndComeBackToEveryDevice)
{
    TestPeer& ipad = device("ipad");
    TestPeer& other = device("other");
    const qint64 before = server->version();
    spinEventLoop(20);
    // With the set-up's steps cleared, the undo further down can take back nothing but the
    // device's change.
    undo().removeAllActions();

    // "highlights" is read, "highlight" beside it is not.
    act(ipad, Action::highlightAdd,
        { { "highlights", QVariantList { archived(record("Shot", 10, 12)), archived(record("Cross", 20, 24)) } },
            { "highlight", archived(record("Ignored", 30, 32)) } });
    EXPECT_EQ(highlights(), (QStringList { "Shot 10-12", "Cross 20-24" }));
    // The sender gets its own highlights back too. Each highlight is a message of its own and
    // raises the version by one, so two of them end at before + 2.
    for (TestPeer* peer : { &ipad, &other }) {
        ASSERT_TRUE(waitUntil([&] { return peer->count(Action::highlightAdd) == 2; }));
        EXPECT_EQ(peer->last(Action::highlightAdd)->value("version").toLongLong(), before + 2);
    }
    ASSERT_TRUE(undo().canUndo());
    // A single undo removes both highlights, because one action makes one undo step.
    undo().undo();
    EXPECT_TRUE(highlights().isEmpty());

    // A start that is no number is dropped by the timeline's intake; a quick highlight of a watch spans the
    // current time minus before to plus after, on a new row.
    act(ipad, Action::highlightAdd, { { "highlight", archived(record("Shot", std::nan(""), 12)) } });
    EXPECT_TRUE(highlights().isEmpty());
    // The reference point for the quick highlights below.
    document->mainVideo()->setCurrentTime(100, true);
    act(ipad, Action::highlightAddWatch,
        { { "name", QStringLiteral("Press") }, { "color", QStringLiteral("FF8800") }, { "beforeTime", 5.0 },
            { "afterTime", 3.0 } });
    // From the current time 100: 100 - 5 = 95 and 100 + 3 = 103.
    EXPECT_EQ(highlights(), (QStringList { "Press 95-103" }));
    act(ipad, Action::highlightAddWatch,
        { { "name", QStringLiteral("Press") }, { "color", QStringLiteral("FF8800") },
            { "beforeTime", std::numeric_limits<double>::infinity() }, { "afterTime", 3.0 } });
    // An infinite time before gives no usable start, so nothing is added and the earlier highlight
    // stays as it was.
    EXPECT_EQ(highlights(), (QStringList { "Press 95-103" }));

    // An edit whose old row is gone still adds the new highlight; a delete removes it.
    act(ipad, Action::highlightEdit,
        { { "highlight", archived(record("Gone", 1, 2)) }, { "newHighlight", archived(record("Shot", 40, 44)) } });
    EXPECT_EQ(highlights(), (QStringList { "Press 95-103", "Shot 40-44" }));
    // Here the old highlight is found, so it is replaced: the list keeps its length and 40-44
    // becomes 41-45.
    act(ipad, Action::highlightEdit,
        { { "highlight", archived(record("Shot", 40, 44)) }, { "newHighlight", archived(record("Shot", 41, 45)) } });
    EXPECT_EQ(highlights(), (QStringList { "Press 95-103", "Shot 41-45" }));
    act(ipad, Action::highlightEdit,
        { { "highlight", archived(record("Shot", 41, 45)) },
            { "newHighlight", archived(record("Shot", 41, std::numeric_limits<double>::infinity())) } });
    EXPECT_EQ(highlights(), (QStringList { "Press 95-103", "Shot 41-45" })) << "an edit that cannot add keeps the old";
    act(ipad, Action::highlightDelete, { { "highlight", archived(record("Press", 95, 103)) } });
    EXPECT_EQ(highlights(), (QStringList { "Shot 41-45" }));

    // More records than a device may send at once are refused whole.
    QVariantList many;
    // The bound is inclusive, which makes one record more than the maximum. Each has a valid
    // range, 0 to 0.5, 1 to 1.5 and so on, so the number alone can be the reason for the refusal.
    for (int index = 0; index <= int(RemoteServer::maximumReceivedHighlights); ++index)
        many.append(archived(record("Flood", index, index + 0.5)));
    act(ipad, Action::highlightAdd, { { "highlights", many } });
    EXPECT_EQ(highlights(), (QStringList { "Shot 41-45" }));
}

TEST_F(RemoteActions, RightsLimitWhatADeviceMayDo)
{
    // Shared for writing, so that when the viewer's deletion fails it is due to the device's right
    // and not to the playlist.
    const auto playlist = sharedPlaylist("Attack", SyncedPlaylist::AccessLevel::readwrite, { "Corner" });
    TestPeer& viewer = device("viewer", "View only");
    TestPeer& tagger = device("tagger", "Highlight only (no capture control)");
    // Named without a right, so it gets the default of device(); the steps below show that this
    // includes control of the capture.
    TestPeer& listener = device("listener");

    act(viewer, Action::highlightAdd, { { "highlight", archived(record("Shot", 10, 12)) } });
    act(viewer, Action::playlistDelete, { { "playlist", playlist->synchedPlaylist.uuid } });
    act(viewer, Action::startPlayback);
    act(viewer, Action::relayNotification, { { "notification", QStringLiteral("Hello") } });
    // None of the viewer's four actions may have an effect; the relay is checked at the end,
    // through what the listener received.
    EXPECT_TRUE(highlights().isEmpty());
    EXPECT_EQ(playlist->highlights().size(), 1u);
    EXPECT_EQ(pane.resumes, 0);

    // The project records a capture without video, with no window.
    RecordingSession& session = document->recordingSession();
    CaptureHandOver handOver;
    // A fake engine stands in for a camera, so no device is needed.
    handOver.engines = { CameraEngine::createFake(nullptr, nullptr) };
    // The capture keeps the server running.
    handOver.startRemoteServer = true;
    session.takeOver(handOver);
    // The hand-over completes in the event loop, and the capture actions need both the mode and an
    // engine.
    ASSERT_TRUE(waitUntil([&] { return document->captureMode() && !session.engines().empty(); }));
    act(tagger, Action::startCapture);
    // A recording would start with some delay, so the check that none began waits a little. The
    // listener's identical action then shows that the right made the difference.
    spinEventLoop(50);
    EXPECT_FALSE(document->mainVideo()->recording());
    act(listener, Action::startCapture);
    ASSERT_TRUE(waitUntil([&] { return document->mainVideo()->recording(); }));
    act(listener, Action::startPlayback); // not in capture mode
    EXPECT_EQ(pane.resumes, 0);
    // The recording is running by now, so a pause that got through would be seen.
    act(tagger, Action::pauseCapture);
    spinEventLoop(50);
    EXPECT_TRUE(document->mainVideo()->recording());
    act(listener, Action::pauseCapture);
    ASSERT_TRUE(waitUntil([&] { return !document->mainVideo()->recording(); }));
    session.stopCapture(false);
    // Playback actions are ignored in capture mode, so the mode must have ended before the next
    // step.
    ASSERT_TRUE(waitUntil([&] { return session.engines().empty() && !document->captureMode(); }));
    // The tagger lacks control of the capture, not of playback, so both actions now reach the
    // pane. The counts of 1 also show that the earlier attempts left no trace.
    act(tagger, Action::startPlayback);
    act(tagger, Action::pausePlayback);
    EXPECT_EQ(pane.resumes, 1);
    EXPECT_EQ(pane.pauses, 1);

    // A relayed notification reaches the others, not its sender, and raises no counter.
    const qint64 before = server->version();
    act(tagger, Action::relayNotification, { { "notification", QStringLiteral("Press high") } });
    ASSERT_TRUE(listener.waitFor(Action::notification));
    EXPECT_EQ(listener.last(Action::notification)->value("notification"), QStringLiteral("Press high"));
    EXPECT_FALSE(listener.last(Action::notification)->contains("version"));
    EXPECT_FALSE(tagger.first(Action::notification));
    EXPECT_EQ(listener.count(Action::notification), 1) << "the viewer's own relay went nowhere";
    EXPECT_EQ(server->version(), before);
}

TEST_F(RemoteActions, SharedPlaylistsChangeOnlyWhenSharedForWriting)
{
    const auto readonly = sharedPlaylist("Defence", SyncedPlaylist::AccessLevel::readonly, { "Block" });
    const auto writable = sharedPlaylist("Attack", SyncedPlaylist::AccessLevel::readwrite, { "Corner", "Shot" });
    TestPeer& ipad = device("ipad");
    TestPeer& other = device("other");
    spinEventLoop(20);
    undo().removeAllActions();

    // Refused although the device may edit, because this playlist is shared for reading.
    act(ipad, Action::playlistDelete, { { "playlist", readonly->synchedPlaylist.uuid } });
    EXPECT_EQ(readonly->highlights().size(), 1u);
    // A deletion from a device empties the playlist; the playlist object itself stays and can be
    // refilled by undo.
    act(ipad, Action::playlistDelete, { { "playlist", writable->synchedPlaylist.uuid } });
    EXPECT_TRUE(writable->highlights().empty());
    ASSERT_TRUE(waitUntil([&] { return other.count(Action::playlistRefresh) == 1; })) << "every device sees it emptied";
    ASSERT_TRUE(undo().undo());
    EXPECT_EQ(writable->highlights().size(), 2u) << "emptied in one undo step";
    // Nothing is left to undo, so emptying was a single step and the refused deletion recorded
    // none.
    EXPECT_FALSE(undo().canUndo());

    // A move that moves nothing answers the sender alone with the whole playlist.
    settle();
    // Counted after settling, so refreshes caused by the deletion and its undo are not taken for
    // answers to the move.
    const int refreshesOfOther = other.count(Action::playlistRefresh);
    const int refreshesOfSender = ipad.count(Action::playlistRefresh);
    // The target is a fresh uuid that no item has, so the move finds no place to go.
    act(ipad, Action::playlistHighlightMove,
        { { "playlist", writable->synchedPlaylist.uuid },
            { "highlight", ArchivedRemotePlaylistHighlight::toVariant(itemRecord(*writable->highlights()[0])) },
            { "afterHighlight", QUuid::createUuid() } });
    ASSERT_TRUE(waitUntil([&] { return ipad.count(Action::playlistRefresh) > refreshesOfSender; }));
    EXPECT_EQ(ipad.last(Action::playlistRefresh)->value("playlist").toMap().value("uuid").toUuid(),
        writable->synchedPlaylist.uuid);
    // Lets a refresh sent to the other device by mistake arrive before the count is compared.
    settle();
    EXPECT_EQ(other.count(Action::playlistRefresh), refreshesOfOther);

    // An insert from a device, undone in one step.
    RemotePlaylistHighlight goal;
    goal.uuid = QUuid::createUuid();
    goal.name = "Goal";
    goal.start = 3;
    goal.end = 6;
    // Index 0 puts the new item in front of the two that the undo brought back.
    act(ipad, Action::playlistHighlightAdd,
        { { "playlist", writable->synchedPlaylist.uuid },
            { "highlight", ArchivedRemotePlaylistHighlight::toVariant(goal) }, { "index", qint64(0) } });
    ASSERT_EQ(writable->highlights().size(), 3u);
    EXPECT_EQ(writable->highlights().front()->name(), QStringLiteral("Goal"));
    ASSERT_TRUE(waitUntil([&] { return other.count(Action::playlistHighlightAdd) >= 1; }));
}

TEST_F(RemoteActions, TheConnectionsConfirmationAndTheRoundTrip)
{
    TestPeer& ipad = device("ipad");
    // No project message since the last check: nothing is sent.
    act(ipad, Action::checkRoundTrip);
    EXPECT_FALSE(ipad.first(Action::checkRoundTrip));
    // Makes the server send a project message, which is what the next check is measured against.
    document->mainVideo()->showPlaying();
    ASSERT_TRUE(ipad.waitFor(Action::project));
    act(ipad, Action::checkRoundTrip);
    ASSERT_TRUE(ipad.waitFor(Action::checkRoundTrip));
    EXPECT_GE(ipad.last(Action::checkRoundTrip)->value("roundTrip").toDouble(), 0);
    // The measured time goes to the device that asked; the server's own figure stays unset.
    EXPECT_FALSE(server->roundTripTime());
    act(ipad, Action::checkRoundTrip);
    EXPECT_EQ(ipad.count(Action::checkRoundTrip), 1) << "one project message answers one check";

    const auto connection = connectionOf("ipad");
    // The number 9 is not taken as an error and leaves the connection connected, whereas 1, sent
    // next, becomes AccessDenied and puts it in the error state.
    act(ipad, Action::connected, { { "connected", false }, { "error", qint64(9) } });
    EXPECT_EQ(connection->status(), RemoteConnectionStatus::connected);
    act(ipad, Action::connected, { { "connected", false }, { "error", qint64(1) } });
    EXPECT_EQ(connection->status(), RemoteConnectionStatus::error);
    EXPECT_EQ(connection->errorCode(), RemoteConnectionErrorCode::AccessDenied);
}

// The fuzzer's seeds are actions as devices send them: each is carried out, and the server still answers.
TEST_F(RemoteActions, FuzzSeedsAndReproducersAreCarriedOut)
{
    TestPeer& ipad = device("ipad");
    const auto connection = connectionOf("ipad");
    // The callback's result says whether the input held at least one complete message.
    replayFuzzInputs("remote-action", [&](const QByteArray& bytes) {
        RemoteFrameReader reader;
        bool read = false;
        // One input may hold several frames; results without a message are passed over and the
        // rest still run.
        for (const auto& result : reader.append(bytes)) {
            if (!result.message)
                continue;
            read = true;
            // Handed straight to the server, past the socket, but on behalf of a real connection.
            server->handleAction(result.message->action, result.message->payload, connection);
        }
        return read;
    });
    // Completes only if the server still answers this device after all the inputs.
    act(ipad, Action::highlights);
}
