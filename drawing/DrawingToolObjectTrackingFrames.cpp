/*
 * Supplies the tracking run with frames in time order, either from a video file through a grabber
 * or from a composition through a reader. `open` prepares the source at the start time and gives
 * nothing if that fails; after that, `nextFrame` is called until it returns nothing. Rate and
 * duration fall back to usable values when the source has none.
 */
#include "drawing/DrawingToolObjectTrackingFrames.h"

#include "media/AssetReader.h"
#include "media/Composition.h"
#include "media/FrameGrabber.h"
#include "media/VideoComposition.h"

#include <cmath>

namespace {

constexpr int timescale = 600000;

} // namespace

std::unique_ptr<DrawingToolObjectTrackingFileFrames> DrawingToolObjectTrackingFileFrames::open(
    const QString& path, double startSeconds, int width)
{
    FrameGrabber::Options options;
    // The limit is a square, so it bounds the height as well as the width; a width of zero or less
    // leaves the option at its default.
    if (width > 0)
        options.maximumSize = QSize(width, width);
    // The run reads each frame once, forwards.
    options.cacheBytes = int64_t(16) << 20;
    auto grabber = FrameGrabber::open(path, options);
    if (!grabber)
        return nullptr;
    std::unique_ptr<DrawingToolObjectTrackingFileFrames> frames(new DrawingToolObjectTrackingFileFrames);
    frames->m_grabber = std::move(*grabber);
    // A negative, NaN or infinite start becomes 0.
    frames->m_start = std::isfinite(startSeconds) ? std::max(0.0, startSeconds) : 0;
    return frames;
}

DrawingToolObjectTrackingFileFrames::~DrawingToolObjectTrackingFileFrames() = default;

double DrawingToolObjectTrackingFileFrames::frameRate() const
{
    const double rate = m_grabber->track().nominalFrameRate;
    // A rate of zero, NaN or infinity becomes 25, since the run derives its keyframe interval and
    // gap from it.
    return rate > 0 && std::isfinite(rate) ? rate : 25;
}

double DrawingToolObjectTrackingFileFrames::duration() const
{
    const auto& range = m_grabber->track().timeRange;
    return range.isValid() ? range.duration().seconds() : 0;
}

std::optional<DrawingToolObjectTrackingFrames::Frame> DrawingToolObjectTrackingFileFrames::nextFrame()
{
    // `m_lastTime` is empty until a frame has been delivered, so the first call seeks to the start
    // and later ones step forward.
    auto frame = m_lastTime ? m_grabber->nextFrame() : m_grabber->frameAt(MediaTime::fromSeconds(m_start, timescale));
    if (!frame)
        return std::nullopt;
    const double seconds = frame->time.seconds();
    // At the end the grabber gives the last frame again.
    if (m_lastTime && seconds <= *m_lastTime)
        return std::nullopt;
    m_lastTime = seconds;
    return Frame { std::move(frame->image), seconds };
}

std::unique_ptr<DrawingToolObjectTrackingCompositionFrames> DrawingToolObjectTrackingCompositionFrames::open(
    const Composition& composition, std::shared_ptr<const VideoComposition> videoComposition, int width,
    double startSeconds)
{
    if (!videoComposition)
        return nullptr;
    std::unique_ptr<DrawingToolObjectTrackingCompositionFrames> frames(new DrawingToolObjectTrackingCompositionFrames);
    frames->m_reader = std::make_unique<AssetReader>(composition);
    // Copied now, because the pointer is moved into the reader on the next line.
    const MediaTime frameDuration = videoComposition->frameDuration;
    if (!frames->m_reader->addVideoOutput(std::move(videoComposition), width) || !frames->m_reader->startReading())
        return nullptr;
    const double period = frameDuration.isNumeric() ? frameDuration.seconds() : 0;
    frames->m_frameRate = period > 0 ? 1 / period : 25;
    frames->m_duration = frames->m_reader->duration().seconds();
    frames->m_start = std::isfinite(startSeconds) ? std::max(0.0, startSeconds) : 0;
    // The frames before the start are passed over without drawing them.
    const long long skipped = std::llround(std::floor(frames->m_start * frames->m_frameRate + 1e-6));
    for (long long index = 0; index < skipped; ++index) {
        if (!frames->m_reader->skipNextVideoSample())
            break;
    }
    return frames;
}

DrawingToolObjectTrackingCompositionFrames::~DrawingToolObjectTrackingCompositionFrames()
{
    // Also reached when `open` gives up after creating the reader.
    if (m_reader)
        m_reader->cancelReading();
}

std::optional<DrawingToolObjectTrackingFrames::Frame> DrawingToolObjectTrackingCompositionFrames::nextFrame()
{
    auto sample = m_reader->copyNextVideoSample();
    if (!sample)
        return std::nullopt;
    // The time is the sample's own presentation time, not one counted from the start.
    return Frame { std::move(sample->image), sample->presentationTime.seconds() };
}
