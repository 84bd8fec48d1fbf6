/*
 * Drives the timeline with highlights as they arrive over the remote link, singly and in batches,
 * and checks the rows, highlights and undo steps that result. A record is built by received(),
 * handed to the timeline, and then looked up again through rowNamed() or the returned highlight.
 * Announcements travel the other way: the fixture installs a PeerLog as the remote server of the
 * document, and the log counts what the timeline sends out. These calls come in through the event
 * loop, so the tests wait for a count and do not read it straight after the edit.
 */
#include "TimelineModelFixture.h"

#include "platform/NotificationCenter.h"
#include "platform/NotificationName.h"
#include "remote/RemoteDispatch.h"
#include "remote/RemoteEndpoint.h"
#include "remote/RemoteHighlight.h"

#include "tests/common/TestSupport.h"

#include <cmath>
#include <limits>

namespace {

// Stands for the peers of the remote link.
class PeerLog : public RemoteEndpoint {
public:
    void sendAllHighlights() override { ++allHighlights; }
    void highlightAdded(const std::shared_ptr<Highlight>&) override { ++added; }
    void highlightEdited(const std::shared_ptr<Highlight>&, const std::shared_ptr<Highlight>&) override { }
    // Keeps the highlight itself and not just a count, so that a test can tell which of two near
    // matches was removed.
    void highlightDeleted(const std::shared_ptr<Highlight>& highlight) override { deleted.push_back(highlight); }
    void rowDeleted(const QString&) override { }
    void rowEdited(const QString&, const QString&, const QColor&) override { }
    int allHighlights = 0;
    int added = 0;
    std::vector<std::shared_ptr<Highlight>> deleted;
};

// Builds a record with a fixed colour and no comment; a test that needs a comment sets it on the
// result.
RemoteHighlight received(const QString& name, double start, double end, std::vector<RemoteEvent> events = {})
{
    return RemoteHighlight { name, QColor(Qt::darkGreen), start, end, std::nullopt, std::move(events) };
}

class RemoteHighlights : public TimelineModelFixture {
protected:
    void SetUp() override
    {
        TimelineModelFixture::SetUp();
        peer = std::make_shared<PeerLog>();
        // From here on, what this document's timeline announces ends up in the log.
        document->remoteDispatch()->setRemoteServer(peer);
    }
    std::shared_ptr<PeerLog> peer;
};

TEST_F(RemoteHighlights, ANewRowNameMakesTheRowThenTheHighlightWithItsEvents)
{
    auto record = received("Shot", 3, 8, { { "Goal", std::nullopt }, { "Save", 5.0 } });
    record.comment = "top corner";
    const auto added = timeline->addRemoteHighlight(record, true);
    ASSERT_NE(added, nullptr);
    const auto shot = timeline->rowNamed("Shot");
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(shot->color(), QColor(Qt::darkGreen));
    ASSERT_EQ(shot->highlights().size(), 1u);
    const auto& stored = shot->highlights().front();
    EXPECT_EQ(stored->start(), 3);
    EXPECT_EQ(stored->end(), 8);
    EXPECT_EQ(stored->comment(), QString("top corner"));
    ASSERT_EQ(stored->events().size(), 2u);
    EXPECT_FALSE(stored->events()[0]->time());
    EXPECT_EQ(stored->events()[1]->time(), 5.0);
    EXPECT_FALSE(stored->highlightingUUID);
    EXPECT_TRUE(waitUntil([&] { return peer->added == 1; }));

    // A record with an empty row name yields null and makes no row, so the count below stays at
    // one.
    EXPECT_EQ(timeline->addRemoteHighlight(received("", 1, 2), true), nullptr);
    EXPECT_EQ(timeline->storedRows().size(), 1u);

    // Undoable like a local tag: first the highlight, then the row it needed.
    EXPECT_EQ(undo().undoActionName(), "add highlight");
    // The one call recorded two steps, so the first undo leaves an empty "Shot" row and only the
    // second removes it.
    ASSERT_TRUE(undo().undo());
    EXPECT_TRUE(timeline->rowNamed("Shot")->highlights().empty());
    EXPECT_EQ(undo().undoActionName(), "add row");
    ASSERT_TRUE(undo().undo());
    EXPECT_TRUE(timeline->storedRows().empty());
}

TEST_F(RemoteHighlights, InvalidRecordsAreDroppedBeforeTheyReachTheModel)
{
    // Any ordering comparison with NaN is false, so a check for start > end alone would let such a
    // record through.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    auto longComment = received("Shot", 1, 2);
    longComment.comment = QString(200000, 'x');
    // Each record has its own reason to be refused: a time, the order of the times, the length of
    // the name or comment, or the number of events. An unusable event time is enough to drop the
    // whole highlight.
    const RemoteHighlight bad[] = {
        received("Shot", nan, 2),
        received("Shot", 1, inf),
        received("Shot", 9, 2), // start after end
        received("Shot", -1e300, 1e300), // finite, but no video's times
        received("Shot", 1, 2e6),
        received("Shot", 1, 2, { { "Goal", -1e300 } }),
        received(QString(5000, 'n'), 1, 2),
        longComment,
        received("Shot", 1, 2, std::vector<RemoteEvent>(20000, RemoteEvent { "e", std::nullopt })),
        received("Shot", 1, 2, { { "Goal", nan } }),
    };
    for (const auto& record : bad)
        EXPECT_EQ(timeline->addRemoteHighlight(record, true), nullptr);
    // The batch call must drop the same records, and do so before it makes rows: a "Shot" row left
    // behind empty would fail the next check.
    timeline->addRemoteHighlights(std::vector<RemoteHighlight>(std::begin(bad), std::end(bad)));
    EXPECT_TRUE(timeline->storedRows().empty());
}

TEST_F(RemoteHighlights, TheOverlapFlagIsPassedToTheRow)
{
    timeline->addRemoteHighlight(received("Shot", 10, 20), true);
    // With the flag false, 15..30 may not overlap the existing 10..20, so its start moves to
    // 20.01, just past the end of the earlier highlight. With true, as in the other tests, no such
    // shift is asked for.
    const auto kept = timeline->addRemoteHighlight(received("Shot", 15, 30), false);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(timeline->rowNamed("Shot")->highlights().back()->start(), 20.01);
}

TEST_F(RemoteHighlights, ABatchMakesNewRowsOnceSortsCleansUpAndAnnouncesOnce)
{
    const auto pass = row("Pass");
    highlight(pass, 50, 60);
    timeline->addRemoteHighlights({
        received("Shot", 30, 40), received("Pass", 10, 20), received("Shot", 5, 8), received("Cross", 1, 2),
        received("Shot", 6, 7), // inside 5..8: taken in by the clean-up
    });
    // "Pass" was there and is reused, "Shot" is named three times but made once, and new rows
    // follow in the order in which the batch first names them.
    EXPECT_EQ(rowNames(), QStringList({ "Pass", "Shot", "Cross" }));
    const auto shot = timeline->rowNamed("Shot");
    ASSERT_EQ(shot->highlights().size(), 2u);
    EXPECT_EQ(shot->highlights()[0]->start(), 5);
    EXPECT_EQ(shot->highlights()[1]->start(), 30);
    EXPECT_EQ(pass->highlights().front()->start(), 10);
    EXPECT_TRUE(waitUntil([&] { return peer->allHighlights == 1; }));
    // Keeps the event loop going after the first announcement, so that a second one would still
    // arrive and be counted.
    spinEventLoop(20);
    EXPECT_EQ(peer->allHighlights, 1);
    EXPECT_EQ(peer->added, 0);
    EXPECT_TRUE(document->isDocumentEdited()); // the received highlights reach the next save
}

TEST_F(RemoteHighlights, ABatchCleansUpAHugeRowWithoutQuadraticWork)
{
    // 100,000 highlights from a companion, then a batch touching two of them: each is cleaned in one pass.
    std::vector<RemoteHighlight> first;
    first.reserve(100000);
    // The starts run from 999990 down to 0, the reverse of the stored order, so the batch has to
    // be sorted. Each highlight lasts 5 with a gap of 5 after it, so none overlap and all 100,000
    // remain.
    for (int index = 99999; index >= 0; --index)
        first.push_back(received("Shot", index * 10.0, index * 10.0 + 5));
    timeline->addRemoteHighlights(first);
    const auto shot = timeline->rowNamed("Shot");
    ASSERT_EQ(shot->highlights().size(), 100000u);

    // 12..14 lies within 10..15 and hands its event over to it. 42..47 overlaps 40..45 and
    // stretches it to 40..47. Both are absorbed, so the number of highlights does not change.
    timeline->addRemoteHighlights({ received("Shot", 12, 14, { { "Goal", std::nullopt } }), received("Shot", 42, 47) });
    const auto& list = shot->highlights();
    ASSERT_EQ(list.size(), 100000u);
    EXPECT_EQ(list[1]->start(), 10);
    EXPECT_EQ(list[1]->end(), 15);
    ASSERT_EQ(list[1]->events().size(), 1u);
    EXPECT_EQ(list[1]->events().front()->name(), QString("Goal"));
    EXPECT_EQ(list[4]->start(), 40);
    EXPECT_EQ(list[4]->end(), 47);
    EXPECT_EQ(list.back()->start(), 999990);
}

TEST_F(RemoteHighlights, RemovalTakesTheOneClosestMatchAndAlwaysRefreshes)
{
    const auto shot = row("Shot");
    const auto near = highlight(shot, 10.00, 20.00);
    // The record removed below is 0.04 away from the first highlight and 0.01 from this one at
    // both ends. Both are near, but just the closer one may go.
    const auto nearer = highlight(shot, 10.03, 20.03);
    int refreshes = 0;
    // The observer captures a local counter by reference, so it has to be removed before the test
    // returns.
    const auto token = NotificationCenter::defaultCenter().addObserver(
        NotificationName::timelineChanged, timeline.get(), [&](const Notification&) { ++refreshes; });

    timeline->removeRemoteHighlight(received("Shot", 10.04, 20.04));
    ASSERT_EQ(shot->highlights().size(), 1u);
    EXPECT_EQ(shot->highlights().front(), near);
    EXPECT_TRUE(waitUntil([&] { return peer->deleted.size() == 1; }));
    EXPECT_EQ(peer->deleted.front(), nearer);

    // Each refresh is awaited before the next call, which ties the counts 1, 2 and 3 to one call
    // each. An unknown row and a NaN start remove nothing and still refresh.
    EXPECT_TRUE(waitUntil([&] { return refreshes == 1; }));
    timeline->removeRemoteHighlight(received("Nobody", 10, 20));
    EXPECT_TRUE(waitUntil([&] { return refreshes == 2; }));
    timeline->removeRemoteHighlight(received("Shot", std::nan(""), 20));
    EXPECT_TRUE(waitUntil([&] { return refreshes == 3; }));
    EXPECT_EQ(shot->highlights().size(), 1u);
    NotificationCenter::defaultCenter().removeObserver(token);
}

} // namespace
