#include "drawing/AnimatedDrawing.h"
#include "drawing/AnimatedDrawingObject.h"
#include "drawing/DrawingObjectLine.h"
#include "subvideo/SubVideoHighlight.h"
#include "subvideo/SubVideoStillFrames.h"
#include "tests/common/DrawingTestSupport.h"
#include "tests/timeline/TimelineModelFixture.h"
#include "video/AngleLayout.h"

namespace {

struct Span {
    double start;
    double end;
};

} // namespace

// An entry of a highlight under a layout of its own, so that still frames and drawings have a current angle.
class SubVideoStillFramesTest : public TimelineModelFixture {
protected:
    void SetUp() override
    {
        TimelineModelFixture::SetUp();
        auto layout = std::make_shared<AngleLayout>();
        clip = highlight(row(QStringLiteral("Corner")), 10, 40);
        clip->selectAngleLayout(layout);
        drawing = std::make_shared<AnimatedDrawing>();
        clip->setAnimatedDrawingInCurrentAngle(drawing);
        entry = std::make_shared<SubVideoHighlight>(clip, 0);
    }

    // One single-keyframe line over start–end.
    std::shared_ptr<DrawingObject> line(double start, double end)
    {
        auto object = testLine();
        drawing->add(object, start, end);
        return object;
    }
    std::vector<double> mediaStarts() const
    {
        std::vector<double> starts;
        for (const auto& still : entry->stillFrames())
            starts.push_back(still->start.seconds());
        return starts;
    }
    static void expectSpan(const DrawingObject& object, Span span)
    {
        EXPECT_NEAR(object.start, span.start, 1e-6);
        EXPECT_NEAR(object.end, span.end, 1e-6);
    }

    std::shared_ptr<Highlight> clip;
    std::shared_ptr<AnimatedDrawing> drawing;
    std::shared_ptr<SubVideoHighlight> entry;
};

TEST_F(SubVideoStillFramesTest, AHoldIsStoredAtTheMediaTimeOfItsPlaybackTime)
{
    SubVideoStillFrames::addStillFrame(*entry, {}, std::nullopt, 5, 3);
    EXPECT_EQ(mediaStarts(), (std::vector<double> { 5 }));
    // The first hold lies before playback time 12: media time 9.
    SubVideoStillFrames::addStillFrame(*entry, {}, std::nullopt, 12, 3);
    EXPECT_EQ(mediaStarts(), (std::vector<double> { 5, 9 }));
    // At playback time 5 the hold starting at 5 is not before it.
    SubVideoStillFrames::addStillFrame(*entry, {}, std::nullopt, 5, 1);
    ASSERT_EQ(mediaStarts().size(), 3u);
    EXPECT_EQ(mediaStarts()[0], 5);
    EXPECT_EQ(mediaStarts()[1], 5);
    EXPECT_DOUBLE_EQ(entry->playbackDuration(), 30 + 3 + 3 + 1);
}

TEST_F(SubVideoStillFramesTest, DrawingsAroundTheHoldMoveAndComeBackWhenItGoes)
{
    const auto over = line(2, 10);
    const auto after = line(11, 13);
    const auto before = line(1, 3);
    const auto onIt = line(7.95, 9);
    const auto animated = std::make_shared<AnimatedDrawingObject>(std::vector<std::shared_ptr<DrawingObject>> {
        testLine(), testLine() });
    animated->objects[0]->start = 0, animated->objects[0]->end = 4;
    animated->objects[1]->uniqueID = animated->objects[0]->uniqueID;
    animated->objects[1]->start = 4, animated->objects[1]->end = 20;
    animated->renumber();
    drawing->objects.push_back(animated);

    // 4 s at 6: 2–10 stretches over the hold, 11–13 moves after it, 1–3 stays before it; the animated object
    // holds its state through the hold.
    SubVideoStillFrames::addStillFrame(*entry, { over, after, before }, std::nullopt, 6, 4);
    expectSpan(*over, { 2, 14 });
    expectSpan(*after, { 15, 17 });
    expectSpan(*before, { 1, 3 });
    EXPECT_GT(animated->objects.size(), 2u);
    EXPECT_NEAR(animated->end, 24, 1e-3);

    // Taking the hold out (playback span 6–10) gives every drawing its old times again.
    const auto stills = entry->stillFrames();
    ASSERT_EQ(stills.size(), 1u);
    const auto [from, to] = SubVideoStillFrames::playbackSpan(stills, 0);
    EXPECT_DOUBLE_EQ(from, 6);
    EXPECT_DOUBLE_EQ(to, 10);
    ASSERT_TRUE(SubVideoStillFrames::removeStillFrame(*entry, *stills[0], from, to));
    EXPECT_TRUE(entry->stillFrames().empty());
    expectSpan(*over, { 2, 10 });
    expectSpan(*after, { 11, 13 });
    expectSpan(*before, { 1, 3 });
    EXPECT_NEAR(animated->end, 20, 1e-3);

    // Drawn just before the play head, a drawing lasts as long as the hold.
    SubVideoStillFrames::addStillFrame(*entry, { onIt }, std::nullopt, 8, 4);
    expectSpan(*onIt, { 8, 12 });
}

TEST_F(SubVideoStillFramesTest, RemovingAHoldShortensWhatSpansItAndIgnoresAnUnknownOne)
{
    SubVideoStillFrames::addStillFrame(*entry, {}, std::nullopt, 8, 4);
    const auto spanning = line(5, 20);
    const auto later = line(13, 15);
    const auto stills = entry->stillFrames();

    // A hold that is not the entry's (other duration) changes nothing.
    StillFrameTimeRange other(stills[0]->start, MediaTime::fromSeconds(3, StillFrameTimeRange::timescale),
        std::nullopt, QString());
    EXPECT_FALSE(SubVideoStillFrames::removeStillFrame(*entry, other, 8, 11));
    EXPECT_EQ(entry->stillFrames().size(), 1u);
    expectSpan(*spanning, { 5, 20 });

    ASSERT_TRUE(SubVideoStillFrames::removeStillFrame(*entry, *stills[0], 8, 12));
    expectSpan(*spanning, { 5, 16 });
    expectSpan(*later, { 9, 11 });
    EXPECT_FALSE(SubVideoStillFrames::removeStillFrame(*entry, *stills[0], 8, 12));
}
