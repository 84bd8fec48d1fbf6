#pragma once

#include "capture/CameraConnection.h"
#include "capture/HardwareCameraConnectionUpdateDelegate.h"
#include "media/MediaTime.h"

#include <cstdint>
#include <vector>

class CaptureInputDevice;
class KeyedUnarchiver;

// An attached camera or DeckLink input as the setup and the capture presets keep it: which device, the chosen
// format and frame duration, the chosen sound device ("name : id" once found, the id being its USB serial number
// or else its own ID), format and channel count, and the output choice. Its preview engine is built on a worker
// thread; every report comes back on the main thread.
class HardwareCameraConnection final : public CameraConnection, public HardwareCameraConnectionUpdateDelegate {
public:
    static constexpr const char* archivedClassName = "Quorlane.HardwareCameraConnection";

    // Identity, name and USB numbers of the device (the numbers when the USB look-up finds it).
    static std::shared_ptr<HardwareCameraConnection> initWithDevice(std::shared_ptr<CaptureDevice> device);

    static void registerKeyedClass();
    // None when the archive holds no unique ID.
    static std::shared_ptr<HardwareCameraConnection> decode(KeyedUnarchiver& coder);
    QString keyedClassName() const override { return QString::fromLatin1(archivedClassName); }
    void encodeWithCoder(KeyedArchiver& coder) const override;

    std::optional<std::uint16_t> productID;
    std::optional<std::uint16_t> vendorID;
    std::optional<QString> videoFormat;
    MediaTime videoFrameRate = MediaTime::zero();
    std::optional<QString> audioDevice;
    std::optional<QString> audioFormat;
    int audioChannels = 0;

    // The sound device found when the engine was last built.
    std::shared_ptr<CaptureDevice> deviceAudio() const;

    int enabledAudioChannels() const override { return audioChannels; }
    // Also takes the device's unique ID.
    void setCaptureDevice(std::shared_ptr<CaptureDevice> device) override;
    // 1920 × 1080 without a device.
    QSizeF inputSize() const override;
    void startCameraEngine(std::shared_ptr<CameraEngineDelegate> delegate, Completion completion) override;
    std::optional<QString> audioWarning() const override;

    void applyFormat(const QString& uniqueID, const QString& name, const QString& videoFormat, int frameRateTag,
        const QString& audioDevice, const QString& audioFormat, int audioChannels) override;

    // Whether a device of `devices` is called `name` and has `id` (its USB serial number, else its own ID).
    static bool matchDevice(
        const std::vector<std::shared_ptr<CaptureInputDevice>>& devices, const QString& name, const QString& id);
    // The USB serial number of a sound or video device, else its own unique ID.
    static QString deviceID(const CaptureInputDevice& device);

private:
    struct EngineSettings;

    explicit HardwareCameraConnection(const QString& uniqueID);

    void outputSettingsChanged() override;
    // `stops`: the stops asked for when the start was (`installAndStart`).
    void restartCameraEngine(std::shared_ptr<CaptureDevice> device, const EngineSettings& settings,
        std::shared_ptr<CameraEngineDelegate> delegate, Completion completion, std::uint64_t stops);
    void createCameraEngine(std::shared_ptr<CaptureDevice> device, const EngineSettings& settings,
        std::shared_ptr<CameraEngineDelegate> delegate, Completion completion, std::uint64_t stops);
    void reportError(const Completion& completion);

    mutable std::mutex m_engineMutex; // one build of the engine at a time
    mutable std::mutex m_audioMutex;
    std::shared_ptr<CaptureDevice> m_deviceAudio;
};
