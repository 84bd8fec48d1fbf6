// The recording half of the capture engine: arming a file, the wait for sound, the writer's creation and feed on
// the lock queue, the capture clock, the file-duration check and the end of a recording.

#include "capture/CameraEngine.h"

#include "capture/CaptureDevice.h"
#include "capture/SystemVitals.h"
#include "capture/USBDeviceHelper.h"
#include "capture/USBDeviceLock.h"
#include "capture/VideoWriter.h"
#include "media/CaptureInputDevice.h"
#include "media/MediaAsset.h"
#include "platform/Dispatch.h"
#include "services/Logging.h"
#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"

#include <QDir>
#include <QFileInfo>
#include <QTimer>

#include <cmath>
#include <utility>

namespace {

// The rates a recording keeps; any other is recorded at 44.1 kHz.
double recordedSampleRate(int rate)
{
    // For example 48000 stays 48000, while 96000 or 22050 becomes 44100.
    return rate == 24000 || rate == 32000 || rate == 44100 || rate == 48000 ? rate : 44100;
}

} // namespace

void CameraEngine::setMediaClock(std::function<double()> clock)
{
    std::lock_guard lock(m_mutex);
    m_clock = std::move(clock);
}

// Copies the clock under the mutex and calls it after the release, so a clock that itself asks the
// engine for something does not run into the held mutex.
double CameraEngine::mediaTime() const
{
    std::function<double()> clock;
    {
        std::lock_guard lock(m_mutex);
        clock = m_clock;
    }
    if (clock)
        return clock();
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

MediaTime CameraEngine::captureDuration() const
{
    std::lock_guard lock(m_mutex);
    return m_captureDuration;
}

std::optional<double> CameraEngine::fileDuration() const
{
    std::lock_guard lock(m_mutex);
    return m_fileDuration;
}

std::optional<double> CameraEngine::finishedDuration(const QString& path) const
{
    std::lock_guard lock(m_mutex);
    if (!m_finishedDuration || m_finishedDuration->first != path)
        return std::nullopt;
    return m_finishedDuration->second;
}

// Stores the clock's reading and, once the file has been measured, tells the timeline how far the
// file is from it. The message reads both values again on the main thread, so it sends the newest:
// 12.5 s of file against a clock of 13 s gives -0.5.
void CameraEngine::setCaptureDuration(const MediaTime& duration)
{
    std::optional<double> file;
    {
        std::lock_guard lock(m_mutex);
        m_captureDuration = duration;
        file = m_fileDuration;
    }
    if (!file)
        return;
    runOnMain([weak = weak_from_this()] {
        const auto engine = weak.lock();
        if (!engine)
            return;
        const auto target = engine->timelineDelegate();
        const auto file = engine->fileDuration();
        if (target && file)
            target->cameraEngineFileTimeOffset(*engine, *file - engine->captureDuration().seconds());
    });
}

// Checks that the path can be recorded to and then makes it the engine's file. `m_filePath` is set
// last, so a refused path leaves the previous value alone. A fake capture succeeds without
// touching the disk or `m_filePath`.
bool CameraEngine::prepareRecordingURL(const QString& path)
{
    if (fakeCapture.load())
        return true;
    const QString folder = QFileInfo(path).absolutePath();
    if (!QFileInfo(folder).isDir() && !QDir().mkpath(folder)) {
        report(CameraEngineError::unableToCreateVideoFolder,
            QStringLiteral("The folder %1 could not be created").arg(QDir::toNativeSeparators(folder)), true);
        return false;
    }
    if (QFileInfo::exists(path)) {
        report(CameraEngineError::unableToCreateVideoFolder, std::nullopt, true);
        return false;
    }
    std::lock_guard lock(m_mutex);
    m_filePath = path;
    return true;
}

// Arms a recording but creates no writer: that happens on the lock queue with the first usable
// sample, in startRecording. When a recording already runs or the path is refused, nothing is
// reset and `completion` is not called.
void CameraEngine::prepareRecording(const QString& path, std::function<void()> completion)
{
    if (isCapturing.load() || !prepareRecordingURL(path))
        return;
    hasError = false;
    droppedFrames = 0;
    m_queueDropping = false;
    // Marks timers of earlier recordings as stale: an audio wait begun under number 4 does nothing
    // once the number is 5.
    ++m_recordingGeneration;
    m_captureClockRequested = false;
    m_captureTimer.reset();
    {
        std::lock_guard lock(m_mutex);
        m_fileDuration.reset();
        // Sound given up on in the last recording is expected again.
        if (m_droppedAudioOutputSettings)
            m_audioOutputSettings = std::exchange(m_droppedAudioOutputSettings, std::nullopt);
    }
    m_captureStartTime = mediaTime();
    setCaptureDuration(MediaTime::zero());
    if (const auto target = delegate())
        target->cameraEngineDidUpdateCaptureDuration(*this, MediaTime::zero());
    // Set after the resets above, because from this point a sample on the lock queue may create
    // the writer and must find fresh flags and sound settings.
    isCapturing = true;
    if (fakeCapture.load()) {
        runOnMain([weak = weak_from_this()] {
            if (const auto engine = weak.lock())
                engine->startFakeRecording();
        });
    } else {
        startFileDurationCheck();
        SystemVitals::shared().appendCaptureFile(path);
    }
    if (completion)
        runOnMain(std::move(completion));
}

void CameraEngine::startFakeRecording()
{
    if (const auto target = delegate())
        target->cameraEngineDidStartRecording(*this, std::nullopt);
    startCaptureTimer();
}

// Shows a picture to the delegate and, when a file is armed, hands it to the lock queue with its
// arrival time. The preview comes first and does not depend on the recording: it goes on without a
// file and after a writer error.
void CameraEngine::processVideo(const CaptureVideoSample& sample)
{
    if (const auto target = delegate())
        target->cameraEngineDidOutputVideoSample(*this, sample);
    if (!filePath() || hasError.load())
        return;
    // The recording clock counts from the arrival of the first written frame, not from when the lock queue or the
    // main thread get to it: frames that wait behind the writer's creation are in the file all the same.
    const double arrived = mediaTime();
    CaptureVideoSample arrivedSample = sample;
    arrivedSample.arrival = arrived;
    // A burst its source held back is the start of a camera's return, not the writer's lateness: it is neither
    // dropped nor counted against the bound below (the source bounds its hold).
    if (sample.heldBack) {
        m_lockQueue.async([this, arrivedSample, arrived] { recordVideoSample(arrivedSample, arrived); });
        return;
    }
    // Once the file is written, a lock queue a second behind drops the picture (counted) rather than queue it
    // into lateness: the pictures behind the writer's creation still wait for it.
    const int limit = queuedPictureLimit();
    const int queued = m_queuedPictures.load();
    // With a limit of 30, dropping starts at 30 waiting pictures. At 29 a picture is taken again,
    // but the flag is cleared only at 15 or fewer, so a queue hovering near the limit writes one
    // log line, not one per dropped picture.
    if (queued >= limit && videoWriter()) {
        if (!m_queueDropping.exchange(true))
            logMessage(
                QStringLiteral("The writer is %1 pictures behind the camera: dropping pictures to keep the clock")
                    .arg(queued));
        networkFrameDropped();
        return;
    }
    if (queued <= limit / 2)
        m_queueDropping = false;
    // Counted here and uncounted as the work begins, so the number is of pictures still waiting,
    // without the one being written.
    ++m_queuedPictures;
    m_lockQueue.async([this, arrivedSample, arrived] {
        --m_queuedPictures;
        recordVideoSample(arrivedSample, arrived);
    });
}

// Runs on the lock queue. With sound expected, a picture does not create the writer but starts the
// wait, once; the first sound sample or audioWaitExpired ends it. Without sound, the first picture
// creates the writer and is itself written.
void CameraEngine::recordVideoSample(const CaptureVideoSample& sample, double arrived)
{
    auto writer = videoWriter();
    if (!writer && !hasError.load() && isCapturing.load()) {
        if (audioOutputSettings()) {
            if (!audioTimeoutSet.exchange(true)) {
                const int generation = m_recordingGeneration.load();
                // A QTimer needs a thread with a running Qt event loop, which the lock queue need
                // not have, so the wait is set up on the main thread.
                runOnMain([weak = weak_from_this(), generation] {
                    QTimer::singleShot(audioWait, [weak, generation] {
                        const auto engine = weak.lock();
                        if (engine && engine->m_recordingGeneration.load() == generation)
                            engine->audioWaitExpired();
                    });
                });
            }
        } else {
            startRecording(nullptr);
            writer = videoWriter();
        }
    }
    // Frames that come while the engine waits for sound are not recorded. Frames that arrived before the stop
    // are: the writer leaves only with the stop's turn on this queue, after them.
    if (!writer || hasError.load())
        return;
    // The request flag is needed besides the zero duration: several pictures can be written before
    // the main thread starts the clock, and each would otherwise start it again from its own
    // arrival.
    if (writer->appendVideoSample(sample) && isCapturing.load() && captureDuration() == MediaTime::zero()
        && !m_captureClockRequested.exchange(true)) {
        runOnMain([weak = weak_from_this(), arrived] {
            if (const auto engine = weak.lock(); engine && engine->isCapturing.load())
                engine->startCaptureTimer(arrived);
        });
    }
}

// Gives up on sound if none has come. Moving the settings aside makes the next picture take the
// branch without sound in recordVideoSample, and prepareRecording puts them back for the next
// recording.
void CameraEngine::audioWaitExpired()
{
    bool expired = false;
    {
        std::lock_guard lock(m_mutex);
        if (audioTimeoutSet.load() && !m_videoWriter && m_audioOutputSettings) {
            m_droppedAudioOutputSettings = std::exchange(m_audioOutputSettings, std::nullopt);
            expired = true;
        }
    }
    if (expired) {
        logSystem(QStringLiteral("Starting capture without audio, no audio samples came in."),
            QStringLiteral("processVideo(sampleBuffer:)"));
        report(CameraEngineError::noAudioSamplesCameIn, std::nullopt, false);
    }
    audioTimeoutSet = false;
}

void CameraEngine::appendAudioSample(const CaptureAudioSample& sample)
{
    if (!filePath() || hasError.load())
        return;
    // Waits until the sample is handled, which is why a reference is enough here; processVideo
    // returns at once and queues a copy.
    m_lockQueue.sync([this, &sample] { recordAudioSample(sample); });
}

// The first sound sample creates the writer, so the file can take its sample rate from it. Unlike
// pictures that arrived before the stop, sound whose turn comes after it is left out:
// `isCapturing` is tested again before the append.
void CameraEngine::recordAudioSample(const CaptureAudioSample& sample)
{
    if (!videoWriter() && !hasError.load() && isCapturing.load())
        startRecording(&sample);
    const auto writer = videoWriter();
    if (isCapturing.load() && writer && !hasError.load())
        writer->appendAudioSample(sample);
}

// Creates the writer, publishes it and writes the head of the recording log. `audio` is the sample
// that caused the start, or null when a picture did; null or a rate of 0 leaves the stored sample
// rate unchanged.
void CameraEngine::startRecording(const CaptureAudioSample* audio)
{
    const auto path = filePath();
    if (!path)
        return;
    std::optional<AudioWriterSettings> audioSettings;
    VideoWriterSettings videoSettings;
    std::optional<double> rate;
    {
        std::lock_guard lock(m_mutex);
        if (m_audioOutputSettings && audio && audio->sampleRate > 0)
            m_audioOutputSettings->sampleRate = recordedSampleRate(audio->sampleRate);
        audioSettings = m_audioOutputSettings;
        videoSettings = m_videoOutputSettings;
        rate = m_frameRate;
    }
    VideoWriter::Options options;
    options.startSegmentWriter = startSegmentWriter.load();
    {
        std::lock_guard lock(m_mutex);
        options.liveOutput = { m_remoteOutput, m_remoteOutputCodec };
    }
    // The writer's callbacks hold the engine weakly, since the engine holds the writer and strong
    // references would keep both alive. Once the engine is gone, the clock reads 0 and work for
    // the queue is dropped.
    options.clock = [weak = weak_from_this()] {
        const auto engine = weak.lock();
        return engine ? engine->mediaTime() : 0.0;
    };
    options.lockQueue = [weak = weak_from_this()](std::function<void()> work) {
        if (const auto engine = weak.lock())
            engine->m_lockQueue.async(std::move(work));
    };
    const auto writer = VideoWriter::create(*path, rate, videoSettings, audioSettings,
        std::weak_ptr<VideoWriterDelegate>(std::static_pointer_cast<VideoWriterDelegate>(shared_from_this())),
        std::move(options));
    if (const auto& error = writer->creationError()) {
        // Nothing is recorded until the next recording; there is no file to finish.
        writerFailed(*error);
        return;
    }
    // From here the sample methods find the writer. After a failed creation this line is not
    // reached, and `hasError` keeps later samples from trying again.
    setVideoWriter(writer);

    if (const auto video = videoDevice()) {
        // Other programs cannot change the camera's format while it records; a refused lock does not stop the
        // recording.
        if (video->type == CaptureDeviceType::AVFoundation && video->deviceAV) {
            if (const auto node = USBDeviceLock::usbVideoNode(video->deviceAV->description())) {
                m_usbLock = USBDeviceLock::lock(*node);
                writer->writeLogLine(m_usbLock ? QStringLiteral("Successfully locked the USB device!")
                                               : QStringLiteral("Unable to get the lock for the device!"),
                    true);
            }
        }
        writer->writeLogLine(QStringLiteral("Capture Device Video: ") + video->name, false);
        writer->writeLogLine(
            QStringLiteral("Capture Device Video Format: ") + video->warningText().value_or(QStringLiteral("Unknown")),
            false);
        if (video->type == CaptureDeviceType::AVFoundation && video->deviceAV) {
            const auto usb = USBDeviceHelper::parseDeviceIDs(video->uniqueID(), video->name);
            writer->writeLogLine(QStringLiteral("Capture Device USB Fast Enough: ")
                    + (!usb || usb->isFastEnough ? QStringLiteral("true") : QStringLiteral("false")),
                false);
        }
    }
    if (const auto audioDevice = this->audioDevice())
        writer->writeLogLine(QStringLiteral("Capture Device Audio: ") + audioDevice->name, false);
    writer->writeLogLine(QString(), false);
}

// Starts the recording clock. If the first written picture arrived at 100.0 and this runs at
// 100.3, the first tick already shows 0.3 s; without `from`, counting starts now.
void CameraEngine::startCaptureTimer(std::optional<double> from)
{
    m_captureStartTime = from.value_or(mediaTime());
    setCaptureDuration(MediaTime::zero());
    m_captureTimer = std::make_unique<QTimer>();
    m_captureTimer->setTimerType(Qt::PreciseTimer);
    m_captureTimer->setInterval(captureClockInterval);
    const auto tick = [weak = weak_from_this()] {
        const auto engine = weak.lock();
        if (!engine)
            return;
        // Measured from the start on each tick rather than added up, so late or missed timeouts
        // cause no drift.
        const auto duration
            = MediaTime::fromSeconds(engine->mediaTime() - engine->m_captureStartTime, captureDurationTimescale);
        engine->setCaptureDuration(duration);
        if (const auto target = engine->delegate())
            target->cameraEngineDidUpdateCaptureDuration(*engine, duration);
    };
    QObject::connect(m_captureTimer.get(), &QTimer::timeout, tick);
    m_captureTimer->start();
    tick();
}

// Measures once a second, and only if the preference asks for it; otherwise `m_fileDuration` stays
// empty and setCaptureDuration sends no offset.
void CameraEngine::startFileDurationCheck()
{
    if (m_checkTimer
        || !Preferences::getBool(QString::fromLatin1(PreferenceIdentifier::Capture::showCaptureProgress), false))
        return;
    m_checkTimer = std::make_unique<QTimer>();
    m_checkTimer->setInterval(std::chrono::seconds(1));
    QObject::connect(m_checkTimer.get(), &QTimer::timeout, [weak = weak_from_this()] {
        if (const auto engine = weak.lock())
            engine->checkFileDuration();
    });
    m_checkTimer->start();
}

void CameraEngine::checkFileDuration()
{
    const auto path = filePath();
    // One load at a time: a load that takes longer than a second makes the next checks return here
    // instead of piling up.
    if (!path || m_lockCheckFileDuration)
        return;
    m_lockCheckFileDuration = true;
    MediaAsset::loadAsync(*path, [weak = weak_from_this()](MediaAsset::Result asset) {
        const auto engine = weak.lock();
        if (!engine)
            return;
        // Cleared before the result is judged, so a file that cannot be read yet does not end the
        // checks; the last good duration then stays.
        engine->m_lockCheckFileDuration = false;
        if (!asset.hasValue() || !(*asset)->duration().isNumeric())
            return;
        {
            std::lock_guard lock(engine->m_mutex);
            engine->m_fileDuration = (*asset)->duration().seconds();
        }
        if (const auto target = engine->timelineDelegate())
            target->cameraEngineFileTimeOffset(
                *engine, (*asset)->duration().seconds() - engine->captureDuration().seconds());
    });
}

// Ends the recording in two parts: flags, clock and timers at once on the calling thread, the file
// later on the lock queue. When no recording runs, it does nothing and does not call `completion`.
void CameraEngine::stopRecording(std::function<void()> completion)
{
    if (!isCapturing.load())
        return;
    audioTimeoutSet = false;
    // Cleared early so that samples still queued cannot create a writer for a recording that has
    // ended.
    isCapturing = false;
    // The clock's last reading is the stop itself, not its last tick.
    if (m_captureTimer) {
        const auto duration = MediaTime::fromSeconds(mediaTime() - m_captureStartTime, captureDurationTimescale);
        if (const auto target = delegate())
            target->cameraEngineDidUpdateCaptureDuration(*this, duration);
    }
    m_captureTimer.reset();
    m_captureClockRequested = false;
    m_captureStartTime = mediaTime();
    setCaptureDuration(MediaTime::zero());
    m_checkTimer.reset();
    if (const auto target = timelineDelegate())
        target->cameraEngineFileTimeOffset(*this, std::nullopt);

    if (fakeCapture.load()) {
        runOnMain([weak = weak_from_this(), completion = std::move(completion)] {
            if (const auto engine = weak.lock())
                engine->logInternalLine(QStringLiteral("Recording finished"));
            else
                logInternal(QStringLiteral("CameraEngine"), QStringLiteral("Recording finished"));
            if (completion)
                completion();
        });
        return;
    }
    // The writer finishes on the lock queue, after the samples queued before the stop.
    m_lockQueue.async([weak = weak_from_this(), path = filePath(), stoppedAt = mediaTime(),
                          completion = std::move(completion)]() mutable {
        // The path and the stop time were captured at the call, so a recording prepared before
        // this turn cannot change them.
        const auto engine = weak.lock();
        if (!engine)
            return;
        // Before any sample of a recording prepared next: that one gets a writer of its own.
        std::shared_ptr<CameraEngineRecordingWriter> writer;
        {
            std::lock_guard lock(engine->m_mutex);
            writer = std::exchange(engine->m_videoWriter, nullptr);
        }
        if (std::exchange(engine->m_usbLock, nullptr) && writer)
            writer->writeLogLine(QStringLiteral("Successfully unlocked the USB device!"), true);
        // Either no sample led to a writer or its creation failed. recordingFinished then gets
        // null and reports an armed path as discarded.
        if (!writer) {
            engine->recordingFinished(path, nullptr, std::move(completion));
            return;
        }
        writer->endAt(stoppedAt);
        writer->finish([weak, path, writer, completion = std::move(completion)]() mutable {
            if (const auto engine = weak.lock())
                engine->recordingFinished(path, writer, std::move(completion));
        });
    });
}

void CameraEngine::recordingFinished(const std::optional<QString>& path,
    const std::shared_ptr<CameraEngineRecordingWriter>& writer, std::function<void()> completion)
{
    logInternalLine(QStringLiteral("Recording finished"));
    {
        // A recording prepared meanwhile keeps its own file.
        std::lock_guard lock(m_mutex);
        // If a.mp4 finishes after b.mp4 was prepared, `m_filePath` is already b.mp4 and must stay,
        // or the new recording's samples would be turned away.
        if (m_filePath == path)
            m_filePath.reset();
        if (const auto written = writer ? writer->writtenDuration() : std::nullopt; path && written)
            m_finishedDuration = std::pair(*path, *written);
    }
    if (path) {
        SystemVitals::shared().removeCaptureFile(*path);
        if (!writer || !writer->didComplete()) {
            runOnMain([weak = weak_from_this(), path = *path] {
                if (const auto engine = weak.lock()) {
                    if (const auto target = engine->delegate())
                        target->cameraEngineDidDiscardRecording(*engine, path);
                }
            });
        }
    }
    if (completion)
        runOnMain(std::move(completion));
}

void CameraEngine::writerStarted(const QString& path)
{
    if (const auto target = delegate())
        target->cameraEngineDidStartRecording(*this, path);
}

// The first error wins: the exchange silences later ones until prepareRecording clears the flag,
// and the sample methods stop recording while it is set.
void CameraEngine::writerFailed(const QString& error)
{
    if (hasError.exchange(true))
        return;
    runOnMain([weak = weak_from_this(), error] {
        if (const auto engine = weak.lock())
            engine->report(CameraEngineError::videoWriter, error, true);
    });
}

void CameraEngine::frameRateChanged(std::int32_t rate)
{
    receivedFrameRate(rate);
}

void CameraEngine::liveFeedFailed(const QString& error)
{
    // Only the feed stops: the recording goes on, so this is an issue, not the engine's error. The project may
    // turn the feed on again.
    startSegmentWriter = false;
    runOnMain([weak = weak_from_this(), error] {
        if (const auto engine = weak.lock())
            engine->report(CameraEngineError::videoWriter, error, false);
    });
}

void CameraEngine::segmentationDataCreated(const std::shared_ptr<fMP4SegmentationData>& store, const QString& path)
{
    runOnMain([weak = weak_from_this(), store, path] {
        const auto engine = weak.lock();
        if (!engine)
            return;
        if (const auto target = engine->delegate())
            target->cameraEngineDidCreateSegmentationData(*engine, store, path);
    });
}

// The exchange makes a repeated call do nothing. Without a writer only the flag is kept, and
// startRecording passes it on to the next writer.
void CameraEngine::startLiveFeed()
{
    if (startSegmentWriter.exchange(true))
        return;
    LiveOutputPreset preset;
    {
        std::lock_guard lock(m_mutex);
        preset = { m_remoteOutput, m_remoteOutputCodec };
    }
    if (const auto writer = videoWriter())
        writer->configureSegmentWriter(preset);
}

void CameraEngine::stopLiveFeed()
{
    if (!startSegmentWriter.exchange(false))
        return;
    if (const auto writer = videoWriter())
        writer->finishSegmentWriter();
}

// Marks the device only when the measured rate is unexpected. With 25 expected, 25 clears the
// mark; 30 sets it, then clears it again if the device's own rate is 30; 12 stays as the mark.
// Fractions are cut before comparing, so 29.97 counts as 29.
void CameraEngine::receivedFrameRate(std::int32_t rate)
{
    m_measuredFrameRate = rate;
    if (const auto video = videoDevice()) {
        const auto expected = frameRate();
        if (expected && std::int32_t(*expected) == rate) {
            video->setReceivedFrameRate(std::nullopt);
        } else {
            video->setReceivedFrameRate(rate);
            if (const auto deviceRate = video->frameRate(); deviceRate && std::int32_t(*deviceRate) == rate)
                video->setReceivedFrameRate(std::nullopt);
        }
    }
    runOnMain([weak = weak_from_this()] {
        if (const auto engine = weak.lock()) {
            if (const auto target = engine->delegate())
                target->cameraEngineDidChangeFrameRate(*engine);
        }
    });
}

void CameraEngine::networkFrameDropped()
{
    // Drops count only while a writer exists: in preview, or while the engine waits for sound, no
    // picture is lost to a file.
    if (!videoWriter())
        return;
    const std::int32_t dropped = droppedFrames.fetch_add(1) + 1;
    if (const auto target = delegate())
        target->cameraEngineDroppedFrames(*this, dropped);
}

void CameraEngine::pictureRefused()
{
    // A picture the busy encoder refused is as lost as one the reader dropped: the analyst sees the count grow
    // while it lasts.
    networkFrameDropped();
}

// Goes to the internal log at once and to the recording's log from the main thread, if there is a
// writer by then.
void CameraEngine::logMessage(const QString& message)
{
    logInternalLine(message);
    runOnMain([weak = weak_from_this(), message] {
        if (const auto engine = weak.lock()) {
            if (const auto writer = engine->videoWriter())
                writer->writeLogLine(message, true);
        }
    });
}
