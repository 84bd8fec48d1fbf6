#include "capture/CameraDeviceWatch.h"

#include "capture/CameraEngine.h"
#include "capture/CaptureDevice.h"
#include "capture/DeckLinkDevice.h"
#include "media/CaptureDeviceDiscovery.h"
#include "media/CaptureInputDevice.h"
#include "media/CaptureSession.h"
#include "platform/Dispatch.h"
#include "services/Logging.h"
#include "services/UserNotifications.h"

#include <QTimer>

#include <algorithm>

CameraDeviceWatch::CameraDeviceWatch(CameraEngine& engine)
    : m_engine(engine)
{
}

CameraDeviceWatch::~CameraDeviceWatch() = default;

void CameraDeviceWatch::rememberVideoDevice(const CaptureInputDevice& device)
{
    m_lostConnectionVideoDevice = AVCaptureDeviceVideoReconnectSettings::from(device);
}

void CameraDeviceWatch::watchSessionLoss(CaptureSession& session)
{
    // The report comes from the session's reader thread; the engine reacts on the main thread, once it exists.
    session.setLossHandler([weak = m_engine.weak_from_this()](CaptureMediaType lost) {
        runOnMain([weak, lost] {
            const auto engine = weak.lock();
            if (!engine || engine->m_source.isSessionStopped())
                return;
            if (lost == CaptureMediaType::video)
                engine->m_watch.videoDeviceLost();
            else
                engine->m_watch.audioDeviceLost();
        });
    });
}

std::shared_ptr<CaptureInputDevice> CameraDeviceWatch::videoInputDevice() const
{
    {
        std::lock_guard lock(m_mutex);
        if (m_returnedVideoInput)
            return m_returnedVideoInput;
    }
    const auto video = m_engine.videoDevice();
    return video ? video->deviceAV : nullptr;
}

void CameraDeviceWatch::videoDeviceLost()
{
    const auto video = m_engine.videoDevice();
    if (!video || m_disconnected.load())
        return;
    m_engine.m_recorder.writeLogLine(QStringLiteral("Lost connection to video device"), true);
    m_engine.logInternalLine(QStringLiteral("Lost connection to video device ") + video->localizedName());
    CaptureSession* session = m_engine.m_source.captureSession();
    // The whole session stops (its sound too) and waits for the camera; the file stays open.
    if (session)
        session->removeInput(CaptureMediaType::video);
    video->isConnected.store(false);
    if (const auto input = videoInputDevice())
        input->setConnected(false);
    // The live feed goes on, holding the last picture each second as the file does, until the camera is back.
    m_disconnected.store(true);
    m_engine.report(CameraEngineError::deviceVideoDisconnected, std::nullopt, false);
    startReconnectWatch();
}

void CameraDeviceWatch::audioDeviceLost()
{
    const auto audio = m_engine.audioDevice();
    if (!audio)
        return;
    m_engine.m_recorder.audioLost();
    m_engine.logInternalLine(QStringLiteral("Lost connection to audio device ") + audio->localizedName());
    m_engine.m_source.dropAudioDevice();
    CaptureSession* session = m_engine.m_source.captureSession();
    audio->isConnected.store(false);
    // The meters fall to silence once; the sound does not come back in this engine.
    const int channels = m_engine.m_source.takeEnabledAudioChannels();
    if (const auto target = m_engine.delegate()) {
        for (int channel = 0; channel < channels; ++channel)
            target->cameraEngineAudioLevel(m_engine, channel, 0);
    }
    m_engine.report(CameraEngineError::deviceAudioDisconnected, std::nullopt, false);
    if (session)
        session->removeInput(CaptureMediaType::audio);
}

void CameraDeviceWatch::deviceWasConnected(const std::shared_ptr<CaptureInputDevice>& device)
{
    if (!m_disconnected.load() || !device || device->mediaType() != CaptureMediaType::video || !device->isConnected()
        || !m_lostConnectionVideoDevice)
        return;
    const AVCaptureDeviceVideoReconnectSettings& stored = *m_lostConnectionVideoDevice;
    // Another camera of the same model has another serial number.
    if (AVCaptureDeviceVideoReconnectSettings::from(*device).serialNumber != stored.serialNumber)
        return;
    m_engine.m_recorder.writeLogLine(QStringLiteral("Reinit video device"), true);
    const auto& formats = device->description().formats;
    if (!stored.activeFormat || std::find(formats.begin(), formats.end(), *stored.activeFormat) == formats.end()) {
        m_engine.logInternalLine(QStringLiteral("The returning video device no longer offers its format"));
        m_engine.report(CameraEngineError::deviceSettingsChanged, std::nullopt, true);
        return;
    }
    if (const auto error = device->lockForConfiguration()) {
        m_engine.report(CameraEngineError::runtimeErrorVideo, error->localizedDescription(), true);
        return;
    }
    device->setActiveFormat(*stored.activeFormat);
    device->setActiveVideoFrameDurations(stored.activeVideoMinFrameDuration, stored.activeVideoMaxFrameDuration);

    CaptureSession* session = m_engine.m_source.captureSession();
    if (session && session->canAddInput(*device)) {
        session->addInput(device);
        {
            std::lock_guard lock(m_mutex);
            m_returnedVideoInput = device;
        }
        if (const auto video = m_engine.videoDevice())
            video->isConnected.store(true);
        m_engine.report(CameraEngineError::deviceVideoReconnected, std::nullopt, false);
    } else {
        m_engine.report(CameraEngineError::runtimeErrorVideo, std::nullopt, true);
    }
    m_engine.m_recorder.deviceReconnected();
    if (session) {
        const auto errors = session->startRunning();
        if (errors.video)
            m_engine.logInternalLine(
                QStringLiteral("Error opening the returned video device: ") + errors.video->localizedDescription());
    }
    m_disconnected.store(false);
    device->unlockForConfiguration();
    stopReconnectWatch();
}

void CameraDeviceWatch::startReconnectWatch()
{
    // What is listed now is not a return: only a device that appears later is.
    m_listedWhileLost.clear();
    for (const auto& device : CaptureDeviceDiscovery::devices(CaptureMediaType::video))
        m_listedWhileLost.push_back(device->uniqueID());
    if (!m_reconnectTimer) {
        m_reconnectTimer = std::make_unique<QTimer>();
        m_reconnectTimer->setInterval(CameraEngine::reconnectCheckInterval);
        m_reconnectTimer->callOnTimeout([weak = m_engine.weak_from_this()] {
            if (const auto engine = weak.lock())
                engine->m_watch.checkReturningDevices();
        });
    }
    m_reconnectTimer->start();
}

void CameraDeviceWatch::stopReconnectWatch()
{
    if (m_reconnectTimer)
        m_reconnectTimer->stop();
    m_listedWhileLost.clear();
}

void CameraDeviceWatch::checkReturningDevices()
{
    if (!m_disconnected.load() || m_engine.m_source.isSessionStopped()) {
        stopReconnectWatch();
        return;
    }
    std::vector<QString> listed;
    std::vector<std::shared_ptr<CaptureInputDevice>> appeared;
    for (const auto& device : CaptureDeviceDiscovery::devices(CaptureMediaType::video)) {
        listed.push_back(device->uniqueID());
        if (std::find(m_listedWhileLost.begin(), m_listedWhileLost.end(), device->uniqueID())
            == m_listedWhileLost.end())
            appeared.push_back(device);
    }
    m_listedWhileLost = std::move(listed);
    for (const auto& device : appeared) {
        deviceWasConnected(device);
        if (!m_disconnected.load())
            return;
    }
}

void CameraDeviceWatch::networkConnectionLost(bool isError)
{
    runOnMain([weak = m_engine.weak_from_this(), isError] {
        const auto engine = weak.lock();
        if (!engine)
            return;
        // Its sound went with it: the meters fall to silence until it is back, after the levels it sent before.
        if (const auto target = engine->delegate())
            for (int channel = 0; channel < engine->enabledAudioChannels(); ++channel)
                target->cameraEngineAudioLevel(*engine, channel, 0);
        engine->report(CameraEngineError::connectionLostIP, std::nullopt, isError);
    });
}

void CameraDeviceWatch::networkReconnected()
{
    // The reader queued this on the main thread: told at once, so that a drop-out right after it, queued behind it,
    // is told after it and leaves the camera shown as away.
    assertMainThread("CameraDeviceWatch::networkReconnected");
    // The rate measured while the camera was away is no more: a writer measures the new connection's afresh.
    if (const auto video = m_engine.videoDevice())
        video->setReceivedFrameRate(std::nullopt);
    m_engine.report(CameraEngineError::connectionReconnectedIP, std::nullopt, false);
}

void CameraDeviceWatch::deckLinkDeviceAdded(const std::shared_ptr<DeckLinkDevice>& device)
{
    m_engine.logInternalLine(QStringLiteral("DeckLink device added: ") + deckLinkDeviceIdentifier(*device));
    const auto video = m_engine.videoDevice();
    if (!video || !video->deviceDeckLink || !m_disconnected.load()
        || deckLinkDeviceIdentifier(*video->deviceDeckLink) != deckLinkDeviceIdentifier(*device))
        return;
    // The card is back, but its input is not restarted here: the analyst is told to set the source up again.
    runOnMain([] { UserNotifications::post(localizedDescription(CameraEngineError::unableToSetupVideo)); });
}

void CameraDeviceWatch::deckLinkDeviceRemoved(const std::shared_ptr<DeckLinkDevice>& device)
{
    m_engine.logInternalLine(QStringLiteral("DeckLink device removed: ") + deckLinkDeviceIdentifier(*device));
    const auto video = m_engine.videoDevice();
    if (!video || !video->deviceDeckLink
        || deckLinkDeviceIdentifier(*video->deviceDeckLink) != deckLinkDeviceIdentifier(*device))
        return;
    // A second removal of the same card while it is gone tells nothing more.
    if (m_disconnected.exchange(true))
        return;
    runOnMain([weak = m_engine.weak_from_this()] {
        if (const auto engine = weak.lock())
            engine->report(CameraEngineError::runtimeErrorDeckLinkStream, std::nullopt, true);
    });
}
