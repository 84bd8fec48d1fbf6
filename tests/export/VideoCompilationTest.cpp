#include "export/VideoCompilation.h"
#include "media/Composition.h"
#include "media/Player.h"
#include "platform/UserDefaults.h"
#include "remote/RemoteHighlight.h"
#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"
#include "tests/common/AlertWatchdog.h"
#include "tests/common/TestSupport.h"
#include "tests/video/VideoTestSupport.h"
#include "video/Angle.h"
#include "video/AngleVideo.h"
#include "video/Angles.h"
#include "widgets/SkinnedAlert.h"

#include <QFile>

#include <chrono>
#include <future>
#include <thread>

namespace {

MediaTime at(double seconds)
{
    return MediaTime::fromSeconds(seconds, 600000);
}

TimeRange span(double start, double end)
{
    return TimeRange::fromStartEnd(at(start), at(end));
}

// What a frame shows: the index a fixture frame carries, or the empty-angle pictures.
enum class Picture { Indexed, Black, Bars, Other };

struct Shown {
    Picture picture = Picture::Other;
    int index = -1;
};

Shown classify(const QImage& image)
{
    if (image.isNull())
        return {};
    const int index = MediaFixtures::frameIndex(image);
    int brightest = 0;
    for (int x = 0; x < image.width(); x += image.width() / 16)
        brightest = std::max(brightest, qGray(image.pixel(x, image.height() / 2)));
    if (brightest < 40)
        return { Picture::Black, -1 };
    if (index >= 0)
        return { Picture::Indexed, index };
    // PAL bars: white, then yellow (red and green without blue).
    const QColor yellow = image.pixelColor(image.width() * 3 / 16, image.height() / 2);
    if (yellow.red() > 150 && yellow.green() > 150 && yellow.blue() < 60)
        return { Picture::Bars, -1 };
    return {};
}

// The frame the composition's player shows at `time`, after the exact seek there.
Shown shownAt(const std::shared_ptr<Composition>& composition, double time)
{
    auto item = PlayerItem::create(*composition);
    if (item->status() != PlayerItem::Status::ReadyToPlay)
        return {};
    Player player(item);
    QImage last;
    player.setFrameHandler([&](const VideoFrame& frame) { last = frame.image; });
    bool done = false;
    player.seek(at(time), [&](bool) { done = true; });
    if (!waitUntil([&] { return done && !last.isNull(); }))
        return {};
    spinEventLoop(30);
    player.setFrameHandler({});
    return classify(last);
}

struct VideoCompilationTest : PackageFixture {
    std::shared_ptr<UserDefaults> defaults;
    QStringList alerts;

    void SetUp() override
    {
        PackageFixture::SetUp();
        SKIP_WITHOUT_FFMPEG();
        defaults = useOwnDefaults();
        SkinnedAlert::setTestResponder([this](SkinnedAlert& alert) {
            alerts.append(alert.text());
            failIfLeftOpen(alert);
            alert.pressButton(0);
        });
        addVideoFile(MediaFixtures::indexedMp4(), QStringLiteral("indexed.mp4"));
        addVideoFile(MediaFixtures::mp4WithAudio(), QStringLiteral("sound.mp4"));
    }
    void TearDown() override
    {
        SkinnedAlert::setTestResponder({});
        UserDefaults::setStandardForTesting(nullptr);
        PackageFixture::TearDown();
    }

    std::shared_ptr<AngleVideo> open(const QString& name, double start, double trimStart = 0, double trimEnd = 0)
    {
        auto video = AngleVideo::open(QDir(videos).filePath(name), start, trimStart, trimEnd, true);
        EXPECT_NE(video, nullptr);
        return video;
    }

    // An angle of the project's angles with `videos` placed where they say (not moved as addVideo would).
    std::shared_ptr<Angle> angleOf(
        const std::shared_ptr<Angles>& angles, std::vector<std::shared_ptr<AngleVideo>> list)
    {
        auto angle = Angle::create(videos, QStringLiteral("Angle"), QUuid::createUuid(), std::move(list));
        angles->append(angle);
        return angle;
    }
};

TEST_F(VideoCompilationTest, PlacesVideosOnTheProjectTimeLineAndFillsWhatLiesBetween)
{
    auto angles = Angles::create(false);
    auto gapped = angleOf(angles, { open("indexed.mp4", 0), open("indexed.mp4", 12) });
    auto early = angleOf(angles, { open("sound.mp4", -0.5) });
    auto empty = angleOf(angles, {});

    // A 10 s gap after the first video: one second of black stretched over it.
    auto compilation = VideoCompilation::initForAngle(gapped);
    ASSERT_NE(compilation->composition, nullptr);
    const auto& composition = compilation->composition;
    EXPECT_TRUE(composition->tracks(MediaTrack::Kind::Audio).empty()); // nothing was inserted into it
    EXPECT_EQ(composition->naturalSize(), QSize(320, 240));
    EXPECT_EQ(composition->duration(), at(14));
    const auto& segments = composition->tracks(MediaTrack::Kind::Video).front()->segments();
    ASSERT_EQ(segments.size(), 3u);
    EXPECT_EQ(segments[1].targetRange, span(2, 12));
    EXPECT_TRUE(segments[1].asset->path().endsWith(QStringLiteral("black.mov")));
    EXPECT_EQ(shownAt(composition, 1.5).index, 36);
    EXPECT_EQ(shownAt(composition, 7).picture, Picture::Black);
    EXPECT_EQ(shownAt(composition, 12.5).index, 12);

    Preferences::set(PreferenceIdentifier::Playback::emptyAngleVideo, QStringLiteral("Display as PAL testing screen"));
    auto bars = VideoCompilation::initForAngle(gapped);
    EXPECT_EQ(shownAt(bars->composition, 7).picture, Picture::Bars);
    Preferences::set(PreferenceIdentifier::Playback::emptyAngleVideo, QStringLiteral("Display as black screen"));

    // A negative start: placed at 0 without its first half second; padded to the longest angle (14 s).
    auto shifted = VideoCompilation::initForAngle(early)->composition;
    ASSERT_NE(shifted, nullptr);
    EXPECT_EQ(shifted->tracks(MediaTrack::Kind::Audio).size(), 1u);
    EXPECT_EQ(shownAt(shifted, 0).index, 12);
    EXPECT_EQ(shifted->duration(), at(14));
    EXPECT_EQ(shownAt(shifted, 10).picture, Picture::Black);

    // No videos: the default size, no sound, the empty-angle picture over the angles' length.
    auto nothing = VideoCompilation::initForAngle(empty)->composition;
    ASSERT_NE(nothing, nullptr);
    EXPECT_EQ(nothing->naturalSize(), QSize(1920, 1080));
    EXPECT_TRUE(nothing->tracks(MediaTrack::Kind::Audio).empty());
    EXPECT_EQ(nothing->duration(), at(14));
    auto alone = VideoCompilation::initForAngle(Angle::create(videos, QStringLiteral("Alone"), QUuid::createUuid()));
    ASSERT_NE(alone->composition, nullptr);
    EXPECT_EQ(alone->composition->duration(), MediaTime::zero());
    EXPECT_TRUE(alerts.isEmpty()) << alerts.join(QLatin1Char('\n')).toStdString();
}

TEST_F(VideoCompilationTest, PlaceholdersFillTheirLengthAndShortAnglesArePaddedByMoreThanOneFrame)
{
    // A placeholder adds the empty-angle picture for its trimmed length at the current end, whatever its start.
    auto compilation = VideoCompilation::create();
    compilation->compileAngle({ open("indexed.mp4", 0), AngleVideo::placeholder(100, 4, 0.5, 0.5) });
    ASSERT_NE(compilation->composition, nullptr);
    EXPECT_EQ(compilation->composition->duration(), at(5));
    EXPECT_EQ(shownAt(compilation->composition, 3.5).picture, Picture::Black);

    // The shorter angle is padded up to the longer one's end, unless they differ by one frame (1/24 s) or less.
    struct Case {
        double longerStart;
        bool padded;
    };
    for (Case test : { Case { 1.0 / 24, false }, Case { 0.5, true } }) {
        SCOPED_TRACE(test.longerStart);
        auto angles = Angles::create(false);
        auto shorter = angleOf(angles, { open("indexed.mp4", 0) });
        angleOf(angles, { open("indexed.mp4", test.longerStart) });
        auto padded = VideoCompilation::initForAngle(shorter)->composition;
        ASSERT_NE(padded, nullptr);
        EXPECT_EQ(padded->duration(), test.padded ? at(2 + test.longerStart) : at(2));
    }
}

TEST_F(VideoCompilationTest, CutsRangesBackToBackAfterTheLengthCheck)
{
    auto angles = Angles::create(false);
    auto angle = angleOf(angles, { open("sound.mp4", 0) });
    auto compilation = VideoCompilation::initForAngle(angle);

    // The latest end may lie up to 0.5 s beyond what the angle holds.
    EXPECT_NE(compilation->compositionForRanges({ span(1, 2.4) }), nullptr);
    EXPECT_EQ(compilation->compositionForRanges({ span(0, 1), span(1, 2.6) }), nullptr);
    compilation->retryCreating = false;
    EXPECT_NE(compilation->compositionForRanges({ span(1, 2.6) }), nullptr);
    compilation->retryCreating = true;

    // Overlapping and out of order, played in list order (frame 0 would look black: it is left out).
    auto cut = compilation->compositionForRanges({ span(1, 1.5), span(0.25, 1), span(0.5, 1.5) });
    ASSERT_NE(cut, nullptr);
    EXPECT_EQ(cut->duration(), at(2.25));
    EXPECT_EQ(cut->tracks(MediaTrack::Kind::Audio).size(), 1u);
    auto timecode = cut->tracks(MediaTrack::Kind::Timecode);
    ASSERT_EQ(timecode.size(), 1u);
    EXPECT_EQ(timecode.front()->duration(), at(2.25));
    EXPECT_EQ(shownAt(cut, 0).index, 24);
    EXPECT_EQ(shownAt(cut, 0.5).index, 6);
    EXPECT_EQ(shownAt(cut, 1.25).index, 12);

    // A source without sound gives a cut without an audio track.
    auto silent = VideoCompilation::initForAngle(angleOf(angles, { open("indexed.mp4", 0) }));
    auto silentCut = silent->compositionForRanges({ span(0, 1) });
    ASSERT_NE(silentCut, nullptr);
    EXPECT_TRUE(silentCut->tracks(MediaTrack::Kind::Audio).empty());
}

TEST_F(VideoCompilationTest, RetriesOnceASecondAndGivesUpAfterTheLastAttempt)
{
    auto angles = Angles::create(false);
    auto angle = angleOf(angles, { open("indexed.mp4", 0) });
    auto compilation = VideoCompilation::initForAngle(angle);
    // A clock of the test's own: each retry waits its delay on it.
    std::vector<std::function<void()>> pending;
    int elapsedMs = 0;
    compilation->retryScheduler = [&](int delayMs, std::function<void()> work) {
        elapsedMs += delayMs;
        pending.push_back(std::move(work));
    };
    int calls = 0;
    std::shared_ptr<Composition> result = std::make_shared<Composition>();
    RemoteHighlight growing;
    growing.start = 1;
    growing.end = 3; // the recording holds 2 s and never grows
    compilation->compileRanges({ growing }, 10, [&](std::shared_ptr<Composition> composition) {
        ++calls;
        result = std::move(composition);
    });
    while (!pending.empty()) {
        auto work = std::move(pending.back());
        pending.pop_back();
        work();
    }
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(result, nullptr);
    EXPECT_EQ(elapsedMs, 9000);
    EXPECT_TRUE(compilation->remoteHighlights);

    // A range that fits comes back at once, on the caller's thread.
    calls = 0;
    compilation->compositionForRangesWithRetry({ span(0, 1) }, 1, 1, [&](std::shared_ptr<Composition> composition) {
        ++calls;
        result = std::move(composition);
    });
    EXPECT_EQ(calls, 1);
    EXPECT_NE(result, nullptr);
    EXPECT_TRUE(pending.empty());
}

TEST_F(VideoCompilationTest, AFailedInsertOnAWorkerIsLoggedAndShownLaterWithoutWaiting)
{
    auto angles = Angles::create(false);
    auto compilation = VideoCompilation::initForAngle(angleOf(angles, { open("indexed.mp4", 0) }));
    compilation->retryCreating = false;
    // A range before the start cannot be inserted. The main thread waits here without serving its loop: a
    // worker that waited for the alert would never return.
    auto cut = std::async(std::launch::async, [&] { return compilation->compositionForRanges({ span(-1, 1) }); });
    ASSERT_EQ(cut.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_NE(cut.get(), nullptr);
    EXPECT_TRUE(alerts.isEmpty());
    ASSERT_TRUE(waitUntil([&] { return !alerts.isEmpty(); }));
    EXPECT_TRUE(alerts.front().contains(QStringLiteral("range"), Qt::CaseInsensitive))
        << alerts.front().toStdString();
}

TEST_F(VideoCompilationTest, FilesEndToEndPlaceholdersAndReferenceMovies)
{
    auto files = VideoCompilation::initForFiles(
        { QDir(videos).filePath("indexed.mp4"), root.filePath("missing.mp4"), QDir(videos).filePath("sound.mp4") });
    ASSERT_NE(files->composition, nullptr);
    EXPECT_EQ(files->angleVideos.size(), 2u);
    EXPECT_EQ(files->composition->duration(), at(4));
    EXPECT_EQ(shownAt(files->composition, 2.5).index, 12);

    // The picture at the start and again ending a second before the range's end.
    auto placeholder = VideoCompilation::initPlaceholder(span(0, 5));
    ASSERT_NE(placeholder, nullptr);
    const auto& pieces = placeholder->composition->tracks(MediaTrack::Kind::Video).front()->segments();
    EXPECT_EQ(placeholder->composition->duration(), at(5));
    ASSERT_EQ(pieces.size(), 3u);
    EXPECT_TRUE(pieces[1].isEmpty());
    EXPECT_EQ(pieces[2].targetRange.start(), at(4));

    // A self-contained QuickTime movie, and the same with its video's data reference pointing elsewhere.
    const QString movie = MediaFixtures::generated(QStringLiteral("self-contained.mov"),
        { "-f", "lavfi", "-i", "testsrc=s=160x120:r=24:d=1", "-c:v", "libx264", "-preset", "veryfast" });
    ASSERT_FALSE(movie.isEmpty());
    auto selfContained = VideoCompilation::isReferenceMovie(movie);
    ASSERT_TRUE(selfContained) << selfContained.error().localizedDescription().toStdString();
    EXPECT_FALSE(*selfContained);
    QFile original(movie);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    QByteArray bytes = original.readAll();
    // The "url " entry of "dref": size, type, then version and flags; flag 1 says "in this file".
    const qsizetype reference = bytes.indexOf(QByteArray("dref", 4));
    const qsizetype entry = bytes.indexOf(QByteArray("url ", 4), reference);
    ASSERT_GT(reference, 0);
    ASSERT_GT(entry, reference);
    bytes[entry + 7] = 0;
    const QString referring = root.filePath(QStringLiteral("reference.mov"));
    QFile patched(referring);
    ASSERT_TRUE(patched.open(QIODevice::WriteOnly));
    patched.write(bytes);
    patched.close();
    auto external = VideoCompilation::isReferenceMovie(referring);
    ASSERT_TRUE(external);
    EXPECT_TRUE(*external);

    const QString sound = MediaFixtures::generated(
        QStringLiteral("sound-only.m4a"), { "-f", "lavfi", "-i", "sine=d=1", "-c:a", "aac" });
    auto noVideo = VideoCompilation::isReferenceMovie(sound);
    ASSERT_FALSE(noVideo);
    EXPECT_EQ(noVideo.error().code(), DocumentError::VideoFileNotValid);
}

} // namespace
