#pragma once

#include <QSizeF>
#include <QString>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class CaptureInputDevice;
class DeckLinkDevice;
class IPCapture;

// `AVFoundation` stands for the devices the capture session opens (V4L2 cameras, ALSA and PulseAudio sources);
// `Blackmagic` an input of a DeckLink card; `IP` a network camera.
enum class CaptureDeviceType { AVFoundation, Blackmagic, IP };

// One capture source as the setup lists it and the capture engine records from it. The connection state and
// the measured rate are written by the engine while others read them.
class CaptureDevice : public std::enable_shared_from_this<CaptureDevice> {
public:
    static std::shared_ptr<CaptureDevice> initWithAVDevice(const QString& name, std::shared_ptr<CaptureInputDevice> device);
    // Named "Blackmagic " followed by `name`.
    static std::shared_ptr<CaptureDevice> initWithDeckLink(const QString& name, std::shared_ptr<DeckLinkDevice> device);
    static std::shared_ptr<CaptureDevice> initWithIPCapture(std::shared_ptr<IPCapture> reader);

    // U+26A0 U+FE0F.
    static QString warningMark();

    const CaptureDeviceType type;
    const QString name;
    const std::shared_ptr<CaptureInputDevice> deviceAV;
    const std::shared_ptr<DeckLinkDevice> deviceDeckLink;
    const std::shared_ptr<IPCapture> deviceIP;

    std::atomic<bool> isConnected { true };
    std::optional<std::int32_t> receivedFrameRate() const;
    void setReceivedFrameRate(std::optional<std::int32_t> rate);

    std::vector<double> correctFrameRates { 7.5, 15, 24, 25, 30, 50, 60, 100, 120 };
    // DeckLink input mode, set when a mode is chosen; meaningless for the other kinds.
    std::uint32_t displayMode = 0x68703530; // 'hp50', 720p50
    QString displayModeName = QStringLiteral("720p50");
    QSizeF dimensions { 1280, 720 };
    std::uint32_t pixelFormat = 0x32767579; // '2vuy', 8-bit 4:2:2 YCbCr

    const QString& localizedName() const { return name; }
    // The USB serial number when the look-up finds one, else the device's own ID; computed once.
    QString uniqueID() const;
    // True once the port was found fast enough (or not found); false while it is too slow; none without a device.
    std::optional<bool> usbSpeedState();
    // The rate recordings are forced to, snapped to the nearest of `correctFrameRates` (the smaller on a tie).
    std::optional<double> frameRate() const;
    std::optional<QString> warningText() const;
    // A new source on the same device with the defaults of the other fields; a network source is itself.
    std::shared_ptr<CaptureDevice> copy();

    static double snappedFrameRate(double rate, const std::vector<double>& rates);

private:
    CaptureDevice(CaptureDeviceType type, QString name, std::shared_ptr<CaptureInputDevice> av,
        std::shared_ptr<DeckLinkDevice> deckLink, std::shared_ptr<IPCapture> ip);

    mutable std::mutex m_mutex;
    mutable std::optional<QString> m_uniqueID;
    std::optional<std::int32_t> m_receivedFrameRate;
    bool m_checkUSBSpeed = false;
};
