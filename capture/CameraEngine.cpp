#include "capture/CameraEngine.h"

#include "capture/CaptureDevice.h"
#include "capture/DeckLinkDevice.h"
#include "capture/OutputFormat.h"
#include "capture/SystemVitals.h"
#include "media/CaptureInputDevice.h"
#include "media/CaptureSession.h"
#include "platform/Dispatch.h"
#include "services/Logging.h"
#include "services/UserNotifications.h"

#include <QTimer>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <mutex>

namespace {

// Which engine reads each network reader: the connection of the camera hands a running reader to a new engine
// (one connection per camera), and only the engine that reads it may stop it.
std::mutex& readerOwnersMutex()
{
    static std::mutex mutex;
    return mutex;
}
std::map<const IPCapture*, const CameraEngine*>& readerOwners()
{
    static std::map<const IPCapture*, const CameraEngine*> owners;
    return owners;
}
void claimReader(const IPCapture* reader, const CameraEngine* engine)
{
    std::lock_guard lock(readerOwnersMutex());
    readerOwners()[reader] = engine;
}
// Whether `engine` reads `reader` (a reader nobody claimed counts as its own); with `release`, it no longer does.
bool readsReader(const IPCapture* reader, const CameraEngine* engine, bool release)
{
    std::lock_guard lock(readerOwnersMutex());
    const auto found = readerOwners().find(reader);
    const bool owner = found == readerOwners().end() || found->second == engine;
    if (release && found != readerOwners().end() && found->second == engine)
        readerOwners().erase(found);
    return owner;
}

// The capture interface libavdevice reads a device through, as the recording log names it.
QString captureInterfaceName(const QString& inputFormat)
{
    if (inputFormat == QLatin1String("video4linux2") || inputFormat == QLatin1String("v4l2"))
        return QStringLiteral("V4L2");
    if (inputFormat == QLatin1String("alsa"))
        return QStringLiteral("ALSA");
    if (inputFormat == QLatin1String("pulse"))
        return QStringLiteral("PulseAudio");
    if (inputFormat == QLatin1String("lavfi"))
        return QStringLiteral("an FFmpeg filter graph");
    return inputFormat;
}

QString shortestDoubleText(double value)
{
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value);
    return QString::fromLatin1(buffer, int(result.ptr - buffer));
}

std::chrono::steady_clock::rep engineClockNow()
{
    return std::chrono::steady_clock::now().time_since_epoch().count();
}

} // namespace

CameraEngine::CameraEngine(const QString& angleName, std::shared_ptr<CaptureDevice> videoDevice,
    std::shared_ptr<CaptureDevice> audioDevice, const VideoWriterSettings& videoOutputSettings,
    const std::optional<AudioWriterSettings>& audioOutputSettings, std::shared_ptr<CameraEngineDelegate> delegate,
    std::shared_ptr<CameraEngineTimelineDelegate> timelineDelegate, bool logging, bool fake)
    : angleName(angleName)
    , m_delegate(std::move(delegate))
    , m_timelineDelegate(std::move(timelineDelegate))
    , m_videoDevice(std::move(videoDevice))
    , m_audioDevice(std::move(audioDevice))
    , m_lastAudioLevelSend(engineClockNow())
    , m_logging(logging)
    , m_fakeCapture(fake)
    , m_recorder(*this, videoOutputSettings, audioOutputSettings)
{
    if (m_videoDevice) {
        if (const auto rate = m_videoDevice->frameRate(); rate && *rate > 0) {
            m_frameRate = rate;
            logSystem(QStringLiteral("Camera Engine forcing FPS"), shortestDoubleText(*rate));
        }
    }
}

std::shared_ptr<CameraEngine> CameraEngine::create(const QString& angleName, std::shared_ptr<CaptureDevice> videoDevice,
    std::shared_ptr<CaptureDevice> audioDevice, const VideoWriterSettings& videoOutputSettings,
    const std::optional<AudioWriterSettings>& audioOutputSettings, std::shared_ptr<CameraEngineDelegate> delegate,
    std::shared_ptr<CameraEngineTimelineDelegate> timelineDelegate, bool logging)
{
    std::shared_ptr<CameraEngine> engine(new CameraEngine(angleName, std::move(videoDevice), std::move(audioDevice),
        videoOutputSettings, audioOutputSettings, std::move(delegate), std::move(timelineDelegate), logging, false));
    engine->setupSession();
    if (const auto video = engine->videoDevice(); video && video->deviceAV)
        engine->m_lostConnectionVideoDevice = AVCaptureDeviceVideoReconnectSettings::from(*video->deviceAV);
    return engine;
}

std::shared_ptr<CameraEngine> CameraEngine::createFake(
    std::shared_ptr<CameraEngineDelegate> delegate, std::shared_ptr<CameraEngineTimelineDelegate> timelineDelegate)
{
    std::shared_ptr<CameraEngine> engine(new CameraEngine(QStringLiteral("Angle 1"), nullptr, nullptr,
        VideoWriterSettings {}, std::nullopt, std::move(delegate), std::move(timelineDelegate), true, true));
    engine->setupSession();
    return engine;
}

CameraEngine::~CameraEngine()
{
    setDelegate(nullptr);
    setTimelineDelegate(nullptr);
    std::unique_ptr<CaptureSession> session;
    std::shared_ptr<CaptureDevice> video;
    const std::optional<QString> recording = recordingLife()->file;
    {
        std::lock_guard lock(m_mutex);
        session = std::move(m_captureSession);
        video = m_videoDevice;
    }
    // Released while recording or stopping: its file leaves the disk watch, which would run for it for ever.
    if (recording)
        SystemVitals::shared().removeCaptureFile(*recording);
    if (session)
        session->stopRunning();
    if (video && video->deviceDeckLink) {
        video->deviceDeckLink->stopStreams();
        video->deviceDeckLink->setInputDelegate({});
        video->deviceDeckLink->disableVideoInput();
        video->deviceDeckLink->disableAudioInput();
    }
    if (video && video->deviceIP && readsReader(video->deviceIP.get(), this, true))
        video->deviceIP->requestStop();
    if (m_deckLinkBrowser) {
        m_deckLinkBrowser->stop();
        m_deckLinkBrowser->unregisterDevices();
    }
}

std::optional<double> CameraEngine::frameRate() const
{
    std::lock_guard lock(m_mutex);
    return m_frameRate;
}


std::shared_ptr<CameraEngineDelegate> CameraEngine::delegate() const
{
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

std::shared_ptr<CaptureDevice> CameraEngine::videoDevice() const
{
    std::lock_guard lock(m_mutex);
    return m_videoDevice;
}

std::shared_ptr<CaptureDevice> CameraEngine::audioDevice() const
{
    std::lock_guard lock(m_mutex);
    return m_audioDevice;
}


bool CameraEngine::hasCaptureSession() const
{
    std::lock_guard lock(m_mutex);
    return bool(m_captureSession);
}

bool CameraEngine::isSessionRunning() const
{
    std::lock_guard lock(m_mutex);
    return m_captureSession && m_captureSession->isRunning();
}

void CameraEngine::logInternalLine(const QString& message) const
{
    if (m_logging.load())
        logInternal(QString::fromLatin1(logCategory), message);
}

void CameraEngine::report(CameraEngineError error, const std::optional<QString>& underlying, bool isError)
{
    if (const auto target = delegate())
        target->cameraEngineDidFail(*this, error, underlying, isError);
}

void CameraEngine::setupSession()
{
    const auto video = videoDevice();
    const auto audio = audioDevice();
    const bool soundFromDeckLink = audio && audio->type == CaptureDeviceType::Blackmagic;

    if (video && video->type == CaptureDeviceType::IP && video->deviceIP) {
        IPCapture& reader = *video->deviceIP;
        claimReader(&reader, this);
        reader.setDelegate(std::static_pointer_cast<IPCaptureDelegate>(shared_from_this()));
        if (const auto settings = audioOutputSettings())
            m_enabledAudioChannels.store(settings->channels);
        if (!reader.isRunning()) {
            if (const auto error = reader.start()) {
                logInternalLine(QStringLiteral("Could not start IP capture. ") + *error);
            } else if (const auto rate = video->frameRate(); rate && *rate > 0) {
                std::lock_guard lock(m_mutex);
                m_frameRate = rate;
                logSystem(QStringLiteral("Camera Engine forcing FPS"), shortestDoubleText(*rate));
            }
        }
        return;
    }

    if (video && video->type == CaptureDeviceType::Blackmagic && video->deviceDeckLink) {
        bool done = false;
        setupDeckLink(soundFromDeckLink, done);
        if (done)
            return;
    } else if (video && video->type == CaptureDeviceType::AVFoundation && video->deviceAV
        && video->isConnected.load()) {
        auto session = std::make_unique<CaptureSession>(recordingQueueLabel);
        if (const auto error = CaptureSession::checkInput(*video->deviceAV)) {
            logInternalLine(QStringLiteral("Error setting videoInput: ") + error->localizedDescription());
            {
                std::lock_guard lock(m_mutex);
                m_captureSession = std::move(session);
            }
            report(CameraEngineError::unableToSetupVideo, error->localizedDescription(), true);
            return;
        }
        session->addInput(video->deviceAV);
        watchSessionLoss(*session);
        const bool added = session->setVideoOutput([this](const CaptureVideoSample& sample) { processVideo(sample); },
            [this](std::int64_t count) { frameDropped(count); });
        session->setPreviewSize([this] { return previewPictureSize(); });
        {
            std::lock_guard lock(m_mutex);
            m_captureSession = std::move(session);
        }
        if (!added) {
            report(CameraEngineError::unableToAddVideoOutput, std::nullopt, true);
            return;
        }
        logInternalLine(QStringLiteral("Using %1 for video capture")
                            .arg(captureInterfaceName(video->deviceAV->description().inputFormat)));
    }

    if (audio && audio->type == CaptureDeviceType::AVFoundation && audio->deviceAV && audio->isConnected.load()
        && !soundFromDeckLink)
        setupSessionAudio();
}

void CameraEngine::setupDeckLink(bool soundFromDeckLink, bool& done)
{
    const auto video = videoDevice();
    DeckLinkDevice& device = *video->deviceDeckLink;
    auto browser = DeckLinkDeviceBrowser::make();
    if (browser) {
        browser->setDelegate(std::static_pointer_cast<DeckLinkDeviceBrowserDelegate>(shared_from_this()));
        std::lock_guard lock(m_mutex);
        m_deckLinkBrowser = browser;
    }
    if (!browser || !browser->startLookingForInputs()) {
        logInternalLine(DeckLinkDeviceBrowser::isAPIInstalled()
                ? QStringLiteral("DeckLink device browser could not be started")
                : QStringLiteral("DeckLink API is not installed"));
        done = soundFromDeckLink;
        return;
    }
    browser->registerDevicesForInput();
    if (!device.supportsCapture()) {
        logInternalLine(QStringLiteral("DeckLink path is unusable for capture: the device does not support capture"));
        done = true;
        return;
    }
    device.setInputDelegate(std::static_pointer_cast<DeckLinkInputDelegate>(shared_from_this()));
    if (const auto error = device.enableVideoInput(video->displayMode, video->pixelFormat, 0)) {
        logInternalLine(QStringLiteral("DeckLink path is unusable for capture: ") + *error);
        done = soundFromDeckLink;
        return;
    }
    logInternalLine(QStringLiteral("Using DeckLink for video capture"));
    logInternalLine(QStringLiteral("DeckLink driver API version: ")
        + browser->apiVersion().value_or(QStringLiteral("Unknown")) + QStringLiteral("."));

    if (soundFromDeckLink) {
        int channels = 0;
        if (const auto settings = audioOutputSettings(); settings && settings->channels > 0) {
            // The card delivers 2, 8 or 16 channels: anything but stereo records 8.
            channels = settings->channels == 2 ? 2 : 8;
            m_recorder.setAudioChannels(channels);
        }
        if (channels > 0) {
            if (const auto error = device.enableAudioInput(48000, channels)) {
                logInternalLine(QStringLiteral("DeckLink path is unusable for audio capture: ") + *error);
            } else {
                m_enabledAudioChannels.store(channels);
                m_deckLinkOnly.store(true);
                logInternalLine(QStringLiteral("Using DeckLink for audio capture"));
            }
        }
        done = true;
    }
}

void CameraEngine::setupSessionAudio()
{
    const auto audio = audioDevice();
    std::unique_lock lock(m_mutex);
    if (!m_captureSession) {
        m_captureSession = std::make_unique<CaptureSession>(recordingQueueLabel);
        watchSessionLoss(*m_captureSession);
    }
    CaptureSession& session = *m_captureSession;
    lock.unlock();
    if (const auto settings = audioOutputSettings())
        m_enabledAudioChannels.store(settings->channels);
    if (const auto error = CaptureSession::checkInput(*audio->deviceAV)) {
        logInternalLine(QStringLiteral("Error setting audioInput: ") + error->localizedDescription());
        report(CameraEngineError::unableToSetupAudio, error->localizedDescription(), false);
        return;
    }
    session.addInput(audio->deviceAV);
    const bool added = session.setAudioOutput([this](const CaptureAudioSample& sample) {
        if (shouldSendAudioLevels())
            sendPreviewAudioLevels(sample);
        appendAudioSample(sample);
    });
    if (!added)
        report(CameraEngineError::unableToAddAudioOutput, std::nullopt, false);
    logInternalLine(QStringLiteral("Using %1 for audio capture")
                        .arg(captureInterfaceName(audio->deviceAV->description().inputFormat)));
}

void CameraEngine::startSession()
{
    m_sessionStopped.store(false);
    const auto video = videoDevice();
    const auto audio = audioDevice();
    if (video && video->deviceDeckLink) {
        if (const auto error = video->deviceDeckLink->startStreams()) {
            logInternalLine(QStringLiteral("Error starting BlackMagic stream: ") + *error);
            report(CameraEngineError::unableToStartDeckLinkStream, error, true);
        }
    }
    std::unique_lock lock(m_mutex);
    if (!m_captureSession)
        return;
    CaptureSession& session = *m_captureSession;
    lock.unlock();

    // The devices stay locked while the session opens them, so the format the connection chose is the one used.
    std::vector<std::shared_ptr<CaptureInputDevice>> locked;
    for (const auto& device : { video, audio }) {
        if (!device || !device->deviceAV)
            continue;
        if (const auto error = device->deviceAV->lockForConfiguration()) {
            for (const auto& held : locked)
                held->unlockForConfiguration();
            logInternalLine(
                QStringLiteral("Error locking AVFoundation video device: ") + error->localizedDescription());
            report(CameraEngineError::unableToSetupVideo, error->localizedDescription(), true);
            return;
        }
        locked.push_back(device->deviceAV);
    }
    const auto errors = session.startRunning();
    for (const auto& held : locked)
        held->unlockForConfiguration();
    if (errors.video) {
        logInternalLine(QStringLiteral("Error opening video device: ") + errors.video->localizedDescription());
        report(CameraEngineError::unableToSetupVideo, errors.video->localizedDescription(), true);
    }
    if (errors.audio) {
        logInternalLine(QStringLiteral("Error opening audio device: ") + errors.audio->localizedDescription());
        report(CameraEngineError::unableToSetupAudio, errors.audio->localizedDescription(), false);
    }
}

void CameraEngine::releaseDevices()
{
    std::lock_guard lock(m_mutex);
    m_videoDevice.reset();
    m_audioDevice.reset();
}

void CameraEngine::stopSession(std::function<void()> completion)
{
    m_sessionStopped.store(true);
    const auto video = videoDevice();
    CaptureSession* session = nullptr;
    {
        std::lock_guard lock(m_mutex);
        session = m_captureSession.get();
    }
    if (session)
        session->stopRunning();
    if (video && video->deviceDeckLink) {
        video->deviceDeckLink->stopStreams();
        video->deviceDeckLink->setInputDelegate({});
        video->deviceDeckLink->flushStreams();
    }
    if (session) {
        session->removeAllInputs();
        session->removeAllOutputs();
    }
    if (video && video->deviceDeckLink) {
        video->deviceDeckLink->disableVideoInput();
        video->deviceDeckLink->disableAudioInput();
    }
    if (video && video->deviceIP && !readsReader(video->deviceIP.get(), this, false)) {
        // Another engine reads this camera now: this one only lets go of it.
        releaseDevices();
        if (completion)
            completion();
        return;
    }
    if (video && video->deviceIP) {
        {
            std::lock_guard lock(m_mutex);
            m_networkStopCompletion = std::move(completion);
        }
        video->deviceIP->clearLastFrameDate();
        video->deviceIP->requestStop();
        return;
    }
    std::shared_ptr<DeckLinkDeviceBrowser> browser;
    {
        std::lock_guard lock(m_mutex);
        m_videoDevice.reset();
        m_audioDevice.reset();
        browser = std::move(m_deckLinkBrowser);
    }
    if (browser) {
        browser->stop();
        browser->unregisterDevices();
        browser->setDelegate({});
    }
    if (completion)
        completion();
}

void CameraEngine::networkConnectionLost(bool isError)
{
    std::weak_ptr<CameraEngine> weak = weak_from_this();
    runOnMain([weak, isError] {
        if (const auto engine = weak.lock())
            engine->report(CameraEngineError::connectionLostIP, std::nullopt, isError);
    });
}

void CameraEngine::networkReconnected()
{
    // The rate measured while the camera was away is no more: a writer measures the new connection's afresh.
    if (const auto video = videoDevice())
        video->setReceivedFrameRate(std::nullopt);
    std::weak_ptr<CameraEngine> weak = weak_from_this();
    runOnMain([weak] {
        if (const auto engine = weak.lock())
            engine->report(CameraEngineError::connectionReconnectedIP, std::nullopt, false);
    });
}

void CameraEngine::networkCaptureStopped()
{
    std::function<void()> completion;
    std::shared_ptr<CaptureDevice> video;
    {
        std::lock_guard lock(m_mutex);
        completion = std::move(m_networkStopCompletion);
        video = std::move(m_videoDevice);
        m_audioDevice.reset();
    }
    if (video && video->deviceIP)
        video->deviceIP->setDelegate({});
    if (completion)
        completion();
}

void CameraEngine::frameDropped(std::int64_t count)
{
    Q_UNUSED(count);
    const std::int32_t dropped = m_recorder.countDroppedFrame();
    std::weak_ptr<CameraEngine> weak = weak_from_this();
    runOnMain([weak, dropped] {
        if (const auto engine = weak.lock())
            engine->reportDroppedFrames(dropped);
    });
}

void CameraEngine::reportDroppedFrames(std::int32_t count)
{
    if (const auto target = delegate())
        target->cameraEngineDroppedFrames(*this, count);
}

bool CameraEngine::shouldSendAudioLevels()
{
    const auto now = engineClockNow();
    const auto interval = std::chrono::duration_cast<std::chrono::steady_clock::duration>(audioLevelInterval).count();
    if (m_lastAudioLevelSend.load() + interval > now)
        return false;
    m_lastAudioLevelSend.store(now);
    return true;
}

void CameraEngine::sendPreviewAudioLevels(const CaptureAudioSample& sample)
{
    auto powers = CaptureAudioLevels::channelPowers(sample);
    {
        std::lock_guard lock(m_mutex);
        m_lastAudioPowers = powers;
    }
    for (std::size_t channel = 0; channel < powers.size(); ++channel)
        sendAudioLevel(int(channel), CaptureAudioLevels::previewLevel(powers[channel]));
}

void CameraEngine::computeAudioLevels(const CaptureAudioSample& sample)
{
    const auto levels = CaptureAudioLevels::sampleLevels(sample, m_enabledAudioChannels.load());
    for (std::size_t channel = 0; channel < levels.size(); ++channel)
        sendAudioLevel(int(channel), levels[channel]);
}

void CameraEngine::sendAudioLevel(int channel, float level)
{
    std::weak_ptr<CameraEngine> weak = weak_from_this();
    runOnMain([weak, channel, level] {
        if (const auto engine = weak.lock()) {
            if (const auto target = engine->delegate())
                target->cameraEngineAudioLevel(*engine, channel, level);
        }
    });
}

std::vector<AudioChannelPower> CameraEngine::lastAudioPowers() const
{
    std::lock_guard lock(m_mutex);
    return m_lastAudioPowers;
}

void CameraEngine::setPreviewSize(const void* viewer, QSize size)
{
    std::lock_guard lock(m_previewMutex);
    std::erase_if(m_previewSizes, [viewer](const auto& entry) { return entry.first == viewer; });
    if (size.isValid() && !size.isEmpty())
        m_previewSizes.emplace_back(viewer, size);
}

QSize CameraEngine::previewPictureSize() const
{
    std::lock_guard lock(m_previewMutex);
    QSize largest;
    for (const auto& [viewer, size] : m_previewSizes)
        largest = largest.expandedTo(size);
    return largest;
}

void CameraEngine::ipCaptureVideo(const CaptureVideoSample& sample)
{
    processVideo(sample);
}

void CameraEngine::ipCaptureAudio(const CaptureAudioSample& sample)
{
    if (shouldSendAudioLevels())
        computeAudioLevels(sample);
    appendAudioSample(sample);
}

void CameraEngine::deckLinkCapturedVideo(DeckLinkDevice&, const CaptureVideoSample& sample)
{
    processVideo(sample);
}

void CameraEngine::deckLinkCapturedAudio(DeckLinkDevice&, const CaptureAudioSample& sample)
{
    if (shouldSendAudioLevels())
        computeAudioLevels(sample);
    appendAudioSample(sample);
}

void CameraEngine::deckLinkDeviceAdded(const std::shared_ptr<DeckLinkDevice>& device)
{
    logInternalLine(QStringLiteral("DeckLink device added: ") + deckLinkDeviceIdentifier(*device));
    const auto video = videoDevice();
    if (!video || !video->deviceDeckLink || !m_disconnected.load()
        || deckLinkDeviceIdentifier(*video->deviceDeckLink) != deckLinkDeviceIdentifier(*device))
        return;
    // The card is back, but its input is not restarted here: the analyst is told to set the source up again.
    runOnMain([] { UserNotifications::post(localizedDescription(CameraEngineError::unableToSetupVideo)); });
}

void CameraEngine::deckLinkDeviceRemoved(const std::shared_ptr<DeckLinkDevice>& device)
{
    logInternalLine(QStringLiteral("DeckLink device removed: ") + deckLinkDeviceIdentifier(*device));
    const auto video = videoDevice();
    if (!video || !video->deviceDeckLink
        || deckLinkDeviceIdentifier(*video->deviceDeckLink) != deckLinkDeviceIdentifier(*device))
        return;
    // A second removal of the same card while it is gone tells nothing more.
    if (m_disconnected.exchange(true))
        return;
    runOnMain([weak = weak_from_this()] {
        if (const auto engine = weak.lock())
            engine->report(CameraEngineError::runtimeErrorDeckLinkStream, std::nullopt, true);
    });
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
    if (const auto target = delegate())
        target->cameraEngineDidOutputVideoSample(*this, sample);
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
    m_recorder.receivedFrameRate(rate);
}

void CameraEngine::liveFeedFailed(const QString& error)
{
    m_recorder.liveFeedFailed(error);
}

void CameraEngine::pictureRefused()
{
    // A picture the busy encoder refused is as lost as one the reader dropped: the analyst sees the count grow
    // while it lasts.
    m_recorder.pictureLost();
}

void CameraEngine::networkFrameDropped()
{
    m_recorder.pictureLost();
}

void CameraEngine::segmentationDataCreated(const std::shared_ptr<fMP4SegmentationData>& store, const QString& path)
{
    m_recorder.segmentationDataCreated(store, path);
}

void CameraEngine::logMessage(const QString& message)
{
    logInternalLine(message);
    std::weak_ptr<CameraEngine> weak = weak_from_this();
    runOnMain([weak, message] {
        if (const auto engine = weak.lock())
            engine->m_recorder.writeLogLine(message, true);
    });
}
