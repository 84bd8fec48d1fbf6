/*
 * Edits a playlist through its own methods (insert, remove, clear, add from a global marker, build
 * from a highlight) and checks the resulting items, their order and the undo stack. The fixture's
 * clip and header make items, top fills the playlist's top level and adopt puts children into a
 * group. Tests that examine the whole stack clear it after arranging, so that whatever is found
 * there comes from the edit under test. Building an item from a highlight stands apart: it hands
 * back an item without inserting it.
 */
#include "PlaylistTestSupport.h"

#include "drawing/AnimatedDrawing.h"
#include "drawing/AnimatedDrawingObject.h"
#include "drawing/DrawingObjectLine.h"
#include "platform/NotificationCenter.h"
#include "platform/NotificationName.h"
#include "timeline/Event.h"
#include "timeline/GlobalMarker.h"
#include "timeline/Highlight.h"
#include "timeline/Row.h"
#include "video/AngleLayout.h"
#include "tests/common/DrawingTestSupport.h"
#include "video/MainVideo.h"

#include <QFile>

namespace {

class PlaylistEditing : public PlaylistFixture { };

TEST_F(PlaylistEditing, AnInsertionLandsAtItsIndexOrAtTheEndAndIsUndone)
{
    struct Case {
        int index;
        bool append;
        QStringList expected;
    };
    // The list holds A and B, so indexes 0 and 1 insert before them, while 2, -1 and 7 fall to the
    // end. The append flag outranks the index: 0 with append set still lands last.
    const std::vector<Case> cases {
        { 2, false, { "A", "B", "new" } },  // the count
        { -1, false, { "A", "B", "new" } },
        { 7, false, { "A", "B", "new" } },  // beyond the end
        { 0, false, { "new", "A", "B" } },
        { 0, true, { "A", "B", "new" } },
        { 1, false, { "A", "new", "B" } },
    };
    for (const auto& c : cases) {
        top({ clip("A", 0, 1), clip("B", 1, 2) });
        // Drops what the previous round left behind, including the redo of its undone insertion,
        // so the single undo below has to restore A and B by itself.
        undo().removeAllActions();
        playlist->addHighlights(clip("new", 2, 3), c.index, c.append);
        EXPECT_EQ(names(playlist->highlights()), c.expected) << c.index << " " << c.append;
        EXPECT_EQ(undo().undoActionName(), "Add highlight");
        ASSERT_TRUE(undo().undo());
        EXPECT_EQ(names(playlist->highlights()), QStringList({ "A", "B" }));
    }
}

TEST_F(PlaylistEditing, OnlyTopLevelItemsAreRemovedThere)
{
    const auto group = header("G");
    const auto child = clip("child", 0, 1);
    top({ group });
    adopt(group, { child });
    undo().removeAllActions();
    // The child sits inside G, not at the top level, so the playlist finds nothing to remove: the
    // group keeps it and no undo step is registered.
    playlist->removeHighlights(child);
    EXPECT_EQ(names(group->children()), QStringList({ "child" }));
    EXPECT_FALSE(undo().canUndo());
}

TEST_F(PlaylistEditing, AGlobalMarkerCoversItsTimeWithinTheVideo)
{
    // The video's end caps the range. With 5 s before and 8 s after, a marker at 10 gives 10 - 5 =
    // 5 up to 18, cut to 15; a marker at 2 gives -3, raised to 0, up to 2 + 8 = 10.
    project->mainVideo()->setMaxVideoTime(15);
    struct Case {
        double time;
        double expectedStart;
        double expectedEnd;
    };
    for (const Case c : { Case { 10, 5, 15 }, Case { 2, 0, 10 } }) {
        GlobalMarker marker("Free kick", c.time, {});
        // A null group sends the item to the end of the top level. The marker's text becomes the
        // comment, while the name is the fixed "Global Marker".
        const auto item = playlist->addGlobalMarker(marker, nullptr, 5, 8);
        ASSERT_TRUE(item);
        EXPECT_EQ(item->name(), "Global Marker");
        EXPECT_EQ(item->comment().value_or(""), "Free kick");
        EXPECT_EQ(item->color(), QColor(170, 170, 170));
        EXPECT_DOUBLE_EQ(item->start(), c.expectedStart) << c.time;
        EXPECT_DOUBLE_EQ(item->end(), c.expectedEnd) << c.time;
        EXPECT_EQ(playlist->highlights().back(), item);
    }
    const auto group = header("G");
    top({ group });
    const auto inGroup = playlist->addGlobalMarker(GlobalMarker("Corner", 3, {}), group, 1, 1);
    EXPECT_EQ(group->children().back(), inGroup);

    // A playlist made with a null document gives back a null item instead of one with an unbounded
    // range.
    const auto orphan = Playlist::initWithDocument("None.Qorlplaylist", "None", nullptr);
    EXPECT_FALSE(orphan->addGlobalMarker(GlobalMarker("x", 1, {}), nullptr, 1, 1));
}

TEST_F(PlaylistEditing, RemoveAllIsOneUndoStepAndKeepsTheSharedPictures)
{
    const QString frames = QDir(package).filePath("stillFrames");
    ASSERT_TRUE(QDir().mkpath(frames));
    const QUuid id = QUuid::createUuid();
    const auto frame = std::make_shared<StillFrameTimeRange>(MediaTime(1, 1), MediaTime(2, 1), id, package);
    // The frame derives its url from the id and the package, so the directory has to exist before
    // the file can be created there. An empty file is enough because the test looks at its
    // existence, not its content.
    QFile file(frame->url.toLocalFile());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const auto a = clip("A", 0, 1), b = clip("B", 1, 2), group = header("G");
    a->setStillFramesInAngle({ { QUuid::createUuid(), { frame } } });
    top({ a, b, group });
    adopt(group, { clip("C", 2, 3) });
    undo().removeAllActions();

    playlist->removeAllHighlights();
    EXPECT_TRUE(playlist->highlights().empty());
    EXPECT_TRUE(QFileInfo::exists(frame->url.toLocalFile())) << "a highlight may share the picture";
    EXPECT_EQ(undo().undoActionName(), "Remove all highlights");
    // One undo must bring back three top-level items in order, with C still inside G. The canUndo
    // check after it shows that the removal registered a single step and not one per item.
    ASSERT_TRUE(undo().undo());
    EXPECT_EQ(names(playlist->highlights()), QStringList({ "A", "B", "G" }));
    EXPECT_EQ(names(group->children()), QStringList({ "C" }));
    EXPECT_FALSE(undo().canUndo());
    // The playlist file is not expected at once, so the test polls for it.
    ASSERT_TRUE(waitUntil([&] { return QFileInfo::exists(QDir(package).filePath("playlists/Match.Qorlplaylist")); }));
}

TEST_F(PlaylistEditing, AnItemFromAHighlightTakesItsRowFramesLayoutAndACopyOfItsDrawings)
{
    const auto row = Row::create("Corner", Qt::darkGreen);
    const auto highlight = std::make_shared<Highlight>(row, 4, 9);
    highlight->storeComment(QString("near post"));
    highlight->mutableEvents().push_back(std::make_shared<Event>("Header", highlight));
    const auto layout = std::make_shared<AngleLayout>();
    highlight->setPinnedAngleLayout(layout);
    const auto frame = std::make_shared<StillFrameTimeRange>(MediaTime(5, 1), MediaTime(1, 1), QUuid::createUuid(), package);
    highlight->mutableStillFramesInAngle() = { { layout->uuid, { frame } } };
    auto drawing = std::make_shared<AnimatedDrawing>();
    auto line = testLine(QPointF(0.1, 0.5), QPointF(0.4, 0.5));
    line->start = 4;
    line->end = 9;
    drawing->objects.push_back(
        std::make_shared<AnimatedDrawingObject>(std::vector<std::shared_ptr<DrawingObject>> { line }));
    highlight->mutableAnimatedDrawingInAngle() = AnimatedDrawingInAngle { { layout->uuid, drawing } };

    int posted = 0;
    // The observer captures the local counter by reference, so it has to be removed before the
    // test ends. It is removed right after the call, which limits the count to that call's posts.
    const auto token = NotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(NotificationName::updateAndSavePlaylist), nullptr, [&](const Notification&) { ++posted; });
    const auto item = playlist->makeItemFromHighlight(*highlight);
    NotificationCenter::defaultCenter().removeObserver(token);
    EXPECT_EQ(posted, 1);
    EXPECT_EQ(item->name(), "Corner");
    EXPECT_EQ(item->color(), QColor(Qt::darkGreen));
    EXPECT_EQ(item->comment().value_or(""), "near post");
    EXPECT_EQ(item->event(), QStringList({ "Header" }));
    EXPECT_EQ(item->start(), 4);
    EXPECT_EQ(item->end(), 9);
    EXPECT_EQ(item->angleLayout(), layout);
    ASSERT_EQ(item->stillFramesInAngle().at(layout->uuid).size(), 1u);
    EXPECT_EQ(item->stillFramesInAngle().at(layout->uuid).front(), frame) << "the same frame object";
    ASSERT_TRUE(item->animatedDrawingInAngle());
    // Frames are shared by pointer but drawings are copied: a different object with equal
    // dictionaries, so a later change to the item's drawing does not reach the highlight's.
    const auto copied = item->animatedDrawingInAngle()->at(layout->uuid);
    EXPECT_NE(copied, drawing);
    EXPECT_EQ(copied->dictionaries(), drawing->dictionaries());
    EXPECT_TRUE(playlist->highlights().empty()) << "not inserted";

    const auto orphan = std::make_shared<Highlight>(Row::create("Gone", Qt::red), 1, 2);
    // Without a row there is no source for name and colour, and the item falls back to an empty
    // name and black.
    orphan->setRow({});
    const auto plain = playlist->makeItemFromHighlight(*orphan);
    EXPECT_EQ(plain->name(), "");
    EXPECT_EQ(plain->color(), QColor(Qt::black));
}

} // namespace
