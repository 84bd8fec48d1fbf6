/*
 * Checks how playlist items are built from local data, stored dictionaries and remote records, and
 * what a change to them sets off. The fixture supplies a project playlist; standalone or ownerless
 * playlists are made where the owner decides the outcome. Changes travel outwards as messages to a
 * recording server, as cache drops on a standalone package or as notifications. Messages are sent
 * through the event loop, so tests spin it both before expecting a message and before concluding
 * that none was sent.
 */
#include "PlaylistTestSupport.h"

#include "detection/PlayerTracking.h"

#include "platform/NotificationCenter.h"
#include "platform/NotificationName.h"
#include "playlist/PlaylistPictureWrites.h"
#include "remote/RemotePlaylistHighlight.h"
#include "timeline/Event.h"
#include "video/AngleLayout.h"

#include <QFileInfo>

#include <cmath>
#include <thread>

namespace {

using Kind = PlaylistHighlightItemType;

class PlaylistHighlightModel : public PlaylistFixture { };

TEST_F(PlaylistHighlightModel, ConstructorsSetTheirKindsTimesAndLinks)
{
    const auto layout = std::make_shared<AngleLayout>();
    project->setCurrentAngleLayout(layout);
    // The events start with an empty link to their highlight, so the link checked below must have
    // been set by the item. The second event has a time, the first has none.
    const std::vector<std::shared_ptr<Event>> events { std::make_shared<Event>("Goal", std::weak_ptr<Highlight>()),
        std::make_shared<Event>("Shot", 7.0, std::weak_ptr<Highlight>()) };
    // The times are given as 12.5 and 3, and the item must run from 3 to 12.5: the smaller becomes
    // the start. No layout is passed either; it comes from the project's current one.
    const auto item = PlaylistHighlight::initHighlight(
        "Attack", Qt::red, QString("fast"), &events, 12.5, 3, project.get(), nullptr, playlist);
    EXPECT_EQ(item->type, Kind::Highlight);
    EXPECT_EQ(item->start(), 3);
    EXPECT_EQ(item->end(), 12.5);
    EXPECT_EQ(item->angleLayout(), layout);
    ASSERT_EQ(item->events().size(), 2u);
    EXPECT_EQ(item->events()[1]->time, 7.0);
    EXPECT_EQ(item->events()[1]->highlight.lock(), item);
    EXPECT_EQ(item->undoManager(), project->undoManager());
    EXPECT_TRUE(item->remoteDispatchEnabled);

    const auto group = PlaylistHighlight::initHeader("First half", 0, Qt::blue, playlist);
    EXPECT_EQ(group->type, Kind::Header);
    // A header covers no stretch of video, so its times are infinite. Code that adds up or seeks
    // to item times has to treat headers separately.
    EXPECT_TRUE(std::isinf(group->start()) && std::isinf(group->end()));
    EXPECT_EQ(group->state, 0);
    EXPECT_EQ(group->document(), project.get());

    // A title slide takes one number, its length: 4 gives a start of 0 and an end of 4.
    const auto slide = PlaylistHighlight::initTitleSlide("Intro", nullptr, std::nullopt, Qt::black, playlist, 4);
    EXPECT_EQ(slide->type, Kind::TitleSlide);
    EXPECT_EQ(slide->start(), 0);
    EXPECT_EQ(slide->end(), 4);
}

TEST_F(PlaylistHighlightModel, AnImageOfADocumentGetsAnIdentityAndItsFileOthersDoNot)
{
    const auto item
        = PlaylistHighlight::initImage(picture(Qt::green), std::nullopt, "Board", Qt::black, playlist, 5);
    ASSERT_TRUE(item->imageUUID);
    // Spells the file name out as upper case without braces, so a change in how identities are
    // written on disk fails here.
    const QString file = QDir(package).filePath(
        "images/Match.Qorlplaylist/" + item->imageUUID->toString(QUuid::WithoutBraces).toUpper() + ".png");
    ASSERT_TRUE(PlaylistPictureWrites::shared().waitForPending(package, scaledMs(60000)));
    EXPECT_EQ(QImage(file).pixelColor(0, 0), QColor(Qt::green));

    // A playlist with neither project nor package has no folder for a picture, and its image item
    // gets no identity that would point to a missing file.
    const auto alone = Playlist::initWithDocument("Loose", "Loose", nullptr);
    const auto orphan = PlaylistHighlight::initImage(picture(Qt::green), std::nullopt, "Board", Qt::black, alone, 5);
    EXPECT_FALSE(orphan->imageUUID);
}

TEST_F(PlaylistHighlightModel, ARenameReachesCompanionAppsOnlyForASharedProjectPlaylist)
{
    const auto item = clip("Attack", 1, 2);
    auto server = std::make_shared<RecordingServer>();
    project->remoteDispatch()->setRemoteServer(server);
    item->setName("Unshared");
    item->setCommentValue(QString("note"));
    // Gives a message sent later through the event loop time to arrive. Checking the log at once
    // would pass even if one were on its way.
    spinEventLoop(30);
    EXPECT_TRUE(server->log.isEmpty());

    // Read-only access already counts as shared; companions need not be able to edit in order to
    // be told of a rename.
    playlist->synchedPlaylist.accessLevel = SyncedPlaylist::AccessLevel::readonly;
    item->rename("Counter");
    EXPECT_TRUE(waitUntil([&] { return !server->log.isEmpty(); }));
    // Spins on after the first message so that a duplicate would be seen. The log must hold one
    // entry, and neither of the two earlier changes may turn up late.
    spinEventLoop(30);
    EXPECT_EQ(server->log, QStringList { "edited Counter" });
}

TEST_F(PlaylistHighlightModel, AStandaloneRenameDropsTheEventViewerCacheAndSendsNothing)
{
    QTemporaryDir other;
    StandalonePackage standalone(other.path());
    const auto list = Playlist::initWithPlaylistDocument(other.path(), "Clips", &standalone);
    const std::vector<std::shared_ptr<Event>> events { std::make_shared<Event>("Goal", std::weak_ptr<Highlight>()) };
    const auto item = PlaylistHighlight::initHighlight("A", Qt::red, std::nullopt, &events, 0, 4, nullptr, &standalone, list);
    EXPECT_EQ(standalone.cacheDrops, 0) << "making the item is no change of it";
    // The rename and the added event each drop the cache once, which takes the counter from 0 to
    // 2.
    item->rename("B");
    item->addEventNamed("Pass");
    EXPECT_EQ(standalone.cacheDrops, 2);

    // Read on a loader's thread, the drop comes on the main thread.
    const QVariantMap stored { { "name", "C" }, { "start", 0.0 }, { "end", 1.0 },
        { "events", QVariantList { QVariantMap { { "name", "Goal" } } } } };
    std::shared_ptr<PlaylistHighlight> loaded;
    // The loader is joined before the main thread runs its event loop again. The counter must
    // therefore still be 2 right after the join, and reaches 3 once waitUntil lets the posted drop
    // run.
    std::thread loader([&] { loaded = PlaylistHighlight::importJSON(stored, &standalone, nullptr, list); });
    loader.join();
    ASSERT_TRUE(loaded);
    EXPECT_EQ(standalone.cacheDrops, 2);
    EXPECT_TRUE(waitUntil([&] { return standalone.cacheDrops == 3; }));
    // Neither the added event nor the load has put another name on top of the undo stack.
    EXPECT_EQ(standalone.undo.undoActionName(), "Change highlight name");
}

TEST_F(PlaylistHighlightModel, StillFramesPostOneUpdateDrawingsNone)
{
    const auto item = clip("Attack", 1, 2);
    int posts = 0;
    // Delivery on the posting thread runs the handler inside the setter's call, so the counter can
    // be read on the next line without spinning the event loop.
    const auto token = NotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(NotificationName::updateAndSavePlaylist), item.get(),
        NotificationCenter::Delivery::PostingThread, [&](const Notification&) { ++posts; });
    // An angle with no frames in it still counts as a change and posts once.
    item->setStillFramesInAngle({ { QUuid::createUuid(), {} } });
    EXPECT_EQ(posts, 1);
    item->setAnimatedDrawingInAngle(AnimatedDrawingInAngle {});
    EXPECT_EQ(posts, 1);
    // The handler refers to the local counter, so it has to be removed before the test returns.
    NotificationCenter::defaultCenter().removeObserver(token);
}

TEST_F(PlaylistHighlightModel, EventGivesTheUntimedNamesInOrder)
{
    const auto item = clip("Attack", 1, 20);
    item->addEventNamed("Goal");
    // Has a time, so it must be missing from the result without disturbing the order of the two
    // names around it.
    item->addEventAtTime("Shot", 5);
    item->addEventNamed("Pass");
    EXPECT_EQ(item->event(), QStringList({ "Goal", "Pass" }));
}

TEST_F(PlaylistHighlightModel, ARemoteRecordKeepsItsIdentityAndKindAndSendsNothing)
{
    const auto server = listen();
    RemotePlaylistHighlight record;
    record.name = "From tablet";
    record.color = Qt::yellow;
    record.start = 4;
    record.end = 9;
    record.uuid = QUuid::createUuid();
    record.type = 0;
    record.events = { { "Goal", std::nullopt }, { "Shot", 5.0 } };
    const auto item = PlaylistHighlight::initFromRemote(record, project.get(), playlist);
    ASSERT_TRUE(item);
    EXPECT_EQ(item->uuid, record.uuid);
    EXPECT_EQ(item->type, Kind::Highlight);
    EXPECT_EQ(item->events().size(), 2u);
    EXPECT_TRUE(item->remoteDispatchEnabled);

    // Copies the first record with its times 4 and 9. As type 1 makes a header, those times are
    // ignored and the item gets infinite ones. The new identity is needed so that the two records
    // stay distinct.
    RemotePlaylistHighlight group = record;
    group.uuid = QUuid::createUuid();
    group.type = 1;
    const auto header = PlaylistHighlight::initFromRemote(group, project.get(), playlist);
    ASSERT_TRUE(header);
    EXPECT_TRUE(std::isinf(header->start()) && std::isinf(header->end()));
    // Items that came from a remote record must not be echoed back, although remoteDispatchEnabled
    // is true on them afterwards; later edits can still be sent.
    spinEventLoop(30);
    EXPECT_TRUE(server->log.isEmpty());
}

TEST_F(PlaylistHighlightModel, RemoteRecordsThatCannotMakeAnItemAreRefused)
{
    RemotePlaylistHighlight base;
    base.name = "x";
    base.start = 1;
    base.end = 2;
    base.uuid = QUuid::createUuid();
    // Puts an item with the base identity into the playlist, which the last case needs in order to
    // clash. It also shows that the base record is accepted before the cases alter it.
    playlist->setHighlights({ PlaylistHighlight::initFromRemote(base, project.get(), playlist) });

    struct Case {
        const char* what;
        std::int64_t type;
        double start;
        double end;
        bool sameIdentity;
    };
    // Comparisons with NaN are false, so a test for start > end alone would let this record
    // through.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (const Case& c : { Case { "image", 2, 1, 2, false }, Case { "title slide", 3, 1, 2, false },
             Case { "unknown kind", 9, 1, 2, false }, Case { "start after end", 0, 5, 2, false },
             Case { "not a number", 0, nan, 2, false }, Case { "identity in use", 0, 1, 2, true } }) {
        RemotePlaylistHighlight record = base;
        record.type = c.type;
        record.start = c.start;
        record.end = c.end;
        // A new identity for the other cases keeps them from being refused for the clash instead
        // of the fault they name.
        record.uuid = c.sameIdentity ? base.uuid : QUuid::createUuid();
        EXPECT_FALSE(PlaylistHighlight::initFromRemote(record, project.get(), playlist)) << c.what;
    }
}

TEST_F(PlaylistHighlightModel, TrackingFollowsTheProjectsSport)
{
    const auto item = clip("Attack", 1, 2);
    // Deliberately differs from the project's sport, so the result shows which of the two is used.
    // The comparison tells them apart as long as the two sports have different anchors.
    item->detectedSport = SportDetectorType::IceHockey;
    project->setDetectedSport(SportDetectorType::Soccer, 1, 0.9);
    EXPECT_EQ(item->playerTrackingSettings()->anchor(), PlayerTracking(SportDetectorType::Soccer).settings().anchor());
    const auto alone = Playlist::initWithDocument("Loose", "Loose", nullptr);
    // Without a project there is no sport to follow, and the item's own applies.
    const auto loose = PlaylistHighlight::initHighlight("x", Qt::red, std::nullopt, nullptr, 0, 1, nullptr, nullptr, alone);
    loose->detectedSport = SportDetectorType::IceHockey;
    EXPECT_EQ(loose->playerTrackingSettings()->anchor(), PlayerTracking(SportDetectorType::IceHockey).settings().anchor());
}

} // namespace
