/*
 * Takes one recording from preparation, through the making of its writer, to a finished or
 * discarded file. Its state is a const RecordingLife that change() replaces under a mutex, while
 * other code reads a snapshot through life() and decides from that copy. Pictures and sound are
 * offered from outside and handled on the lock queue, where the first suitable sample makes the
 * writer, later ones are appended, and a stop finishes the file behind them. Timers and most
 * reports run on the main thread. Posted work holds the engine weakly, and mostly does nothing
 * once the engine is gone.
 */
#include "capture/CameraRecorder.h"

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

#include <algorithm>
#include <cmath>

namespace {

// The rates a recording keeps; any other is recorded at 44.1 kHz.
double recordedSampleRate(int rate)
{
    // An incoming 48000 stays 48000, while 96000 or 22050 becomes 44100.
    return rate == 24000 || rate == 32000 || rate == 44100 || rate == 48000 ? rate : 44100;
}

} // namespace

// m_life is never null: it starts as a default life, and change() only swaps in newly made ones.
// Callers therefore use life() without a null check.
CameraRecorder::CameraRecorder(CameraEngine& engine, const VideoWriterSettings& videoOutputSettings,
    const std::optional<AudioWriterSettings>& audioOutputSettings)
    : m_engine(engine)
    , m_life(std::make_shared<const RecordingLife>())
    , m_videoOutputSettings(videoOutputSettings)
    , m_audioOutputSettings(audioOutputSettings)
    , m_lockQueue(CameraEngine::lockQueueLabel)
{
}

CameraRecorder::~CameraRecorder() = default;

std::shared_ptr<const RecordingLife> CameraRecorder::life() const
{
    // Only the pointer is copied under the lock. The snapshot stays valid and unchanged after
    // another thread moves the recording on, so two calls in one decision could see two different
    // states.
    std::lock_guard lock(m_lifeMutex);
    return m_life;
}

// Makes one step of the recording's state. The step is worked out from the newest life while the
// mutex is held, so two threads cannot both build on the same old one. A step that returns nullopt
// is refused and leaves the life as it was; callers use the false result to skip the work that
// belongs to the step. Keep next short, and do not call life() or change() from it.
bool CameraRecorder::change(const std::function<std::optional<RecordingLife>(const RecordingLife&)>& next,
    std::shared_ptr<const RecordingLife>* after)
{
    std::lock_guard lock(m_lifeMutex);
    auto changed = next(*m_life);
    if (changed)
        m_life = std::make_shared<const RecordingLife>(std::move(*changed));
    // Filled in for a refused step too, and under the same lock, so the caller gets exactly the
    // life this call left behind and not a later one.
    if (after)
        *after = m_life;
    return changed.has_value();
}

// Posts work that may use a bare this. The engine is locked for as long as the work runs, and the
// work is dropped if the engine is gone, which relies on the recorder living as long as its
// engine. Completions go through runOnMain directly where they must be called even without an
// engine.
void CameraRecorder::onMain(std::function<void()> work) const
{
    runOnMain([weak = m_engine.weak_from_this(), work = std::move(work)] {
        if (const auto engine = weak.lock())
            work();
    });
}

VideoWriterSettings CameraRecorder::videoOutputSettings() const
{
    std::lock_guard lock(m_mutex);
    return m_videoOutputSettings;
}

// An empty result means no sound is expected, and recordPicture() then makes the writer without
// waiting for any.
std::optional<AudioWriterSettings> CameraRecorder::audioOutputSettings() const
{
    std::lock_guard lock(m_mutex);
    return m_audioOutputSettings;
}

void CameraRecorder::setAudioChannels(int channels)
{
    std::lock_guard lock(m_mutex);
    // Without audio settings the call has no effect; it does not turn sound on.
    if (m_audioOutputSettings)
        m_audioOutputSettings->channels = channels;
}

void CameraRecorder::setMediaClock(std::function<double()> clock)
{
    std::lock_guard lock(m_mutex);
    m_clock = std::move(clock);
}

double CameraRecorder::mediaTime() const
{
    // The clock is copied out and called with the mutex released, so a slow clock, or one that
    // calls back into the recorder, does not hold up the other users of m_mutex.
    std::function<double()> clock;
    {
        std::lock_guard lock(m_mutex);
        clock = m_clock;
    }
    if (clock)
        return clock();
    // The steady clock has an arbitrary zero, so only differences between two readings mean
    // anything. Both readings must come from the same clock, so the clock should not be replaced
    // during a recording.
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

MediaTime CameraRecorder::captureDuration() const
{
    std::lock_guard lock(m_mutex);
    return m_captureDuration;
}

std::optional<double> CameraRecorder::fileDuration() const
{
    std::lock_guard lock(m_mutex);
    return m_fileDuration;
}

// Only the last finished recording that gave a duration is remembered. The path is compared so
// that its length is not taken for another file's.
std::optional<double> CameraRecorder::finishedDuration(const QString& path) const
{
    std::lock_guard lock(m_mutex);
    if (!m_finishedDuration || m_finishedDuration->first != path)
        return std::nullopt;
    return m_finishedDuration->second;
}

std::optional<double> CameraRecorder::recordingClockStart(const QString& path) const
{
    // While the file is being written its writer answers, even if it has no start yet. After the
    // stop the answer comes from the pair that recordingFinished() stored.
    const auto life = this->life();
    if (life->writer && life->file == path)
        return life->writer->clockStart();
    std::lock_guard lock(m_mutex);
    if (!m_finishedClockStart || m_finishedClockStart->first != path)
        return std::nullopt;
    return m_finishedClockStart->second;
}

MediaTime CameraRecorder::captureClockReading() const
{
    // Time is counted from the writer's own clock start once there is one, and from
    // m_captureStartTime until then. With an origin of 100.0 and a clock at 112.5 the reading is
    // 12.5 seconds.
    const auto writer = life()->writer;
    const double origin = writer ? writer->clockStart().value_or(m_captureStartTime) : m_captureStartTime;
    return MediaTime::fromSeconds(mediaTime() - origin, CameraEngine::captureDurationTimescale);
}

// Stores the duration and, once the file's length is known, posts the difference to the timeline
// delegate. The local copy of the file duration only decides whether to post; the posted work
// reads both values again, so it reports the newest pair. A file of 58 s against a clock at 60 s
// gives an offset of -2.
void CameraRecorder::setCaptureDuration(const MediaTime& duration)
{
    std::optional<double> file;
    {
        std::lock_guard lock(m_mutex);
        m_captureDuration = duration;
        file = m_fileDuration;
    }
    if (!file)
        return;
    onMain([this] {
        const auto target = m_engine.timelineDelegate();
        const auto file = fileDuration();
        if (target && file)
            target->cameraEngineFileTimeOffset(m_engine, *file - captureDuration().seconds());
    });
}

// The limit is about one second of pictures, taken from the measured rate, else the engine's rate,
// else a default. A measured rate of zero counts as not known yet. A rate of 29.97 is rounded up
// to 30 and then held between the minimum and the maximum.
int CameraRecorder::queuedPictureLimit() const
{
    double rate = m_measuredFrameRate.load();
    if (rate <= 0)
        rate = m_engine.frameRate().value_or(CameraEngine::defaultQueuedPictures);
    return std::clamp(
        int(std::ceil(rate)), CameraEngine::minimumQueuedPictures, CameraEngine::maximumQueuedPictures);
}

// Makes sure the folder exists and the file does not. An existing file is never overwritten: the
// recording is refused and the error reported. A fake capture writes no file, so nothing is
// checked.
bool CameraRecorder::prepareRecordingURL(const QString& path)
{
    if (m_engine.isFakeCapture())
        return true;
    const QString folder = QFileInfo(path).absolutePath();
    if (!QFileInfo(folder).isDir() && !QDir().mkpath(folder)) {
        m_engine.report(CameraEngineError::unableToCreateVideoFolder,
            QStringLiteral("The folder %1 could not be created").arg(QDir::toNativeSeparators(folder)), true);
        return false;
    }
    if (QFileInfo::exists(path)) {
        m_engine.report(CameraEngineError::unableToCreateVideoFolder, std::nullopt, true);
        return false;
    }
    return true;
}

// Resets what the last recording left behind and arms a new life; the writer itself is made later,
// by the first samples. If a recording is running, the path is refused or the life cannot be
// armed, the method returns without calling completion.
void CameraRecorder::prepareRecording(const QString& path, std::function<void()> completion)
{
    if (life()->isCapturing() || !prepareRecordingURL(path))
        return;
    // The resets come before the life is armed, because samples may be taken from that moment on
    // and their losses must count towards the new recording.
    m_droppedFrames = 0;
    m_refusedPictures = 0;
    m_queueDropping = false;
    m_captureTimer.reset();
    {
        std::lock_guard lock(m_mutex);
        // With no file duration, setCaptureDuration() posts no timeline offset, so the old file's
        // length is not compared with the new clock.
        m_fileDuration.reset();
        // Sound given up on in the last recording is expected again.
        if (m_droppedAudioOutputSettings)
            m_audioOutputSettings = std::exchange(m_droppedAudioOutputSettings, std::nullopt);
    }
    m_captureStartTime = mediaTime();
    setCaptureDuration(MediaTime::zero());
    if (const auto target = m_engine.delegate())
        target->cameraEngineDidUpdateCaptureDuration(m_engine, MediaTime::zero());
    // A recording without video has no file.
    const auto file = m_engine.isFakeCapture() ? std::nullopt : std::optional(path);
    // This step decides. The check at the top is only an early exit, and the state may have
    // changed since.
    if (!change([&](const RecordingLife& life) { return life.armed(file); }))
        return;
    if (m_engine.isFakeCapture()) {
        // A fake capture starts its clock at once, where a real one waits for its first written
        // frame.
        onMain([this] { startFakeRecording(); });
    } else {
        startFileDurationCheck();
        // The path stays registered until recordingFinished() removes it.
        SystemVitals::shared().appendCaptureFile(path);
    }
    if (completion)
        runOnMain(std::move(completion));
}

void CameraRecorder::setVideoWriter(std::shared_ptr<CameraEngineRecordingWriter> writer)
{
    change([&](const RecordingLife& life) { return std::optional(life.withWriter(std::move(writer))); });
}

void CameraRecorder::startFakeRecording()
{
    if (const auto target = m_engine.delegate())
        target->cameraEngineDidStartRecording(m_engine, std::nullopt);
    startCaptureTimer();
}

// Decides on the calling thread whether a picture is taken, then queues it without waiting for the
// writer. A refused or dropped picture never reaches the lock queue.
void CameraRecorder::offerPicture(const CaptureVideoSample& sample)
{
    // The one reading of the life this picture is decided by on this thread.
    const auto life = this->life();
    if (!life->takesSamples())
        return;
    // The recording clock counts from the arrival of the first written frame, not from when the lock queue or the
    // main thread get to it: frames that wait behind the writer's creation are in the file all the same.
    const double arrived = mediaTime();
    CaptureVideoSample arrivedSample = sample;
    arrivedSample.arrival = arrived;
    // A burst its source held back is the start of a camera's return, not the writer's lateness: it is neither
    // dropped nor counted against the bound below (the source bounds its hold).
    if (sample.heldBack) {
        // These pictures bypass m_queuedPictures altogether, so a long burst cannot cause the live
        // pictures behind it to be dropped.
        m_lockQueue.async([this, arrivedSample, arrived] { recordPicture(arrivedSample, arrived); });
        return;
    }
    // Once the file is written, a lock queue a second behind drops the picture (counted) rather than queue it
    // into lateness: the pictures behind the writer's creation still wait for it.
    const int limit = queuedPictureLimit();
    const int queued = m_queuedPictures.load();
    if (queued >= limit && life->writer) {
        // The exchange logs once for each stretch of dropping. With a limit of 30, dropping starts
        // at 30 waiting pictures and the flag clears only at 15 or fewer, so a queue that hovers
        // around the limit does not fill the log.
        if (!m_queueDropping.exchange(true))
            m_engine.logMessage(
                QStringLiteral("The writer is %1 pictures behind the camera: dropping pictures to keep the clock")
                    .arg(queued));
        pictureLost(Loss::droppedBeforeWriting);
        return;
    }
    if (queued <= limit / 2)
        m_queueDropping = false;
    // Counted before it is queued; otherwise the lock queue could count the picture down before it
    // was counted up.
    ++m_queuedPictures;
    m_lockQueue.async([this, arrivedSample, arrived] {
        // Counted down before the writing, so the number covers the pictures still waiting and not
        // the one in hand.
        --m_queuedPictures;
        recordPicture(arrivedSample, arrived);
    });
}

// Runs on the lock queue. Without a writer it either makes one at once, if no sound is expected,
// or starts the wait for sound. The picture is then appended if the life allows it, and the first
// accepted one starts the clock.
void CameraRecorder::recordPicture(const CaptureVideoSample& sample, double arrived)
{
    // The one reading of the life this picture is decided by on the lock queue, which alone makes the writer.
    auto life = this->life();
    if (life->needsWriter()) {
        if (audioOutputSettings()) {
            // The generation tells this recording from a later one, so a timer that fires late
            // cannot touch a recording it was not started for.
            const int generation = life->generation;
            // Only the picture whose step is accepted starts the timer; pictures for which the
            // step is refused start no further one.
            if (change([](const RecordingLife& now) { return now.awaitingSound(); })) {
                // The single-shot timer needs a thread with an event loop, so it is started on the
                // main thread.
                onMain([this, generation] {
                    QTimer::singleShot(CameraEngine::audioWait, [weak = m_engine.weak_from_this(), this, generation] {
                        if (weak.lock())
                            audioWaitExpired(generation);
                    });
                });
            }
        } else {
            // The returned life already holds the new writer, so the picture that caused it to be
            // made is also written.
            life = startWriter(nullptr);
        }
    }
    // Frames that come while the engine waits for sound are not recorded. Frames that arrived before the stop
    // are: the writer leaves only with the stop's turn on this queue, after them.
    if (!life->writesPictures())
        return;
    // The order matters: the picture is appended in any case, and the clock is asked for only
    // after the writer accepted one. The clockRequested test on the snapshot spares later pictures
    // the mutex, while askingClock() makes the binding decision.
    if (life->writer->appendVideoSample(sample) && !life->clockRequested
        && change([generation = life->generation](const RecordingLife& now) { return now.askingClock(generation); })) {
        onMain([this, arrived, generation = life->generation] {
            // The recording may have been stopped or replaced before the main thread got here, and
            // its clock must not start then.
            const auto now = this->life();
            if (now->generation == generation && now->isCapturing())
                startCaptureTimer(arrived);
        });
    }
}

// Ends the wait for sound. If there is still no writer, the audio settings are set aside, so the
// next picture finds no sound expected and makes a writer for video alone. prepareRecording() puts
// the settings back for the next recording.
void CameraRecorder::audioWaitExpired(int generation)
{
    const auto life = this->life();
    if (life->generation != generation)
        return;
    bool expired = false;
    if (life->audioWaitStarted && !life->writer) {
        std::lock_guard lock(m_mutex);
        if (m_audioOutputSettings) {
            m_droppedAudioOutputSettings = std::exchange(m_audioOutputSettings, std::nullopt);
            expired = true;
        }
    }
    if (expired) {
        logSystem(QStringLiteral("Starting capture without audio, no audio samples came in."),
            QStringLiteral("processVideo(sampleBuffer:)"));
        m_engine.report(CameraEngineError::noAudioSamplesCameIn, std::nullopt, false);
    }
    // The generation is checked again under the life's mutex, since another recording may have
    // begun after the first check.
    change([generation](const RecordingLife& now) {
        return now.generation == generation ? std::optional(now.soundWaitOver()) : std::nullopt;
    });
}

void CameraRecorder::offerSound(const CaptureAudioSample& sample)
{
    if (!life()->takesSamples())
        return;
    // The call waits until the sample has been handled, which is why the sample can be captured by
    // reference.
    m_lockQueue.sync([this, &sample] { recordSound(sample); });
}

void CameraRecorder::recordSound(const CaptureAudioSample& sample)
{
    auto life = this->life();
    // The first sound makes the writer and so ends the wait that recordPicture() began. The life
    // is taken anew from startWriter(), so this same sample is appended as well.
    if (life->needsWriter())
        life = startWriter(&sample);
    if (life->writesSound())
        life->writer->appendAudioSample(sample);
}

// Makes the writer for the current file and puts it into the life, on the lock queue. The audio
// sample, if given, supplies the real sample rate. The returned life is the one to go on with: it
// has the writer, or shows the failure, or is unchanged when there is no file.
std::shared_ptr<const RecordingLife> CameraRecorder::startWriter(const CaptureAudioSample* audio)
{
    auto life = this->life();
    if (!life->file)
        return life;
    std::optional<AudioWriterSettings> audioSettings;
    VideoWriterSettings videoSettings;
    VideoWriter::Options options;
    {
        std::lock_guard lock(m_mutex);
        // A sample without a usable rate leaves the configured one in place.
        if (m_audioOutputSettings && audio && audio->sampleRate > 0)
            m_audioOutputSettings->sampleRate = recordedSampleRate(audio->sampleRate);
        // The settings are copied so that the writer is made without m_mutex held; the clock
        // handed to it takes that mutex itself.
        audioSettings = m_audioOutputSettings;
        videoSettings = m_videoOutputSettings;
        options.liveOutput = { m_remoteOutput, m_remoteOutputCodec };
    }
    // Remembered so that a switch of the feed while the writer is being made can be noticed below.
    const bool liveFeed = m_liveFeed.load();
    options.startSegmentWriter = liveFeed;
    // The writer may outlive the engine. Its clock then reads 0 and work for the lock queue is
    // dropped, so neither touches a recorder that is gone.
    options.clock = [weak = m_engine.weak_from_this(), this] { return weak.lock() ? mediaTime() : 0.0; };
    options.lockQueue = [weak = m_engine.weak_from_this(), this](std::function<void()> work) {
        if (weak.lock())
            m_lockQueue.async(std::move(work));
    };
    const auto writer = VideoWriter::create(*life->file, m_engine.frameRate(), videoSettings, audioSettings,
        std::weak_ptr<VideoWriterDelegate>(std::static_pointer_cast<VideoWriterDelegate>(m_engine.shared_from_this())),
        std::move(options));
    if (const auto& error = writer->creationError()) {
        // Nothing is recorded until the next recording; there is no file to finish.
        writerFailed(*error);
        return this->life();
    }
    {
        // turnLiveFeed() takes the same mutex, so a switch either finds the writer in the life or
        // is caught here. If the feed was off at the start and turned on during creation, true
        // differs from false and the segment writer is configured now.
        std::lock_guard lock(m_liveFeedMutex);
        change([&](const RecordingLife& now) { return std::optional(now.withWriter(writer)); }, &life);
        // Turned on or off while the writer was made, the feed found no writer to tell.
        if (life->writer == writer && m_liveFeed.load() != liveFeed)
            setWritersLiveFeed(*writer, !liveFeed);
    }
    writeDeviceLines(*writer);
    return life;
}

// Writes what is being recorded into the writer's log and, for a USB camera, tries to take the
// device lock.
void CameraRecorder::writeDeviceLines(CameraEngineRecordingWriter& writer)
{
    if (const auto video = m_engine.videoDevice()) {
        // Other programs cannot change the camera's format while it records; a refused lock does not stop the
        // recording.
        if (video->type == CaptureDeviceType::AVFoundation && video->deviceAV) {
            if (const auto node = USBDeviceLock::usbVideoNode(video->deviceAV->description())) {
                // The lock is kept in m_usbLock until the stop's turn on the lock queue gives it
                // up.
                m_usbLock = USBDeviceLock::lock(*node);
                writer.writeLogLine(m_usbLock ? QStringLiteral("Successfully locked the USB device!")
                                              : QStringLiteral("Unable to get the lock for the device!"),
                    true);
            }
        }
        writer.writeLogLine(QStringLiteral("Capture Device Video: ") + video->name, false);
        writer.writeLogLine(
            QStringLiteral("Capture Device Video Format: ") + video->warningText().value_or(QStringLiteral("Unknown")),
            false);
        if (video->type == CaptureDeviceType::AVFoundation && video->deviceAV) {
            const auto usb = USBDeviceHelper::parseDeviceIDs(video->uniqueID(), video->name);
            // A device whose USB IDs cannot be parsed is logged as fast enough.
            writer.writeLogLine(QStringLiteral("Capture Device USB Fast Enough: ")
                    + (!usb || usb->isFastEnough ? QStringLiteral("true") : QStringLiteral("false")),
                false);
        }
    }
    if (const auto audioDevice = m_engine.audioDevice())
        writer.writeLogLine(QStringLiteral("Capture Device Audio: ") + audioDevice->name, false);
    writer.writeLogLine(QString(), false);
}

// Starts the clock that the delegate is shown, on the main thread. If from is 100.0 and the call
// comes at 100.4, the first reading is 0.4 s unless the writer has a clock start of its own.
void CameraRecorder::startCaptureTimer(std::optional<double> from)
{
    m_captureStartTime = from.value_or(mediaTime());
    setCaptureDuration(MediaTime::zero());
    m_captureTimer = std::make_unique<QTimer>();
    m_captureTimer->setTimerType(Qt::PreciseTimer);
    m_captureTimer->setInterval(CameraEngine::captureClockInterval);
    const auto tick = [weak = m_engine.weak_from_this(), this] {
        if (!weak.lock())
            return;
        const auto duration = captureClockReading();
        setCaptureDuration(duration);
        if (const auto target = m_engine.delegate())
            target->cameraEngineDidUpdateCaptureDuration(m_engine, duration);
    };
    // The connection lasts as long as the timer, so resetting m_captureTimer also ends the ticks.
    QObject::connect(m_captureTimer.get(), &QTimer::timeout, tick);
    m_captureTimer->start();
    // One reading is given at once instead of after the first interval.
    tick();
}

// Runs only if the preference asks for it, and at most one timer exists. Without this check no
// file duration is ever set, and no timeline offset is posted from one.
void CameraRecorder::startFileDurationCheck()
{
    if (m_checkTimer
        || !Preferences::getBool(QString::fromLatin1(PreferenceIdentifier::Capture::showCaptureProgress), false))
        return;
    m_checkTimer = std::make_unique<QTimer>();
    m_checkTimer->setInterval(std::chrono::seconds(1));
    QObject::connect(m_checkTimer.get(), &QTimer::timeout, [weak = m_engine.weak_from_this(), this] {
        if (weak.lock())
            checkFileDuration();
    });
    m_checkTimer->start();
}

void CameraRecorder::checkFileDuration()
{
    const auto path = life()->file;
    if (!path || m_lockCheckFileDuration)
        return;
    // Loading may take longer than the one-second interval; the flag keeps a second load from
    // starting meanwhile.
    m_lockCheckFileDuration = true;
    MediaAsset::loadAsync(*path, [weak = m_engine.weak_from_this(), this](MediaAsset::Result asset) {
        const auto engine = weak.lock();
        if (!engine)
            return;
        // Cleared before the result is judged, so an unreadable file does not end the checks. A
        // failed load keeps the last known duration.
        m_lockCheckFileDuration = false;
        if (!asset.hasValue() || !(*asset)->duration().isNumeric())
            return;
        {
            std::lock_guard lock(m_mutex);
            m_fileDuration = (*asset)->duration().seconds();
        }
        if (const auto target = m_engine.timelineDelegate())
            target->cameraEngineFileTimeOffset(
                m_engine, (*asset)->duration().seconds() - captureDuration().seconds());
    });
}

// Stops taking samples first, then settles the clock, and leaves finishing the file to the lock
// queue. If the life refuses the step, nothing is reset and completion is not called.
void CameraRecorder::stopRecording(std::function<void()> completion)
{
    std::shared_ptr<const RecordingLife> life;
    if (!change([](const RecordingLife& now) { return now.stopped(); }, &life))
        return;
    // The clock's last reading is the stop itself, not its last tick.
    if (m_captureTimer) {
        // Read before m_captureStartTime is set anew below, which would otherwise bring a reading
        // without a writer's clock start down to about zero.
        const auto duration = captureClockReading();
        if (const auto target = m_engine.delegate())
            target->cameraEngineDidUpdateCaptureDuration(m_engine, duration);
    }
    m_captureTimer.reset();
    m_captureStartTime = mediaTime();
    setCaptureDuration(MediaTime::zero());
    m_checkTimer.reset();
    if (const auto target = m_engine.timelineDelegate())
        target->cameraEngineFileTimeOffset(m_engine, std::nullopt);

    if (m_engine.isFakeCapture()) {
        change([generation = life->generation](
                   const RecordingLife& now) { return std::optional(now.finished(generation)); });
        // Posted with runOnMain and not onMain, so completion is called even if the engine is gone
        // by then.
        runOnMain([weak = m_engine.weak_from_this(), completion = std::move(completion)] {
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
    m_lockQueue.async([weak = m_engine.weak_from_this(), this, generation = life->generation, path = life->file,
                          stoppedAt = mediaTime(), completion = std::move(completion)]() mutable {
        if (!weak.lock())
            return;
        // Before any sample of a recording prepared next: that one gets a writer of its own.
        std::shared_ptr<CameraEngineRecordingWriter> writer;
        // withoutWriter() hands the writer out through its argument, and from here on no new
        // reader of the life can reach it.
        change([&](const RecordingLife& now) { return std::optional(now.withoutWriter(writer)); });
        // The exchange stands first in the condition, so the USB lock is given up even when there
        // is no writer to log it.
        if (std::exchange(m_usbLock, nullptr) && writer)
            writer->writeLogLine(QStringLiteral("Successfully unlocked the USB device!"), true);
        // No writer was made, for instance because no picture came in or its creation failed. With
        // a path, this ends as a discarded recording.
        if (!writer) {
            recordingFinished(generation, path, nullptr, std::move(completion));
            return;
        }
        writer->endAt(stoppedAt);
        // The callback holds the writer itself, so its results can still be read when it has
        // finished.
        writer->finish([weak, this, generation, path, writer, completion = std::move(completion)]() mutable {
            if (weak.lock())
                recordingFinished(generation, path, writer, std::move(completion));
        });
    });
}

// Closes the life of this generation, keeps the writer's duration and clock start for later
// questions, and tells the outcome. A recording with a path counts as discarded unless its writer
// completed.
void CameraRecorder::recordingFinished(int generation, const std::optional<QString>& path,
    const std::shared_ptr<CameraEngineRecordingWriter>& writer, std::function<void()> completion)
{
    m_engine.logInternalLine(QStringLiteral("Recording finished"));
    // A recording prepared meanwhile keeps its own file.
    change([generation](const RecordingLife& now) { return std::optional(now.finished(generation)); });
    // If the writer gives no duration, the pair of an earlier recording stays; its path keeps it
    // from being mistaken for this one.
    if (const auto written = writer ? writer->writtenDuration() : std::nullopt; path && written) {
        std::lock_guard lock(m_mutex);
        m_finishedDuration = std::pair(*path, *written);
    }
    if (const auto start = writer ? writer->clockStart() : std::nullopt; path && start) {
        std::lock_guard lock(m_mutex);
        m_finishedClockStart = std::pair(*path, *start);
    }
    if (path)
        SystemVitals::shared().removeCaptureFile(*path);
    if (!path || (writer && writer->didComplete())) {
        if (completion)
            runOnMain(std::move(completion));
        return;
    }
    // The discard is told first: the delegate's work for it (posted to the main thread as it is told) comes before
    // the completion posted behind it, so a finished recording is already out of its project.
    runOnMain([weak = m_engine.weak_from_this(), this, path = *path, completion = std::move(completion)]() mutable {
        if (const auto engine = weak.lock())
            if (const auto target = m_engine.delegate())
                target->cameraEngineDidDiscardRecording(m_engine, path);
        if (completion)
            runOnMain(std::move(completion));
    });
}

void CameraRecorder::writerStarted(const QString& path)
{
    if (const auto target = m_engine.delegate())
        target->cameraEngineDidStartRecording(m_engine, path);
}

// Reports the failure only if the life accepts the step to failing. The last argument marks it as
// the engine's error, where liveFeedFailed() passes false.
void CameraRecorder::writerFailed(const QString& error)
{
    if (!change([](const RecordingLife& now) { return now.failing(); }))
        return;
    onMain([this, error] { m_engine.report(CameraEngineError::videoWriter, error, true); });
}

// Clearing m_liveFeed lets a later startLiveFeed() count as a change and configure the segment
// writer again.
void CameraRecorder::liveFeedFailed(const QString& error)
{
    // Only the feed stops: the recording goes on, so this is an issue, not the engine's error. The project may
    // turn the feed on again.
    m_liveFeed = false;
    onMain([this, error] { m_engine.report(CameraEngineError::videoWriter, error, false); });
}

void CameraRecorder::segmentationDataCreated(const std::shared_ptr<fMP4SegmentationData>& store, const QString& path)
{
    onMain([this, store, path] {
        if (const auto target = m_engine.delegate())
            target->cameraEngineDidCreateSegmentationData(m_engine, store, path);
    });
}

std::shared_ptr<const OutputFormat> CameraRecorder::remoteOutput() const
{
    std::lock_guard lock(m_mutex);
    return m_remoteOutput;
}

// A running feed is not changed here. The new pair is used when a writer is made, the feed is
// turned on or the device reconnects.
void CameraRecorder::setRemoteOutput(std::shared_ptr<const OutputFormat> preset, std::shared_ptr<const OutputCodec> codec)
{
    std::lock_guard lock(m_mutex);
    m_remoteOutput = std::move(preset);
    m_remoteOutputCodec = std::move(codec);
}

LiveOutputPreset CameraRecorder::liveOutputPreset() const
{
    // Both are read under one lock, so a preset is never paired with the codec of another call.
    std::lock_guard lock(m_mutex);
    return { m_remoteOutput, m_remoteOutputCodec };
}

// Called with m_liveFeedMutex held, so that on and off reach the writer in the order they were
// decided.
void CameraRecorder::setWritersLiveFeed(CameraEngineRecordingWriter& writer, bool on)
{
    if (on)
        writer.configureSegmentWriter(liveOutputPreset());
    else
        writer.finishSegmentWriter();
}

void CameraRecorder::turnLiveFeed(bool on)
{
    std::lock_guard lock(m_liveFeedMutex);
    // Asking for the state the feed already has does nothing. Without a writer only the flag
    // changes, and startWriter() reads it later.
    if (m_liveFeed.exchange(on) == on)
        return;
    if (const auto writer = life()->writer)
        setWritersLiveFeed(*writer, on);
}

void CameraRecorder::startLiveFeed()
{
    turnLiveFeed(true);
}

void CameraRecorder::stopLiveFeed()
{
    turnLiveFeed(false);
}

void CameraRecorder::deviceReconnected()
{
    const auto writer = life()->writer;
    if (!writer)
        return;
    // The writer is told of the return first; a running feed then gets its segment writer
    // configured afresh.
    writer->deviceReconnected();
    if (m_liveFeed.load())
        writer->configureSegmentWriter(liveOutputPreset());
}

void CameraRecorder::audioLost()
{
    // The life is not changed, so the recording itself goes on.
    if (const auto writer = life()->writer) {
        writer->writeLogLine(QStringLiteral("Lost connection to audio device"), true);
        writer->markAudioFinished();
    }
}

void CameraRecorder::writeLogLine(const QString& message, bool dated) const
{
    if (const auto writer = life()->writer)
        writer->writeLogLine(message, dated);
}

// Keeps the measured rate for queuedPictureLimit() and marks the device only when the rate is a
// surprise. With an engine rate of 25 and a device rate of 50, a measured 50 is cleared again
// while 40 stays marked. Rates are compared as whole numbers with the fraction cut off.
void CameraRecorder::receivedFrameRate(std::int32_t rate)
{
    m_measuredFrameRate = rate;
    if (const auto video = m_engine.videoDevice()) {
        const auto expected = m_engine.frameRate();
        if (expected && std::int32_t(*expected) == rate) {
            video->setReceivedFrameRate(std::nullopt);
        } else {
            video->setReceivedFrameRate(rate);
            if (const auto deviceRate = video->frameRate(); deviceRate && std::int32_t(*deviceRate) == rate)
                video->setReceivedFrameRate(std::nullopt);
        }
    }
    onMain([this] {
        if (const auto target = m_engine.delegate())
            target->cameraEngineDidChangeFrameRate(m_engine);
    });
}

void CameraRecorder::countDroppedFrame()
{
    // The writer never saw this picture, so it has to be told of the loss as well.
    if (const auto writer = life()->writer)
        writer->pictureDroppedBeforeWriting();
    m_droppedFrames.fetch_add(1);
}

void CameraRecorder::pictureLost(Loss loss)
{
    // Losses before there is a writer are neither counted nor reported.
    if (!life()->writer)
        return;
    switch (loss) {
    case Loss::droppedBeforeWriting:
        countDroppedFrame();
        break;
    case Loss::droppedByWriter:
        // The writer dropped this one itself, so only the recorder's own count is raised.
        m_droppedFrames.fetch_add(1);
        break;
    case Loss::refused:
        m_refusedPictures.fetch_add(1);
        break;
    }
    if (const auto target = m_engine.delegate())
        target->cameraEngineDroppedFrames(m_engine);
}
