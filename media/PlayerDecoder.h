#pragma once

#include "media/CompositionSegment.h"
#include "media/FrameGrabber.h"
#include "media/FrameMemoryBudget.h"
#include "media/MediaError.h"
#include "media/MediaTime.h"
#include "media/Player.h"
#include "media/VideoFrame.h"
#include "platform/Expected.h"

#include <QSize>
#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class RenderContext;
class VideoCompositor;
struct VideoComposition;

// The worker's side: the item's video segments and a grabber per file, opened lazily, used only there. With a
// video composition it holds one such decoder per video track instead and has the compositor draw their frames,
// at the composition's frame starts, into one picture. Used by the player on its decoding thread only.
struct PlayerDecoder {
    std::vector<CompositionSegment> segments;
    MediaTime duration;
    QSize naturalSize;
    QSize maximumSize;
    std::shared_ptr<FrameMemoryBudget> budget;
    std::map<QString, std::unique_ptr<FrameGrabber>> grabbers;
    std::map<QString, MediaError> failures;
    int lastSegment = -1; // the segment of the frame last returned
    MediaTime lastSourceTime; // that frame's time in its file
    MediaTime lastTime; // and in the composition
    std::optional<VideoFrame> aheadLast; // the span of the frame last decoded ahead (no picture)
    std::optional<VideoFrame> position; // the span of the frame the last seek or step landed on
    std::optional<VideoFrame> lastSpan; // the span of the frame last returned (no picture)
    Player::DecodeHook hook; // tests: told of (and may slow) each request
    std::shared_ptr<std::atomic<int64_t>> keyFrameJumps; // counted for the player's statistics
    std::function<bool()> abandoned; // set during a seek: a later one makes it useless

    std::shared_ptr<const VideoComposition> composition;
    std::vector<std::pair<std::int32_t, std::unique_ptr<PlayerDecoder>>> sourceTracks;
    std::shared_ptr<VideoCompositor> compositor;
    std::shared_ptr<RenderContext> renderContext;
    // A source track of a composition: where it has no media it has no frame (not a black one).
    bool isSourceTrack = false;

    FrameGrabber::Result land(FrameGrabber::Result frame);

    // An open file keeps reading after it is removed (or replaced), so each read asks whether it is still
    // there: the analyst hears of it at once, not when the project is opened next.
    static std::optional<MediaError> fileGone(const QString& path);

    Expected<FrameGrabber*, MediaError> grabber(const QString& path);

    // `keptNewest` as FrameGrabber::releaseMemory: the decoders stay where they are with their newest frames.
    void releaseMemory(int keptNewest = 0);

    void setMaximumSize(const QSize& size);

    // Composed pictures no larger than the maximum size: the render context is scaled down, and each source is
    // decoded at most at its natural size times that scale (the compositor scales by what it is given).
    void fitComposition();

    // The picture the compositor draws for the output frame that shows `requested`; Kept takes the sources' kept
    // frames without decoding, KeyFrames their key frames before it (stand-ins while dragging).
    // With `catchUpTo` (playback fell behind that clock time), each source goes on from its own frame towards it
    // (see towards) and the picture shows at the latest of the sources' times.
    enum class Sources { Exact, Kept, KeyFrames };

    FrameGrabber::Result composedFrameAt(
        const MediaTime& requested, Sources kind = Sources::Exact, const MediaTime& catchUpTo = MediaTime::invalid());

    int segmentIndexAt(const MediaTime& time) const;

    MediaTime compositionTime(const CompositionSegment& segment, const MediaTime& sourceTime) const;

    // The time in the segment's file that shows at `requested`, within the segment.
    static MediaTime sourceTimeIn(const CompositionSegment& segment, const MediaTime& requested);

    // The grabber's frame shown in composition time, cut to its segment.
    VideoFrame retimed(VideoFrame frame, int index);

    FrameGrabber::Result gapFrame(int index);

    FrameGrabber::Result frameAt(const MediaTime& requested);

    // While dragging: the key frame before `requested` of each source, one picture each, as a stand-in.
    FrameGrabber::Result keyFramePreview(const MediaTime& requested);

    // The decoded frame nearest `requested` that the grabber still keeps, without decoding; an error when
    // none is near.
    FrameGrabber::Result nearestDecoded(const MediaTime& requested);

    FrameGrabber::Result next(const std::optional<VideoFrame>& shown, const MediaTime& now);

    // A source's frame at `time`, given up once `abandonedBy` says so.
    FrameGrabber::Result exactSourceFrame(const MediaTime& time, const std::function<bool()>& abandonedBy);

    // The frame a seek asks for: decoded from the key frame before it when it is not at hand; given up (NoFrame)
    // once `abandonedBy` says a later seek made it useless.
    FrameGrabber::Result exactFrameAt(const MediaTime& time, std::function<bool()> abandonedBy = {});

    // The frame after `from`, for playback whose clock reads `clock`: when that frame's time has passed, decoding
    // sheds the frames in between by jumping to the key frame before the clock, where one lies ahead of the
    // position; never an exact seek. Only from the grabber's own position; elsewhere (a new segment) as next.
    FrameGrabber::Result towards(const VideoFrame& from, const MediaTime& clock);

    // The frame after the one last decoded ahead, or after `from` when given (a new run of frames). When its time
    // passed on `clock` already, decoding catches up (see towards).
    FrameGrabber::Result ahead(const std::optional<VideoFrame>& from, const MediaTime& clock);

    FrameGrabber::Result previous(const std::optional<VideoFrame>& shown, const MediaTime& now);
};
