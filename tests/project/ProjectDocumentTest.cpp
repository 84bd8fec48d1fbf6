/*
 * Checks a ProjectDocument in memory, without saving or opening a package: its initial state, the
 * deferred notification of a timeline refresh, the sorting of rows, and the rule for replacing the
 * sub-video layout. The notification test depends on the event loop, as a refresh posts only once
 * control returns to it.
 */
#include "project/ProjectDocument.h"

#include "platform/NotificationCenter.h"
#include "platform/NotificationName.h"
#include "remote/RemoteDispatch.h"
#include "timeline/Row.h"
#include "timeline/Timeline.h"
#include "timeline/TimelineMode.h"
#include "video/AngleLayout.h"

#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {

TEST(ProjectDocument, ANewProjectHasAnEmptyTimelineInTheHighlightMode)
{
    ProjectDocument document;
    ASSERT_NE(document.timeline(), nullptr);
    EXPECT_EQ(document.timeline()->document(), &document);
    EXPECT_TRUE(document.timeline()->storedRows().empty());
    EXPECT_EQ(document.mode(), TimelineMode::highlight);
    EXPECT_EQ(document.sorting(), TimelineSorting::manual);
    EXPECT_FALSE(document.remoteDispatch()->hasReceivers());
    EXPECT_EQ(document.fileType(), "Qorl Project");
    EXPECT_TRUE(document.stillFramesFolder().isEmpty());
}

// The observer is bound to this document's timeline, so changes to other timelines aren't counted.
TEST(ProjectDocument, RefreshPostsTimelineChangedLaterAndNotAfterTheDocumentIsGone)
{
    int posts = 0;
    QVariant redraw;
    auto document = std::make_unique<ProjectDocument>();
    const auto token = NotificationCenter::defaultCenter().addObserver(
        NotificationName::timelineChanged, document->timeline().get(), [&](const Notification& notification) {
            ++posts;
            redraw = notification.userInfo.value("redraw");
        });
    document->refreshTimeline(true);
    // Still 0 straight after the call: the post is deferred, and its "redraw" entry carries the
    // argument passed to the refresh.
    EXPECT_EQ(posts, 0);
    EXPECT_TRUE(waitUntil([&] { return posts == 1; }));
    EXPECT_EQ(redraw, QVariant(true));

    document->refreshTimeline(false);
    // The document goes while its second refresh is still pending. Running the event loop
    // afterwards gives a stray post the chance to arrive, and the count must stay 1.
    document.reset();
    spinEventLoop(20);
    EXPECT_EQ(posts, 1);
    NotificationCenter::defaultCenter().removeObserver(token);
}

TEST(ProjectDocument, ApplySortingFollowsTheSortingAndLeavesTheManualOrder)
{
    ProjectDocument document;
    const auto& timeline = document.timeline();
    for (const char* name : { "b", "c", "a" })
        timeline->addRow(name, Qt::red, false);
    const auto names = [&] {
        QStringList list;
        for (const auto& row : timeline->storedRows())
            list << row->name();
        return list;
    };
    // Under manual sorting this leaves the rows in the order they were added; only after the
    // sorting changes does the same call reorder the stored rows.
    document.applySorting();
    EXPECT_EQ(names(), QStringList({ "b", "c", "a" }));
    document.setSorting(TimelineSorting::nameDesc);
    document.applySorting();
    EXPECT_EQ(names(), QStringList({ "c", "b", "a" }));
}

TEST(ProjectDocument, SortingTextsRoundTrip)
{
    for (const auto sorting : { TimelineSorting::manual, TimelineSorting::nameAsc, TimelineSorting::nameDesc,
             TimelineSorting::colorAsc, TimelineSorting::colorDesc })
        EXPECT_EQ(timelineSortingFromText(timelineSortingText(sorting)), sorting);
    EXPECT_EQ(timelineSortingText(TimelineSorting::colorAsc), "By colour ascending");
    // The lookup wants the exact text: the spelling "color" gives no value.
    EXPECT_FALSE(timelineSortingFromText("By color ascending"));
}

TEST(ProjectDocument, SubVideoLayoutOfTheSameIdentityKeepsTheCurrentOne)
{
    ProjectDocument document;
    const auto layout = std::make_shared<AngleLayout>();
    document.setCurrentSubVideoAngleLayout(layout);
    document.setCurrentSubVideoAngleLayout(std::make_shared<AngleLayout>(layout->uuid));
    // Compares pointers, so a second layout object with an equal uuid must not replace the first.
    EXPECT_EQ(document.currentSubVideoAngleLayout(), layout);
    ASSERT_NE(document.angleLayouts(), nullptr);
}

} // namespace
