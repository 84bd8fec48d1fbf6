/*
 * Turns times on an item's timeline into pictures: a time is matched to a segment, mapped into
 * that segment's file, decoded by the file's grabber and mapped back. With a composition,
 * composedFrameAt gathers frames from the source tracks instead and waits for the compositor to
 * render them. Playback goes through ahead, which continues from the last frame it returned and
 * catches up when late; exactFrameAt serves exact requests and previous steps back. retimed
 * records where decoding stands, and towards and previous use a grabber's position only while that
 * record matches the frame they start from.
 */
#include "media/PlayerDecoder.h"

#include "media/CompositionRequest.h"
#include "media/RenderContext.h"
#include "media/VideoComposition.h"
#include "media/VideoCompositor.h"
#include "platform/MemoryTrim.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace {

// A composed picture that lags the clock by more than this has its sources catch up (each jumps to its key frame
// before the clock, where one lies ahead of it), not decode every frame in between.
const MediaTime composedCatchUpLag(1, 2);
// One microsecond, taken off an exclusive end to get a time still inside the range: a duration of
// 10 s gives 9.999999 s as its last time.
const MediaTime justBefore(1, 1000000);

} // namespace

// Keeps only the frame's time and duration, with an empty image, so that remembering the position
// holds no pixels. A failed result clears it.
FrameGrabber::Result PlayerDecoder::land(FrameGrabber::Result frame)
{
    position.reset();
    if (frame)
        position = VideoFrame { QImage(), frame->time, frame->duration };
    return frame;
}

// Returns nothing when the path exists and, if it is a regular file, has bytes.
std::optional<MediaError> PlayerDecoder::fileGone(const QString& path)
{
    QFileInfo info(path);
    if (!info.exists())
        return MediaError(MediaErrorCode::FileNotFound, path);
    if (info.isFile() && info.size() == 0)
        return MediaError(MediaErrorCode::EmptyFile, path);
    return std::nullopt;
}

// Opens a file on first use and reuses its grabber afterwards. The file is checked before the
// cache, so one deleted while open is reported as gone. A failed open is remembered by path and
// returned again without another try. The pointer belongs to `grabbers` and holds only as long as
// its entry there.
Expected<FrameGrabber*, MediaError> PlayerDecoder::grabber(const QString& path)
{
    if (auto gone = fileGone(path))
        return *gone;
    if (auto found = grabbers.find(path); found != grabbers.end())
        return found->second.get();
    if (auto failed = failures.find(path); failed != failures.end())
        return failed->second;
    FrameGrabber::Options options;
    options.maximumSize = maximumSize;
    options.memoryBudget = budget;
    options.prefetchesBackward = true;
    auto opened = FrameGrabber::open(path, options);
    if (!opened) {
        failures.emplace(path, opened.error());
        return opened.error();
    }
    FrameGrabber* raw = opened->get();
    grabbers.emplace(path, std::move(*opened));
    return raw;
}

// Passes the count on to this decoder's grabbers and to its source tracks, which do the same for
// theirs. With 0 the point reached by decoding ahead is forgotten too, so ahead returns NoFrame
// until it is given a frame to start from.
void PlayerDecoder::releaseMemory(int keptNewest)
{
    for (auto& [path, grabber] : grabbers)
        grabber->releaseMemory(keptNewest);
    for (auto& [trackID, track] : sourceTracks)
        track->releaseMemory(keptNewest);
    // Decoding ahead goes on from the frame it reached when the decoders keep their position.
    if (keptNewest == 0)
        aheadLast.reset();
    // Comes last, so that what the grabbers and tracks just freed is included.
    releaseFreeMemoryToSystem();
}

void PlayerDecoder::setMaximumSize(const QSize& size)
{
    maximumSize = size;
    for (auto& [path, grabber] : grabbers)
        grabber->setMaximumSize(size);
    if (composition)
        fitComposition();
}

// Needs `composition` to be set. The scale is the largest at which the whole picture fits, but no
// larger than the composition's own: 1920x1080 into 960x960 gives min(0.5, 0.89) = 0.5.
void PlayerDecoder::fitComposition()
{
    const QSize render = composition->renderSize;
    double scale = composition->renderScale;
    if (!maximumSize.isEmpty() && !render.isEmpty()) {
        scale = std::min(scale,
            std::min(double(maximumSize.width()) / render.width(), double(maximumSize.height()) / render.height()));
    }
    // The compositor hears of a new context only when scale or size really changed.
    if (!renderContext || renderContext->renderScale() != scale || renderContext->renderSize() != render) {
        renderContext = std::make_shared<RenderContext>(render, scale);
        if (compositor)
            compositor->renderContextChanged(renderContext);
    }
    for (auto& [trackID, track] : sourceTracks) {
        // Left empty, the size means natural size, so sources are reduced only when the output is.
        // Rounding up keeps them from falling short of the scaled output: 1280x721 at 0.5 becomes
        // 640x361.
        QSize source;
        if (scale < 1 && !track->naturalSize.isEmpty())
            source = QSize(std::max(2, int(std::ceil(track->naturalSize.width() * scale))),
                std::max(2, int(std::ceil(track->naturalSize.height() * scale))));
        track->setMaximumSize(source);
    }
}

// Exact decodes the sources, KeyFrames takes their previews and Kept uses only what is decoded
// already. A numeric `catchUpTo` lets late sources jump first, and the picture's time then follows
// them.
FrameGrabber::Result PlayerDecoder::composedFrameAt(
    const MediaTime& requested, Sources kind, const MediaTime& catchUpTo)
{
    const bool keptOnly = kind != Sources::Exact;
    if (!compositor || !renderContext || !duration.isNumeric() || duration <= MediaTime::zero())
        return MediaError(MediaErrorCode::NoFrame);
    const MediaTime last = duration - justBefore;
    MediaTime wanted = MediaTime::minimum(MediaTime::maximum(requested, MediaTime::zero()), last);
    std::map<std::int32_t, FrameGrabber::Result> caughtUp;
    if (catchUpTo.isNumeric() && !keptOnly) {
        for (auto& [trackID, track] : sourceTracks) {
            // Sources that have shown nothing yet, or whose last frame still reaches past the
            // clock, have nothing to catch up.
            if (!track->lastSpan || track->lastSpan->end() > catchUpTo)
                continue;
            auto frame = track->towards(*track->lastSpan, catchUpTo);
            // The picture moves to the latest time a source landed on: wanted at 2 s with the
            // clock at 5 s, a source landing at 4.8 s moves it to 4.8 s.
            if (frame && frame->time > wanted && frame->time <= last)
                wanted = frame->time;
            caughtUp.emplace(trackID, std::move(frame));
        }
    }
    const MediaTime start = composition->frameStart(wanted);
    auto instruction = composition->instructionAt(start);
    if (!instruction)
        return MediaError(MediaErrorCode::NoFrame);
    const auto required = instruction->requiredSourceTrackIDs();
    std::map<std::int32_t, CompositionRequest::SourceFrame> sources;
    for (auto& [trackID, track] : sourceTracks) {
        // An instruction without a list of required tracks gets them all.
        if (required && std::find(required->begin(), required->end(), trackID) == required->end())
            continue;
        auto found = caughtUp.find(trackID);
        // A source that caught up to a time before the picture's goes on to it (decoding forward from there).
        const bool usable = found != caughtUp.end() && found->second && found->second->end() > start;
        auto frame = usable              ? std::move(found->second)
            : kind == Sources::Kept      ? track->nearestDecoded(start)
            : kind == Sources::KeyFrames ? track->keyFramePreview(start)
                                         : track->exactSourceFrame(start, abandoned);
        if (frame) {
            sources.emplace(trackID, CompositionRequest::SourceFrame { frame->image, frame->colorDescription });
            continue;
        }
        // A file that is missing, empty or unreadable fails the whole picture. Other errors, such
        // as the NoFrame of a gap, just leave that source out.
        const MediaErrorCode code = frame.error().code();
        if (code == MediaErrorCode::FileNotFound || code == MediaErrorCode::EmptyFile
            || code == MediaErrorCode::UnreadableFile)
            return frame.error();
    }
    // An exact picture may be composed without sources, for instance where all tracks have gaps; a
    // preview without any has nothing to show. An abandoned request stops here, before the
    // compositor is given work.
    if ((keptOnly && sources.empty()) || (abandoned && abandoned()))
        return MediaError(MediaErrorCode::NoFrame);
    auto request = std::make_shared<CompositionRequest>(start, instruction, std::move(sources));
    compositor->startRequest(request);
    // Blocks the calling thread until the compositor has settled the request.
    const auto outcome = request->waitForOutcome();
    const MediaTime end = MediaTime::minimum(start + composition->frameDuration, duration);
    // The length stays above zero even at the very end, so that the next request moves forward.
    const MediaTime length = end > start ? end - start : MediaTime(1, 1000000);
    if (const auto* rendered = std::get_if<CompositionRequest::Rendered>(&outcome))
        return VideoFrame { rendered->image, start, length, rendered->colorDescription };
    if (const auto* error = std::get_if<Error>(&outcome))
        return MediaError(MediaErrorCode::NoFrame, QString(), error->localizedDescription());
    // Cancelled: the output frame's time passes without a new picture.
    return VideoFrame { QImage(), start, length, {} };
}

// Relies on segments being in time order. Ends are exclusive: with segments 0–2 and 2–5, time 2
// gives index 1. A time past the end gives the last segment, and -1 means there are none.
int PlayerDecoder::segmentIndexAt(const MediaTime& time) const
{
    for (size_t i = 0; i < segments.size(); ++i)
        if (time < segments[i].targetRange.end())
            return int(i);
    return segments.empty() ? -1 : int(segments.size()) - 1;
}

// Inverse of the segment's sourceTime: source 10–14 s played over 0–2 s has scale 0.5, so source
// time 12 s becomes 1 s. Equal durations skip the floating-point path and its rounding to 1/600000
// s.
MediaTime PlayerDecoder::compositionTime(const CompositionSegment& segment, const MediaTime& sourceTime) const
{
    MediaTime offset = sourceTime - segment.sourceRange.start();
    if (segment.sourceRange.duration() == segment.targetRange.duration())
        return segment.targetRange.start() + offset;
    double scale = segment.targetRange.duration().seconds() / segment.sourceRange.duration().seconds();
    return segment.targetRange.start() + MediaTime::fromSeconds(offset.seconds() * scale, 600000);
}

// Clamps the request into the segment before mapping, and the result to the source range's start,
// so a time past the end asks for the segment's last frame.
MediaTime PlayerDecoder::sourceTimeIn(const CompositionSegment& segment, const MediaTime& requested)
{
    const MediaTime time = MediaTime::maximum(requested, segment.targetRange.start());
    const MediaTime source = segment.sourceTime(MediaTime::minimum(time, segment.targetRange.end() - justBefore));
    return MediaTime::maximum(source, segment.sourceRange.start());
}

// Trims the frame to its segment: with the source range starting at 1 s, a frame spanning
// 0.98–1.02 s shows from the segment's start for 0.02 s. It also records the position that towards
// and previous compare with.
VideoFrame PlayerDecoder::retimed(VideoFrame frame, int index)
{
    const CompositionSegment& segment = segments[index];
    lastSegment = index;
    // Has to be read before frame.time is replaced by the composition time below.
    lastSourceTime = frame.time;
    MediaTime start = MediaTime::maximum(compositionTime(segment, frame.time), segment.targetRange.start());
    MediaTime end = MediaTime::minimum(compositionTime(segment, frame.end()), segment.targetRange.end());
    frame.time = start;
    frame.duration = end > start ? end - start : MediaTime(1, 1000000);
    lastTime = start;
    lastSpan = VideoFrame { QImage(), frame.time, frame.duration };
    return frame;
}

// A source track reports no frame, so the composed picture goes on without it; otherwise one black
// frame covers the whole gap.
FrameGrabber::Result PlayerDecoder::gapFrame(int index)
{
    // No valid index equals -1, so towards and previous won't take a grabber's position for this
    // gap's.
    lastSegment = -1;
    if (isSourceTrack)
        return MediaError(MediaErrorCode::NoFrame);
    QSize size = naturalSize.isEmpty() ? QSize(16, 9) : naturalSize;
    if (!maximumSize.isEmpty() && (size.width() > maximumSize.width() || size.height() > maximumSize.height()))
        size = size.scaled(maximumSize, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
    QImage black(size, QImage::Format_RGB32);
    black.fill(Qt::black);
    const TimeRange& range = segments[index].targetRange;
    return VideoFrame { std::move(black), range.start(), range.duration() };
}

FrameGrabber::Result PlayerDecoder::frameAt(const MediaTime& requested)
{
    if (composition)
        return composedFrameAt(requested);
    int index = segmentIndexAt(requested);
    // Past its end a source track has no picture, while a plain item goes on showing its last
    // frame.
    if (index < 0 || (isSourceTrack && requested >= segments.back().targetRange.end()))
        return MediaError(MediaErrorCode::NoFrame);
    const CompositionSegment& segment = segments[index];
    if (segment.isEmpty())
        return gapFrame(index);
    auto opened = grabber(segment.asset->path());
    if (!opened)
        return opened.error();
    const MediaTime source = sourceTimeIn(segment, requested);
    auto frame = abandoned ? (*opened)->frameAt(source, abandoned) : (*opened)->frameAt(source);
    if (!frame)
        return frame.error();
    return retimed(std::move(*frame), index);
}

// Gaps give an error here, not a black frame.
FrameGrabber::Result PlayerDecoder::keyFramePreview(const MediaTime& requested)
{
    if (composition)
        return composedFrameAt(requested, Sources::KeyFrames);
    int index = segmentIndexAt(requested);
    if (index < 0 || segments[index].isEmpty())
        return MediaError(MediaErrorCode::NoFrame);
    const CompositionSegment& segment = segments[index];
    auto opened = grabber(segment.asset->path());
    if (!opened)
        return opened.error();
    auto frame = (*opened)->keyFrameBefore(sourceTimeIn(segment, requested));
    // A key frame that ends before the segment's part of the file shows material that was cut
    // away.
    if (!frame || frame->end() <= segment.sourceRange.start())
        return MediaError(MediaErrorCode::NoFrame);
    return retimed(std::move(*frame), index);
}

// Opens and decodes nothing: a file without a grabber simply has no frame.
FrameGrabber::Result PlayerDecoder::nearestDecoded(const MediaTime& requested)
{
    if (composition)
        return composedFrameAt(requested, Sources::Kept);
    int index = segmentIndexAt(requested);
    if (index < 0 || segments[index].isEmpty())
        return MediaError(MediaErrorCode::NoFrame);
    const CompositionSegment& segment = segments[index];
    auto found = grabbers.find(segment.asset->path());
    if (found == grabbers.end())
        return MediaError(MediaErrorCode::NoFrame);
    auto frame = found->second->nearestKeptFrame(sourceTimeIn(segment, requested));
    if (!frame)
        return frame.error();
    return retimed(std::move(*frame), index);
}

// `now` counts only while nothing is shown. At the end of the item the last frame is returned
// again.
FrameGrabber::Result PlayerDecoder::next(const std::optional<VideoFrame>& shown, const MediaTime& now)
{
    if (!shown)
        return frameAt(now);
    if (shown->end() >= duration)
        return frameAt(shown->time);
    return frameAt(shown->end());
}

// `abandoned` is set just for this call, where frameAt and composedFrameAt read it; cleared
// afterwards, it cannot stop later playback requests. The hook is not run here, so a composed seek
// reports one request, not one per source.
FrameGrabber::Result PlayerDecoder::exactSourceFrame(const MediaTime& time, const std::function<bool()>& abandonedBy)
{
    abandoned = abandonedBy;
    auto frame = frameAt(time);
    abandoned = nullptr;
    return frame;
}

FrameGrabber::Result PlayerDecoder::exactFrameAt(const MediaTime& time, std::function<bool()> abandonedBy)
{
    if (hook)
        hook(Player::DecodeRequest::ExactFrame);
    return exactSourceFrame(time, abandonedBy);
}

// Lets the grabber jump ahead only within the segment it stands in and only if it still stands at
// `from`. Otherwise next decodes the following frame by time, which also crosses into the next
// segment.
FrameGrabber::Result PlayerDecoder::towards(const VideoFrame& from, const MediaTime& clock)
{
    if (composition)
        return composedFrameAt(from.end(), Sources::Exact, clock);
    const int index = segmentIndexAt(from.end());
    if (index < 0 || index != lastSegment || lastTime != from.time || segments[index].isEmpty()
        || from.end() >= segments[index].targetRange.end())
        return next(from, from.time);
    const CompositionSegment& segment = segments[index];
    auto found = grabbers.find(segment.asset->path());
    if (found == grabbers.end())
        return next(from, from.time);
    // The grabber was looked up directly, without the check that grabber() makes.
    if (auto gone = fileGone(segment.asset->path()))
        return *gone;
    const MediaTime target = MediaTime::minimum(clock, segment.targetRange.end() - justBefore);
    // A change in the seek count is how a jump is told from plain decoding forward.
    const int seeks = found->second->seekCount();
    auto frame = found->second->nextFrameCatchingUp(segment.sourceTime(target));
    if (found->second->seekCount() != seeks && keyFrameJumps)
        ++*keyFrameJumps;
    if (!frame)
        return frame.error();
    if (frame->time <= lastSourceTime || frame->time >= segment.sourceRange.end())
        return next(from, from.time); // the file or the segment ends here
    return retimed(std::move(*frame), index);
}

// A given `from` restarts decoding ahead there; without it, decoding continues from the last frame
// returned. A failure leaves that point unchanged, so the next call tries from the same place.
FrameGrabber::Result PlayerDecoder::ahead(const std::optional<VideoFrame>& from, const MediaTime& clock)
{
    if (from)
        aheadLast = from;
    if (!aheadLast)
        return MediaError(MediaErrorCode::NoFrame);
    if (hook)
        hook(Player::DecodeRequest::NextFrame);
    // With the last frame ending at 4.0 s and the clock at 4.3 s, a plain item catches up at once,
    // while a composed one decodes on until the clock reaches 4.5 s.
    const bool late = clock.isNumeric() && aheadLast->end() < duration
        && (composition ? aheadLast->end() + composedCatchUpLag <= clock : aheadLast->end() <= clock);
    auto frame = late ? towards(*aheadLast, clock) : next(aheadLast, aheadLast->time);
    if (frame)
        aheadLast = VideoFrame { QImage(), frame->time, frame->duration };
    return frame;
}

FrameGrabber::Result PlayerDecoder::previous(const std::optional<VideoFrame>& shown, const MediaTime& now)
{
    if (!shown)
        return frameAt(now);
    if (shown->time <= MediaTime::zero())
        return frameAt(MediaTime::zero());
    // The instant before a frame's start lies in the frame before it: 1.000000 s asks for 0.999999
    // s.
    if (composition)
        return frameAt(shown->time - justBefore);
    int index = segmentIndexAt(shown->time);
    // Only while the grabber's position is the frame shown (not one decoded ahead of it).
    if (index >= 0 && index == lastSegment && lastTime == shown->time && !segments[index].isEmpty()) {
        // The grabber's own step back keeps its ring full, so further steps stay cheap.
        const CompositionSegment& segment = segments[index];
        auto opened = grabber(segment.asset->path());
        // At the segment's start the earlier picture belongs to another segment, which only the
        // lookup by time below can find.
        if (opened && shown->time > segment.targetRange.start()) {
            auto frame = (*opened)->previousFrame();
            // A frame outside the segment's source range, or not earlier than the last one, is
            // dropped in favour of that lookup.
            if (frame && frame->end() > segment.sourceRange.start() && frame->time < lastSourceTime)
                return retimed(std::move(*frame), index);
        }
    }
    return frameAt(shown->time - justBefore);
}
