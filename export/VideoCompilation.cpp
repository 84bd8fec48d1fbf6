/*
 * Builds compositions in two stages: compileAngle lays videos on a time line and fills the gaps
 * with a still picture, and compositionForRanges cuts chosen ranges out of the result. The stages
 * share `composition`, so a cut gives null until the first stage has set it. With retryCreating
 * on, compositionForRangesWithRetry repeats both stages at intervals until the material is long
 * enough or the attempts run out. A failed insert of source material is reported and building goes
 * on with the rest. The filler pictures come from resource movies, which are cached.
 */
#include "export/VideoCompilation.h"

#include "media/Composition.h"
#include "media/FormatContext.h"
#include "media/FrameStepping.h"
#include "media/MediaAsset.h"
#include "media/MovieDataReferences.h"
#include "platform/Dispatch.h"
#include "platform/Localized.h"
#include "remote/RemoteHighlight.h"
#include "services/Bundle.h"
#include "services/Functions.h"
#include "services/Logging.h"
#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"
#include "video/Angle.h"
#include "video/AngleVideo.h"
#include "video/Angles.h"

#include <algorithm>
#include <limits>
#include <map>

namespace {

// Ticks per second, fine enough to give common frame rates whole numbers: a frame lasts 24000
// ticks at 25 fps and 20020 at 30000/1001 fps.
constexpr int32_t compilationTimescale = 600000;

MediaTime compilationTime(double seconds)
{
    return MediaTime::fromSeconds(seconds, compilationTimescale);
}

// A failed insert interrupts nobody off the main thread: the worker logs it and the alert goes up later.
void showInsertFailure(const QString& message)
{
    // Captures the message by value, because the alert may run after this function has returned.
    const auto show = [message] {
        Functions::runModalAlert(message, { localized("Ok", "default ok button") }, AlertStyle::critical);
    };
    if (isMainThread()) {
        show();
        return;
    }
    logInternal(QStringLiteral("VideoCompilation"), message);
    runOnMain(show);
}

QString insertFailureMessage(MediaTrack::Kind kind, const MediaError& error)
{
    const QString what = kind == MediaTrack::Kind::Video
        ? localized("Error creating video asset track for compilation", "Error creating video in the compilation")
        : localized("Error creating audio asset track for compilation", "Error creating audio in the compilation");
    return what + QLatin1Char(' ') + error.localizedDescription();
}

// Places the video's source range of its file's `kind` track where its file time lies on the project's time line,
// so that a picture whose time a highlight starts at opens that highlight; never before `earliest`, its start, which
// the rounding of its trim may reach back before by a tick. Only the part the track has is placed (a sound track a
// few milliseconds shorter than the picture is no failure); the rest of the span stays empty.
void insertVideoTrack(CompositionTrack& target, const AngleVideo& video, MediaTrack::Kind kind, const MediaTime& earliest)
{
    const MediaTrack* source = video.asset->preferredTrack(kind);
    if (!source)
        return;
    // A track without a valid range of its own is taken to span the whole asset.
    const TimeRange whole
        = source->timeRange.isValid() ? source->timeRange : TimeRange(MediaTime::zero(), video.asset->duration());
    if (!whole.isValid() || whole.duration() <= MediaTime::zero())
        return;
    // A trimmed range of 5 to 65 s on a sound track that ends at 64.98 s leaves 5 to 64.98 s.
    TimeRange usable = video.timeRange().intersection(whole);
    if (usable.isEmpty())
        return;
    // The origin is where the file's time zero lies on the project's time line. With an origin of
    // 10 s, material from 5 s into the file lands at 15 s. If `earliest` is one tick later than
    // that, one tick is cut from the front and the rest keeps its place.
    const MediaTime origin = video.origin();
    const MediaTime early = earliest - (origin + usable.start());
    if (early > MediaTime::zero())
        usable = TimeRange::fromStartEnd(usable.start() + early, usable.end());
    // Checked again because the cut at the front can use up a very short range.
    if (usable.isEmpty())
        return;
    // Picture and sound are placed by the same origin, which keeps them in step even when their
    // tracks begin at different file times.
    if (auto error = target.insertTimeRange(usable, video.asset, source->trackID, origin + usable.start()))
        showInsertFailure(insertFailureMessage(kind, *error));
}

} // namespace

// Puts the object into a shared_ptr from the start, which shared_from_this() in the retry depends
// on.
std::shared_ptr<VideoCompilation> VideoCompilation::create()
{
    return std::shared_ptr<VideoCompilation>(new VideoCompilation);
}

std::shared_ptr<VideoCompilation> VideoCompilation::initForAngle(const std::shared_ptr<Angle>& angle)
{
    auto compilation = create();
    compilation->angle = angle;
    // Without an angle the object is still returned, but nothing is compiled for it.
    if (angle)
        compilation->compileAngle(angle->videos());
    return compilation;
}

std::shared_ptr<VideoCompilation> VideoCompilation::initForFiles(const QStringList& paths)
{
    auto compilation = create();
    std::vector<std::shared_ptr<AngleVideo>> videos;
    // The time line position where the next file begins. Files of 10 s and 5 s start at 0 and 10
    // s; one that cannot be opened is skipped and leaves no gap.
    double position = 0;
    for (const QString& path : paths) {
        auto video = AngleVideo::open(path, position, 0, 0, false);
        if (!video)
            continue;
        position = video->start + video->originalDuration - video->trimStart - video->trimEnd;
        videos.push_back(std::move(video));
    }
    // `angle` is unset here, so compileAngle adds no padding at the end.
    compilation->compileAngle(std::move(videos));
    return compilation;
}

// Makes a compilation that shows the filler picture over `range`. It gives null if the picture is
// unavailable, the range is invalid or an insert fails, so callers must check the result.
std::shared_ptr<VideoCompilation> VideoCompilation::initPlaceholder(const TimeRange& range)
{
    auto compilation = create();
    auto placeholder = std::make_shared<Composition>();
    auto track = placeholder->addTrack(MediaTrack::Kind::Video);
    auto picture = compilation->emptyAngleFrame();
    if (!picture || !range.isValid())
        return nullptr;
    auto pictureTracks = picture->tracks(MediaTrack::Kind::Video);
    if (pictureTracks.empty())
        return nullptr;
    const CompositionTrack& source = *pictureTracks.front();
    const TimeRange whole(MediaTime::zero(), source.duration());
    // insertTimeRange returns an error when it fails, so a true result here means failure.
    if (source.duration() <= MediaTime::zero() || track->insertTimeRange(source, whole, range.start()))
        return nullptr;
    // The picture once at the start and once ending a second before the range's end: the player holds the
    // last frame of a piece across the stretch between.
    const MediaTime second = range.start() + range.duration() - MediaTime(compilationTimescale, compilationTimescale);
    // For a range of 0 to 60 s the second copy goes in at 59 s. A range from zero that is shorter
    // than a second makes this time negative and gives null.
    if (second < MediaTime::zero() || track->insertTimeRange(source, whole, second))
        return nullptr;
    placeholder->setNaturalSize(picture->naturalSize());
    compilation->composition = placeholder;
    return compilation;
}

// Wraps the composition the angle supplies instead of compiling its videos here.
std::shared_ptr<VideoCompilation> VideoCompilation::compilation(const std::shared_ptr<Angle>& angle)
{
    auto compilation = create();
    if (angle)
        compilation->composition = angle->composition();
    return compilation;
}

void VideoCompilation::installAngleCompositionBuilder()
{
    // Just the composition is handed on; the compilation that built it is released once the lambda
    // returns, unless something else holds it.
    Angle::setCompositionBuilder([](const std::shared_ptr<Angle>& angle) { return initForAngle(angle)->composition; });
}

// Answers true or false only for a file that loads and whose video has a decoder here. An earlier
// stop is returned as an error, so callers must not read an error as false.
Expected<bool, DocumentFailure> VideoCompilation::isReferenceMovie(const QString& path)
{
    auto asset = MediaAsset::load(path);
    // The reader's own reason (cut short and where, empty, damaged) tells the analyst what to do about it.
    if (!asset)
        return DocumentFailure(DocumentError::VideoFileNotValid,
            localizedDescription(DocumentError::VideoFileNotValid) + QLatin1Char('\n')
                + asset.error().localizedDescription());
    const MediaTrack* video = (*asset)->preferredTrack(MediaTrack::Kind::Video);
    if (!video || !hasDecoderNamed(video->codecName))
        return DocumentFailure(DocumentError::VideoFileNotValid);
    auto external = firstVideoTrackHasExternalData(path);
    if (!external)
        return DocumentFailure(DocumentError::VideoFileNotValid,
            localizedDescription(DocumentError::VideoFileNotValid) + QLatin1Char('\n')
                + external.error().localizedDescription());
    return *external;
}

// Each successful call wraps the shared asset in a new composition, so a caller can change its
// natural size without affecting other callers.
std::shared_ptr<Composition> VideoCompilation::resourceMovieComposition(const QString& name)
{
    // The resources never change while the application runs: each file is read once, whoever compiles.
    static std::mutex openedMutex;
    // Guarded by openedMutex. A movie that fails to load is stored as null, so it is not read
    // again on the next call.
    static std::map<QString, std::shared_ptr<const MediaAsset>> opened;
    std::shared_ptr<const MediaAsset> asset;
    {
        // Held during the load as well, so two threads asking for the same movie cannot both read
        // it.
        const std::lock_guard lock(openedMutex);
        const auto path = Bundle::pathForResource(name, QStringLiteral("mov"));
        if (!path)
            return nullptr;
        auto found = opened.find(*path);
        if (found == opened.end()) {
            auto loaded = MediaAsset::load(*path);
            found = opened.emplace(*path, loaded ? *loaded : nullptr).first;
        }
        // Copied out so that the composition can be built without holding the lock.
        asset = found->second;
    }
    if (!asset)
        return nullptr;
    auto composition = std::make_shared<Composition>();
    if (composition->insertTimeRange(TimeRange(MediaTime::zero(), asset->duration()), asset, MediaTime::zero()))
        return nullptr;
    composition->setNaturalSize(asset->naturalSize());
    return composition;
}

std::shared_ptr<Composition> VideoCompilation::blackFrame()
{
    const std::lock_guard lock(m_framesMutex);
    // The optional tells "not tried yet" from "tried and null", so a missing resource is looked up
    // once per compilation.
    if (!m_blackFrame)
        m_blackFrame = resourceMovieComposition(QStringLiteral("black"));
    return *m_blackFrame;
}

std::shared_ptr<Composition> VideoCompilation::testFrame()
{
    const std::lock_guard lock(m_framesMutex);
    if (!m_testFrame)
        m_testFrame = resourceMovieComposition(QStringLiteral("test"));
    return *m_testFrame;
}

std::shared_ptr<Composition> VideoCompilation::emptyAngleFrame()
{
    const QString setting = Preferences::getString(
        QString::fromLatin1(PreferenceIdentifier::Playback::emptyAngleVideo), QStringLiteral("Display as black screen"));
    // Any other stored text, including an unknown one, gives the black picture.
    return setting == QLatin1String("Display as PAL testing screen") ? testFrame() : blackFrame();
}

void VideoCompilation::fillWithEmptyAngle(
    CompositionTrack& target, const TimeRange& range, const QSize& naturalSize, const std::shared_ptr<Composition>& picture)
{
    if (!range.isValid() || range.duration() <= MediaTime::zero() || !picture)
        return;
    auto tracks = picture->tracks(MediaTrack::Kind::Video);
    if (tracks.empty() || tracks.front()->duration() <= MediaTime::zero())
        return;
    // Changes the frame object itself, which the cache shares, so it keeps the size of the last
    // gap filled.
    picture->setNaturalSize(naturalSize);
    const CompositionTrack& source = *tracks.front();
    const TimeRange whole(MediaTime::zero(), source.duration());
    // One short clip stretched over the whole gap; a failure leaves the gap empty.
    (void)target.insertTimeRange(source, whole, range.start(), range.duration());
}

// Goes through the videos in list order and uses the length built so far as the write position, so
// the list has to be sorted by start for the gaps to be found. `composition` is replaced only at
// the end; if a track cannot be added, the previous one stays.
void VideoCompilation::compileAngle(std::vector<std::shared_ptr<AngleVideo>> videos)
{
    angleVideos = std::move(videos);
    auto built = std::make_shared<Composition>();
    auto videoTrack = built->addTrack(MediaTrack::Kind::Video);
    auto audioTrack = built->addTrack(MediaTrack::Kind::Audio);
    if (!videoTrack || !audioTrack)
        return;
    // Holds until a video with a size of its own comes along. After that the latest such size is
    // used, both for fillers and for the finished composition.
    QSize naturalSize(1920, 1080);
    std::optional<double> frameRate;
    // The setting is read once: one picture fills every gap of this compile.
    const auto picture = emptyAngleFrame();
    for (const auto& video : angleVideos) {
        // A negative start is treated as the beginning of the time line.
        const MediaTime at = video->start >= 0 ? compilationTime(video->start) : MediaTime::zero();
        if (video->asset && video->asset->hasVideo() && !video->asset->naturalSize().isEmpty())
            naturalSize = video->asset->naturalSize();
        // A fake video brings no material: filler of its used length is appended at the current
        // end, whatever its start says.
        if (video->fakeVideo) {
            fillWithEmptyAngle(*videoTrack, TimeRange(built->duration(), compilationTime(video->usedDuration())),
                naturalSize, picture);
            continue;
        }
        // With 10 s built and a video that starts at 15 s, filler covers 10 to 15 s. This comes
        // before the asset check, so the gap is filled even when the video has no asset.
        if (built->duration() < at)
            fillWithEmptyAngle(*videoTrack, TimeRange::fromStartEnd(built->duration(), at), naturalSize, picture);
        if (!video->asset)
            continue;
        // The first video with a picture track sets the rate, which is needed below as the
        // tolerance for padding.
        if (const MediaTrack* picture = video->asset->preferredTrack(MediaTrack::Kind::Video); picture && !frameRate)
            frameRate = picture->nominalFrameRate;
        insertVideoTrack(*videoTrack, *video, MediaTrack::Kind::Video, at);
        insertVideoTrack(*audioTrack, *video, MediaTrack::Kind::Audio, at);
    }
    // Pad to the end of the longest angle, so that every angle of the project lasts as long; a difference of
    // a frame or less is left.
    if (angle) {
        // The owner is held weakly; if it is gone, the angle keeps its own length.
        if (auto owner = angle->angles.lock()) {
            // In media time: a second's fraction in floating point must not decide about one frame.
            const MediaTime end = compilationTime(owner->duration());
            const MediaTime frame = frameDurationForFrameRate(frameRate.value_or(0));
            // At 25 fps a frame is 0.04 s. Against an end of 60 s, a length of 59.97 s is left
            // alone and one of 59.9 s is padded.
            if (end - frame > built->duration())
                fillWithEmptyAngle(*videoTrack, TimeRange::fromStartEnd(built->duration(), end), naturalSize, picture);
        }
    }
    // Only now is it known whether any sound went in. Without this a silent angle would carry an
    // empty audio track, and the cuts would try to copy from it.
    if (audioTrack->duration() <= MediaTime::zero())
        built->removeTrack(audioTrack->trackID());
    built->setNaturalSize(naturalSize);
    composition = std::move(built);
}

// Joins the ranges in the order given, without gaps, in a new composition. It gives null when
// nothing is compiled, when a track cannot be added, or when in retry mode the material does not
// yet reach the latest range.
std::shared_ptr<Composition> VideoCompilation::compositionForRanges(const std::vector<TimeRange>& ranges)
{
    if (!composition)
        return nullptr;
    if (retryCreating && !ranges.empty()) {
        const TimeRange* latest = &ranges.front();
        for (const TimeRange& range : ranges)
            if (range.end() >= latest->end())
                latest = &range;
        // The smaller length counts: compileAngle may have padded the composition to the longest
        // angle, which would hide that this angle's own recording is still short.
        double available = composition->duration().seconds();
        if (angle)
            available = std::min(available, angle->duration());
        // Half a second may be missing. With 59.6 s available, a range that ends at 60 s passes
        // and one that ends at 60.2 s has to wait.
        if (latest->end().seconds() - 0.5 > available) {
            // A recording that is still growing: the next try reads the files' new lengths.
            if (remoteHighlights && angle)
                for (const auto& video : angle->videos())
                    video->reloadAsset();
            return nullptr;
        }
    }
    auto cut = std::make_shared<Composition>();
    auto videoTrack = cut->addTrack(MediaTrack::Kind::Video);
    auto audioTrack = cut->addTrack(MediaTrack::Kind::Audio);
    auto timecodeTrack = cut->addTrack(MediaTrack::Kind::Timecode);
    if (!videoTrack || !audioTrack || !timecodeTrack)
        return nullptr;
    const auto sourceVideo = composition->tracks(MediaTrack::Kind::Video);
    const auto sourceAudio = composition->tracks(MediaTrack::Kind::Audio);
    MediaTime cursor = MediaTime::zero();
    for (const TimeRange& range : ranges) {
        // A failed insert is reported and the loop goes on, so the cut may lack a piece and still
        // be returned.
        if (!sourceVideo.empty())
            if (auto error = videoTrack->insertTimeRange(*sourceVideo.front(), range, cursor))
                showInsertFailure(error->localizedDescription());
        if (!sourceAudio.empty())
            if (auto error = audioTrack->insertTimeRange(*sourceAudio.front(), range, cursor))
                showInsertFailure(error->localizedDescription());
        // Read from the cut rather than added up, so the next range starts after whatever was
        // really inserted. Ranges of 0 to 4 s and 10 to 13 s land at 0 and 4 s and give 7 s.
        cursor = cut->duration();
    }
    if (audioTrack->duration() <= MediaTime::zero())
        cut->removeTrack(audioTrack->trackID());
    // The timecode track gets no samples, just an empty stretch as long as the cut; a cut of zero
    // length is left without one.
    if (cut->duration() > MediaTime::zero())
        (void)timecodeTrack->insertEmptyTimeRange(TimeRange(MediaTime::zero(), cut->duration()));
    cut->setNaturalSize(composition->naturalSize());
    return cut;
}

// Makes one attempt and then either tells `completion` or schedules the next attempt. The first
// attempt runs during the call itself, so `completion` may be told before this returns. Its
// argument is null when the attempts are used up or retrying is off.
void VideoCompilation::compositionForRangesWithRetry(
    std::vector<TimeRange> ranges, int maximumAttempts, int attempt, Completion completion)
{
    if (attempt > maximumAttempts) {
        if (completion)
            completion(nullptr);
        return;
    }
    if (auto cut = compositionForRanges(ranges)) {
        if (completion)
            completion(std::move(cut));
        return;
    }
    // The last attempt failed: no further wait just to say so.
    if (!retryCreating || attempt >= maximumAttempts) {
        if (completion)
            completion(nullptr);
        return;
    }
    // The pending try holds the compilation.
    scheduleRetry([self = shared_from_this(), ranges = std::move(ranges), maximumAttempts, attempt,
                      completion = std::move(completion)]() mutable {
        // Compiled again before the next cut, because the failed attempt may have reloaded the
        // assets and the old composition would still have their former lengths.
        self->compileAngle(self->angleVideos);
        self->compositionForRangesWithRetry(std::move(ranges), maximumAttempts, attempt + 1, std::move(completion));
    });
}

void VideoCompilation::compileRanges(
    const std::vector<RemoteHighlight>& highlights, int maximumAttempts, Completion completion)
{
    // Set before the first attempt, since compositionForRanges reloads the angle's videos only
    // with this flag on.
    remoteHighlights = true;
    std::vector<TimeRange> ranges;
    ranges.reserve(highlights.size());
    for (const RemoteHighlight& highlight : highlights)
        ranges.push_back(TimeRange::fromStartEnd(compilationTime(highlight.start), compilationTime(highlight.end)));
    // Attempts count from 1: with a maximum of 3 there are at most two waits, of one second each,
    // and those only when retryCreating is on.
    compositionForRangesWithRetry(std::move(ranges), maximumAttempts, 1, std::move(completion));
}

void VideoCompilation::scheduleRetry(std::function<void()> work)
{
    constexpr int retryDelayMs = 1000;
    // A scheduler that has been set takes the place of the timer and receives the same delay and
    // work. It has to run the work, or `completion` is not told.
    if (retryScheduler) {
        retryScheduler(retryDelayMs, std::move(work));
        return;
    }
    m_retryTimer.start(retryDelayMs, std::move(work));
}
