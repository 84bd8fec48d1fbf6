/*
 * Checks angles, their field-colour cubes, the sizes and tracks of layouts, and the text layer
 * that labels a position. Colour samples are set directly on placeholder videos, and the cubes are
 * then awaited because they are built asynchronously. Layout tests go from generated video files
 * to an angle, from angles to positions with track IDs, and from positions to a composition. The
 * text layer holds its position weakly, so the layout that owns the position decides how long the
 * reference lasts.
 */
#include "export/VideoCompilation.h"
#include "media/Composition.h"
#include "tests/common/TestSupport.h"
#include "tests/video/VideoTestSupport.h"
#include "video/Angle.h"
#include "video/AngleLayouts.h"
#include "video/AngleVideo.h"
#include "video/AngleVideoFieldColor.h"
#include "video/AngleVideoFieldColorCube.h"
#include "video/CATextLayerAngle.h"
#include "video/Angles.h"

#include <QUuid>

namespace {

// The videos are 60 seconds long and untrimmed, with no file behind them. Item times count from
// the start of the video, so an item at 5 in a video starting at 100 belongs to project time 105.
std::shared_ptr<AngleVideo> sampled(double start, AngleVideoFieldColor::Items items)
{
    auto video = AngleVideo::placeholder(start, 60, 0, 0);
    video->fieldColor = std::make_shared<AngleVideoFieldColor>();
    video->fieldColor->items = std::move(items);
    return video;
}

// The cubes once the field-colour queue has built them.
std::vector<std::shared_ptr<const AngleVideoFieldColorCube>> cubesOf(Angle& angle, size_t count)
{
    // The building has to be started before the wait, which then polls for the expected count. A
    // timeout is recorded as a failure but still returns whatever is there, so callers assert the
    // size before they index.
    angle.detectFieldColorsAsync();
    EXPECT_TRUE(waitUntil([&] { return angle.colorCubes().size() == count; }));
    return angle.colorCubes();
}

TEST(AngleColorCubes, OneCubeBetweenConsecutiveSamplesOnTheProjectTimeAxis)
{
    const QColor pitch(40, 140, 50), shade(30, 110, 40), lit(70, 170, 60);
    auto angle = Angle::create(QStringLiteral("/videos"), QStringLiteral("A"), QUuid::createUuid(),
        { sampled(100, { { 5, { pitch } }, { 60, { shade } } }), sampled(300, { { 5, { lit } } }) });
    const auto cubes = cubesOf(*angle, 2);
    ASSERT_EQ(cubes.size(), 2u);
    // Three samples lie at 100 + 5, 100 + 60 and 300 + 5 in project time, which makes two cubes:
    // 105 to 160 and 160 to 305. The second one spans the gap between the two videos, and
    // neighbours share their boundary sample.
    EXPECT_EQ(cubes[0]->start, 105);
    EXPECT_EQ(cubes[0]->end, 160);
    EXPECT_EQ(cubes[1]->start, 160);
    EXPECT_EQ(cubes[1]->end, 305);
    // The lookups below compare average colours to tell which cube answered, so the two averages
    // have to differ for them to prove anything.
    EXPECT_NE(cubes[0]->averageColor(), cubes[1]->averageColor());
    struct Lookup {
        double time;
        size_t cube;
    };
    // Inside a cube, before the first (the first) and after the last (the last).
    for (Lookup lookup : { Lookup { 130, 0 }, Lookup { 200, 1 }, Lookup { 50, 0 }, Lookup { 400, 1 } }) {
        SCOPED_TRACE(lookup.time);
        EXPECT_EQ(angle->averageFieldColor(lookup.time), cubes[lookup.cube]->averageColor());
        ASSERT_TRUE(angle->colorCube(lookup.time));
    }
    EXPECT_TRUE(angle->colorCubeAtMidpoint(100, 300));

    // One sample in all: one cube over that single time, answering every lookup.
    auto single = Angle::create(QStringLiteral("/videos"), QStringLiteral("B"), QUuid::createUuid(),
        { sampled(10, { { 2, { pitch } } }) });
    const auto one = cubesOf(*single, 1);
    ASSERT_EQ(one.size(), 1u);
    // With no second sample to close the interval, start and end coincide at 10 + 2 = 12.
    EXPECT_EQ(one[0]->start, 12);
    EXPECT_EQ(one[0]->end, 12);
    EXPECT_EQ(single->averageFieldColor(-5), one[0]->averageColor());
    EXPECT_EQ(single->averageFieldColor(1000), one[0]->averageColor());

    auto plain = Angle::create(QStringLiteral("/videos"), QStringLiteral("C"), QUuid::createUuid());
    // An angle without videos has no cubes, and both lookups then answer with an empty result
    // instead of a default colour.
    EXPECT_FALSE(plain->averageFieldColor(0));
    EXPECT_FALSE(plain->colorCube(0));
    // Adding a video with field colours rebuilds the cubes (the first video moves to 0).
    plain->addVideo(sampled(50, { { 3, { lit } } }));
    // No detection is requested here, unlike in cubesOf: addVideo alone has to set the rebuild
    // going. The result arrives later, hence the wait.
    ASSERT_TRUE(waitUntil([&] { return plain->colorCubes().size() == 1; }));
    // The start is 0 + 3 and not 50 + 3, because the samples follow the video to its new place.
    EXPECT_EQ(plain->colorCubes().front()->start, 3);
}

TEST(AngleModel, ABadUuidFailsWithoutAskingAndTheStandInAngleShowsTheTestPicture)
{
    // The entry also names a video that does not exist, which would normally lead to the question
    // about missing files. The flag shows that the uuid is refused before that point.
    bool asked = false;
    const QVariantMap entry { { "uuid", "not-a-uuid" }, { "title", "A" },
        { "videos", QVariantList { QVariantMap { { "filename", "gone.mp4" }, { "start", 0 } } } } };
    EXPECT_EQ(Angle::fromDictionary(QStringLiteral("/nowhere"), entry, false, [&](const QString&) {
        asked = true;
        return true;
    }),
        nullptr);
    EXPECT_FALSE(asked);

    auto fake = Angle::fake(QStringLiteral("No video"));
    ASSERT_NE(fake, nullptr);
    EXPECT_EQ(fake->title, QStringLiteral("No video"));
    EXPECT_TRUE(fake->url.endsWith(QStringLiteral("resources/test.mov")));
    ASSERT_EQ(fake->videos().size(), 1u);
    const auto& video = fake->videos().front();
    EXPECT_TRUE(video->fakeVideo);
    EXPECT_EQ(video->usedDuration(), 0);
    EXPECT_EQ(video->angle.lock(), nullptr);

    // A placeholder plays as the test picture over its visible length.
    auto placeholder = AngleVideo::placeholder(7, 4, 0.5, 1.5)->trimmedAsset();
    ASSERT_NE(placeholder, nullptr);
    // Of the 4 seconds, 0.5 are trimmed at the start and 1.5 at the end, leaving 2 seconds, or
    // 120000 / 60000. The start at 7 does not lengthen the asset.
    EXPECT_EQ(placeholder->duration(), MediaTime(120000, 60000));
    const auto& segments = placeholder->tracks(MediaTrack::Kind::Video).front()->segments();
    ASSERT_EQ(segments.size(), 1u);
    EXPECT_TRUE(segments[0].asset->path().endsWith(QStringLiteral("test.mov")));
}

// Supplies two one-second videos with sound at 25 frames per second that differ in picture size,
// so that a layout's size can be traced back to the file it came from.
struct LayoutSizes : PackageFixture {
    void SetUp() override
    {
        PackageFixture::SetUp();
        SKIP_WITHOUT_FFMPEG();
        for (auto [name, size] : { std::pair { "hd.mp4", "1920x1080" }, std::pair { "small.mp4", "1280x720" } })
            addVideoFile(MediaFixtures::generated(QString::fromLatin1(name),
                             { "-f", "lavfi", "-i", QStringLiteral("color=s=%1:r=25:d=1").arg(size), "-f", "lavfi",
                                 "-i", "sine=d=1", "-shortest", "-c:v", "libx264", "-preset", "ultrafast", "-c:a",
                                 "aac" }),
                QString::fromLatin1(name));
    }
    // A file that cannot be appended is reported as a failure, but the angle is returned all the
    // same, so later size checks may fail as a consequence.
    std::shared_ptr<Angle> angleWith(const QStringList& files)
    {
        auto angle = Angle::create(videos, QStringLiteral("Angle"), QUuid::createUuid());
        for (const QString& file : files)
            EXPECT_TRUE(angle->appendVideoFile(file));
        return angle;
    }
};

TEST_F(LayoutSizes, CellsFollowTheSmallestVideoOfEachAngleAndTheLargestAngle)
{
    auto angles = Angles::create(false);
    angles->append(angleWith({ "hd.mp4" }));
    angles->append(angleWith({ "hd.mp4" }));
    // Two angles generate their two single layouts first, at indices 0 and 1, which puts the
    // side-by-side layout at 2.
    const auto& side = angles->layouts()->items[2];
    ASSERT_EQ(side->title, QStringLiteral("2 angles horizontal"));
    // Two cells of 1920 x 1080 next to each other give 3840 x 1080. The frame duration below, 100
    // / 2500, is the 1/25 second of the generated files.
    EXPECT_EQ(side->renderSize(), QSize(3840, 1080));
    EXPECT_EQ(side->highestNominalFrameDuration, MediaTime(100, 2500));

    auto mixed = angleWith({ "small.mp4", "hd.mp4" });
    AngleLayout alone(QStringLiteral("Mixed"), { AnglePosition::withNewTrackIDs(mixed, 0, 0, true) });
    // Within one angle the smaller video decides, so the 1920 x 1080 file does not raise the cell
    // above 1280 x 720.
    EXPECT_EQ(alone.videoSize, QSize(1280, 720));
    AngleLayout raised(QStringLiteral("Raised"),
        { AnglePosition::withNewTrackIDs(mixed, 0, 0, true),
            AnglePosition::withNewTrackIDs(angleWith({ "hd.mp4" }), 0.5, 0, true) });
    // Between angles the larger one decides: the mixed angle offers 1280 x 720, the other 1920 x
    // 1080, and the cell takes the latter.
    EXPECT_EQ(raised.videoSize, QSize(1920, 1080));
}

TEST_F(LayoutSizes, TracksPerPositionSoundOnlyWhereAskedAndGrayOutsideEveryPosition)
{
    auto first = angleWith({ "hd.mp4" });
    auto second = angleWith({ "small.mp4" });
    // Track IDs are assigned when a position is made and travel with its copies. Both layouts
    // below therefore start from the same IDs, and making the positions anew for the second layout
    // would break the comparison.
    const std::vector<AnglePosition> positions { AnglePosition::withNewTrackIDs(first, 0, 0, false),
        AnglePosition::withNewTrackIDs(second, 1.0 / 3, 0, false) };
    AngleLayout layout(QStringLiteral("Mute"), positions);
    // Three columns with positions at 0 and 1/3 leave the last third empty, which the colour
    // lookup further down relies on.
    layout.width = 3;
    auto composition = layout.composition();
    ASSERT_NE(composition, nullptr);
    // Both files do contain a sine tone, so the missing audio tracks result from the false passed
    // for each position.
    EXPECT_TRUE(composition->tracks(MediaTrack::Kind::Audio).empty());
    ASSERT_EQ(composition->tracks(MediaTrack::Kind::Video).size(), 2u);

    // The same positions in another layout: the same track IDs.
    AngleLayout again(QStringLiteral("Again"), positions);
    auto repeated = again.composition();
    for (size_t i = 0; i < 2; ++i)
        EXPECT_EQ(repeated->tracks(MediaTrack::Kind::Video)[i]->trackID(),
            composition->tracks(MediaTrack::Kind::Video)[i]->trackID());
    EXPECT_NE(positions[0].videoTrackID, positions[1].videoTrackID);

    // The right third holds no angle; the angles themselves have no field colours.
    EXPECT_EQ(layout.averageFieldColor(0, 1, QPointF(0.9, 0.5)), QColor::fromRgbF(0.5, 0.5, 0.5));
    // The point at x = 0.1 falls on the first position, whose angle knows no colour. The answer is
    // then empty, not the gray used where no position lies.
    EXPECT_FALSE(layout.averageFieldColor(0, 1, QPointF(0.1, 0.5)));

    // Still layouts have a fixed size and no positions. Without positions there is no composition,
    // so callers have to expect null.
    for (const auto& still : { AngleLayout::imageLayout(), AngleLayout::titleSlideLayout() }) {
        EXPECT_EQ(still->title, QStringLiteral("Image"));
        EXPECT_EQ(still->renderSize(), QSize(1280, 720));
        EXPECT_TRUE(still->positions.empty());
        EXPECT_EQ(still->composition(), nullptr);
    }
    // These two comparisons are by identity: the image and title slide layouts look alike but are
    // separate objects, while the still image layout is the very object of the title slide.
    EXPECT_NE(AngleLayout::imageLayout(), AngleLayout::titleSlideLayout());
    EXPECT_EQ(AngleLayout::stillImageLayout(), AngleLayout::titleSlideLayout());

    // Angle.compilation hands out the cached composition.
    EXPECT_EQ(VideoCompilation::compilation(first)->composition, first->composition());
}

} // namespace

namespace {

TEST(CATextLayerAngle, ShownOnlyInsideItsRangeAndReferringToItsPositionWeakly)
{
    auto layer = CATextLayerAngle::make();
    EXPECT_EQ(layer->timeRange, TimeRange::zero());
    EXPECT_TRUE(layer->anglePosition.expired());
    layer->string = QStringLiteral("Angle 1");
    // The range starts at 1 and lasts 2 seconds, so it ends at 3. The end is exclusive: the layer
    // shows at 2 and is hidden again at exactly 3.
    layer->timeRange = TimeRange(MediaTime(1, 1), MediaTime(2, 1));
    for (auto [seconds, opacity] : { std::pair { 0, 0.0 }, std::pair { 2, 1.0 }, std::pair { 3, 0.0 } }) {
        layer->updateVisibility(MediaTime(seconds, 1));
        EXPECT_EQ(layer->opacity, opacity) << seconds;
    }
    auto layout = std::make_shared<AngleLayout>(QStringLiteral("One"), std::vector<AnglePosition> { AnglePosition(1001) });
    layer->anglePosition = CATextLayerAngle::positionOf(layout, 0);
    EXPECT_EQ(layer->anglePosition.lock()->videoTrackID, 1001);
    // The layout has a single position, so index 1 yields an expired reference and no out-of-range
    // access.
    EXPECT_TRUE(CATextLayerAngle::positionOf(layout, 1).expired());

    // A copy takes over the text but neither the time range nor the position. Both have to be set
    // again before the copy can show up for a position.
    auto copy = CATextLayerAngle::makeFrom(*layer);
    EXPECT_EQ(copy->string, QStringLiteral("Angle 1"));
    EXPECT_EQ(copy->timeRange, TimeRange::zero());
    EXPECT_TRUE(copy->anglePosition.expired());
    // This was the last owner of the layout. The layer must not keep the layout or its position
    // alive, so its reference expires at once.
    layout.reset();
    EXPECT_TRUE(layer->anglePosition.expired());
}

} // namespace
