#include "capture/VideoWriter.h"

#include "capture/CameraEngineError.h"
#include "platform/Dispatch.h"
#include "services/Logging.h"
#include "services/SoftwareMetadata.h"

#include <QFile>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <limits>
#include <thread>

namespace {

const QString finishOrigin = QStringLiteral("finish(callback:)");

QString secondsText(const MediaTime& time)
{
    return QString::number(time.seconds());
}

} // namespace

struct VideoWriter::TimerState {
    std::mutex mutex;
    std::condition_variable wake;
    bool stopped = false;
};

VideoWriter::VideoWriter(const QString& path, const VideoWriterSettings& videoSettings,
    const std::optional<AudioWriterSettings>& audioSettings, std::weak_ptr<VideoWriterDelegate> delegate,
    Options options)
    : m_path(path)
    , m_videoSettings(videoSettings)
    , m_audioSettings(audioSettings)
    , m_delegate(std::move(delegate))
    , m_options(std::move(options))
{
    m_realStartTime = now();
}

std::shared_ptr<VideoWriter> VideoWriter::create(const QString& path, std::optional<double> expectedFrameRate,
    const VideoWriterSettings& videoSettings, const std::optional<AudioWriterSettings>& audioSettings,
    std::weak_ptr<VideoWriterDelegate> delegate, Options options)
{
    std::shared_ptr<VideoWriter> writer(
        new VideoWriter(path, videoSettings, audioSettings, std::move(delegate), std::move(options)));
    // The muxer opens the file only with the first frame: a path that cannot take a file is refused now.
    QFile probe(path);
    if (!probe.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        writer->m_creationError = probe.errorString();
        return writer;
    }
    probe.close();
    probe.remove();

    writer->m_fileWriter = std::make_shared<AssetWriter>(path, AssetWriter::FileType::QuickTimeMovie);
    AssetWriter& file = *writer->m_fileWriter;
    file.setMovieFragmentInterval(MediaTime(fragmentSeconds * 6000, 6000));
    file.setMetadata(softwareMetadataItems());
    file.setExpectsMediaDataInRealTime(true);
    writer->m_log = RecordingLog::create(path);

    int mediaTimescale = 90000;
    MediaTime frameDuration(1, 30);
    if (expectedFrameRate && *expectedFrameRate > 0 && std::floor(*expectedFrameRate) == *expectedFrameRate
        && *expectedFrameRate <= std::numeric_limits<std::int32_t>::max()) {
        const auto rate = std::int32_t(*expectedFrameRate);
        file.setMovieTimescale(rate);
        mediaTimescale = rate;
        frameDuration = MediaTime(1, rate);
        writer->m_timeScale = rate;
        writer->m_originalTimeScaleRequested = rate;
        writer->m_expectedFrameRate = *expectedFrameRate;
    } else {
        writer->m_didSetUpTimer = true;
        if (expectedFrameRate && *expectedFrameRate > 0)
            frameDuration = MediaTime::fromSeconds(1 / *expectedFrameRate, 90000);
    }

    if (!file.addVideoInput(videoSettings, mediaTimescale, frameDuration)) {
        if (const auto target = writer->m_delegate.lock())
            target->writerFailed(localizedDescription(CameraEngineError::unableToAddVideoInput));
        return writer;
    }
    writer->m_videoInputAdded = true;
    if (audioSettings)
        writer->m_audioInputAdded = file.addAudioInput(*audioSettings);
    if (!writer->m_audioInputAdded)
        writer->m_audioSettings.reset();
    writer->m_hasTimer = writer->m_timeScale && writer->m_options.frameCheckTimer;
    if (writer->m_log)
        writer->m_log->writeHeader(videoSettings, writer->m_expectedFrameRate, writer->m_audioSettings);
    writer->m_startSegmentWriter = writer->m_options.startSegmentWriter;
    if (writer->m_startSegmentWriter)
        writer->configureSegmentWriterNow(writer->m_options.liveOutput);
    return writer;
}

VideoWriter::~VideoWriter()
{
    stopFrameCheckTimer();
}

double VideoWriter::now() const
{
    if (m_options.clock)
        return m_options.clock();
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void VideoWriter::log(const QString& text, bool dated)
{
    if (m_log)
        m_log->writeLine(text, dated);
}

void VideoWriter::writeLogLine(const QString& text, bool dated)
{
    log(text, dated);
}

void VideoWriter::postStarted()
{
    runOnMain([delegate = m_delegate, path = m_path] {
        if (const auto target = delegate.lock())
            target->writerStarted(path);
    });
}

void VideoWriter::postFailed(const QString& error)
{
    runOnMain([delegate = m_delegate, error] {
        if (const auto target = delegate.lock())
            target->writerFailed(error);
    });
}

bool VideoWriter::isReadyForMoreMediaData(bool video) const
{
    return m_fileWriter && m_fileWriter->isReadyForMoreMediaData(video);
}

std::optional<AssetWriter::Status> VideoWriter::fileWriterStatus() const
{
    if (!m_fileWriter)
        return std::nullopt;
    return m_fileWriter->status();
}

bool VideoWriter::didComplete() const
{
    return m_fileWriter && m_fileWriter->status() == AssetWriter::Status::Completed;
}

std::optional<std::int32_t> VideoWriter::timeScale() const
{
    std::lock_guard lock(m_timingMutex);
    return m_timeScale;
}

std::optional<double> VideoWriter::expectedFrameRate() const
{
    std::lock_guard lock(m_timingMutex);
    return m_expectedFrameRate;
}

std::vector<std::int32_t> VideoWriter::receivedFrames() const
{
    std::lock_guard lock(m_timingMutex);
    return m_receivedFrames;
}

MediaTime VideoWriter::actualVideoOffset() const
{
    std::lock_guard lock(m_timingMutex);
    return m_actualVideoOffset;
}

bool VideoWriter::appendVideoSample(const CaptureVideoSample& sample)
{
    if (sample.image.isNull() || !sample.time.isNumeric())
        return false;
    const MediaTime source = sample.time;
    if (!m_firstVideoSourceTime) {
        log(QStringLiteral("First video source time: ") + secondsText(source));
        m_firstVideoSourceTime = source;
    }
    if (!m_fileWriter)
        return false;
    if (m_fileWriter->status() == AssetWriter::Status::Unknown) {
        log(QStringLiteral("Starting file writer"));
        m_fileWriter->startWriting();
        m_didReceiveVideo = true;
        postStarted();
    }
    startSegmentWriterIfNeeded();
    if (m_fileWriter->status() == AssetWriter::Status::Failed) {
        const auto error = m_fileWriter->error();
        postFailed(error ? error->localizedDescription() : QString());
        return false;
    }
    if (m_fileWriter->status() != AssetWriter::Status::Writing)
        return false;
    noteReceivedVideo(source, sample.duration);
    if (m_segmentWriter)
        m_segmentWriter->appendVideo(sample.image, source);
    if (!m_fileWriter->isReadyForMoreMediaData(true)) {
        ++m_refusedPictures;
        return false;
    }

    std::optional<MediaTime> time;
    MediaTime duration = sample.duration.isNumeric() ? sample.duration : MediaTime::zero();
    bool startTimer = false;
    MediaTime nextPTSBefore;
    MediaTime offsetBefore;
    {
        std::lock_guard lock(m_timingMutex);
        nextPTSBefore = m_nextPTS;
        offsetBefore = m_actualVideoOffset;
        if (m_timeScale) {
            time = retimeVideo(source);
            duration = MediaTime(1, *m_timeScale);
        } else {
            time = source - *m_firstVideoSourceTime;
            // The muxer takes pictures only in order: a repeated time is no new picture.
            if (m_lastVideoTime && *time <= *m_lastVideoTime)
                time.reset();
        }
        if (time && !m_didSetUpTimer) {
            m_didSetUpTimer = true;
            m_realStartTime = now();
            startTimer = m_hasTimer;
        }
    }
    if (!time) {
        log(QStringLiteral("Dropped a frame at: ") + secondsText(source - *m_firstVideoSourceTime));
        return false;
    }
    if (startTimer)
        startFrameCheckTimer();
    if (!m_fileWriter->appendVideo(sample.image, *time, false)) {
        // Refused as by a full queue: the picture leaves the time line as it was.
        if (m_fileWriter->status() == AssetWriter::Status::Writing) {
            ++m_refusedPictures;
            std::lock_guard lock(m_timingMutex);
            m_nextPTS = nextPTSBefore;
            m_actualVideoOffset = offsetBefore;
        }
        return false;
    }
    m_lastVideoTime = *time;
    m_videoSourceTime = *time + duration;
    m_lastPicture = sample.image;
    return true;
}

void VideoWriter::noteReceivedVideo(const MediaTime& source, const MediaTime& sourceDuration)
{
    MediaTime duration = sourceDuration.isNumeric() ? sourceDuration : MediaTime::zero();
    {
        std::lock_guard lock(m_timingMutex);
        if (m_timeScale)
            duration = MediaTime(1, *m_timeScale);
    }
    // A source whose clock starts again (a reconnected camera) does not shorten what was already received.
    const MediaTime reach = source - *m_firstVideoSourceTime + duration;
    if (reach > m_receivedVideoSpan)
        m_receivedVideoSpan = reach;
}

void VideoWriter::endAt(double clockTime)
{
    m_endTime = clockTime;
}

std::optional<MediaTime> VideoWriter::retimeVideo(const MediaTime&)
{
    const MediaTime presentation = m_nextPTS + m_actualVideoOffset;
    m_actualVideoOffset = MediaTime::zero();
    const MediaTime duration(1, *m_timeScale);
    const double elapsed = now() - m_realStartTime;
    if (presentation.seconds() > maximumLeadFrames * duration.seconds() + elapsed) {
        log(QStringLiteral("Dropping frame due to offset: ") + QString::number(presentation.seconds() - elapsed));
        return std::nullopt;
    }
    m_nextPTS = presentation + duration;
    return presentation;
}

std::vector<float> VideoWriter::audioSamples(const CaptureAudioSample& sample) const
{
    const int channels = m_audioSettings->channels;
    const int sourceChannels = sample.channels;
    const int frames = sample.frameCount();
    std::vector<float> samples(std::size_t(frames) * std::size_t(channels), 0.0f);
    const char* data = sample.data.constData();
    for (int frame = 0; frame < frames; ++frame) {
        for (int channel = 0; channel < channels; ++channel) {
            // A mono source fills every channel; channels the source lacks stay silent, extra ones are left out.
            const int from = sourceChannels == 1 ? 0 : channel;
            if (from >= sourceChannels)
                continue;
            const std::size_t index = std::size_t(frame) * std::size_t(sourceChannels) + std::size_t(from);
            float value;
            if (sample.format == CaptureAudioSample::SampleFormat::int16) {
                std::int16_t integer;
                std::memcpy(&integer, data + index * 2, 2);
                value = float(integer) / 32768.0f;
            } else {
                std::memcpy(&value, data + index * 4, 4);
            }
            samples[std::size_t(frame) * std::size_t(channels) + std::size_t(channel)] = value;
        }
    }
    return samples;
}

bool VideoWriter::appendAudioSample(const CaptureAudioSample& sample)
{
    // Sound before the first picture is not recorded.
    if (!m_didReceiveVideo || sample.frameCount() == 0 || sample.sampleRate <= 0 || !sample.time.isNumeric())
        return false;
    const MediaTime source = sample.time;
    if (!m_firstAudioSourceTime) {
        log(QStringLiteral("First audio source time: ") + secondsText(source));
        m_firstAudioSourceTime = source;
    }
    if (!m_fileWriter)
        return false;
    startSegmentWriterIfNeeded();
    if (m_fileWriter->status() == AssetWriter::Status::Failed) {
        const auto error = m_fileWriter->error();
        postFailed(error ? error->localizedDescription() : QString());
        return false;
    }
    if (m_fileWriter->status() != AssetWriter::Status::Writing || !m_audioInputAdded || m_audioEnded)
        return false;
    const std::vector<float> samples = audioSamples(sample);
    if (m_segmentWriter)
        m_segmentWriter->appendAudio(samples, source, sample.sampleRate);
    if (!m_fileWriter->isReadyForMoreMediaData(false))
        return false;
    const MediaTime end = source + MediaTime(sample.frameCount(), sample.sampleRate);
    // Overlapping or repeated sound is dropped.
    if (m_audioSourceTime && end <= *m_audioSourceTime)
        return false;
    if (!m_fileWriter->appendAudio(samples, source - *m_firstAudioSourceTime, MediaTime::zero(), sample.sampleRate))
        return false;
    m_audioSourceTime = end;
    return true;
}

void VideoWriter::checkFrameRate()
{
    std::optional<std::int32_t> changed;
    {
        std::lock_guard lock(m_timingMutex);
        const double elapsed = now() - m_realStartTime;
        if (!m_timeScale)
            return;
        const MediaTime expected = m_nextPTS + MediaTime(1, *m_timeScale);
        const MediaTime lag = MediaTime::fromSeconds(elapsed - expected.seconds(), 100000);
        if (lag > MediaTime::zero()) {
            m_actualVideoOffset = m_actualVideoOffset + lag;
            log(QStringLiteral("Adding offset to the video: ") + secondsText(lag) + QStringLiteral(" s"));
        }
        if (*m_timeScale < 1)
            return;
        // A whole product may come out a hair above itself, which must not round up to the next number.
        const double received = std::ceil((1 - lag.seconds()) * *m_timeScale - 1e-9);
        if (received < 1)
            return;
        m_receivedFrames.push_back(std::int32_t(std::min<double>(received, std::numeric_limits<std::int32_t>::max())));
        changed = evaluateReceivedFrames();
    }
    notifyFrameRate(changed);
}

void VideoWriter::setReceivedFrames(std::vector<std::int32_t> frames)
{
    std::optional<std::int32_t> changed;
    {
        std::lock_guard lock(m_timingMutex);
        m_receivedFrames = std::move(frames);
        changed = evaluateReceivedFrames();
    }
    notifyFrameRate(changed);
}

std::optional<std::int32_t> VideoWriter::evaluateReceivedFrames()
{
    if (!m_timeScale || m_receivedFrames.size() < frameCheckWindow)
        return std::nullopt;
    std::int64_t sum = 0;
    for (std::size_t index = 0; index < frameCheckWindow; ++index)
        sum += m_receivedFrames[index];
    const auto average = std::int32_t(sum / std::int64_t(frameCheckWindow));
    m_receivedFrames.erase(m_receivedFrames.begin(), m_receivedFrames.begin() + std::ptrdiff_t(frameCheckWindow));
    if (*m_timeScale - 1 <= average && average <= *m_timeScale)
        return std::nullopt;
    if (m_originalTimeScaleRequested && average >= *m_originalTimeScaleRequested - 1)
        return switchFrameRateLocked(*m_originalTimeScaleRequested);
    log(QStringLiteral("Frame rate received lower than expected: %1/%2fps").arg(average).arg(*m_timeScale));
    return switchFrameRateLocked(average);
}

void VideoWriter::switchFrameRate(std::int32_t rate)
{
    std::optional<std::int32_t> changed;
    {
        std::lock_guard lock(m_timingMutex);
        changed = switchFrameRateLocked(rate);
    }
    notifyFrameRate(changed);
}

std::optional<std::int32_t> VideoWriter::switchFrameRateLocked(std::int32_t rate)
{
    if (!m_timeScale || !m_originalTimeScaleRequested)
        return std::nullopt;
    const std::int32_t old = *m_timeScale;
    m_expectedFrameRate = rate;
    m_timeScale = rate;
    if (old == rate)
        return std::nullopt;
    const bool restored = rate == *m_originalTimeScaleRequested;
    log(QStringLiteral("Frame rate switched from %1%2%3fps")
            .arg(old)
            .arg(restored ? QStringLiteral("fps to expected ") : QStringLiteral("fps to "))
            .arg(rate));
    return rate;
}

void VideoWriter::notifyFrameRate(std::optional<std::int32_t> rate)
{
    if (!rate)
        return;
    if (const auto target = m_delegate.lock())
        target->frameRateChanged(*rate);
}

void VideoWriter::deviceReconnected()
{
    log(QStringLiteral("Device reconnected to writer"));
    std::lock_guard lock(m_timingMutex);
    if (!m_originalTimeScaleRequested)
        return;
    m_receivedFrames.clear();
    m_expectedFrameRate = *m_originalTimeScaleRequested;
    m_timeScale = *m_originalTimeScaleRequested;
}

void VideoWriter::markAudioFinished()
{
    onLockQueue([self = shared_from_this()] {
        if (self->m_audioEnded)
            return;
        self->m_audioEnded = true;
        if (self->m_fileWriter && self->m_audioInputAdded)
            self->m_fileWriter->markAudioFinished();
    });
}

void VideoWriter::startFrameCheckTimer()
{
    m_timerState = std::make_shared<TimerState>();
    m_timer = std::thread([state = m_timerState, weak = weak_from_this(), queue = m_options.lockQueue] {
        while (true) {
            {
                const auto self = weak.lock();
                if (!self)
                    return;
                if (queue) {
                    queue([weak] {
                        if (const auto writer = weak.lock())
                            writer->checkFrameRate();
                    });
                } else {
                    self->checkFrameRate();
                }
            }
            std::unique_lock lock(state->mutex);
            if (state->wake.wait_for(lock, std::chrono::seconds(1), [&] { return state->stopped; }))
                return;
        }
    });
}

void VideoWriter::stopFrameCheckTimer()
{
    if (!m_timerState)
        return;
    {
        std::lock_guard lock(m_timerState->mutex);
        m_timerState->stopped = true;
    }
    m_timerState->wake.notify_all();
    if (m_timer.joinable()) {
        // The last owner may let go on the timer's own thread.
        if (m_timer.get_id() == std::this_thread::get_id())
            m_timer.detach();
        else
            m_timer.join();
    }
}

void VideoWriter::holdLastPictureToTheEnd()
{
    std::optional<std::int32_t> scale;
    double start = 0;
    {
        std::lock_guard lock(m_timingMutex);
        scale = m_timeScale;
        start = m_realStartTime;
    }
    if (!m_endTime || !scale || *scale < 1 || !m_lastVideoTime || m_lastPicture.isNull())
        return;
    const MediaTime frame(1, *scale);
    // The last frame starts one frame before the end. More than a second past the pictures the camera delivered is
    // a loss (a camera gone before the stop), not a tail; pictures delivered but refused by a busy encoder are not.
    const MediaTime last = MediaTime(std::int64_t(std::floor((*m_endTime - start) * *scale)), *scale) - frame;
    const MediaTime shortBy = last - *m_lastVideoTime;
    const MediaTime pastDelivered = last - std::max(*m_lastVideoTime, m_receivedVideoSpan - frame);
    if (shortBy <= MediaTime::zero() || pastDelivered.seconds() > 1.0)
        return;
    // The encoder's queue may be full of the frames before the stop: the last one goes in beyond its depth, since
    // the file is finished behind it anyway.
    if (!m_fileWriter->appendLastVideo(m_lastPicture, last))
        return;
    log(QStringLiteral("Holding the last frame to the stop: ") + secondsText(shortBy) + QStringLiteral(" s"));
    m_lastVideoTime = last;
    m_videoSourceTime = last + frame;
}

void VideoWriter::finish(std::function<void()> completion)
{
    finishSegmentWriterNow();
    if (m_finished || !m_fileWriter) {
        completion();
        return;
    }
    m_finished = true;
    if (m_fileWriter->status() == AssetWriter::Status::Unknown) {
        logInternal(QStringLiteral("Ending capture session because status was unknown"), finishOrigin);
        completion();
        return;
    }
    log(QStringLiteral("Ending capture session!"));
    stopFrameCheckTimer();
    if (m_videoSourceTime || m_receivedVideoSpan > MediaTime::zero()) {
        const MediaTime written = m_videoSourceTime.value_or(MediaTime::zero());
        log(QStringLiteral("Video duration: ") + secondsText(written), false);
        if (m_receivedVideoSpan > written)
            log(QStringLiteral("Video received: ") + secondsText(m_receivedVideoSpan), false);
        if (m_refusedPictures > 0)
            log(QStringLiteral("Pictures refused by the busy encoder: %1").arg(m_refusedPictures), false);
        if (std::max(written, m_receivedVideoSpan) < MediaTime(1, 1)) {
            logInternal(QStringLiteral("Cancelling capture session, video to short!"), finishOrigin);
            m_fileWriter->cancelWriting();
            m_firstAudioSourceTime.reset();
            m_firstVideoSourceTime.reset();
            completion();
            return;
        }
    }
    const auto status = m_fileWriter->status();
    if (status == AssetWriter::Status::Writing)
        holdLastPictureToTheEnd();
    if (status == AssetWriter::Status::Writing) {
        logInternal(QStringLiteral("Finish writing"), finishOrigin);
        m_fileWriter->finishWriting(std::move(completion));
    } else {
        logInternal(QStringLiteral("Callback without finish writing. Status %1").arg(int(status)), finishOrigin);
        completion();
    }
    m_firstAudioSourceTime.reset();
    m_firstVideoSourceTime.reset();
}
