/*
 * Hands out a composition as a series of timed pictures and blocks of sound. Outputs are added
 * first, then startReading() builds the renderer and the mixer, then the copy functions are called
 * until they return nothing. Each output keeps its own position and ended flag; what they share is
 * the atomic status, the count of open outputs and the error behind its mutex. The reader
 * completes when the last open output has ended.
 */
#include "media/AssetReader.h"

#include "media/Composition.h"
#include "media/CompositionAudioMixer.h"
#include "media/CompositionVideoRenderer.h"
#include "media/VideoComposition.h"

#include <algorithm>
#include <cmath>

namespace {

// Long enough that the first buffer holds the encoder priming the writer trims (0.1 s) at every rate.
constexpr int readerAudioChunkFrames = 8192;

// The end of the track's last segment with media; zero without one.
MediaTime readerMediaEnd(const CompositionTrack& track)
{
    // Takes the maximum over the segments, so their order does not matter.
    MediaTime end = MediaTime::zero();
    for (const auto& segment : track.segments())
        if (!segment.isEmpty())
            end = MediaTime::maximum(end, segment.targetRange.end());
    return end;
}

} // namespace

AssetReader::AssetReader(const Composition& composition)
    : m_duration(composition.duration())
{
    for (const auto& track : composition.tracks()) {
        // Media beyond the composition's duration is cut off. Tracks without media are dropped, so
        // a composition with only empty video tracks refuses a video output.
        const MediaTime end = MediaTime::minimum(readerMediaEnd(*track), m_duration);
        if (end <= MediaTime::zero())
            continue;
        if (track->kind() == MediaTrack::Kind::Video) {
            m_videoTracks.push_back({ track->trackID(), track->segments() });
            m_videoEnd = MediaTime::maximum(m_videoEnd, end);
        } else if (track->kind() == MediaTrack::Kind::Audio) {
            m_audioTracks.push_back({ track->trackID(), track->segments() });
            m_audioEnd = MediaTime::maximum(m_audioEnd, end);
        }
    }
}

// Defined here because the header only declares the renderer and the mixer, and their unique
// pointers need the full types to delete them.
AssetReader::~AssetReader() = default;

// The stored composition also marks the output as added, so a second call is refused.
bool AssetReader::addVideoOutput(std::shared_ptr<const VideoComposition> videoComposition, int outputWidth)
{
    if (m_status != Status::Unknown || m_videoComposition || m_videoTracks.empty() || !videoComposition
        || videoComposition->renderSize.isEmpty())
        return false;
    m_videoComposition = std::move(videoComposition);
    m_outputWidth = outputWidth;
    m_frameDuration = m_videoComposition->frameDuration;
    // An unusable frame duration would keep the time from advancing; 25 pictures a second take its
    // place.
    if (!m_frameDuration.isNumeric() || m_frameDuration <= MediaTime::zero())
        m_frameDuration = MediaTime(1, 25);
    return true;
}

bool AssetReader::addAudioOutput(int sampleRate)
{
    if (m_status != Status::Unknown || m_sampleRate > 0 || m_audioTracks.empty() || sampleRate <= 0)
        return false;
    m_sampleRate = sampleRate;
    return true;
}

// Must return before the reading threads start, since the ended flags it clears are plain
// variables. The status is set last, when both outputs are ready.
bool AssetReader::startReading()
{
    if (m_status != Status::Unknown || (!m_videoComposition && m_sampleRate <= 0))
        return false;
    int outputs = 0;
    if (m_videoComposition) {
        std::vector<CompositionVideoRenderer::Source> sources;
        for (const Track& track : m_videoTracks)
            sources.push_back({ track.trackID, track.segments });
        m_renderer = std::make_unique<CompositionVideoRenderer>(m_videoComposition, sources, m_outputWidth);
        m_videoEnded = false;
        ++outputs;
    }
    if (m_sampleRate > 0) {
        std::vector<CompositionAudioMixer::Source> sources;
        for (const Track& track : m_audioTracks)
            sources.push_back({ track.trackID, track.segments });
        m_mixer = std::make_unique<CompositionAudioMixer>(sources, std::map<std::int32_t, float> {}, m_sampleRate);
        // The length in whole frames: 2.5 s at 44100 Hz gives 110250.
        m_audioTotal = std::llround(m_audioEnd.seconds() * m_sampleRate);
        m_audioEnded = false;
        ++outputs;
    }
    m_openOutputs = outputs;
    m_status = Status::Reading;
    return true;
}

// Changes the status only while reading, so a finished or failed reader keeps its result. A
// picture being drawn is not interrupted; the next call returns nothing.
void AssetReader::cancelReading()
{
    Status expected = Status::Reading;
    m_status.compare_exchange_strong(expected, Status::Cancelled);
}

std::optional<MediaError> AssetReader::error() const
{
    std::lock_guard lock(m_errorMutex);
    return m_error;
}

void AssetReader::fail(MediaError error)
{
    {
        std::lock_guard lock(m_errorMutex);
        // The first error is kept, and it is stored before the status changes, so whoever sees
        // Failed finds it.
        if (!m_error)
            m_error = std::move(error);
    }
    m_status = Status::Failed;
}

// Each output calls this once, at its regular end. The exchange leaves Cancelled or Failed
// standing when the count reaches zero.
void AssetReader::outputEnded()
{
    if (--m_openOutputs == 0) {
        Status expected = Status::Reading;
        m_status.compare_exchange_strong(expected, Status::Completed);
    }
}

bool AssetReader::skipNextVideoSample()
{
    if (m_videoEnded || m_status != Status::Reading)
        return false;
    // Computed from the index rather than summed up, so no rounding builds up: picture 50 at 1/25
    // s lies at exactly 50/25, or 2 s.
    const MediaTime time(m_frameIndex * m_frameDuration.value(), m_frameDuration.timescale());
    if (time >= m_videoEnd) {
        // Skipping can end the output too, and with it the whole reader.
        endVideo();
        return false;
    }
    ++m_frameIndex;
    return true;
}

void AssetReader::endVideo()
{
    m_videoEnded = true;
    m_renderer->cancelPending();
    outputEnded();
}

std::optional<AssetReader::VideoSample> AssetReader::copyNextVideoSample()
{
    if (m_videoEnded || m_status != Status::Reading)
        return std::nullopt;
    const MediaTime time(m_frameIndex * m_frameDuration.value(), m_frameDuration.timescale());
    if (time >= m_videoEnd) {
        endVideo();
        return std::nullopt;
    }
    auto picture = m_renderer->render(time);
    if (!picture) {
        // A failed output is not counted as ended, so the reader cannot become Completed
        // afterwards.
        m_videoEnded = true;
        fail(picture.error());
        return std::nullopt;
    }
    ++m_frameIndex;
    QImage image = std::move(*picture);
    // Both accepted formats hold 32 bits a pixel in the same layout; others are converted.
    if (image.format() != QImage::Format_ARGB32 && image.format() != QImage::Format_RGB32)
        image = image.convertToFormat(QImage::Format_ARGB32);
    return VideoSample { std::move(image), time };
}

std::optional<AssetReader::AudioSample> AssetReader::copyNextAudioSample()
{
    if (m_audioEnded || m_status != Status::Reading)
        return std::nullopt;
    if (m_audioFrames >= m_audioTotal) {
        m_audioEnded = true;
        outputEnded();
        return std::nullopt;
    }
    // The last block is shorter: 20000 frames come as 8192, 8192 and 3616.
    const int frames = int(std::min<int64_t>(readerAudioChunkFrames, m_audioTotal - m_audioFrames));
    // The time is that of the block's first frame, so it is taken before the position advances.
    AudioSample sample { m_mixer->read(frames), m_sampleRate, MediaTime(m_audioFrames, m_sampleRate) };
    m_audioFrames += frames;
    return sample;
}
