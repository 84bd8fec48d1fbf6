/*
 * Builds, starts, stops and tears down the capture of one engine, over three routes: a network
 * reader, a DeckLink card, or a capture session for attached devices. setupSession picks the route
 * and connects the callbacks, startSession sets a DeckLink card or a session running, and
 * stopSession ends the capture and lets go of the devices. Network readers can pass between
 * engines, so a process-wide table says which engine may stop one; their stop ends later, in
 * networkCaptureStopped. Device pointers and the session are read under m_mutex but used after it
 * is released, and delegate calls made from here are posted to the main thread.
 */
#include "capture/CameraSource.h"

#include "capture/CameraEngine.h"
#include "capture/CaptureDevice.h"
#include "capture/DeckLinkDevice.h"
#include "capture/DeckLinkDeviceBrowser.h"
#include "media/CaptureInputDevice.h"
#include "media/CaptureSession.h"
#include "platform/Dispatch.h"
#include "services/Logging.h"

#include <charconv>
#include <map>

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
// Overwrites an earlier claim, so the last engine to claim a reader owns it, and the engine before
// it fails the readsReader test from then on.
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
    // The claim is erased only when it is this engine's own. If engine A had the reader and B
    // claimed it since, A's release leaves B's entry in place and returns false.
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
    // A format without a case above is shown under the name it came with.
    return inputFormat;
}

// std::to_chars without a precision writes the shortest text that reads back as the same double,
// whatever the locale: 25.0 gives "25" and 29.97 gives "29.97". It writes no terminating null, so
// the length comes from result.ptr; 32 characters hold any double in this form.
QString shortestDoubleText(double value)
{
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value);
    return QString::fromLatin1(buffer, int(result.ptr - buffer));
}

// Raw ticks of the steady clock, a plain integer that fits an atomic. Setting the system's time
// does not move it, but an interval must be converted to the same ticks before it is added.
std::chrono::steady_clock::rep engineClockNow()
{
    return std::chrono::steady_clock::now().time_since_epoch().count();
}

} // namespace

// The level stamp starts at the time of construction, so the first preview levels go out one full
// interval later.
CameraSource::CameraSource(
    CameraEngine& engine, std::shared_ptr<CaptureDevice> videoDevice, std::shared_ptr<CaptureDevice> audioDevice)
    : m_engine(engine)
    , m_videoDevice(std::move(videoDevice))
    , m_audioDevice(std::move(audioDevice))
    , m_lastAudioLevelSend(engineClockNow())
{
    if (m_videoDevice) {
        // A missing, zero or negative rate leaves m_frameRate empty, which callers of frameRate()
        // see as no forced rate.
        if (const auto rate = m_videoDevice->frameRate(); rate && *rate > 0) {
            m_frameRate = rate;
            logSystem(QStringLiteral("Camera Engine forcing FPS"), shortestDoubleText(*rate));
        }
    }
}

// Moves the session out under the lock but stops it after the lock is released, since the sound
// callback takes the same mutex in sendPreviewAudioLevels. The session is destroyed when this
// returns, so a pointer from captureSession() must not be used after that.
void CameraSource::tearDown()
{
    std::unique_ptr<CaptureSession> session;
    std::shared_ptr<CaptureDevice> video;
    {
        std::lock_guard lock(m_mutex);
        session = std::move(m_captureSession);
        video = m_videoDevice;
    }
    if (session)
        session->stopRunning();
    if (video && video->deviceDeckLink) {
        video->deviceDeckLink->stopStreams();
        video->deviceDeckLink->setInputDelegate({});
        video->deviceDeckLink->disableVideoInput();
        video->deviceDeckLink->disableAudioInput();
    }
    // The test also gives up this engine's claim. A reader that another engine has claimed
    // meanwhile keeps running.
    if (video && video->deviceIP && readsReader(video->deviceIP.get(), &m_engine, true))
        video->deviceIP->requestStop();
    if (m_deckLinkBrowser) {
        m_deckLinkBrowser->stop();
        m_deckLinkBrowser->unregisterDevices();
    }
}

// The lock covers only the reading of the pointer. The caller gets no ownership and must not keep
// it past tearDown, which destroys the session.
CaptureSession* CameraSource::captureSession() const
{
    std::lock_guard lock(m_mutex);
    return m_captureSession.get();
}

void CameraSource::dropAudioDevice()
{
    std::lock_guard lock(m_mutex);
    m_audioDevice.reset();
}

std::optional<double> CameraSource::frameRate() const
{
    std::lock_guard lock(m_mutex);
    return m_frameRate;
}

// Returns a shared pointer by value, so the device stays alive for the caller even if
// releaseDevices or stopSession drops the source's own pointer meanwhile.
std::shared_ptr<CaptureDevice> CameraSource::videoDevice() const
{
    std::lock_guard lock(m_mutex);
    return m_videoDevice;
}

std::shared_ptr<CaptureDevice> CameraSource::audioDevice() const
{
    std::lock_guard lock(m_mutex);
    return m_audioDevice;
}

bool CameraSource::hasCaptureSession() const
{
    std::lock_guard lock(m_mutex);
    return bool(m_captureSession);
}

bool CameraSource::isSessionRunning() const
{
    std::lock_guard lock(m_mutex);
    return m_captureSession && m_captureSession->isRunning();
}

// The network route returns early and makes no capture session. The DeckLink route can go on to
// the microphone at the end, so a picture from the card can be combined with sound from an
// attached device.
void CameraSource::setupSession()
{
    const auto video = videoDevice();
    const auto audio = audioDevice();
    const bool soundFromDeckLink = audio && audio->type == CaptureDeviceType::Blackmagic;

    if (video && video->type == CaptureDeviceType::IP && video->deviceIP) {
        IPCapture& reader = *video->deviceIP;
        // Claimed before anything else is done with the reader: from here on, a stopSession of the
        // engine that had it before only lets go of it and does not stop it.
        claimReader(&reader, &m_engine);
        reader.setDelegate(std::static_pointer_cast<IPCaptureDelegate>(m_engine.shared_from_this()));
        if (const auto settings = m_engine.audioOutputSettings())
            m_enabledAudioChannels.store(settings->channels);
        // A reader handed over from another engine is already running and must not be started
        // twice. A failed start is written to the log only; setupSession still returns normally.
        if (!reader.isRunning()) {
            if (const auto error = reader.start()) {
                m_engine.logInternalLine(QStringLiteral("Could not start IP capture. ") + *error);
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
        // The session is set up in a local variable and stored in m_captureSession afterwards, so
        // other threads asking for the session do not meet one that is half configured.
        auto session = std::make_unique<CaptureSession>(CameraEngine::recordingQueueLabel);
        if (const auto error = CaptureSession::checkInput(*video->deviceAV)) {
            m_engine.logInternalLine(QStringLiteral("Error setting videoInput: ") + error->localizedDescription());
            {
                // The session is kept even though its input failed, so hasCaptureSession() is true
                // after this error. The return below also skips the microphone.
                std::lock_guard lock(m_mutex);
                m_captureSession = std::move(session);
            }
            m_engine.report(CameraEngineError::unableToSetupVideo, error->localizedDescription(), true);
            return;
        }
        session->addInput(video->deviceAV);
        m_engine.m_watch.watchSessionLoss(*session);
        // Both callbacks hold a plain `this`, so the session has to be stopped before the source
        // is destroyed; tearDown does that.
        const bool added = session->setVideoOutput([this](const CaptureVideoSample& sample) { m_engine.processVideo(sample); },
            [this](std::int64_t count) { frameDropped(count); });
        session->setPreviewSize([this] { return previewPictureSize(); });
        {
            std::lock_guard lock(m_mutex);
            m_captureSession = std::move(session);
        }
        if (!added) {
            m_engine.report(CameraEngineError::unableToAddVideoOutput, std::nullopt, true);
            return;
        }
        m_engine.logInternalLine(QStringLiteral("Using %1 for video capture")
                            .arg(captureInterfaceName(video->deviceAV->description().inputFormat)));
    }

    // Sound that belongs to the DeckLink card is left out here, as setupDeckLink deals with it.
    // With a card for the picture and an attached microphone, this makes a session that carries
    // sound alone.
    if (audio && audio->type == CaptureDeviceType::AVFoundation && audio->deviceAV && audio->isConnected.load()
        && !soundFromDeckLink)
        setupSessionAudio();
}

// `done` tells setupSession to return without trying the attached microphone. It starts false and
// stays so when the card delivers the picture but the sound comes from elsewhere.
void CameraSource::setupDeckLink(bool soundFromDeckLink, bool& done)
{
    const auto video = videoDevice();
    DeckLinkDevice& device = *video->deviceDeckLink;
    auto browser = DeckLinkDeviceBrowser::make();
    if (browser) {
        browser->setDelegate(std::static_pointer_cast<DeckLinkDeviceBrowserDelegate>(m_engine.shared_from_this()));
        std::lock_guard lock(m_mutex);
        m_deckLinkBrowser = browser;
    }
    if (!browser || !browser->startLookingForInputs()) {
        m_engine.logInternalLine(DeckLinkDeviceBrowser::isAPIInstalled()
                ? QStringLiteral("DeckLink device browser could not be started")
                : QStringLiteral("DeckLink API is not installed"));
        // If the sound was to come from the card too, nothing is left to set up. Otherwise
        // setupSession goes on and still connects the separate microphone.
        done = soundFromDeckLink;
        return;
    }
    browser->registerDevicesForInput();
    if (!device.supportsCapture()) {
        m_engine.logInternalLine(QStringLiteral("DeckLink path is unusable for capture: the device does not support capture"));
        done = true;
        return;
    }
    device.setInputDelegate(std::static_pointer_cast<DeckLinkInputDelegate>(m_engine.shared_from_this()));
    if (const auto error = device.enableVideoInput(video->displayMode, video->pixelFormat, 0)) {
        m_engine.logInternalLine(QStringLiteral("DeckLink path is unusable for capture: ") + *error);
        done = soundFromDeckLink;
        return;
    }
    m_engine.logInternalLine(QStringLiteral("Using DeckLink for video capture"));
    m_engine.logInternalLine(QStringLiteral("DeckLink driver API version: ")
        + browser->apiVersion().value_or(QStringLiteral("Unknown")) + QStringLiteral("."));

    if (soundFromDeckLink) {
        int channels = 0;
        if (const auto settings = m_engine.audioOutputSettings(); settings && settings->channels > 0) {
            // The card delivers 2, 8 or 16 channels: anything but stereo records 8.
            channels = settings->channels == 2 ? 2 : 8;
            // The recorder is given the count the card will be asked for, not the one in the
            // settings: 1, 6 or 16 channels become 8, and 2 stays 2. This comes before the input
            // is enabled, so the recorder's count changes even if enabling fails.
            m_engine.m_recorder.setAudioChannels(channels);
        }
        if (channels > 0) {
            if (const auto error = device.enableAudioInput(48000, channels)) {
                m_engine.logInternalLine(QStringLiteral("DeckLink path is unusable for audio capture: ") + *error);
            } else {
                // Set only once the card has accepted the sound input, so after a failure neither
                // the meters' channel count nor the DeckLink-only flag is changed.
                m_enabledAudioChannels.store(channels);
                m_deckLinkOnly.store(true);
                m_engine.logInternalLine(QStringLiteral("Using DeckLink for audio capture"));
            }
        }
        done = true;
    }
}

void CameraSource::setupSessionAudio()
{
    const auto audio = audioDevice();
    std::unique_lock lock(m_mutex);
    // A session already exists when the camera is an attached device, and sound and picture then
    // share it. With a DeckLink picture there is none yet, so one is made and watched for loss
    // here.
    if (!m_captureSession) {
        m_captureSession = std::make_unique<CaptureSession>(CameraEngine::recordingQueueLabel);
        m_engine.m_watch.watchSessionLoss(*m_captureSession);
    }
    CaptureSession& session = *m_captureSession;
    lock.unlock();
    if (const auto settings = m_engine.audioOutputSettings())
        m_enabledAudioChannels.store(settings->channels);
    if (const auto error = CaptureSession::checkInput(*audio->deviceAV)) {
        m_engine.logInternalLine(QStringLiteral("Error setting audioInput: ") + error->localizedDescription());
        m_engine.report(CameraEngineError::unableToSetupAudio, error->localizedDescription(), false);
        return;
    }
    session.addInput(audio->deviceAV);
    const bool added = session.setAudioOutput([this](const CaptureAudioSample& sample) {
        // Only the meters are limited by the interval; each block goes on to appendAudioSample
        // whether or not its levels were sent.
        if (shouldSendAudioLevels())
            sendPreviewAudioLevels(sample);
        m_engine.appendAudioSample(sample);
    });
    if (!added)
        m_engine.report(CameraEngineError::unableToAddAudioOutput, std::nullopt, false);
    m_engine.logInternalLine(QStringLiteral("Using %1 for audio capture")
                        .arg(captureInterfaceName(audio->deviceAV->description().inputFormat)));
}

void CameraSource::startSession()
{
    m_sessionStopped.store(false);
    const auto video = videoDevice();
    const auto audio = audioDevice();
    if (video && video->deviceDeckLink) {
        // A failed stream start is reported but does not end the method, so a session holding a
        // separate microphone is still started below.
        if (const auto error = video->deviceDeckLink->startStreams()) {
            m_engine.logInternalLine(QStringLiteral("Error starting BlackMagic stream: ") + *error);
            m_engine.report(CameraEngineError::unableToStartDeckLinkStream, error, true);
        }
    }
    // Without a session there is nothing more to start: a network reader was already started in
    // setupSession, and a card that also brings the sound needs no session.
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
        // All devices are locked or none: if the microphone cannot be locked after the camera was,
        // the camera's lock is given back and the session is not started.
        if (const auto error = device->deviceAV->lockForConfiguration()) {
            for (const auto& held : locked)
                held->unlockForConfiguration();
            m_engine.logInternalLine(
                QStringLiteral("Error locking AVFoundation video device: ") + error->localizedDescription());
            m_engine.report(CameraEngineError::unableToSetupVideo, error->localizedDescription(), true);
            return;
        }
        locked.push_back(device->deviceAV);
    }
    // Picture and sound fail independently, so both errors can be reported from one start. The
    // locks are released first, whatever the outcome.
    const auto errors = session.startRunning();
    for (const auto& held : locked)
        held->unlockForConfiguration();
    if (errors.video) {
        m_engine.logInternalLine(QStringLiteral("Error opening video device: ") + errors.video->localizedDescription());
        m_engine.report(CameraEngineError::unableToSetupVideo, errors.video->localizedDescription(), true);
    }
    if (errors.audio) {
        m_engine.logInternalLine(QStringLiteral("Error opening audio device: ") + errors.audio->localizedDescription());
        m_engine.report(CameraEngineError::unableToSetupAudio, errors.audio->localizedDescription(), false);
    }
}

// Drops only the source's pointers and stops nothing. A device lives on while someone else holds
// it.
void CameraSource::releaseDevices()
{
    std::lock_guard lock(m_mutex);
    m_videoDevice.reset();
    m_audioDevice.reset();
}

void CameraSource::requestStop()
{
    std::lock_guard lock(m_mutex);
    if (m_captureSession)
        m_captureSession->requestStop();
}

// The steps run in order: the session stops and the card's streams end before inputs and outputs
// are removed or disabled. `completion` runs before the return on all routes but one: for a
// network reader this engine owns, it waits for networkCaptureStopped.
void CameraSource::stopSession(std::function<void()> completion)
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
    // The session is emptied but stays in m_captureSession; tearDown is what takes it out and
    // destroys it.
    if (session) {
        session->removeAllInputs();
        session->removeAllOutputs();
    }
    if (video && video->deviceDeckLink) {
        video->deviceDeckLink->disableVideoInput();
        video->deviceDeckLink->disableAudioInput();
    }
    if (video && video->deviceIP && !readsReader(video->deviceIP.get(), &m_engine, false)) {
        // Another engine reads this camera now: this one only lets go of it.
        releaseDevices();
        if (completion)
            completion();
        return;
    }
    if (video && video->deviceIP) {
        {
            // The completion is stored before the stop is requested, so networkCaptureStopped
            // finds it even if the reader ends at once. The devices are kept until then, because
            // that method still needs the reader to clear its delegate.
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
        // Moving the browser out leaves the field null, so a later tearDown does not stop it a
        // second time.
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

// Second half of stopSession for a network reader. The fields are emptied under the lock and the
// completion runs after it is released, so the completion may call the source's own methods
// without blocking on m_mutex.
void CameraSource::networkCaptureStopped()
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

void CameraSource::frameDropped(std::int64_t count)
{
    Q_UNUSED(count);
    m_engine.m_recorder.countDroppedFrame();
    // The posted work holds the engine weakly: it does not keep the engine alive, and does nothing
    // if the engine is gone when the main thread gets to it.
    runOnMain([weak = m_engine.weak_from_this()] {
        if (const auto engine = weak.lock()) {
            if (const auto target = engine->delegate())
                target->cameraEngineDroppedFrames(*engine);
        }
    });
}

// Answering true also starts the next interval, so call it once per block and send the levels when
// it says so. With an interval of 100 ms and the last send at 0, blocks at 40 and 80 ms are
// refused, one at 120 ms passes, and the next can pass from 220 ms.
bool CameraSource::shouldSendAudioLevels()
{
    const auto now = engineClockNow();
    const auto interval = std::chrono::duration_cast<std::chrono::steady_clock::duration>(CameraEngine::audioLevelInterval).count();
    if (m_lastAudioLevelSend.load() + interval > now)
        return false;
    m_lastAudioLevelSend.store(now);
    return true;
}

// Stores the raw channel powers for lastAudioPowers() and sends the delegate their preview levels,
// one call per channel. The lock is released before the sending.
void CameraSource::sendPreviewAudioLevels(const CaptureAudioSample& sample)
{
    auto powers = CaptureAudioLevels::channelPowers(sample);
    {
        std::lock_guard lock(m_mutex);
        m_lastAudioPowers = powers;
    }
    for (std::size_t channel = 0; channel < powers.size(); ++channel)
        sendAudioLevel(int(channel), CaptureAudioLevels::previewLevel(powers[channel]));
}

// Unlike the preview levels, these depend on the enabled channel count at this moment, and the
// powers kept for lastAudioPowers() are left as they are.
void CameraSource::computeAudioLevels(const CaptureAudioSample& sample)
{
    const auto levels = CaptureAudioLevels::sampleLevels(sample, m_enabledAudioChannels.load());
    for (std::size_t channel = 0; channel < levels.size(); ++channel)
        sendAudioLevel(int(channel), levels[channel]);
}

void CameraSource::sendAudioLevel(int channel, float level)
{
    std::weak_ptr<CameraEngine> weak = m_engine.weak_from_this();
    runOnMain([weak, channel, level] {
        if (const auto engine = weak.lock()) {
            if (const auto target = engine->delegate())
                target->cameraEngineAudioLevel(*engine, channel, level);
        }
    });
}

std::vector<AudioChannelPower> CameraSource::lastAudioPowers() const
{
    std::lock_guard lock(m_mutex);
    return m_lastAudioPowers;
}

// Each viewer has at most one entry, as its old one is erased before the new size is added. An
// invalid or empty size only removes it, which is how a viewer withdraws. The viewer pointer
// serves as a key and is never dereferenced.
void CameraSource::setPreviewSize(const void* viewer, QSize size)
{
    std::lock_guard lock(m_previewMutex);
    std::erase_if(m_previewSizes, [viewer](const auto& entry) { return entry.first == viewer; });
    if (size.isValid() && !size.isEmpty())
        m_previewSizes.emplace_back(viewer, size);
}

// Width and height are maximised separately, so the result may match no single viewer: 640x360 and
// 480x480 give 640x480. With no viewers it is a default QSize, which is invalid.
QSize CameraSource::previewPictureSize() const
{
    std::lock_guard lock(m_previewMutex);
    QSize largest;
    for (const auto& [viewer, size] : m_previewSizes)
        largest = largest.expandedTo(size);
    return largest;
}
