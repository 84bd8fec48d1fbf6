/*
 * Joins a list of highlights into one composition plus the video instructions that tell the
 * compositor how to lay out each stretch. makeComposition() first settles the picture size, grid
 * and frame duration over the whole list, then appends one highlight after another, using the
 * composition's current end as the start of the next. Still frames are worked in by stretching
 * video and inserting silence once a highlight's clips are placed. loadAsync() is the waiting
 * entry point: it reopens the angles' files, checks that they reach far enough, and either builds
 * or schedules itself again.
 */
#include "export/AngleLayoutPlayerItem.h"

#include "export/VideoCompilation.h"
#include "media/Composition.h"
#include "media/FrameStepping.h"
#include "media/MediaAsset.h"
#include "media/PlayerItem.h"
#include "media/VideoComposition.h"
#include "platform/Dispatch.h"
#include "playlist/PlaylistHighlight.h"
#include "services/Bundle.h"
#include "services/Logging.h"
#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"
#include "video/AngleLayout.h"
#include "video/AngleLayoutCompositionInstruction.h"
#include "video/AngleLayoutVideoCompositor.h"
#include "video/AngleVideo.h"
#include "video/Angles.h"
#include "video/MainVideoHost.h"
#include "subvideo/SubVideoHighlight.h"

#include <QCoreApplication>
#include <QPointer>
#include <QRectF>
#include <QTimer>

#include <algorithm>
#include <map>

namespace {

constexpr std::int32_t itemTimescale = 600000;
constexpr std::int32_t audioTrackIDBase = 7000;
const QSizeF maximumRenderSize(3840, 2160);
const QSizeF fallbackRenderSize(1280, 720);
const QSizeF fallbackLayoutSize(1920, 1080);
constexpr int itemRetryDelayMs = 1000;
constexpr double coverageMarginSeconds = 1.0;
const QString logCategory = QStringLiteral("AngleLayoutPlayerItem");

MediaTime defaultFrameDuration()
{
    return MediaTime(1, 25);
}

// Also catches the infinity that makeComposition() starts its search with: if no layout supplied a
// frame duration, the result is 1/25 s.
MediaTime usableFrameDuration(const MediaTime& duration)
{
    return duration.isNumeric() && duration > MediaTime::zero() ? duration : defaultFrameDuration();
}

// The playlist item behind a highlight: itself, or the one a sub-video entry wraps.
std::shared_ptr<PlaylistHighlight> playlistItem(const std::shared_ptr<HighlightProtocol>& highlight)
{
    // A sub-video entry may wrap nothing, or something other than a playlist item; both give null,
    // so callers have to test the result.
    if (highlight->highlightKind() == HighlightProtocol::Kind::subVideoHighlight) {
        const auto& wrapped = std::static_pointer_cast<SubVideoHighlight>(highlight)->highlight();
        if (wrapped && wrapped->highlightKind() == HighlightProtocol::Kind::playlistHighlight)
            return std::static_pointer_cast<PlaylistHighlight>(wrapped);
        return nullptr;
    }
    if (highlight->highlightKind() == HighlightProtocol::Kind::playlistHighlight)
        return std::static_pointer_cast<PlaylistHighlight>(highlight);
    return nullptr;
}

// One frame of the track's own rate (1/25 s when it has none between 24 and 120 fps).
MediaTime trackFrameDuration(const CompositionTrack& track)
{
    // Gaps have no asset and are passed over. The first segment whose source track is found
    // decides, even when its rate is out of range.
    for (const auto& segment : track.segments()) {
        if (!segment.asset)
            continue;
        if (const MediaTrack* source = segment.asset->track(segment.sourceTrackID)) {
            const double rate = source->nominalFrameRate;
            // Both limits are exclusive. The factor 100 keeps two decimals of the rate in a
            // whole-number timescale: 50 fps becomes 100/5000 s, while exactly 24 fps falls back
            // to 1/25 s.
            if (rate > 24 && rate < 120)
                return usableFrameDuration(MediaTime(100, std::int32_t(rate * 100)));
            break;
        }
    }
    return defaultFrameDuration();
}

QSizeF grownTo(const QSizeF& size, const QSizeF& other)
{
    return QSizeF(std::max(size.width(), other.width()), std::max(size.height(), other.height()));
}

void logFailure(const MediaError& error)
{
    logInternal(logCategory, error.localizedDescription());
}

// The empty-angle picture stretched over (at, duration) of every video track; the setting is read for each.
void fillWithEmptyAngle(Composition& composition, const MediaTime& at, const MediaTime& duration)
{
    if (!duration.isNumeric() || duration <= MediaTime::zero())
        return;
    for (const auto& track : composition.tracks(MediaTrack::Kind::Video)) {
        auto picture = VideoCompilation::create()->emptyAngleFrame();
        if (!picture)
            continue;
        auto sources = picture->tracks(MediaTrack::Kind::Video);
        if (sources.empty() || sources.front()->duration() <= MediaTime::zero())
            continue;
        const TimeRange whole(MediaTime::zero(), sources.front()->duration());
        (void)track->insertTimeRange(*sources.front(), whole, at, duration);
    }
}

// Silence of the bundled clip scaled to `duration` at `at`; false when it could not be placed.
bool insertSilence(CompositionTrack& track, const std::shared_ptr<const MediaAsset>& silent, const MediaTime& at,
    const MediaTime& duration)
{
    const MediaTrack* source = silent ? silent->preferredTrack(MediaTrack::Kind::Audio) : nullptr;
    if (!source)
        return false;
    const TimeRange whole(MediaTime::zero(), silent->duration());
    // The clip goes in at its own length and is then scaled to the length wanted: a 2 s clip for a
    // 5 s gap is inserted as 2 s and stretched to 5 s. If the insertion fails, the scaling must
    // not run, as it would stretch whatever sound lies there.
    if (auto error = track.insertTimeRange(whole, silent, source->trackID, at)) {
        logFailure(*error);
        return false;
    }
    (void)track.scaleTimeRange(TimeRange(at, silent->duration()), duration);
    return true;
}

// Finds the track by id or makes it on first use. Null means the id is taken by another kind of
// track or could not be had; a track made under a different id is removed again, because later
// highlights look their tracks up by number.
std::shared_ptr<CompositionTrack> audioTrack(Composition& composition, std::int32_t trackID)
{
    if (auto track = composition.track(trackID))
        return track->kind() == MediaTrack::Kind::Audio ? track : nullptr;
    auto made = composition.addTrack(MediaTrack::Kind::Audio, trackID);
    if (made && made->trackID() != trackID) {
        composition.removeTrack(made->trackID());
        return nullptr;
    }
    return made;
}

StillFrameList sortedStillFrames(const std::shared_ptr<HighlightProtocol>& highlight)
{
    StillFrameList frames = highlight->stillFramesInCurrentAngle();
    // Sorts a copy, so the highlight's own list keeps its order. makeComposition() relies on
    // ascending starts: it walks the list backwards to stretch the tracks and forwards to add up
    // the times.
    std::stable_sort(frames.begin(), frames.end(), [](const auto& a, const auto& b) { return a->start < b->start; });
    return frames;
}

} // namespace

AngleLayoutPlayerItem::AngleLayoutPlayerItem(std::vector<std::shared_ptr<HighlightProtocol>> highlights)
    : highlights(std::move(highlights))
{
}

std::shared_ptr<const MediaAsset> AngleLayoutPlayerItem::getSilentAudio()
{
    // The optional tells "not looked up yet" from "looked up and not found": a null pointer is
    // stored before the search, so a missing or unreadable file is not searched for again.
    if (!m_silentAudio) {
        m_silentAudio = std::shared_ptr<const MediaAsset>();
        if (const auto path = Bundle::pathForResource(QStringLiteral("silent"), QStringLiteral("mp3"))) {
            if (auto asset = MediaAsset::load(*path))
                m_silentAudio = *asset;
        }
    }
    return *m_silentAudio;
}

std::shared_ptr<PlayerItem> AngleLayoutPlayerItem::makeComposition(bool resizing)
{
    // The highlights, their layouts and the angles change on the main thread only.
    assertMainThread("AngleLayoutPlayerItem::makeComposition");
    auto built = std::make_shared<Composition>();
    Composition& composition = *built;

    // --- the picture size
    QSizeF maximumVideoSize(0, 0);
    QSizeF grid(1, 1);
    // Starts at infinity so that the first layout's finite duration replaces it; the shortest one,
    // and thus the highest rate, wins.
    MediaTime frameDuration = MediaTime::positiveInfinity();
    bool square = false;
    size_t trackCount = 1;
    const std::shared_ptr<AngleLayout> onlyLayout
        = highlights.size() == 1 ? highlights.front()->angleLayout() : nullptr;
    // A single highlight takes its layout's numbers as they are, without the squaring used for
    // mixed lists. A layout with no positions still gets one video track.
    if (onlyLayout) {
        maximumVideoSize = QSizeF(onlyLayout->videoSize);
        grid = QSizeF(onlyLayout->width, onlyLayout->height);
        frameDuration = onlyLayout->highestNominalFrameDuration;
        trackCount = std::max<size_t>(onlyLayout->positions.size(), 1);
    } else {
        if (!highlights.empty()) {
            if (auto first = highlights.front()->angleLayout())
                grid = QSizeF(first->width, first->height);
        }
        for (const auto& highlight : highlights) {
            auto item = playlistItem(highlight);
            if (item && item->type == PlaylistHighlightItemType::TitleSlide)
                continue;
            if (item && item->type == PlaylistHighlightItemType::Image) {
                if (item->image)
                    maximumVideoSize = grownTo(maximumVideoSize, QSizeF(item->image->size()));
                continue;
            }
            auto layout = highlight->angleLayout();
            if (!layout)
                continue;
            if (layout->highestNominalFrameDuration < frameDuration)
                frameDuration = layout->highestNominalFrameDuration;
            trackCount = std::max(trackCount, layout->positions.size());
            maximumVideoSize = grownTo(maximumVideoSize, QSizeF(layout->videoSize));
            grid = grownTo(grid, QSizeF(layout->width, layout->height));
            // One square layout in the list makes the common grid square. A 2x2 and a 3x1 layout
            // first grow to 3x2 and then become 3x3; a 1x1 layout counts as square as well.
            if (layout->width == layout->height)
                square = true;
        }
    }
    // The video tracks are made up front, as many as the largest layout has positions, so each
    // stretch below can find its target by id.
    for (size_t k = 0; k < trackCount; ++k)
        composition.addTrack(MediaTrack::Kind::Video, AngleLayoutCompositionInstruction::highlightTrackIDBase + int(k));
    frameDuration = usableFrameDuration(frameDuration);
    if (square) {
        const double side = std::max(grid.width(), grid.height());
        grid = QSizeF(side, side);
    }
    QSizeF renderSize(maximumVideoSize.width() * grid.width(), maximumVideoSize.height() * grid.height());
    // Both sides are zero when no item supplied a picture size, for example in a list of title
    // slides only.
    if (renderSize.width() == 0 && renderSize.height() == 0)
        renderSize = fallbackRenderSize;
    // Shrinks to fit the limit and keeps the shape: 1920x1080 in a 3x1 grid would be 5760x1080 and
    // becomes 3840x720.
    if (renderSize.width() > maximumRenderSize.width() || renderSize.height() > maximumRenderSize.height())
        renderSize = rectWithAspectRatioInsideRect(renderSize, QRectF(QPointF(), maximumRenderSize)).size();
    angleSize = renderSize;

    // --- one stretch per highlight
    std::vector<std::shared_ptr<const VideoCompositionInstruction>> instructions;
    std::map<const AngleLayout*, std::shared_ptr<Composition>> layoutCompositions;
    for (size_t index = 0; index < highlights.size(); ++index) {
        const auto& highlight = highlights[index];
        // The end of what has been placed so far. Since it is read anew for each highlight,
        // anything that lengthens an earlier stretch moves the later ones along.
        const MediaTime t0 = composition.duration();
        auto item = playlistItem(highlight);

        if (item
            && (item->type == PlaylistHighlightItemType::TitleSlide
                || item->type == PlaylistHighlightItemType::Image)) {
            // A slide lasts its whole range, whatever the call asked for.
            const MediaTime d = item->timeRange(true).duration();
            fillWithEmptyAngle(composition, t0, d);
            const QSizeF layoutSize = item->type == PlaylistHighlightItemType::Image && item->image
                ? QSizeF(item->image->size())
                : renderSize;
            // The instruction covers the same range as the filler, without a layout or still
            // frames, and is marked as not to be rendered by the line below.
            auto instruction = std::make_shared<AngleLayoutCompositionInstruction>(
                TimeRange(t0, d), nullptr, false, StillFrameList {}, 0, renderSize, layoutSize, QSizeF());
            instruction->doNotRender = true;
            instructions.push_back(instruction);
            continue;
        }

        auto layout = highlight->angleLayout();
        std::shared_ptr<Composition> layoutComposition;
        if (layout) {
            // Assembled once per layout and build: highlights of one layout share its tracks.
            auto& cached = layoutCompositions[layout.get()];
            if (!cached)
                cached = layout->composition();
            layoutComposition = cached;
        }
        if (!layout || !layoutComposition) {
            // A highlight without a usable layout is left out entirely unless a playlist item of
            // the Highlight type stands behind it. In that case filler of its total duration holds
            // its place, so the stretches after it keep their times.
            if (!item || item->type != PlaylistHighlightItemType::Highlight)
                continue;
            logInternal(logCategory,
                QStringLiteral("No composition for highlight %1, %2 - %3")
                    .arg(item->name(), QString::number(item->start()), QString::number(item->end())));
            const MediaTime d = MediaTime::fromSeconds(item->totalDuration(), itemTimescale);
            fillWithEmptyAngle(composition, t0, d);
            const QSizeF layoutSize = item->image ? QSizeF(item->image->size()) : renderSize;
            instructions.push_back(std::make_shared<AngleLayoutCompositionInstruction>(
                TimeRange(t0, d), nullptr, false, StillFrameList {}, 0, renderSize, layoutSize, QSizeF()));
            continue;
        }

        const TimeRange range = highlight->timeRange(resizing);
        // The index of the position is also the offset of its tracks: position 2 goes to video
        // track 6002 and audio track 7002. If its source video is missing, its sound is skipped
        // too.
        for (size_t k = 0; k < layout->positions.size(); ++k) {
            const AnglePosition& position = layout->positions[k];
            auto source = layoutComposition->track(position.videoTrackID);
            if (!source)
                continue;
            if (auto target = composition.track(AngleLayoutCompositionInstruction::highlightTrackIDBase + int(k))) {
                if (auto error = target->insertTimeRange(*source, range, t0))
                    logFailure(*error);
            }
            if (!position.audio)
                continue;
            auto target = audioTrack(composition, audioTrackIDBase + int(k));
            if (!target)
                continue;
            auto sound = layoutComposition->track(position.audioTrackID);
            if (sound && sound->kind() == MediaTrack::Kind::Audio) {
                if (auto error = target->insertTimeRange(*sound, range, t0))
                    logFailure(*error);
            } else {
                // A position without sound carries silence as long as its video.
                (void)insertSilence(*target, getSilentAudio(), t0, range.duration());
            }
        }

        // One source frame of the layout's rate is held: a fixed 1/25 s would play a faster video slowed down.
        const MediaTime heldFrame = usableFrameDuration(layout->highestNominalFrameDuration);
        const StillFrameList stillFrames = resizing ? StillFrameList {} : sortedStillFrames(highlight);
        // Goes from the last still to the first, because each one pushes back everything behind
        // it. With stills of 3 s at 2 s and 5 s, the one at 5 s is handled first; in the other
        // order its place would already have moved.
        for (auto frame = stillFrames.rbegin(); frame != stillFrames.rend(); ++frame) {
            const StillFrameTimeRange& still = **frame;
            // A still at the very start is held one frame in, so the first frame of the clip stays
            // unstretched before it. The instruction frames below make up for this by lasting one
            // frame longer.
            const MediaTime t = t0 + (still.start == MediaTime::zero() ? heldFrame : still.start);
            for (const auto& track : composition.tracks()) {
                if (track->kind() == MediaTrack::Kind::Video) {
                    // A track may end before the still begins. Its last frame is then held
                    // instead: with a track ending at 10 s, a still at 12 s and 25 fps, the
                    // stretch starts at 9.96 s.
                    const MediaTime last = track->duration() - trackFrameDuration(*track);
                    const MediaTime start = t < last ? t : last;
                    (void)track->scaleTimeRange(TimeRange(start, heldFrame), still.duration);
                } else if (track->kind() == MediaTrack::Kind::Audio) {
                    // If no silence can be placed, an empty range of the same length is inserted,
                    // so the sound after the still is pushed back all the same.
                    if (!insertSilence(*track, getSilentAudio(), t, still.duration))
                        (void)track->insertEmptyTimeRange(TimeRange(t, still.duration));
                } else {
                    (void)track->insertEmptyTimeRange(TimeRange(t, still.duration));
                }
            }
        }

        // Never shorter than the clip plays; while resizing the clip plays its widened range without stills.
        const MediaTime expected = resizing
            ? range.duration()
            : MediaTime::fromSeconds(highlight->durationIncludingStillFrames(), itemTimescale);
        // Measured after the stills were worked in, and used only to lengthen. If 12 s are
        // expected and 11.5 s were added, the last 0.04 s at 25 fps are stretched to 0.54 s.
        const MediaTime added = composition.duration() - t0;
        if (expected - added > MediaTime::zero()) {
            const MediaTime end = composition.duration();
            (void)composition.scaleTimeRange(TimeRange(end - heldFrame, heldFrame), heldFrame + (expected - added));
        }

        StillFrameList instructionFrames;
        // Runs forwards over the same stills and adds their durations to the highlight's start,
        // turning times within the clip into times of the whole composition.
        MediaTime accumulated = t0;
        for (const auto& still : stillFrames) {
            const bool atStart = still->start == MediaTime::zero();
            // With t0 at 0, 25 fps and stills of 3 s at 2 s and 5 s, the starts are 1.96 s and
            // 7.96 s. A still at 0 instead starts at 0 and lasts 3.04 s, which covers the
            // unstretched first frame and the held one.
            const MediaTime start = atStart ? accumulated : accumulated + still->start - heldFrame;
            const MediaTime duration = atStart ? still->duration + heldFrame : still->duration;
            // A new object is made because the times differ; the highlight's own still frame keeps
            // its clip times.
            auto shown = std::make_shared<StillFrameTimeRange>(start, duration, still->uuid, QString());
            shown->url = still->url;
            (void)shown->image(); // loaded here, not on the rendering thread
            instructionFrames.push_back(shown);
            accumulated += still->duration;
        }
        const QSizeF layoutSize = layout ? QSizeF(layout->renderSize()) : fallbackLayoutSize;
        // The range is closed only after the padding above, so it ends exactly where the next
        // highlight's t0 will be and the instructions leave no gap between them.
        instructions.push_back(
            std::make_shared<AngleLayoutCompositionInstruction>(TimeRange::fromStartEnd(t0, composition.duration()),
                layout, false, instructionFrames, int(index), renderSize, layoutSize, grid));
    }

    auto videoComposition = std::make_shared<VideoComposition>();
    videoComposition->renderSize = renderSize.toSize();
    videoComposition->frameDuration = frameDuration;
    videoComposition->instructions = std::move(instructions);
    videoComposition->makeCompositor = [] { return AngleLayoutVideoCompositor::create(); };
    composition.setNaturalSize(renderSize.toSize());
    // Kept so that the composition of this build can be reached after the player item is handed
    // out; the next build replaces it.
    this->composition = built;
    return PlayerItem::create(composition, videoComposition);
}

// One try per call, with the completion passed along from try to try and called at the end.
// Starting at attempt 0 with a maximum of 30, the coverage is tested up to 30 times, one second
// apart, before null is handed over.
void AngleLayoutPlayerItem::loadAsync(
    MainVideoHost* document, bool resizing, int attempt, int maximumAttempts, Completion completion)
{
    if (attempt >= maximumAttempts || !document) {
        completion(nullptr);
        return;
    }
    const std::shared_ptr<Angles> angles = document->mainVideoAngles();
    if (angles) {
        // Repeated on every try, since files that are still growing report their new length only
        // after being reopened.
        angles->reloadVideoAssets();
        if (!document->captureMode()) {
            angles->checkVideos();
            for (const auto& video : angles->allVideos())
                video->detectFieldColorsIfNeeded();
        }
        // Rebuilt from the reopened files.
        angles->dropCompositions();
    }
    const bool allEntries = std::all_of(highlights.begin(), highlights.end(),
        [](const auto& clip) { return clip->highlightKind() == HighlightProtocol::Kind::subVideoHighlight; });
    // The empty list needs its own test because all_of is true for it. This must come before the
    // loop below, whose static cast is valid only for sub-video entries.
    if (highlights.empty() || !allEntries) {
        completion(nullptr);
        return;
    }
    double required = 0;
    for (const auto& clip : highlights)
        required = std::max(required, std::static_pointer_cast<SubVideoHighlight>(clip)->highlight()->end());
    if (resizing)
        required
            += Preferences::getDouble(QString::fromLatin1(PreferenceIdentifier::Timeline::videoResizeMaxSeconds), 10.0);
    // For a latest end of 50 s and a resize reach of 10 s, the angles have to cover 61 s; without
    // resizing 51 s are enough.
    if (angles && angles->duration() >= required + coverageMarginSeconds) {
        completion(makeComposition(resizing));
        return;
    }
    // `document` is a plain pointer, so its host object is watched across the delay. If that is
    // gone, the next call gets null and ends at its first test, without touching the old pointer.
    QPointer<QObject> host = document->hostObject();
    // Holding `self` keeps this object alive while it waits, which requires that it is owned by a
    // shared pointer. The lambda is mutable because it moves the completion on, so it can be run
    // only once.
    auto retry = [self = shared_from_this(), host, document, resizing, attempt, maximumAttempts,
                     completion = std::move(completion)]() mutable {
        self->loadAsync(host ? document : nullptr, resizing, attempt + 1, maximumAttempts, std::move(completion));
    };
    if (retryScheduler)
        retryScheduler(itemRetryDelayMs, std::move(retry));
    else
        QTimer::singleShot(itemRetryDelayMs, QCoreApplication::instance(), std::move(retry));
}
