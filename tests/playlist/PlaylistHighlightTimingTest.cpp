/*
 * Checks how long playlist items play and which angle layout they show, for project items and for
 * videos in a standalone package. The fixture makes the package with its "videos" folder, and
 * standaloneItem puts a generated video there and builds an item on it. Lengths come from the
 * item's times, its trim and the still frames of its current layout. Layouts are compared by
 * pointer, since an equal copy is not the listed object.
 */
#include "PlaylistTestSupport.h"
#include "PlaylistVideos.h"

#include "services/CoreDataController.h"
#include "video/AngleLayout.h"
#include "video/AngleLayouts.h"
#include "video/Angles.h"


#include <limits>

namespace {

// A saved stand-alone package with a 90-second video in its "videos" folder.
class PlaylistHighlightTiming : public PlaylistFixture {
protected:
    void SetUp() override
    {
        PlaylistFixture::SetUp();
        // The folder exists before the package object and the playlist are made on its path. The
        // playlist gets a plain pointer to the package object, which the fixture owns.
        standalonePackage = QDir(folder.path()).filePath("Clips.Qorlplaylist");
        ASSERT_TRUE(QDir().mkpath(QDir(standalonePackage).filePath("videos")));
        standalone = std::make_unique<StandalonePackage>(standalonePackage);
        clips = Playlist::initWithPlaylistDocument(standalonePackage, "Clips", standalone.get());
    }

    // Returns null when the video could not be made or copied, so callers assert on the result
    // before using it. An existing copy is kept, because QFile::copy refuses to overwrite.
    std::shared_ptr<PlaylistHighlight> standaloneItem()
    {
        const QString video = blackVideo(90);
        if (video.isEmpty())
            return nullptr;
        const QString copy = QDir(standalonePackage).filePath("videos/match.mp4");
        if (!QFileInfo::exists(copy) && !QFile::copy(video, copy))
            return nullptr;
        return PlaylistHighlight::initStandaloneVideo(copy, "match", clips);
    }

    // Sets just the duration, which is what the totals add up; the frame has no identity or file.
    static std::shared_ptr<StillFrameTimeRange> frame(double seconds)
    {
        auto made = std::make_shared<StillFrameTimeRange>();
        made->duration = MediaTime::fromSeconds(seconds, StillFrameTimeRange::timescale);
        return made;
    }

    QString standalonePackage;
    std::unique_ptr<StandalonePackage> standalone;
    // Declared after the package object, so it is destroyed first and does not outlive the package
    // it was made with.
    std::shared_ptr<Playlist> clips;
};

TEST_F(PlaylistHighlightTiming, AStandaloneVideoPlaysItsTrimmedPart)
{
    const auto item = standaloneItem();
    ASSERT_TRUE(item) << "ffmpeg made no video, or the item was not made";
    EXPECT_EQ(item->start(), 0);
    ASSERT_NEAR(item->end(), 90, 1e-6);
    EXPECT_EQ(item->name(), "match");
    EXPECT_TRUE(item->angleLayout());
    EXPECT_EQ(item->clipDuration(), item->end());

    // The trim is a pair of fractions of the whole: 0.25 * 90 = 22.5 and 0.75 * 90 = 67.5, which
    // leaves 45 seconds.
    item->trimmed = { 0.25, 0.75 };
    EXPECT_NEAR(item->clipDuration(), 45, 1e-6);
    const TimeRange range = item->timeRange(false);
    EXPECT_NEAR(range.start().seconds(), 22.5, 1e-6);
    EXPECT_NEAR(range.end().seconds(), 67.5, 1e-6);
    EXPECT_EQ(range.start().timescale(), 600000);
    // With true the trim is ignored and the range covers the whole video.
    const TimeRange whole = item->timeRange(true);
    EXPECT_EQ(whole.start().seconds(), 0);
    EXPECT_NEAR(whole.duration().seconds(), 90, 1e-6);

    // The full range and a range with an infinite end both count as untrimmed, so a damaged trim
    // plays the whole video instead of giving an endless length.
    for (const TrimRange untrimmed : { TrimRange { 0, 1 }, TrimRange { 0.25, std::numeric_limits<double>::infinity() } }) {
        item->trimmed = untrimmed;
        EXPECT_NEAR(item->clipDuration(), 90, 1e-6);
        EXPECT_NEAR(item->timeRange(false).duration().seconds(), 90, 1e-6);
    }
}

TEST_F(PlaylistHighlightTiming, AStandaloneVideoNeedsASavedPackageAndAVideo)
{
    // The empty path marks a package that has not been saved, so there is no folder yet from which
    // a video could be used.
    StandalonePackage unsaved(QString {});
    const auto list = Playlist::initWithPlaylistDocument({}, "New", &unsaved);
    EXPECT_FALSE(PlaylistHighlight::initStandaloneVideo("match.mp4", "match", list));
    EXPECT_FALSE(PlaylistHighlight::initStandaloneVideo(
        QDir(standalonePackage).filePath("videos/missing.mp4"), "missing", clips));
    EXPECT_FALSE(PlaylistHighlight::initStandaloneVideo("match.mp4", "match", playlist)) << "a project playlist";
}

TEST_F(PlaylistHighlightTiming, AProjectItemPlaysItsTimesWhateverItsTrim)
{
    const auto item = clip("A", 12, 20);
    item->trimmed = { 0.25, 0.75 };
    // 20 - 12 = 8; the trim would halve that to 4 if it applied to project items.
    EXPECT_EQ(item->clipDuration(), 8);
    EXPECT_EQ(item->timeRange(false), TimeRange::fromStartEnd(MediaTime::fromSeconds(12, 600000),
                                           MediaTime::fromSeconds(20, 600000)));
    // Angles given after the first use leave the cached length absent.
    EXPECT_FALSE(item->videoAssetDuration());
    // The call above has already fixed the answer as absent, so angles have to be in place before
    // the length is first asked for.
    item->standaloneAngles = Angles::create(false);
    EXPECT_FALSE(item->videoAssetDuration());
}

TEST_F(PlaylistHighlightTiming, TheTotalAddsTheStillFramesOfTheCurrentLayout)
{
    const auto item = clip("A", 12, 20);
    const auto layout = std::make_shared<AngleLayout>();
    item->storeAngleLayout(layout);
    // The clip's 8 seconds and the current layout's frames give 8 + 2 + 3 = 13. The 50-second
    // frame belongs to another layout and must not count.
    item->setStillFramesInAngle({ { layout->uuid, { frame(2), frame(3) } }, { QUuid::createUuid(), { frame(50) } } });
    EXPECT_EQ(item->totalDuration(), 13);
    EXPECT_EQ(item->durationIncludingStillFrames(), 13);
}

TEST_F(PlaylistHighlightTiming, AnItemWithoutAnglesOrProjectHasNoLayouts)
{
    const auto image = PlaylistHighlight::initImage(std::nullopt, QUuid::createUuid(), "I", Qt::black, clips, 3);
    const auto layouts = image->angleLayouts();
    // Callers get an empty list instead of null, with current at 0, so they must check for items
    // before using current as an index.
    ASSERT_TRUE(layouts);
    EXPECT_TRUE(layouts->items.empty());
    EXPECT_EQ(layouts->current, 0);
}

TEST_F(PlaylistHighlightTiming, AStoredPresetTravelsIntoThePackageOnce)
{
    QTemporaryDir documents;
    auto database = std::make_shared<CoreDataController>(documents.path(), 0);
    ASSERT_TRUE(database->isStoreLoaded());
    // The item is not handed a database, so the preset has to be looked up in the shared one,
    // which must be set before the layout is.
    CoreDataController::setShared(database);
    const auto item = standaloneItem();
    ASSERT_TRUE(item);
    const auto layout = std::make_shared<AngleLayout>();
    AngleLayoutPreset preset;
    // The preset is matched to the layout by this text, in upper case and without braces.
    preset.uuid = layout->uuid.toString(QUuid::WithoutBraces).toUpper();
    preset.title = "Wide";
    ASSERT_TRUE(database->insert(preset));

    clips->shouldSave = false; // so that the saves counted are the preset's
    item->setAngleLayout(layout);
    EXPECT_EQ(item->angleLayout(), layout);
    ASSERT_TRUE(waitUntil([&] { return standalone->stored.size() == 1; }));
    EXPECT_EQ(standalone->saves, 1);
    // The preset is already in the package, so setting the same layout again must neither store
    // nor save it a second time.
    item->setAngleLayout(layout);
    item->setAngleLayout(std::make_shared<AngleLayout>()); // a built-in layout: no preset
    spinEventLoop(100);
    EXPECT_EQ(standalone->stored.size(), 1u);
    EXPECT_EQ(standalone->saves, 1);
    EXPECT_TRUE(QFileInfo(database->storePath()).isFile());
    // Clears the shared database so that later tests do not meet this one, whose folder goes away
    // with the test.
    CoreDataController::setShared(nullptr);
}

} // namespace

namespace {

// An item keeps showing in its angles' layout when the layouts are made again (a new angle, the angle editor): the
// listed layout of its layout's identity stands in for the orphan; a layout the list never knew stays the item's.
TEST_F(PlaylistHighlightTiming, AnOrphanedLayoutGivesWayToTheListedOneOfItsIdentity)
{
    const auto item = standaloneItem();
    ASSERT_TRUE(item);
    const auto listed = item->angleLayout();
    ASSERT_TRUE(listed);
    ASSERT_EQ(item->angleLayouts()->layout(listed->uuid), listed);
    // Same title, positions and identity as the listed layout, but a separate object, as an item
    // would hold after its angles' layouts were made again.
    const auto orphan = std::make_shared<AngleLayout>(listed->title, listed->positions, listed->uuid);
    item->storeAngleLayout(orphan);
    EXPECT_EQ(item->angleLayout(), listed);
    const auto unknown = std::make_shared<AngleLayout>();
    item->storeAngleLayout(unknown);
    EXPECT_EQ(item->angleLayout(), unknown);
}

} // namespace
