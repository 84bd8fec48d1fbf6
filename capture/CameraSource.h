#pragma once

#include "capture/CaptureAudioLevels.h"

#include <QSize>
#include <QString>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class CameraEngine;
class CaptureDevice;
class CaptureSession;
class DeckLinkDeviceBrowser;
struct CaptureAudioSample;

// Where an engine's pictures and sound come from: an attached device through the capture session, a DeckLink
// input, or a network camera reader. It builds, starts and stops the capture, hands every picture to the engine
// (which shows it, then offers it to the recorder), and meters the sound for the analyst.
class CameraSource {
public:
    CameraSource(CameraEngine& engine, std::shared_ptr<CaptureDevice> videoDevice,
        std::shared_ptr<CaptureDevice> audioDevice);
    CameraSource(const CameraSource&) = delete;
    CameraSource& operator=(const CameraSource&) = delete;

    std::shared_ptr<CaptureDevice> videoDevice() const;
    std::shared_ptr<CaptureDevice> audioDevice() const;
    // The microphone is gone: the engine records no more sound.
    void dropAudioDevice();
    std::optional<double> frameRate() const;
    // The session of an attached device; null for the other kinds and after `stopSession`.
    bool hasCaptureSession() const;
    bool isSessionRunning() const;
    // The session while it exists; it lives until the engine goes.
    CaptureSession* captureSession() const;
    bool isSessionStopped() const { return m_sessionStopped.load(); }
    bool usesDeckLinkOnly() const { return m_deckLinkOnly.load(); }
    int enabledAudioChannels() const { return m_enabledAudioChannels.load(); }
    void setEnabledAudioChannels(int channels) { m_enabledAudioChannels = channels; }
    // The meters' channels, none from now on; returns how many there were.
    int takeEnabledAudioChannels() { return m_enabledAudioChannels.exchange(0); }

    void setupSession();
    void startSession();
    void releaseDevices();
    void stopSession(std::function<void()> completion);
    // Asks an attached device's session to end without waiting for it; `stopSession` still follows.
    void requestStop();
    // Stops what the engine no longer reads, as the engine goes; before the recorder goes, so that no picture
    // arrives for it.
    void tearDown();
    void networkCaptureStopped();

    bool shouldSendAudioLevels();
    void sendPreviewAudioLevels(const CaptureAudioSample& sample);
    void computeAudioLevels(const CaptureAudioSample& sample);
    void sendAudioLevel(int channel, float level);
    std::vector<AudioChannelPower> lastAudioPowers() const;

    void setPreviewSize(const void* viewer, QSize size);
    QSize previewPictureSize() const;

private:
    void setupDeckLink(bool soundFromDeckLink, bool& done);
    void setupSessionAudio();
    void frameDropped(std::int64_t count);

    CameraEngine& m_engine;
    mutable std::mutex m_mutex;
    std::optional<double> m_frameRate;
    std::shared_ptr<CaptureDevice> m_videoDevice;
    std::shared_ptr<CaptureDevice> m_audioDevice;
    std::shared_ptr<DeckLinkDeviceBrowser> m_deckLinkBrowser;
    std::unique_ptr<CaptureSession> m_captureSession;
    std::function<void()> m_networkStopCompletion;
    std::vector<AudioChannelPower> m_lastAudioPowers;
    std::atomic<std::chrono::steady_clock::rep> m_lastAudioLevelSend;
    mutable std::mutex m_previewMutex;
    std::vector<std::pair<const void*, QSize>> m_previewSizes;
    // Set once `stopSession` was asked for: the source delivers nothing more.
    std::atomic<bool> m_sessionStopped { false };
    std::atomic<bool> m_deckLinkOnly { false };
    std::atomic<int> m_enabledAudioChannels { 0 };
};
