#pragma once

#include "capture/AVCaptureDeviceVideoReconnectSettings.h"

#include <QString>

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class CameraEngine;
class CaptureInputDevice;
class CaptureSession;
class DeckLinkDevice;
class QTimer;

// An engine's watch over its devices: an attached camera or microphone that stops delivering, a DeckLink card
// removed, a network camera's lost and returned connection, and, while an attached camera is lost, the listing
// looked at for its return, which is taken back when it is the same camera with the same format. The recording
// goes on in the same file meanwhile. The reactions run on the main thread.
class CameraDeviceWatch {
public:
    explicit CameraDeviceWatch(CameraEngine& engine);
    ~CameraDeviceWatch();
    CameraDeviceWatch(const CameraDeviceWatch&) = delete;
    CameraDeviceWatch& operator=(const CameraDeviceWatch&) = delete;

    // The attached camera's identity and format at construction, to recognise and restore it after a loss.
    void rememberVideoDevice(const CaptureInputDevice& device);
    const std::optional<AVCaptureDeviceVideoReconnectSettings>& lostConnectionVideoDevice() const
    {
        return m_lostConnectionVideoDevice;
    }
    bool isDisconnected() const { return m_disconnected.load(); }
    std::shared_ptr<CaptureInputDevice> videoInputDevice() const;

    // The session tells of an input that stopped delivering by itself, from its reader thread.
    void watchSessionLoss(CaptureSession& session);
    void videoDeviceLost();
    void audioDeviceLost();
    void deviceWasConnected(const std::shared_ptr<CaptureInputDevice>& device);
    void networkConnectionLost(bool isError);
    void networkReconnected();
    void deckLinkDeviceAdded(const std::shared_ptr<DeckLinkDevice>& device);
    void deckLinkDeviceRemoved(const std::shared_ptr<DeckLinkDevice>& device);

private:
    void startReconnectWatch();
    void stopReconnectWatch();
    void checkReturningDevices();

    CameraEngine& m_engine;
    std::optional<AVCaptureDeviceVideoReconnectSettings> m_lostConnectionVideoDevice;
    std::atomic<bool> m_disconnected { false };
    mutable std::mutex m_mutex;
    std::shared_ptr<CaptureInputDevice> m_returnedVideoInput;
    // Of the main thread: the watch for the camera's return and the devices listed at its last look.
    std::unique_ptr<QTimer> m_reconnectTimer;
    std::vector<QString> m_listedWhileLost;
};
