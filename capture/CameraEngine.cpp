/*
 * Routes calls between the owner of one camera angle, the sources that deliver its samples and the
 * three parts that hold the state: source, watch and recorder. The engine itself keeps little more
 * than its name, two delegates behind a mutex and two flags, so most methods are plain forwards.
 * Network and card samples meet in `processVideo` and `appendAudioSample`, where pictures pass the
 * delegate before the recorder and sound goes to the recorder alone. Losses and returns go to the
 * watch, and the writer's callbacks go to the recorder. An engine comes from one of the two
 * factories, which build the capture but leave starting it to the owner.
 */
#include "capture/CameraEngine.h"

#include "capture/CaptureDevice.h"
#include "capture/OutputFormat.h"
#include "capture/SystemVitals.h"
#include "media/CaptureInputDevice.h"
#include "platform/Dispatch.h"
#include "services/Logging.h"

// The parts receive `*this` while the engine is still being built, and they are made in the
// header's order: source, watch, recorder. No shared pointer owns the engine yet, so
// `weak_from_this` would give an empty pointer here; work that needs it has to wait for the
// factories.
CameraEngine::CameraEngine(const QString& angleName, std::shared_ptr<CaptureDevice> videoDevice,
    std::shared_ptr<CaptureDevice> audioDevice, const VideoWriterSettings& videoOutputSettings,
    const std::optional<AudioWriterSettings>& audioOutputSettings, std::shared_ptr<CameraEngineDelegate> delegate,
    std::shared_ptr<CameraEngineTimelineDelegate> timelineDelegate, bool logging, bool fake)
    : angleName(angleName)
    , m_delegate(std::move(delegate))
    , m_timelineDelegate(std::move(timelineDelegate))
    , m_logging(logging)
    , m_fakeCapture(fake)
    , m_source(*this, std::move(videoDevice), std::move(audioDevice))
    , m_watch(*this)
    , m_recorder(*this, videoOutputSettings, audioOutputSettings)
{
}

std::shared_ptr<CameraEngine> CameraEngine::create(const QString& angleName, std::shared_ptr<CaptureDevice> videoDevice,
    std::shared_ptr<CaptureDevice> audioDevice, const VideoWriterSettings& videoOutputSettings,
    const std::optional<AudioWriterSettings>& audioOutputSettings, std::shared_ptr<CameraEngineDelegate> delegate,
    std::shared_ptr<CameraEngineTimelineDelegate> timelineDelegate, bool logging)
{
    // The constructor is private, so `std::make_shared` could not call it; a plain `new` inside
    // this member function can.
    std::shared_ptr<CameraEngine> engine(new CameraEngine(angleName, std::move(videoDevice), std::move(audioDevice),
        videoOutputSettings, audioOutputSettings, std::move(delegate), std::move(timelineDelegate), logging, false));
    // Run once the shared pointer exists, because `logMessage` takes a weak pointer to the engine
    // and would lose its recording log line without an owner.
    engine->setupSession();
    // Without a video device, or with one that has no `deviceAV`, nothing is remembered for a
    // later reconnect.
    if (const auto video = engine->videoDevice(); video && video->deviceAV)
        engine->m_watch.rememberVideoDevice(*video->deviceAV);
    return engine;
}

std::shared_ptr<CameraEngine> CameraEngine::createFake(
    std::shared_ptr<CameraEngineDelegate> delegate, std::shared_ptr<CameraEngineTimelineDelegate> timelineDelegate)
{
    // The two closing `true` values are logging and fake. Both devices are null and the audio
    // settings are absent, so there is no camera to remember as `create` does.
    std::shared_ptr<CameraEngine> engine(new CameraEngine(QStringLiteral("Angle 1"), nullptr, nullptr,
        VideoWriterSettings {}, std::nullopt, std::move(delegate), std::move(timelineDelegate), true, true));
    engine->setupSession();
    return engine;
}

// By now the last shared owner is gone, so weak pointers to the engine no longer lock and
// main-thread work posted by `logMessage` does nothing. The parts are still whole in this body;
// after it they go in reverse order: recorder, watch, source.
CameraEngine::~CameraEngine()
{
    // Cleared before the tear-down, so that a failure reported during it, or by work the
    // recorder's queue still runs afterwards, finds no delegate and is dropped by `report`.
    setDelegate(nullptr);
    setTimelineDelegate(nullptr);
    // Released while recording or stopping: its file leaves the disk watch, which would run for it for ever.
    if (const auto recording = recordingLife()->file)
        SystemVitals::shared().removeCaptureFile(*recording);
    m_source.tearDown();
}

std::shared_ptr<CameraEngineDelegate> CameraEngine::delegate() const
{
    // The lock covers just the copy. Callers then use their own reference without the mutex, so a
    // delegate may call back into the engine, and one replaced in the middle of a call lives until
    // that call ends.
    std::lock_guard lock(m_mutex);
    return m_delegate;
}

void CameraEngine::setDelegate(std::shared_ptr<CameraEngineDelegate> delegate)
{
    std::lock_guard lock(m_mutex);
    m_delegate = std::move(delegate);
}

std::shared_ptr<CameraEngineTimelineDelegate> CameraEngine::timelineDelegate() const
{
    std::lock_guard lock(m_mutex);
    return m_timelineDelegate;
}

void CameraEngine::setTimelineDelegate(std::shared_ptr<CameraEngineTimelineDelegate> delegate)
{
    std::lock_guard lock(m_mutex);
    m_timelineDelegate = std::move(delegate);
}

void CameraEngine::logInternalLine(const QString& message) const
{
    // The flag gates this log alone; `logMessage` still hands its line to the recorder when
    // logging is off.
    if (m_logging.load())
        logInternal(QString::fromLatin1(logCategory), message);
}

void CameraEngine::report(CameraEngineError error, const std::optional<QString>& underlying, bool isError)
{
    // Taken once into a local, so the null check and the call see the same delegate even if
    // another thread replaces it in between. Without a delegate the report is lost, not kept for a
    // later one.
    if (const auto target = delegate())
        target->cameraEngineDidFail(*this, error, underlying, isError);
}

// The capture and the meters are the source's.

std::optional<double> CameraEngine::frameRate() const
{
    return m_source.frameRate();
}

std::shared_ptr<CaptureDevice> CameraEngine::videoDevice() const
{
    return m_source.videoDevice();
}

std::shared_ptr<CaptureDevice> CameraEngine::audioDevice() const
{
    return m_source.audioDevice();
}

bool CameraEngine::hasCaptureSession() const
{
    return m_source.hasCaptureSession();
}

bool CameraEngine::isSessionRunning() const
{
    return m_source.isSessionRunning();
}

void CameraEngine::setupSession()
{
    m_source.setupSession();
}

void CameraEngine::startSession()
{
    // Neither factory calls this: a new engine has its capture built but delivers nothing from it
    // until its owner starts it.
    m_source.startSession();
}

void CameraEngine::releaseDevices()
{
    m_source.releaseDevices();
}

void CameraEngine::stopSession(std::function<void()> completion)
{
    m_source.stopSession(std::move(completion));
}

void CameraEngine::requestStop()
{
    m_source.requestStop();
}

void CameraEngine::networkCaptureStopped()
{
    m_source.networkCaptureStopped();
}

bool CameraEngine::shouldSendAudioLevels()
{
    return m_source.shouldSendAudioLevels();
}

void CameraEngine::sendPreviewAudioLevels(const CaptureAudioSample& sample)
{
    m_source.sendPreviewAudioLevels(sample);
}

void CameraEngine::computeAudioLevels(const CaptureAudioSample& sample)
{
    m_source.computeAudioLevels(sample);
}

void CameraEngine::sendAudioLevel(int channel, float level)
{
    m_source.sendAudioLevel(channel, level);
}

std::vector<AudioChannelPower> CameraEngine::lastAudioPowers() const
{
    return m_source.lastAudioPowers();
}

void CameraEngine::setPreviewSize(const void* viewer, QSize size)
{
    m_source.setPreviewSize(viewer, size);
}

QSize CameraEngine::previewPictureSize() const
{
    return m_source.previewPictureSize();
}

void CameraEngine::ipCaptureVideo(const CaptureVideoSample& sample)
{
    processVideo(sample);
}

void CameraEngine::ipCaptureAudio(const CaptureAudioSample& sample)
{
    // Asking uses up the interval's one true answer, so ask just when the levels will be computed.
    // With blocks of 20 ms and an interval of 100 ms, about one block in five is metered.
    if (shouldSendAudioLevels())
        computeAudioLevels(sample);
    // Outside the condition: the metering limit must not thin out the recorded sound.
    appendAudioSample(sample);
}

void CameraEngine::deckLinkCapturedVideo(DeckLinkDevice&, const CaptureVideoSample& sample)
{
    processVideo(sample);
}

void CameraEngine::deckLinkCapturedAudio(DeckLinkDevice&, const CaptureAudioSample& sample)
{
    // The same path as a network camera's sound; an attached microphone is metered through
    // `sendPreviewAudioLevels` instead.
    if (shouldSendAudioLevels())
        computeAudioLevels(sample);
    appendAudioSample(sample);
}

// Losses and returns are the device watch's.

void CameraEngine::networkConnectionLost(bool isError)
{
    m_watch.networkConnectionLost(isError);
}

void CameraEngine::networkReconnected()
{
    m_watch.networkReconnected();
}

void CameraEngine::deckLinkDeviceAdded(const std::shared_ptr<DeckLinkDevice>& device)
{
    m_watch.deckLinkDeviceAdded(device);
}

void CameraEngine::deckLinkDeviceRemoved(const std::shared_ptr<DeckLinkDevice>& device)
{
    m_watch.deckLinkDeviceRemoved(device);
}

void CameraEngine::videoDeviceLost()
{
    m_watch.videoDeviceLost();
}

void CameraEngine::audioDeviceLost()
{
    m_watch.audioDeviceLost();
}

void CameraEngine::deviceWasConnected(const std::shared_ptr<CaptureInputDevice>& device)
{
    m_watch.deviceWasConnected(device);
}

std::shared_ptr<CaptureInputDevice> CameraEngine::videoInputDevice() const
{
    // Asked of the watch and not of the source, since after a loss the returned device replaces
    // the first one.
    return m_watch.videoInputDevice();
}

// The recording, the writer's reports and the live feed are the recorder's.

std::shared_ptr<const OutputFormat> CameraEngine::remoteOutput() const
{
    return m_recorder.remoteOutput();
}

void CameraEngine::setRemoteOutput(std::shared_ptr<const OutputFormat> preset, std::shared_ptr<const OutputCodec> codec)
{
    m_recorder.setRemoteOutput(std::move(preset), std::move(codec));
}

void CameraEngine::startLiveFeed()
{
    m_recorder.startLiveFeed();
}

void CameraEngine::stopLiveFeed()
{
    m_recorder.stopLiveFeed();
}

std::optional<QString> CameraEngine::filePath() const
{
    // Copied out of one snapshot of the recording's life. Two getters called in turn, such as this
    // and `videoWriter`, may read different snapshots; code that needs the file and the writer to
    // match should take `recordingLife()` once and read both from it.
    return recordingLife()->file;
}

VideoWriterSettings CameraEngine::videoOutputSettings() const
{
    return m_recorder.videoOutputSettings();
}

std::optional<AudioWriterSettings> CameraEngine::audioOutputSettings() const
{
    return m_recorder.audioOutputSettings();
}

std::shared_ptr<CameraEngineRecordingWriter> CameraEngine::videoWriter() const
{
    return recordingLife()->writer;
}

void CameraEngine::setVideoWriter(std::shared_ptr<CameraEngineRecordingWriter> writer)
{
    m_recorder.setVideoWriter(std::move(writer));
}

int CameraEngine::queuedPictureLimit() const
{
    return m_recorder.queuedPictureLimit();
}

void CameraEngine::processVideo(const CaptureVideoSample& sample)
{
    // The delegate runs on the delivering thread, so the time it takes delays both the offer to
    // the recorder and the source's next picture. Without a delegate the picture is still offered.
    if (const auto target = delegate())
        target->cameraEngineDidOutputVideoSample(*this, sample);
    // Offered whether or not a recording runs; the engine does not check, and leaves that decision
    // to the recorder.
    m_recorder.offerPicture(sample);
}

void CameraEngine::appendAudioSample(const CaptureAudioSample& sample)
{
    m_recorder.offerSound(sample);
}

void CameraEngine::prepareRecording(const QString& path, std::function<void()> completion)
{
    m_recorder.prepareRecording(path, std::move(completion));
}

bool CameraEngine::prepareRecordingURL(const QString& path)
{
    return m_recorder.prepareRecordingURL(path);
}

void CameraEngine::stopRecording(std::function<void()> completion)
{
    m_recorder.stopRecording(std::move(completion));
}

MediaTime CameraEngine::captureDuration() const
{
    return m_recorder.captureDuration();
}

std::optional<double> CameraEngine::fileDuration() const
{
    return m_recorder.fileDuration();
}

std::optional<double> CameraEngine::finishedDuration(const QString& path) const
{
    return m_recorder.finishedDuration(path);
}

std::optional<double> CameraEngine::recordingClockStart(const QString& path) const
{
    return m_recorder.recordingClockStart(path);
}

void CameraEngine::receivedFrameRate(std::int32_t rate)
{
    m_recorder.receivedFrameRate(rate);
}

void CameraEngine::setMediaClock(std::function<double()> clock)
{
    m_recorder.setMediaClock(std::move(clock));
}

double CameraEngine::mediaTime() const
{
    return m_recorder.mediaTime();
}

void CameraEngine::writerStarted(const QString& path)
{
    m_recorder.writerStarted(path);
}

void CameraEngine::writerFailed(const QString& error)
{
    m_recorder.writerFailed(error);
}

void CameraEngine::frameRateChanged(std::int32_t rate)
{
    // The writer's callback ends in the same recorder call as `receivedFrameRate`, so a rate has
    // one effect whichever way it arrives.
    m_recorder.receivedFrameRate(rate);
}

void CameraEngine::liveFeedFailed(const QString& error)
{
    m_recorder.liveFeedFailed(error);
}

void CameraEngine::pictureRefused()
{
    // The analyst sees the count grow while it lasts, under the name the log gives it.
    m_recorder.pictureLost(CameraRecorder::Loss::refused);
}

void CameraEngine::pictureDropped()
{
    // The kind of loss matters: a picture dropped here counts among the dropped ones, while
    // `pictureRefused` feeds the separate count of refusals.
    m_recorder.pictureLost(CameraRecorder::Loss::droppedByWriter);
}

void CameraEngine::networkFrameDropped()
{
    // Lost in the network reader, before the writer could see it, hence a kind of its own.
    m_recorder.pictureLost(CameraRecorder::Loss::droppedBeforeWriting);
}

void CameraEngine::segmentationDataCreated(const std::shared_ptr<fMP4SegmentationData>& store, const QString& path)
{
    m_recorder.segmentationDataCreated(store, path);
}

void CameraEngine::logMessage(const QString& message)
{
    logInternalLine(message);
    // A weak pointer, so that a waiting log line neither prolongs the engine's life nor moves its
    // destruction to the main thread.
    std::weak_ptr<CameraEngine> weak = weak_from_this();
    runOnMain([weak, message] {
        // The locked pointer holds the engine until the line is written. If the engine has gone,
        // the line is missing from the recording log only.
        if (const auto engine = weak.lock())
            engine->m_recorder.writeLogLine(message, true);
    });
}
