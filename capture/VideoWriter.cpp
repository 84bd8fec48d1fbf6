#include "capture/VideoWriter.h"

#include "capture/CameraEngineError.h"
#include "media/RecordingContainer.h"
#include "platform/Dispatch.h"
#include "services/Logging.h"
#include "services/SoftwareMetadata.h"

#include <QFile>

#include <algorithm>
#include <atomic>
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

    const RecordingContainer& container = RecordingContainer::standard();
    writer->m_fileWriter = std::make_shared<AssetWriter>(path, container.muxer);
    AssetWriter& file = *writer->m_fileWriter;
    file.setMovieFragments(container.fragmentInterval, container.fragmentOptions);
    file.setMetadata(softwareMetadataItems());
    file.setExpectsMediaDataInRealTime(true);
    writer->m_log = RecordingLog::create(path);

    // The track's slots: one tick of the rate for a whole rate, 1001 ticks of a thousand times the rate for the
    // rates of 30000/1001 and its kin, 90 kHz ticks otherwise.
    int mediaTimescale = 90000;
    MediaTime frameDuration(1, 30);
    MediaTime slot(1, mediaTimescale);
    bool fixedRate = false;
    const std::optional<double> rate = expectedFrameRate && std::isfinite(*expectedFrameRate) && *expectedFrameRate > 0
        ? expectedFrameRate
        : std::nullopt;
    if (rate && std::floor(*rate) == *rate && *rate <= std::numeric_limits<std::int32_t>::max()) {
        const auto whole = std::int32_t(*rate);
        file.setMovieTimescale(whole);
        mediaTimescale = whole;
        frameDuration = MediaTime(1, whole);
        slot = frameDuration;
        fixedRate = true;
        writer->m_timeScale = whole;
        writer->m_originalTimeScaleRequested = whole;
        writer->m_expectedFrameRate = *rate;
    } else {
        writer->m_didSetUpTimer = true;
        if (rate) {
            const double thousands = std::round(*rate * 1001.0 / 1000.0);
            if (thousands >= 1 && thousands <= 1000 && std::abs(thousands * 1000.0 / 1001.0 - *rate) < 0.001) {
                mediaTimescale = int(thousands) * 1000;
                frameDuration = MediaTime(1001, mediaTimescale);
            } else {
                frameDuration = MediaTime::fromSeconds(1 / *rate, mediaTimescale);
            }
            fixedRate = frameDuration.value() > 0;
            if (fixedRate)
                slot = frameDuration;
        }
    }
    // A key frame a second at the most, besides the one asked for at each second of the clock.
    VideoWriterSettings encoding = videoSettings;
    if (fixedRate && !encoding.maxKeyFrameInterval)
        encoding.maxKeyFrameInterval = std::max(1, int(std::lround(1 / frameDuration.seconds())));
    // A camera's picture jumps where pictures were dropped or a camera came back: no key frame of the encoder's
    // there, or that second holds two.
    if (!encoding.keyFramesAtCuts)
        encoding.keyFramesAtCuts = false;
    file.setPlacesSoundByTime(true);

    if (!file.addVideoInput(encoding, mediaTimescale, frameDuration)) {
        if (const auto target = writer->m_delegate.lock())
            target->writerFailed(localizedDescription(CameraEngineError::unableToAddVideoInput));
        return writer;
    }
    writer->m_videoInputAdded = true;
    if (audioSettings)
        writer->m_audioInputAdded = file.addAudioInput(*audioSettings);
    if (!writer->m_audioInputAdded)
        writer->m_audioSettings.reset();
    const int soundRate = writer->m_audioSettings ? int(std::lround(writer->m_audioSettings->sampleRate)) : 0;
    writer->m_timeline = std::make_unique<RecordingTimeline>(
        slot, fixedRate, soundRate, [raw = writer.get()](const QString& line) { raw->log(line); });
    writer->m_hasTimer = writer->m_timeScale && writer->m_options.frameCheckTimer;
    if (writer->m_log)
        writer->m_log->writeHeader(encoding, writer->m_expectedFrameRate, writer->m_audioSettings);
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

std::optional<double> VideoWriter::writtenDuration() const
{
    if (!didComplete() || !m_videoSourceTime)
        return std::nullopt;
    return m_videoSourceTime->seconds();
}

std::optional<double> VideoWriter::clockStart() const
{
    const double start = m_publishedClockStart.load();
    if (std::isnan(start))
        return std::nullopt;
    return start;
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
    // The start is told once the clock knows where the file begins: its owner places the file by it.
    bool announce = false;
    if (m_fileWriter->status() == AssetWriter::Status::Unknown) {
        log(QStringLiteral("Starting file writer"));
        m_fileWriter->startWriting();
        m_didReceiveVideo = true;
        announce = true;
    }
    startSegmentWriterIfNeeded();
    if (m_fileWriter->status() == AssetWriter::Status::Failed) {
        if (announce)
            postStarted();
        const auto error = m_fileWriter->error();
        postFailed(error ? error->localizedDescription() : QString());
        return false;
    }
    if (m_fileWriter->status() != AssetWriter::Status::Writing) {
        if (announce)
            postStarted();
        return false;
    }

    m_lastPictureArrival = now();
    const double seconds = clockTime(RecordingClock::Kind::video, source, sample.arrival.value_or(now()));
    if (announce)
        postStarted();
    const MediaTime frame = m_timeline->frameDuration();
    const MediaTime reach = MediaTime::fromSeconds(seconds, frame.timescale()) + frame;
    if (reach > m_receivedVideoSpan)
        m_receivedVideoSpan = reach;
    {
        std::lock_guard lock(m_timingMutex);
        ++m_picturesSinceCheck;
    }
    auto picture = m_timeline->placePicture(seconds);
    if (!picture) {
        if (const auto target = m_delegate.lock())
            target->pictureDropped();
        return false;
    }
    const Repeats repeats = repeatLastPictureBefore(*picture);
    if (repeats == Repeats::written)
        picture = m_timeline->placePicture(seconds);
    if (const double shift = picture->time.seconds() - seconds; std::abs(shift) <= frame.seconds())
        m_slotShift = shift;
    // The decoder's own picture where there is one: the display's copy may be made at the preview's size.
    const bool useDecoded = sample.decoded != nullptr;
    // The live feed keeps the file's clock: the same slots, the same repeats.
    if (m_segmentWriter)
        m_segmentWriter->appendVideo(sample.image, picture->time, useDecoded ? sample.decoded : nullptr);
    // A second's key frame goes into the queue's reserve when the busy encoder's queue is full. Behind a refused
    // repeat this picture is refused too: written, it would leave the repeat's second without a key frame for good.
    bool taken = false;
    if (repeats != Repeats::refused) {
        if (picture->keyFrame)
            taken = useDecoded ? m_fileWriter->appendKeyVideo(sample.decoded, picture->time)
                               : m_fileWriter->appendKeyVideo(sample.image, picture->time);
        else
            taken = useDecoded ? m_fileWriter->appendVideo(sample.decoded, picture->time, false)
                               : m_fileWriter->appendVideo(sample.image, picture->time, false);
    }
    if (!taken) {
        // A full queue: the picture before stays on screen until the next one the encoder takes.
        if (m_fileWriter->status() == AssetWriter::Status::Writing)
            countRefusedPicture();
        // Still the newest picture: the one held to the stop, or through an absence. Not behind a refused repeat:
        // the repeats tried again hold the picture before the absence, not one from after it.
        if (repeats != Repeats::refused) {
            m_lastPicture = sample.image;
            m_lastDecoded = useDecoded ? sample.decoded : nullptr;
        }
        return false;
    }
    m_timeline->pictureWritten(*picture);
    m_lastVideoTime = picture->time;
    m_videoSourceTime = picture->time + frame;
    m_lastPicture = sample.image;
    m_lastDecoded = useDecoded ? sample.decoded : nullptr;
    return true;
}

void VideoWriter::pictureDroppedBeforeWriting()
{
    m_droppedBeforeWriting.fetch_add(1);
}

void VideoWriter::countRefusedPicture()
{
    ++m_refusedPictures;
    if (const auto target = m_delegate.lock())
        target->pictureRefused();
}

VideoWriter::Repeats VideoWriter::repeatLastPictureBefore(const RecordingTimeline::Picture& next, bool finishing)
{
    if (m_lastPicture.isNull())
        return Repeats::none;
    Repeats result = Repeats::none;
    for (const RecordingTimeline::Picture& repeat : m_timeline->repeatsBefore(next.slot)) {
        if (m_segmentWriter)
            m_segmentWriter->appendVideo(m_lastPicture, repeat.time, m_lastDecoded);
        // At the end the file is finished behind them anyway: they go in beyond the queue's depth.
        bool taken = false;
        if (finishing)
            taken = m_lastDecoded ? m_fileWriter->appendLastVideo(m_lastDecoded, repeat.time, true)
                                  : m_fileWriter->appendLastVideo(m_lastPicture, repeat.time, true);
        else
            taken = m_lastDecoded ? m_fileWriter->appendKeyVideo(m_lastDecoded, repeat.time)
                                  : m_fileWriter->appendKeyVideo(m_lastPicture, repeat.time);
        if (!taken) {
            // One refused (the reserve full too) ends the run: the next picture tries its second again first, as
            // a later second's repeat written now would leave this second without a key frame.
            if (m_fileWriter->status() == AssetWriter::Status::Writing)
                countRefusedPicture();
            return Repeats::refused;
        }
        m_timeline->pictureWritten(repeat);
        m_lastVideoTime = repeat.time;
        result = Repeats::written;
    }
    return result;
}

double VideoWriter::clockTime(RecordingClock::Kind kind, const MediaTime& source, double arrival)
{
    const std::optional<double> offsetBefore = m_clock.judgingFirstWindow() ? m_clock.pictureOffset() : std::nullopt;
    const double placed = m_clock.place(kind, source.seconds(), arrival);
    // A sample that arrives sooner after its source time than the first picture did, within the first window,
    // shows that the first came late (its delivery held up while the writer was made): the recording started that
    // much earlier on the host clock. Its start moves with the offset, so that the first pictures keep their
    // places against the ones after them, rather than those be dropped into the first one's slot.
    if (m_clockStart && offsetBefore) {
        if (const double moved = m_clock.pictureOffset().value_or(*offsetBefore) - *offsetBefore; moved < 0) {
            *m_clockStart += moved;
            m_publishedClockStart = *m_clockStart;
        }
    }
    if (!m_clockStart) {
        m_clockStart = placed;
        m_publishedClockStart = placed;
        bool startTimer = false;
        {
            std::lock_guard lock(m_timingMutex);
            m_realStartTime = placed;
            startTimer = !m_didSetUpTimer && m_hasTimer;
            m_didSetUpTimer = true;
        }
        if (startTimer)
            startFrameCheckTimer();
    }
    return placed - *m_clockStart;
}

void VideoWriter::endAt(double clockTime)
{
    m_endTime = clockTime;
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
    if (!m_clockStart)
        return false;
    const int frames = sample.frameCount();
    const double seconds = clockTime(RecordingClock::Kind::audio, source, now()) + m_slotShift;
    // On the recording clock, as the pictures of the live feed are.
    if (m_segmentWriter)
        m_segmentWriter->appendAudio(samples, MediaTime::fromSeconds(seconds, sample.sampleRate), sample.sampleRate);
    // Sound the busy encoder cannot take is not closed up: it becomes silence at its own time.
    if (!m_fileWriter->isReadyForMoreMediaData(false)) {
        m_timeline->soundRefused(seconds, frames, sample.sampleRate);
        return false;
    }
    const auto placed = m_timeline->placeSound(seconds, frames, sample.sampleRate);
    if (placed.dropped)
        return false;
    if (!m_fileWriter->appendAudio(samples, placed.time, placed.trim, sample.sampleRate)) {
        if (m_fileWriter->status() == AssetWriter::Status::Writing)
            m_timeline->soundRefused(seconds, frames, sample.sampleRate);
        return false;
    }
    m_timeline->soundWritten(placed, frames, sample.sampleRate);
    return true;
}

void VideoWriter::checkFrameRate()
{
    std::optional<std::int32_t> changed;
    {
        std::lock_guard lock(m_timingMutex);
        // A rate switched to 0 (a camera away) is still checked: its return switches the rate back.
        if (!m_timeScale || !m_originalTimeScaleRequested || *m_originalTimeScaleRequested < 1)
            return;
        // Pictures handed over per second since the last check; the first check only starts the count.
        const double at = now();
        const auto last = std::exchange(m_lastCheck, at);
        const std::int32_t pictures = std::exchange(m_picturesSinceCheck, 0);
        if (!last || at - *last < 0.5)
            return;
        const double received = std::round(pictures / (at - *last));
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
    // A writer's first measure is told even at the rate expected: the line may still read what the recording
    // before measured (a camera away at its stop).
    if (*m_timeScale - 1 <= average && average <= *m_timeScale)
        return std::exchange(m_rateTold, true) ? std::nullopt : std::optional<std::int32_t>(*m_timeScale);
    m_rateTold = true;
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
        constexpr int ticksPerCheck = 10;
        for (int tick = 0;; ++tick) {
            {
                const auto self = weak.lock();
                if (!self)
                    return;
                const bool check = tick % ticksPerCheck == 0;
                if (queue) {
                    queue([weak, check] {
                        const auto writer = weak.lock();
                        if (!writer)
                            return;
                        writer->holdLivePicture();
                        if (check)
                            writer->checkFrameRate();
                    });
                } else if (check) {
                    // The live feed changes only where the appends run: without a queue it is not held here.
                    self->checkFrameRate();
                }
            }
            std::unique_lock lock(state->mutex);
            if (state->wake.wait_for(
                    lock, std::chrono::milliseconds(1000 / ticksPerCheck), [&] { return state->stopped; }))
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
    if (!m_endTime || !m_clockStart || !m_timeline->hasFixedRate() || !m_lastVideoTime || m_lastPicture.isNull())
        return;
    const MediaTime frame = m_timeline->frameDuration();
    // The last frame starts one frame before the end. A camera away at the stop is held there as through an
    // absence in the middle: every angle of the recording ends at the stop.
    const std::int64_t lastSlot = m_timeline->slotEndingAt(*m_endTime - *m_clockStart);
    const MediaTime last = m_timeline->slotTime(lastSlot);
    const MediaTime shortBy = last - *m_lastVideoTime;
    if (shortBy <= MediaTime::zero())
        return;
    // Each second it reaches into gets its key frame, as every other second does.
    auto held = m_timeline->placePicture(last.seconds());
    if (!held)
        return;
    if (repeatLastPictureBefore(*held, true) == Repeats::written)
        held = m_timeline->placePicture(last.seconds());
    if (!held)
        return;
    // The encoder's queue may be full of the frames before the stop: the last one goes in beyond its depth, since
    // the file is finished behind it anyway.
    if (!(m_lastDecoded ? m_fileWriter->appendLastVideo(m_lastDecoded, last, held->keyFrame)
                        : m_fileWriter->appendLastVideo(m_lastPicture, last, held->keyFrame)))
        return;
    m_timeline->pictureWritten(*held);
    log(QStringLiteral("Holding the last frame to the stop: ") + secondsText(shortBy) + QStringLiteral(" s"));
    m_lastVideoTime = last;
    m_videoSourceTime = last + frame;
}

void VideoWriter::finish(std::function<void()> finished)
{
    // Told once both the file and the live feed's last part are written: the live writer's last cut comes back
    // through the lock queue, which the caller may let go of once told.
    auto left = std::make_shared<std::atomic<int>>(2);
    const std::function<void()> completion = [left, finished = std::move(finished)] {
        if (left->fetch_sub(1) == 1 && finished)
            finished();
    };
    finishSegmentWriterNow(completion);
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
    if (status == AssetWriter::Status::Writing) {
        holdLastPictureToTheEnd();
        if (!m_audioEnded && m_audioInputAdded) {
            if (const auto tail = m_timeline->soundTail(m_videoSourceTime.value_or(MediaTime::zero())))
                m_fileWriter->appendLastAudio(*tail);
        }
    }
    m_timeline->finish();
    if (m_refusedPictures > 0)
        log(QStringLiteral("Pictures refused by the busy encoder: %1").arg(m_refusedPictures), false);
    for (const QString& line : m_timeline->totals(m_droppedBeforeWriting.load()))
        log(line, false);
    if (status == AssetWriter::Status::Writing) {
        logInternal(QStringLiteral("Finish writing"), finishOrigin);
        m_fileWriter->finishWriting(completion);
    } else {
        logInternal(QStringLiteral("Callback without finish writing. Status %1").arg(int(status)), finishOrigin);
        completion();
    }
    m_firstAudioSourceTime.reset();
    m_firstVideoSourceTime.reset();
}
