#include "export/AngleLayoutPlayerItem.h"
#include "media/Composition.h"
#include "media/MediaAsset.h"
#include "media/Player.h"
#include "media/PlayerItem.h"
#include "media/VideoComposition.h"
#include "media/VideoFrame.h"
#include "platform/UserDefaults.h"
#include "playlist/PlaylistHighlight.h"
#include "project/ProjectDocument.h"
#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"
#include "tests/common/TestSupport.h"
#include "tests/video/VideoTestSupport.h"
#include "timeline/Highlight.h"
#include "video/Angle.h"
#include "video/AngleLayout.h"
#include "video/AngleLayoutCompositionInstruction.h"
#include "video/AngleLayouts.h"
#include "video/AngleVideo.h"
#include "video/Angles.h"
#include "subvideo/SubVideoHighlight.h"

#include <QFileInfo>

#include <functional>

namespace {

MediaTime itemTime(double seconds)
{
    return MediaTime::fromSeconds(seconds, 600000);
}

std::shared_ptr<StillFrameTimeRange> stillAt(double start, double duration)
{
    return std::make_shared<StillFrameTimeRange>(itemTime(start), itemTime(duration), std::nullopt, QString());
}

const AngleLayoutCompositionInstruction& layoutInstruction(const PlayerItem& item, size_t index)
{
    return static_cast<const AngleLayoutCompositionInstruction&>(*item.videoComposition()->instructions.at(index));
}

// The file name behind the first media segment of a track.
QString firstFileOf(const CompositionTrack& track)
{
    for (const auto& segment : track.segments())
        if (segment.asset)
            return QFileInfo(segment.asset->path()).fileName();
    return {};
}

} // namespace

// Two angles of the indexed 2 s video (no sound) in a project of their own: A from 0, B from 0.5 s.
struct AngleLayoutPlayerItemTest : PackageFixture {
    std::shared_ptr<UserDefaults> defaults;
    std::shared_ptr<Angles> angles;
    std::shared_ptr<Angle> cameraA, cameraB;

    void SetUp() override
    {
        PackageFixture::SetUp();
        SKIP_WITHOUT_FFMPEG();
        defaults = useOwnDefaults();
        addVideoFile(MediaFixtures::indexedMp4(), QStringLiteral("indexed.mp4"));
        angles = Angles::create(false);
        cameraA = angleWith(angles, 0);
        cameraB = angleWith(angles, 0.5);
    }
    void TearDown() override
    {
        UserDefaults::setStandardForTesting(nullptr);
        PackageFixture::TearDown();
    }

    std::shared_ptr<Angle> angleWith(const std::shared_ptr<Angles>& owner, double start)
    {
        auto video = AngleVideo::open(QDir(videos).filePath(QStringLiteral("indexed.mp4")), start, 0, 0, true);
        EXPECT_NE(video, nullptr);
        auto angle = Angle::create(videos, QStringLiteral("Angle"), QUuid::createUuid(), { video });
        owner->append(angle);
        return angle;
    }

    std::shared_ptr<AngleLayout> layoutOf(
        std::vector<AnglePosition> positions, double width, double height, QSize cell = QSize(1920, 1080))
    {
        auto layout = std::make_shared<AngleLayout>(QStringLiteral("test"), std::move(positions));
        layout->videoSize = cell;
        layout->width = width;
        layout->height = height;
        return layout;
    }
    AnglePosition at(const std::shared_ptr<Angle>& angle, bool audio = false)
    {
        return AnglePosition::withNewTrackIDs(angle, 0, 0, audio);
    }

    // A timeline highlight without a project, shown in `layout`.
    static std::shared_ptr<Highlight> clip(double start, double end, const std::shared_ptr<AngleLayout>& layout)
    {
        auto made = std::make_shared<Highlight>(nullptr, start, end);
        made->setPinnedAngleLayout(layout);
        return made;
    }
};

TEST_F(AngleLayoutPlayerItemTest, NoHighlightsGiveOneEmptyTrackAtTheFallbackSize)
{
    AngleLayoutPlayerItem item({});
    auto player = item.makeComposition(false);
    ASSERT_NE(player, nullptr);
    ASSERT_NE(item.composition, nullptr);
    ASSERT_EQ(item.composition->tracks().size(), 1u);
    EXPECT_EQ(item.composition->tracks().front()->trackID(), 6000);
    EXPECT_EQ(item.composition->tracks().front()->kind(), MediaTrack::Kind::Video);
    EXPECT_EQ(item.angleSize, QSizeF(1280, 720));
    ASSERT_NE(player->videoComposition(), nullptr);
    EXPECT_EQ(player->videoComposition()->renderSize, QSize(1280, 720));
    EXPECT_EQ(player->videoComposition()->frameDuration, MediaTime(1, 25));
    EXPECT_TRUE(player->videoComposition()->instructions.empty());
}

TEST_F(AngleLayoutPlayerItemTest, RenderSizeFollowsTheLayoutsWithinTheLimit)
{
    // Four 1080p cells side by side: 7680 x 1080 fitted into 3840 x 2160.
    auto wide = layoutOf({ at(cameraA), at(cameraB), at(cameraA), at(cameraB) }, 4, 1);
    AngleLayoutPlayerItem one({ clip(0, 1, wide) });
    auto player = one.makeComposition(false);
    EXPECT_EQ(one.angleSize, QSizeF(3840, 540));
    EXPECT_EQ(player->videoComposition()->renderSize, QSize(3840, 540));
    EXPECT_EQ(one.composition->tracks(MediaTrack::Kind::Video).size(), 4u);
    EXPECT_EQ(player->videoComposition()->frameDuration, MediaTime(100, 2400)); // the angles' 24p

    // A 2 x 1 and a 1 x 1 layout: the grid grows to (2, 1), and a square layout makes it (2, 2).
    auto side = layoutOf({ at(cameraA), at(cameraB) }, 2, 1, QSize(640, 360));
    auto single = layoutOf({ at(cameraA) }, 1, 1, QSize(640, 360));
    AngleLayoutPlayerItem two({ clip(0, 1, side), clip(0.5, 1.5, single) });
    auto both = two.makeComposition(false);
    EXPECT_EQ(two.angleSize, QSizeF(1280, 720));
    ASSERT_EQ(both->videoComposition()->instructions.size(), 2u);
    EXPECT_EQ(layoutInstruction(*both, 0).rasterSize, QSizeF(2, 2));
    EXPECT_EQ(layoutInstruction(*both, 1).highlightIndex, 1);
    EXPECT_EQ(layoutInstruction(*both, 1).timeRange(), TimeRange(itemTime(1), itemTime(1)));
    EXPECT_FALSE(layoutInstruction(*both, 0).useOriginalTrackIDs);
}

TEST_F(AngleLayoutPlayerItemTest, APositionWithoutSoundCarriesSilenceAsLongAsItsRange)
{
    auto layout = layoutOf({ at(cameraA, true), at(cameraB) }, 2, 1);
    AngleLayoutPlayerItem item({ clip(0.25, 1.5, layout) });
    (void)item.makeComposition(false);
    auto sound = item.composition->track(7000);
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(sound->kind(), MediaTrack::Kind::Audio);
    EXPECT_EQ(sound->duration(), itemTime(1.25));
    EXPECT_EQ(firstFileOf(*sound), QStringLiteral("silent.mp3"));
    EXPECT_EQ(item.composition->track(7001), nullptr); // no sound asked of the second position
    EXPECT_EQ(item.composition->track(6001)->duration(), itemTime(1.25));
}

TEST_F(AngleLayoutPlayerItemTest, StillFramesHoldOneFrameAndResizingLeavesThemOut)
{
    auto layout = layoutOf({ at(cameraA, true) }, 1, 1);
    auto highlight = clip(0.5, 1.5, layout);
    highlight->setStillFramesInAngle({ { layout->uuid, { stillAt(0.5, 3), stillAt(0, 2) } } });
    auto entry = std::make_shared<SubVideoHighlight>(highlight, 0);
    entry->resizeStart = 0.25;
    entry->resizeEnd = 0.5;
    const MediaTime frame(100, 2400);

    AngleLayoutPlayerItem playing({ entry });
    auto player = playing.makeComposition(false);
    EXPECT_EQ(playing.composition->duration(), itemTime(6)); // 1 s of clip and 5 s of holds
    EXPECT_EQ(playing.composition->track(7000)->duration(), itemTime(6));
    const auto& instruction = layoutInstruction(*player, 0);
    EXPECT_EQ(instruction.timeRange(), TimeRange(MediaTime::zero(), itemTime(6)));
    ASSERT_EQ(instruction.stillFrames.size(), 2u);
    // The frame at 0 is held from one frame in; its range covers that frame too.
    EXPECT_EQ(instruction.stillFrames[0]->start, MediaTime::zero());
    EXPECT_EQ(instruction.stillFrames[0]->duration, itemTime(2) + frame);
    EXPECT_EQ(instruction.stillFrames[1]->start, itemTime(2.5) - frame);
    EXPECT_EQ(instruction.stillFrames[1]->duration, itemTime(3));
    // The held stretch shows one source frame: 1/24 s of the file over 2 s.
    const CompositionSegment* held = playing.composition->track(6000)->segmentAt(itemTime(1));
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(held->sourceRange.duration(), frame);
    EXPECT_EQ(held->targetRange.duration(), itemTime(2));

    AngleLayoutPlayerItem resizing({ entry });
    auto resized = resizing.makeComposition(true);
    EXPECT_EQ(resizing.composition->duration(), itemTime(1.75)); // 0.25 to 2.0, no holds
    EXPECT_TRUE(layoutInstruction(*resized, 0).stillFrames.empty());
}

TEST_F(AngleLayoutPlayerItemTest, HeadersAndClipsWithoutLayoutAddNothingButPlaylistClipsGetAFiller)
{
    auto layout = layoutOf({ at(cameraA) }, 1, 1);
    auto header = PlaylistHighlight::initHeader(QStringLiteral("First half"), 1, Qt::red, nullptr);
    auto unplaced = PlaylistHighlight::initHighlight(
        QStringLiteral("Corner"), Qt::red, std::nullopt, nullptr, 3, 5, nullptr, nullptr, nullptr);
    ASSERT_EQ(unplaced->angleLayout(), nullptr);
    AngleLayoutPlayerItem item(
        { clip(0, 1, layout), header, std::make_shared<Highlight>(nullptr, 2, 3), unplaced, clip(1, 1.5, layout) });
    auto player = item.makeComposition(false);
    const auto& instructions = player->videoComposition()->instructions;
    ASSERT_EQ(instructions.size(), 3u);
    EXPECT_EQ(instructions[1]->timeRange(), TimeRange(itemTime(1), itemTime(2)));
    EXPECT_FALSE(layoutInstruction(*player, 1).doNotRender);
    EXPECT_EQ(layoutInstruction(*player, 1).layout(), nullptr);
    EXPECT_EQ(firstFileOf(*item.composition->track(6000)), QStringLiteral("indexed.mp4"));
    EXPECT_EQ(item.composition->track(6000)->segmentAt(itemTime(1.5))->asset->path().section('/', -1),
        QStringLiteral("black.mov"));
    EXPECT_EQ(layoutInstruction(*player, 2).highlightIndex, 4);
    EXPECT_EQ(item.composition->duration(), itemTime(3.5));
}

TEST_F(AngleLayoutPlayerItemTest, TitleSlidesShowTheEmptyAnglePictureTheSettingNames)
{
    struct Case {
        QString setting;
        QString picture;
    };
    for (const Case& c : { Case { QStringLiteral("Display as PAL testing screen"), QStringLiteral("test.mov") },
             Case { QStringLiteral("Display as black screen"), QStringLiteral("black.mov") } }) {
        SCOPED_TRACE(c.setting.toStdString());
        Preferences::set(QString::fromLatin1(PreferenceIdentifier::Playback::emptyAngleVideo), c.setting);
        auto slide
            = PlaylistHighlight::initTitleSlide(QStringLiteral("Intro"), nullptr, std::nullopt, Qt::black, nullptr, 4);
        AngleLayoutPlayerItem item({ slide });
        auto player = item.makeComposition(false);
        ASSERT_EQ(player->videoComposition()->instructions.size(), 1u);
        EXPECT_TRUE(layoutInstruction(*player, 0).doNotRender);
        EXPECT_EQ(player->videoComposition()->instructions[0]->timeRange(), TimeRange(MediaTime::zero(), itemTime(4)));
        EXPECT_EQ(firstFileOf(*item.composition->track(6000)), c.picture);
        EXPECT_EQ(item.composition->duration(), itemTime(4));
    }
}

// A recording project whose angle reaches 30 s, retried by a clock of the test.
TEST_F(AngleLayoutPlayerItemTest, LoadWaitsUntilTheRecordingCoversTheEntries)
{
    ProjectDocument document;
    document.setCaptureMode(true);
    auto recorded = angleWith(document.angles(), 28); // 28 s + the 2 s file
    ASSERT_DOUBLE_EQ(document.angles()->duration(), 30);
    auto layout = layoutOf({ at(recorded) }, 1, 1, QSize(320, 180));

    std::vector<std::function<void()>> pending;
    auto runOnce = [&](double end, bool resizing, int shortenAfter, double shortenedEnd, int& tries) {
        auto highlight = clip(end - 1, end, layout);
        auto item = std::make_shared<AngleLayoutPlayerItem>(
            std::vector<std::shared_ptr<HighlightProtocol>> { std::make_shared<SubVideoHighlight>(highlight, 0) });
        item->retryScheduler = [&](int delayMs, std::function<void()> work) {
            EXPECT_EQ(delayMs, 1000);
            pending.push_back(std::move(work));
        };
        std::optional<std::shared_ptr<PlayerItem>> result;
        item->loadAsync(&document, resizing, 0, 10, [&](std::shared_ptr<PlayerItem> built) { result = built; });
        tries = 0;
        while (!result && !pending.empty()) {
            auto work = std::move(pending.back());
            pending.pop_back();
            if (++tries == shortenAfter)
                highlight->setStartAndEnd(shortenedEnd - 1, shortenedEnd);
            work();
        }
        EXPECT_TRUE(result.has_value());
        return result && *result;
    };
    int tries = 0;
    // 29.5 s and the 1 s margin need 30.5 s: never there.
    EXPECT_FALSE(runOnce(29.5, false, 0, 0, tries));
    EXPECT_EQ(tries, 10); // ten checks; the tenth retry gives up
    // The clip shrinks to 29 s after three retries: the fourth builds.
    EXPECT_TRUE(runOnce(29.5, false, 3, 29, tries));
    EXPECT_EQ(tries, 3);
    EXPECT_TRUE(runOnce(29, false, 0, 0, tries));
    EXPECT_EQ(tries, 0);
    // Resizing reaches "videoResizeMaxSeconds" (10 s) further: 19.5 needs 30.5 s, 19 is enough.
    EXPECT_FALSE(runOnce(19.5, true, 0, 0, tries));
    EXPECT_TRUE(runOnce(19, true, 0, 0, tries));
    // Only sub-video entries are waited for.
    AngleLayoutPlayerItem plain({ clip(1, 2, layout) });
    bool called = false;
    plain.loadAsync(&document, false, 0, 10, [&](std::shared_ptr<PlayerItem> built) {
        called = true;
        EXPECT_EQ(built, nullptr);
    });
    EXPECT_TRUE(called);
}

namespace {

// The picture the player shows at `time` after an exact seek there; a null image when none came.
QImage shownAt(Player& player, const MediaTime& time)
{
    QImage last;
    bool done = false;
    player.setFrameHandler([&](const VideoFrame& frame) { last = frame.image; });
    player.seek(time, [&](bool) { done = true; });
    if (!waitUntil([&] { return done && !last.isNull(); }))
        last = QImage();
    spinEventLoop(30); // the exact frame may follow the nearest one shown first
    player.setFrameHandler({});
    return last;
}

// The frame index of each half of a side-by-side picture (read across the upper half of each).
std::pair<int, int> indicesOfHalves(const QImage& image)
{
    const int half = image.width() / 2;
    return { MediaFixtures::frameIndex(image.copy(0, 0, half, image.height() / 2)),
        MediaFixtures::frameIndex(image.copy(half, 0, half, image.height() / 2)) };
}

} // namespace

TEST_F(AngleLayoutPlayerItemTest, PlaysEachEntryFromItsSourceTimesInBothAngles)
{
    const auto& side = angles->layouts()->items.at(2);
    ASSERT_EQ(side->positions.size(), 2u);
    // Source times on frame boundaries of the 24 fps angles; B runs 0.5 s (12 frames) behind A.
    struct Clip {
        int firstFrame, endFrame;
    };
    const Clip clips[] = { { 15, 24 }, { 30, 42 }, { 18, 27 } };
    std::vector<std::shared_ptr<HighlightProtocol>> highlights;
    for (const Clip& c : clips)
        highlights.push_back(clip(c.firstFrame / 24.0, c.endFrame / 24.0, side));
    const auto entries = SubVideoHighlight::wrap(highlights);
    AngleLayoutPlayerItem item(std::vector<std::shared_ptr<HighlightProtocol>>(entries.begin(), entries.end()));
    auto playerItem = item.makeComposition(false);
    ASSERT_EQ(playerItem->status(), PlayerItem::Status::ReadyToPlay);
    Player player(playerItem);
    player.setMaximumFrameSize(QSize(640, 180));

    int at = 0; // composition frames before the entry
    for (const Clip& c : clips) {
        SCOPED_TRACE(testing::Message() << "clip from frame " << c.firstFrame);
        const int length = c.endFrame - c.firstFrame;
        const QImage first = shownAt(player, MediaTime(at * 2 + 1, 48)); // half a frame in
        ASSERT_FALSE(first.isNull());
        EXPECT_EQ(indicesOfHalves(first), std::make_pair(c.firstFrame, c.firstFrame - 12));
        const QImage last = shownAt(player, MediaTime((at + length) * 2 - 1, 48)); // half a frame before the end
        ASSERT_FALSE(last.isNull());
        EXPECT_EQ(indicesOfHalves(last), std::make_pair(c.endFrame - 1, c.endFrame - 13));
        at += length;
    }
}

TEST_F(AngleLayoutPlayerItemTest, AStillFrameHoldsOnePictureOverSilence)
{
    addVideoFile(MediaFixtures::mp4WithAudio(), QStringLiteral("audio.mp4"));
    auto sound = Angles::create(false);
    auto video = AngleVideo::open(QDir(videos).filePath(QStringLiteral("audio.mp4")), 0, 0, 0, true);
    ASSERT_NE(video, nullptr);
    auto camera = Angle::create(videos, QStringLiteral("Sound"), QUuid::createUuid(), { video });
    sound->append(camera);
    auto layout = layoutOf({ at(camera, true) }, 1, 1, QSize(320, 180));
    auto highlight = clip(0.5, 1.5, layout);
    // Held from 0.25 s into the clip; its range starts one frame before. Without a saved picture the compositor
    // keeps the last frame it drew: here frame 16 (0.6667 s) of the file, the one before the range.
    highlight->setStillFramesInAngle({ { layout->uuid, { stillAt(0.25, 3) } } });
    AngleLayoutPlayerItem item({ highlight });
    auto playerItem = item.makeComposition(false);
    EXPECT_EQ(item.composition->duration(), itemTime(4));
    Player player(playerItem);
    player.setMaximumFrameSize(QSize(320, 180));

    QImage held;
    for (double offset : { 0.3, 1.5, 3.2 }) {
        SCOPED_TRACE(offset);
        // From the frame before the hold each time, so that it is the frame last drawn: from further back, the
        // last one drawn is wherever the frames decoded ahead of that seek had got when this seek cancelled them.
        ASSERT_EQ(MediaFixtures::frameIndex(shownAt(player, itemTime(0.1875))), 16);
        const QImage shown = shownAt(player, itemTime(offset));
        ASSERT_FALSE(shown.isNull());
        EXPECT_EQ(MediaFixtures::frameIndex(shown), 16);
        if (held.isNull())
            held = shown;
        else
            EXPECT_EQ(shown, held); // the very same picture
        const CompositionSegment* audio = item.composition->track(7000)->segmentAt(itemTime(offset));
        ASSERT_NE(audio, nullptr);
        ASSERT_NE(audio->asset, nullptr);
        EXPECT_EQ(QFileInfo(audio->asset->path()).fileName(), QStringLiteral("silent.mp3"));
    }
    // Before and after the hold the clip plays on, with the angle's sound.
    EXPECT_EQ(MediaFixtures::frameIndex(shownAt(player, itemTime(0.1))), 14);
    EXPECT_EQ(MediaFixtures::frameIndex(shownAt(player, itemTime(3.5))), 25); // 1.0417 s of the file
    EXPECT_EQ(QFileInfo(item.composition->track(7000)->segmentAt(itemTime(3.5))->asset->path()).fileName(),
        QStringLiteral("audio.mp4"));
}
