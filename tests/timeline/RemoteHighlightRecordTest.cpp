/*
 * Checks how a highlight becomes a RemoteHighlight value and survives the trip through an archive.
 * The first test follows the whole path: record, variant, keyed archive, decoding limited to the
 * remote link classes, record again, and finally insertion into the timeline. The second covers a
 * highlight whose row no longer exists.
 */
#include "TimelineModelFixture.h"

#include "remote/RemoteRecordCoding.h"
#include "timeline/RemoteHighlightRecord.h"

#include "platform/KeyedArchiver.h"
#include "platform/KeyedUnarchiver.h"

namespace {

class RemoteHighlightRecord : public TimelineModelFixture { };

TEST_F(RemoteHighlightRecord, CarriesTheRowTheOrderedTimesTheCommentAndTheEventsThroughAnArchive)
{
    const auto shot = row("Shot", QColor(Qt::blue));
    // The times are given in reverse; the record must carry them ordered as 5 and 12.
    const auto made = highlight(shot, 12.0, 5.0, { "Goal" }, { "Save" });
    made->storeComment(QString("top corner"));

    const RemoteHighlight record = remoteHighlightOf(*made);
    EXPECT_EQ(record.name, "Shot");
    EXPECT_EQ(record.color, QColor(Qt::blue));
    EXPECT_EQ(record.start, 5.0);
    EXPECT_EQ(record.end, 12.0);
    EXPECT_EQ(record.comment, QString("top corner"));
    ASSERT_EQ(record.events.size(), 2u);
    EXPECT_EQ(record.events[0].name, "Goal");
    // An event without a time stays without one in the record, rather than getting zero.
    EXPECT_FALSE(record.events[0].time);
    EXPECT_EQ(record.events[1].name, "Save");
    EXPECT_EQ(record.events[1].time, 12.0);

    // Registered before the archive is written and read back.
    registerRemoteRecordClasses();
    const auto archive = KeyedArchiver::archivedData(ArchivedRemoteHighlight::toVariant(record));
    ASSERT_TRUE(archive);
    const auto decoded = KeyedUnarchiver::unarchivedObject(*archive, remoteLinkClasses());
    ASSERT_TRUE(decoded);
    const auto back = ArchivedRemoteHighlight::fromVariant(*decoded);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->name, "Shot");
    EXPECT_EQ(back->start, 5.0);
    EXPECT_EQ(back->comment, QString("top corner"));
    ASSERT_EQ(back->events.size(), 2u);
    EXPECT_EQ(back->events[1].time, 12.0);
    // What a peer sends back goes through the timeline's own checks.
    EXPECT_NE(timeline->addRemoteHighlight(*back, true), nullptr);
}

TEST_F(RemoteHighlightRecord, AHighlightWithoutItsRowIsSentNamelessAndBlack)
{
    // The local pointer is the row's only owner and a highlight does not keep its row alive, so
    // the row is gone once the lambda returns.
    const auto made = [] {
        const auto gone = Row::create("Gone", QColor(Qt::green));
        return std::make_shared<Highlight>(gone, 1.0, 2.0);
    }();
    ASSERT_EQ(made->row(), nullptr);
    const RemoteHighlight record = remoteHighlightOf(*made);
    EXPECT_EQ(record.name, "");
    EXPECT_EQ(record.color, QColor(Qt::black));
}

} // namespace
