/*
 * Checks how a SubVideoHighlight presents a timeline highlight as an entry of a playing sequence.
 * An entry has two clocks: its own start and end in the sequence, and the start and end of the
 * wrapped clip in its video. The tests build clips in one row, wrap them singly or as a list, and
 * compare both clocks, the extra playing time of still frames, the widened range used while
 * resizing, and the values read from or written to the wrapped clip.
 */
#include "tests/timeline/TimelineModelFixture.h"

#include "video/AngleLayout.h"
#include "subvideo/SubVideoHighlight.h"

#include <QUuid>

namespace {

std::shared_ptr<StillFrameTimeRange> heldFrame(double start, double duration)
{
    return std::make_shared<StillFrameTimeRange>(MediaTime::fromSeconds(start, StillFrameTimeRange::timescale),
        MediaTime::fromSeconds(duration, StillFrameTimeRange::timescale), std::nullopt, QString());
}

// A highlight of a multi-project report: a clip of a project's row that reports hand out as a kind of its own.
class ReportClip : public Highlight {
public:
    using Highlight::Highlight;
    Kind highlightKind() const override { return Kind::multiProjectHighlight; }
};

double seconds(const MediaTime& time)
{
    return time.seconds();
}

} // namespace

class SubVideoHighlightTest : public TimelineModelFixture {
protected:
    void SetUp() override
    {
        TimelineModelFixture::SetUp();
        corner = row(QStringLiteral("Corner"));
    }

    // 10-14 holding two still frames of 3 s under a layout of its own.
    std::shared_ptr<Highlight> withTwoStills()
    {
        auto clip = highlight(corner, 10, 14);
        // The frame at 3 s is listed before the one at 1 s, which gives the sorting test something
        // to reorder; together they hold the picture for 6 s.
        clip->setStillFramesInAngle({ { QUuid::createUuid(), { heldFrame(3, 3), heldFrame(1, 3) } } });
        return clip;
    }

    std::shared_ptr<Row> corner;
};

TEST_F(SubVideoHighlightTest, TimesOfTheEntryAreCompositionTimes)
{
    struct Case {
        double start, end;
        bool stills;
        double videoStart, duration, playbackDuration;
    };
    // With stills, the 4 s clip plays for 4 + 3 + 3 = 10 s. The clip from -2 to 5 loses its part
    // before 0 and lasts 5 s, not 7.
    const Case cases[] = {
        { -2, 5, false, 0, 5, 5 }, // before its video: counted from 0
        { 10, 14, true, 10, 4, 10 }, // still frames add to the playback only
        { 10, 14, false, 10, 4, 4 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << ".." << c.end);
        auto clip = c.stills ? withTwoStills() : highlight(corner, c.start, c.end);
        const SubVideoHighlight entry(clip, 100);
        EXPECT_DOUBLE_EQ(entry.videoStart(), c.videoStart);
        EXPECT_DOUBLE_EQ(entry.videoEnd(), c.end);
        EXPECT_DOUBLE_EQ(entry.duration(), c.duration);
        EXPECT_DOUBLE_EQ(entry.playbackDuration(), c.playbackDuration);
        EXPECT_DOUBLE_EQ(entry.durationIncludingStillFrames(), c.playbackDuration);
        EXPECT_DOUBLE_EQ(entry.start(), 100);
        // The end leaves the held time out: with stills it is 104, although playback takes 10 s.
        EXPECT_DOUBLE_EQ(entry.end(), 100 + c.duration);
    }
}

TEST_F(SubVideoHighlightTest, WrapLaysClipsOutEndToEndAndKeepsAListOfEntries)
{
    const std::vector<std::shared_ptr<HighlightProtocol>> clips
        = { highlight(corner, 0, 4), withTwoStills(), highlight(corner, 20, 22) };
    // Each start adds the playback length of the clip before it, held frames included: 0, 0 + 4 =
    // 4, 4 + 10 = 14.
    const auto entries = SubVideoHighlight::wrap(clips);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_DOUBLE_EQ(entries[0]->start(), 0);
    EXPECT_DOUBLE_EQ(entries[1]->start(), 4);
    EXPECT_DOUBLE_EQ(entries[2]->start(), 14);
    EXPECT_EQ(entries[1]->highlight(), clips[1]);

    const std::vector<std::shared_ptr<HighlightProtocol>> already(entries.begin(), entries.end());
    // When the whole list already consists of entries, the same objects come back and keep their
    // starts, so the 50 set here is not laid out again as 14.
    entries[2]->setStart(50);
    const auto again = SubVideoHighlight::wrap(already);
    ASSERT_EQ(again.size(), 3u);
    for (size_t index = 0; index < again.size(); ++index)
        EXPECT_EQ(again[index], entries[index]);
    EXPECT_DOUBLE_EQ(again[2]->start(), 50);
    EXPECT_TRUE(SubVideoHighlight::wrap({}).empty());

    // A mixed list wraps the entries too, anew.
    const auto mixed = SubVideoHighlight::wrap({ entries[0], highlight(corner, 30, 31) });
    ASSERT_EQ(mixed.size(), 2u);
    EXPECT_NE(mixed[0], entries[0]);
    EXPECT_EQ(mixed[0]->highlight(), entries[0]);
    // Laid out afresh from 0, after an entry of 4 s.
    EXPECT_DOUBLE_EQ(mixed[1]->start(), 4);
}

TEST_F(SubVideoHighlightTest, ResizeRoomsWidenTheRangeOnlyWhenResizing)
{
    SubVideoHighlight entry(highlight(corner, 10, 14), 0);
    // Room to either side, in seconds: 10 - 12 would be -2 and is held at 0, while 14 + 3 gives
    // 17.
    entry.resizeStart = 12;
    entry.resizeEnd = 3;
    const TimeRange resizing = entry.timeRange(true);
    EXPECT_DOUBLE_EQ(seconds(resizing.start()), 0); // not below 0
    EXPECT_DOUBLE_EQ(seconds(resizing.end()), 17);
    EXPECT_EQ(resizing.start().timescale(), 600000);
    const TimeRange playing = entry.timeRange(false);
    EXPECT_DOUBLE_EQ(seconds(playing.start()), 10);
    EXPECT_DOUBLE_EQ(seconds(playing.end()), 14);
    EXPECT_EQ(static_cast<const HighlightProtocol&>(entry).timeRange(true), resizing);

    SubVideoHighlight early(highlight(corner, -2, 5), 0);
    early.resizeStart = 1;
    EXPECT_DOUBLE_EQ(seconds(early.timeRange(false).start()), 0);
    EXPECT_DOUBLE_EQ(seconds(early.timeRange(true).start()), 0);
}

TEST_F(SubVideoHighlightTest, PreviousHighlightInRowIsTheOneBeforeTheFirstTwin)
{
    // Two clips share the times 10 to 14. Either one gets the clip at 5, since looking back begins
    // at the first clip with equal times; the clip at 20 gets the second twin, its direct
    // neighbour.
    auto first = highlight(corner, 5, 6);
    auto twin = highlight(corner, 10, 14);
    auto sameTimes = highlight(corner, 10, 14);
    auto last = highlight(corner, 20, 21);
    EXPECT_EQ(SubVideoHighlight(first, 0).previousHighlightInRow(), nullptr);
    EXPECT_EQ(SubVideoHighlight(twin, 0).previousHighlightInRow(), first);
    EXPECT_EQ(SubVideoHighlight(sameTimes, 0).previousHighlightInRow(), first);
    EXPECT_EQ(SubVideoHighlight(last, 0).previousHighlightInRow(), sameTimes);
    // Built without joining the row's list, so there is no place to look back from; the next one
    // has no row at all.
    EXPECT_EQ(SubVideoHighlight(std::make_shared<Highlight>(corner, 40, 41), 0).previousHighlightInRow(), nullptr);
    EXPECT_EQ(SubVideoHighlight(std::make_shared<Highlight>(nullptr, 5, 6), 0).previousHighlightInRow(), nullptr);
}

TEST_F(SubVideoHighlightTest, DerivedValuesFollowTheWrappedKind)
{
    auto clip = highlight(corner, 10, 14, { QStringLiteral("Goal") }, { QStringLiteral("Pass") });
    SubVideoHighlight entry(clip, 0);
    EXPECT_EQ(entry.events().size(), 2u);
    EXPECT_EQ(entry.angles(), document->angles());
    EXPECT_EQ(entry.documentURL(), std::nullopt); // never saved
    EXPECT_EQ(entry.overlayTitle(), QStringLiteral("#1. Corner"));
    EXPECT_EQ(entry.listTitle(), QStringLiteral("1. Corner"));
    EXPECT_FALSE(entry.hasDrawings());

    // Although this clip has a row and an event, an entry for its kind reports no events and no
    // angles.
    auto reportClip = std::make_shared<ReportClip>(corner, 10, 14);
    reportClip->mutableEvents().push_back(std::make_shared<Event>(QStringLiteral("Goal"), reportClip));
    const SubVideoHighlight fromReport(reportClip, 0);
    EXPECT_TRUE(fromReport.events().empty());
    EXPECT_EQ(fromReport.angles(), nullptr);
    EXPECT_EQ(fromReport.previousHighlightInRow(), nullptr);
}

TEST_F(SubVideoHighlightTest, StillFramesAreSortedAndEditsReachTheWrappedHighlight)
{
    auto clip = withTwoStills();
    SubVideoHighlight entry(clip, 30);
    EXPECT_TRUE(entry.hasDrawings());
    const StillFrameList sorted = entry.stillFrames();
    ASSERT_EQ(sorted.size(), 2u);
    EXPECT_DOUBLE_EQ(seconds(sorted[0]->start), 1);
    EXPECT_DOUBLE_EQ(seconds(sorted[1]->start), 3);

    // The edit moves the clip within its video; the entry's place in the sequence stays at 30.
    entry.setStartAndEnd(11, 15);
    EXPECT_DOUBLE_EQ(clip->start(), 11);
    EXPECT_DOUBLE_EQ(entry.start(), 30);
    entry.editComment(QStringLiteral("Pressing"));
    EXPECT_EQ(clip->comment(), QStringLiteral("Pressing"));
}

TEST_F(SubVideoHighlightTest, UsedVideoTrackIDsCountEachTrackOnce)
{
    auto layout = std::make_shared<AngleLayout>();
    AnglePosition left;
    left.videoTrackID = 11;
    AnglePosition right;
    right.videoTrackID = 12;
    layout->positions = { left, right };
    auto a = highlight(corner, 1, 2);
    auto b = highlight(corner, 3, 4);
    a->selectAngleLayout(layout);
    b->selectAngleLayout(layout);
    // Both clips use both tracks, four uses in all, and two ids remain. Sorting keeps the check
    // independent of their order.
    auto ids = SubVideoHighlight::usedVideoTrackIDs(
        { std::make_shared<SubVideoHighlight>(a, 0), std::make_shared<SubVideoHighlight>(b, 2) });
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (std::vector<std::int32_t> { 11, 12 }));
}
