/*
 * Edits single playlist items and checks that undo and redo bring back the right state under the
 * right action name. It covers properties, events, children, moves between lists and removal from
 * a group. Project items share the fixture's undo stack, while items of a standalone playlist use
 * the stack of their package. Beside the stack, some tests watch what an edit causes elsewhere:
 * posted notifications, picture files on disk, files reported for deletion and messages to a
 * listening server.
 */
#include "PlaylistTestSupport.h"

#include "platform/NotificationCenter.h"
#include "platform/NotificationName.h"
#include "playlist/PlaylistItemTree.h"

namespace {

class PlaylistHighlightEdits : public PlaylistFixture { };

TEST_F(PlaylistHighlightEdits, EachEditIsUndoneAndRedoneUnderItsName)
{
    const auto item = clip("Attack", 1, 5);
    // The state function renders the edited property as text, so one loop can compare before,
    // after, undone and redone for properties of different types.
    struct Case {
        const char* action;
        std::function<void()> edit;
        std::function<QString()> state;
    };
    const std::vector<Case> cases {
        { "Change highlight name", [&] { item->rename("Counter"); }, [&] { return item->name(); } },
        { "Change highlight colour", [&] { item->setColor(Qt::green); }, [&] { return item->color().name(); } },
        { "Change highlight comment", [&] { item->setComment(QString("late")); },
            [&] { return item->comment().value_or("none"); } },
        { "Resize highlight", [&] { item->resize(20, 10); },
            [&] { return QString("%1-%2").arg(item->start()).arg(item->end()); } },
        { "update events",
            [&] { item->setEvents({ std::make_shared<PlaylistEvent>("Goal", std::nullopt, item) }); },
            [&] { return item->event().join(","); } },
    };
    for (const auto& c : cases) {
        const QString before = c.state();
        c.edit();
        const QString after = c.state();
        EXPECT_NE(before, after) << c.action;
        EXPECT_EQ(undo().undoActionName(), c.action);
        ASSERT_TRUE(undo().undo());
        EXPECT_EQ(c.state(), before) << c.action;
        // Redo leaves the edit in place, so the next case starts from an item that carries the
        // earlier changes.
        ASSERT_TRUE(undo().redo());
        EXPECT_EQ(c.state(), after) << c.action;
    }
    // resize was called with 20 and 10, in that order; the item stores the smaller value as its
    // start. The values still hold here because the loop ends on a redo.
    EXPECT_EQ(item->start(), 10);
    EXPECT_EQ(item->end(), 20);
}

TEST_F(PlaylistHighlightEdits, TaggedEventsAreOneUndoStepEachAndNeverTwice)
{
    const auto item = clip("Attack", 1, 5);
    // What the playlist's outline redraws and saves on: a tag from a sub-video panel needs no reload of its own.
    int posts = 0;
    // Listens to this one item. Delivery on the posting thread brings the counter up to date as
    // soon as an edit returns, so it can be checked without running the event loop.
    const auto token = NotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(NotificationName::updateAndSavePlaylist), item.get(),
        NotificationCenter::Delivery::PostingThread, [&](const Notification&) { ++posts; });
    // The events are added through the clip interface, which takes times relative to the clip's
    // start.
    HighlightProtocol& asClip = *item;
    asClip.addClipEvent("Pass");
    EXPECT_EQ(undo().undoActionName(), "Add event");
    asClip.addClipTimedEvent("Shot", 2.5); // 2.5 s into the clip, stored on the item's time base
    EXPECT_EQ(posts, 2);
    // Repeats both tags exactly. They must add neither an event nor an undo step, or the two undos
    // below would not empty the list.
    asClip.addClipEvent("Pass");
    asClip.addClipTimedEvent("Shot", 2.5);
    NotificationCenter::defaultCenter().removeObserver(token);
    ASSERT_EQ(item->events().size(), 2u);
    // The clip starts at 1, so 2.5 s into it is stored as 1 + 2.5 = 3.5.
    EXPECT_EQ(item->events().back()->time, std::optional<double>(item->start() + 2.5));
    ASSERT_TRUE(undo().undo());
    ASSERT_EQ(item->events().size(), 1u);
    EXPECT_EQ(item->events().front()->name, "Pass");
    ASSERT_TRUE(undo().undo());
    EXPECT_TRUE(item->events().empty());
    EXPECT_NE(undo().undoActionName(), "Add event");
}

TEST_F(PlaylistHighlightEdits, EventEditsPutTheSameEventBackAtTheEnd)
{
    const auto item = clip("Attack", 1, 5);
    item->addEventNamed("Goal");
    // An untimed event with the same name is dropped, while the two shots differ in time and both
    // stay: 1 + 2 = 3 events.
    item->addEventNamed("Goal");
    item->addEventAtTime("Shot", 2);
    item->addEventAtTime("Shot", 3);
    ASSERT_EQ(item->events().size(), 3u);
    const auto goal = item->events().front();
    item->removeEvent(goal);
    EXPECT_EQ(undo().undoActionName(), "Remove event");
    ASSERT_TRUE(undo().undo());
    // Undo appends the event instead of restoring its index: it was first and is now last. The
    // comparison is by pointer, so it must be the same object and not an equal copy.
    EXPECT_EQ(item->events().back(), goal);

    // An event not in the list changes nothing and registers nothing.
    const int before = int(item->events().size());
    undo().removeAllActions();
    item->removeEvent(std::make_shared<PlaylistEvent>("Foul", std::nullopt, item));
    EXPECT_EQ(int(item->events().size()), before);
    EXPECT_FALSE(undo().canUndo());
}

TEST_F(PlaylistHighlightEdits, ARemovedChildComesBackAtItsPlaceWithItsParent)
{
    const auto group = header("G");
    const auto a = clip("A", 0, 1), b = clip("B", 1, 2), c = clip("C", 2, 3);
    top({ group });
    adopt(group, { a, b, c });
    group->removeChild(b);
    EXPECT_EQ(names(group->children()), QStringList({ "A", "C" }));
    EXPECT_FALSE(b->parent());
    EXPECT_EQ(undo().undoActionName(), "Remove highlight");
    ASSERT_TRUE(undo().undo());
    // Unlike an event, a child returns to its old index: B is again between A and C, and its
    // parent link, cleared by the removal, is set again.
    EXPECT_EQ(names(group->children()), QStringList({ "A", "B", "C" }));
    EXPECT_EQ(b->parent(), group);

    // Out of range indexes land at the end instead of past it.
    const auto d = clip("D", 3, 4);
    group->insertChild(d, 99);
    EXPECT_EQ(group->children().back(), d);
}

TEST_F(PlaylistHighlightEdits, AMoveIsOneUndoStep)
{
    const auto a = clip("A", 0, 1), b = clip("B", 1, 2);
    const auto group = header("G");
    top({ a, b, group });
    // A move takes the item out of one list and puts it into another. Both halves must share one
    // undo step, otherwise a single undo would leave B in neither list.
    b->move(group, std::nullopt);
    EXPECT_EQ(names(playlist->highlights()), QStringList({ "A", "G" }));
    EXPECT_EQ(b->parent(), group);
    EXPECT_EQ(undo().undoActionName(), "Move highlight");
    ASSERT_TRUE(undo().undo());
    EXPECT_EQ(names(playlist->highlights()), QStringList({ "A", "B", "G" }));
    EXPECT_FALSE(b->parent());
    EXPECT_TRUE(group->children().empty());
    EXPECT_FALSE(undo().canUndo());
    ASSERT_TRUE(undo().redo());
    EXPECT_EQ(b->parent(), group);
}

TEST_F(PlaylistHighlightEdits, ItemsOutsideTheVideoAreRemoved)
{
    const auto group = header("G");
    // The names give the ranges, tested against a video of 60 s. A clip ending at 61 goes, one
    // ending exactly at 60 stays, and one starting at 70 goes. The image has no place in the
    // video, so its 500 does not count.
    const auto late = clip("55-61", 55, 61), kept = clip("0-60", 0, 60), after = clip("70-80", 70, 80);
    const auto image = PlaylistHighlight::initImage(std::nullopt, QUuid::createUuid(), "I", Qt::black, playlist, 500);
    top({ late, group, image });
    adopt(group, { kept, after });
    // Both are asked: each removes what lies outside its own part.
    const bool groupRemoved = group->removeIfOutsideVideo(60);
    const bool lateRemoved = late->removeIfOutsideVideo(60);
    EXPECT_TRUE(groupRemoved || lateRemoved);
    EXPECT_FALSE(image->removeIfOutsideVideo(60));
    EXPECT_EQ(names(playlist->highlights()), QStringList({ "G", "I" }));
    EXPECT_EQ(names(group->children()), QStringList({ "0-60" }));
}

TEST_F(PlaylistHighlightEdits, RemovingAnItemKeepsTheStillFramesItSharesWithItsHighlight)
{
    const QString frames = QDir(package).filePath("stillFrames");
    ASSERT_TRUE(QDir().mkpath(frames));
    const QUuid id = QUuid::createUuid();
    // Still frame files are named after the id in upper case, without braces or extension.
    const QString file = QDir(frames).filePath(id.toString(QUuid::WithoutBraces).toUpper());
    QFile touch(file);
    ASSERT_TRUE(touch.open(QIODevice::WriteOnly));
    touch.close();
    const auto item = clip("A", 0, 1);
    auto frame = std::make_shared<StillFrameTimeRange>();
    frame->uuid = id;
    frame->url = QUrl::fromLocalFile(file);
    item->setStillFramesInAngle({ { QUuid::createUuid(), { frame } } });
    top({ item });
    // The file has to outlive the item: a highlight may use the same picture, and the undo below
    // brings back an item that refers to it.
    item->removeFromParent();
    EXPECT_TRUE(playlist->highlights().empty());
    EXPECT_TRUE(QFileInfo::exists(file));
    ASSERT_TRUE(undo().undo());
    EXPECT_EQ(playlist->highlights().size(), 1u);
}

TEST_F(PlaylistHighlightEdits, UndoingAnInsertIntoAStandaloneGroupConfirmsOnlyTheRemovedFiles)
{
    QTemporaryDir other;
    StandalonePackage standalone(other.path());
    const auto list = Playlist::initWithPlaylistDocument(other.path(), "Clips", &standalone);
    const auto group = header("G", list);
    const auto member = PlaylistHighlight::initImage(std::nullopt, QUuid::createUuid(), "Kept", Qt::black, list, 3);
    const auto inner = header("H", list);
    const auto image = PlaylistHighlight::initImage(std::nullopt, QUuid::createUuid(), "Moved", Qt::black, list, 3);
    // Kept and Moved are put in place before the edit under test, so the step undone below is the
    // appendChild of H.
    adopt(group, { member });
    adopt(inner, { image });
    group->appendChild(inner);
    ASSERT_TRUE(standalone.undo.undo());
    // Undoing takes H out again together with the image inside it, so that image's file is the one
    // reported. Kept is still in the group and its file must not be listed.
    EXPECT_EQ(standalone.deleted,
        QStringList { image->imageUUID->toString(QUuid::WithoutBraces).toUpper() + ".png" });
    EXPECT_EQ(group->children().size(), 1u);
}

TEST_F(PlaylistHighlightEdits, RedoingTheRemovalOfAGroupAnnouncesEverythingInside)
{
    const auto outer = header("Outer"), group = header("G"), inner = header("H");
    const auto a = clip("A", 0, 1), b = clip("B", 1, 2);
    top({ outer });
    adopt(outer, { group });
    adopt(group, { a, inner });
    adopt(inner, { b });
    const auto server = listen();
    outer->removeChild(group);
    ASSERT_TRUE(undo().undo());
    // Messages arrive with a delay. Waiting for five, one more than the four items in the removed
    // group, lets the undo's messages begin to arrive before the log is cleared for the redo.
    ASSERT_TRUE(waitUntil([&] { return server->log.size() >= 5; }));
    server->log.clear();
    ASSERT_TRUE(undo().redo());
    ASSERT_TRUE(waitUntil([&] { return server->log.size() >= 4; }));
    // Gives surplus messages time to arrive, so the comparison below also fails if something is
    // announced twice.
    spinEventLoop(30);
    // A group is announced before its contents: G, then A and H, then B from inside H. The redo
    // has to name them one by one, not just the group that was removed.
    EXPECT_EQ(server->log, QStringList({ "deleted G", "deleted A", "deleted H", "deleted B" }));
}

} // namespace
