// The loss of an attached camera or microphone while it previews or records, and the camera's return.

#include "capture/CameraEngine.h"

#include "capture/CaptureDevice.h"
#include "media/CaptureDeviceDiscovery.h"
#include "media/CaptureInputDevice.h"
#include "media/CaptureSession.h"
#include "platform/Dispatch.h"
#include "services/Logging.h"

#include <QTimer>

#include <algorithm>

// Installs the handler that turns a loss reported by the session into videoDeviceLost or
// audioDeviceLost. It holds the engine weakly, so the handler does not keep the engine alive, and
// a report that outlives the engine does nothing.
void CameraEngine::watchSessionLoss(CaptureSession& session)
{
    // The report comes from the session's reader thread; the engine reacts on the main thread, once it exists.
    session.setLossHandler([weak = weak_from_this()](CaptureMediaType lost) {
        runOnMain([weak, lost] {
            const auto engine = weak.lock();
            // The stop flag is read at the time of the reaction: a loss still on its way when the
            // session is stopped starts no reconnect watch.
            if (!engine || engine->m_sessionStopped.load())
                return;
            if (lost == CaptureMediaType::video)
                engine->videoDeviceLost();
            else
                engine->audioDeviceLost();
        });
    });
}

// Prefers the device object that came back after a loss: deviceWasConnected stores it apart and
// leaves `m_videoDevice->deviceAV` as it was. Null when there is neither.
std::shared_ptr<CaptureInputDevice> CameraEngine::videoInputDevice() const
{
    std::lock_guard lock(m_mutex);
    if (m_returnedVideoInput)
        return m_returnedVideoInput;
    return m_videoDevice ? m_videoDevice->deviceAV : nullptr;
}

void CameraEngine::videoDeviceLost()
{
    const auto video = videoDevice();
    // `m_disconnected` is set further down, so a second report of the same loss ends here, and the
    // log line, the notice and the watch come once per loss.
    if (!video || m_disconnected.load())
        return;
    m_recorder.writeLogLine(QStringLiteral("Lost connection to video device"), true);
    logInternalLine(QStringLiteral("Lost connection to video device ") + video->localizedName());
    CaptureSession* session = nullptr;
    {
        std::lock_guard lock(m_mutex);
        session = m_captureSession.get();
    }
    // The whole session stops (its sound too) and waits for the camera; the file stays open.
    if (session)
        session->removeInput(CaptureMediaType::video);
    video->isConnected.store(false);
    if (const auto input = videoInputDevice())
        input->setConnected(false);
    // The live feed goes on, holding the last picture each second as the file does, until the camera is back.
    m_disconnected.store(true);
    report(CameraEngineError::deviceVideoDisconnected, std::nullopt, false);
    startReconnectWatch();
}

void CameraEngine::audioDeviceLost()
{
    const auto audio = audioDevice();
    if (!audio)
        return;
    m_recorder.audioLost();
    logInternalLine(QStringLiteral("Lost connection to audio device ") + audio->localizedName());
    CaptureSession* session = nullptr;
    {
        std::lock_guard lock(m_mutex);
        // With the device gone, a repeated report stops at the check above; the local `audio`
        // keeps the object alive for the lines that follow.
        m_audioDevice.reset();
        session = m_captureSession.get();
    }
    audio->isConnected.store(false);
    // The meters fall to silence once; the sound does not come back in this engine.
    const int channels = m_enabledAudioChannels.exchange(0);
    // The exchange gave the old count and left 0: with 2 channels, channels 0 and 1 each get level
    // 0, and a later call would send nothing.
    if (const auto target = delegate()) {
        for (int channel = 0; channel < channels; ++channel)
            target->cameraEngineAudioLevel(*this, channel, 0);
    }
    report(CameraEngineError::deviceAudioDisconnected, std::nullopt, false);
    if (session)
        session->removeInput(CaptureMediaType::audio);
}

// Takes back the lost camera: checks that it is the same one and still has its old format,
// restores its settings and starts the session again. The two early returns after the serial check
// leave `m_disconnected` set, so the watch goes on, but it already lists the device as known and
// tries it again only after it has disappeared and come back.
void CameraEngine::deviceWasConnected(const std::shared_ptr<CaptureInputDevice>& device)
{
    if (!m_disconnected.load() || !device || device->mediaType() != CaptureMediaType::video || !device->isConnected()
        || !m_lostConnectionVideoDevice)
        return;
    const AVCaptureDeviceVideoReconnectSettings& stored = *m_lostConnectionVideoDevice;
    // Another camera of the same model has another serial number.
    if (AVCaptureDeviceVideoReconnectSettings::from(*device).serialNumber != stored.serialNumber)
        return;
    m_recorder.writeLogLine(QStringLiteral("Reinit video device"), true);
    const auto& formats = device->description().formats;
    if (!stored.activeFormat || std::find(formats.begin(), formats.end(), *stored.activeFormat) == formats.end()) {
        logInternalLine(QStringLiteral("The returning video device no longer offers its format"));
        report(CameraEngineError::deviceSettingsChanged, std::nullopt, true);
        return;
    }
    if (const auto error = device->lockForConfiguration()) {
        report(CameraEngineError::runtimeErrorVideo, error->localizedDescription(), true);
        return;
    }
    device->setActiveFormat(*stored.activeFormat);
    device->setActiveVideoFrameDurations(stored.activeVideoMinFrameDuration, stored.activeVideoMaxFrameDuration);

    CaptureSession* session = nullptr;
    {
        std::lock_guard lock(m_mutex);
        session = m_captureSession.get();
    }
    if (session && session->canAddInput(*device)) {
        session->addInput(device);
        {
            std::lock_guard lock(m_mutex);
            m_returnedVideoInput = device;
        }
        if (const auto video = videoDevice())
            video->isConnected.store(true);
        report(CameraEngineError::deviceVideoReconnected, std::nullopt, false);
    } else {
        report(CameraEngineError::runtimeErrorVideo, std::nullopt, true);
    }
    m_recorder.deviceReconnected();
    if (session) {
        const auto errors = session->startRunning();
        if (errors.video)
            logInternalLine(
                QStringLiteral("Error opening the returned video device: ") + errors.video->localizedDescription());
    }
    m_disconnected.store(false);
    device->unlockForConfiguration();
    stopReconnectWatch();
}

void CameraEngine::startReconnectWatch()
{
    // What is listed now is not a return: only a device that appears later is.
    m_listedWhileLost.clear();
    for (const auto& device : CaptureDeviceDiscovery::devices(CaptureMediaType::video))
        m_listedWhileLost.push_back(device->uniqueID());
    if (!m_reconnectTimer) {
        m_reconnectTimer = std::make_unique<QTimer>();
        m_reconnectTimer->setInterval(reconnectCheckInterval);
        m_reconnectTimer->callOnTimeout([weak = weak_from_this()] {
            if (const auto engine = weak.lock())
                engine->checkReturningDevices();
        });
    }
    m_reconnectTimer->start();
}

void CameraEngine::stopReconnectWatch()
{
    // The timer is stopped, not deleted: this also runs inside the timer's own callback, where
    // deleting it would destroy the object that is emitting the signal. startReconnectWatch uses
    // it again.
    if (m_reconnectTimer)
        m_reconnectTimer->stop();
    m_listedWhileLost.clear();
}

// Compares the listed cameras with those of the last check. With B listed at the loss and then B
// and C, C has appeared and B has not; a camera missing from one check counts as new when it
// returns.
void CameraEngine::checkReturningDevices()
{
    if (!m_disconnected.load() || m_sessionStopped.load()) {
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
        // One camera is back, so the other new devices no longer matter.
        if (!m_disconnected.load())
            return;
    }
}
