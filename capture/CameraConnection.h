#pragma once

#include "platform/KeyedCoding.h"

#include <QSize>
#include <QSizeF>
#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

class CameraEngine;
class CameraEngineDelegate;
class KeyedArchiver;
class KeyedUnarchiver;
class CaptureDevice;
class OutputCodec;
class OutputFormat;

// A capture source as the setup lists it and a capture preset stores it: an attached device or a network camera.
// While the setup shows it, it owns a running preview engine. The engine and the capture device are written by
// the engine's build on a worker thread and read under a lock; the other fields belong to the main thread.
class CameraConnection : public KeyedCoding, public std::enable_shared_from_this<CameraConnection> {
public:
    // Called on the main thread; the error's text, or none.
    using Completion = std::function<void(const std::optional<QString>& error)>;

    static constexpr const char* defaultOutputFormatName = "HD 720";
    static constexpr const char* defaultOutputCodecName = "H.264/AVC";

    ~CameraConnection() override;

    QString uniqueID;
    // Display name, also the engine's angle name.
    QString name;
    // The last problem, shown in place of any other warning.
    std::optional<QString> error;

    std::shared_ptr<CameraEngine> cameraEngine() const;
    // Builds and starts the engine with `delegate`; `completion` (may be empty) reports the outcome.
    virtual void startCameraEngine(std::shared_ptr<CameraEngineDelegate> delegate, Completion completion) = 0;
    // Drops the engine after clearing its delegate and stopping its session; a start still under way then stops
    // the engine it makes.
    void stopCameraEngine();
    // `completion` for the start asked for next, left out if a later start was asked for by the time that one ends
    // (a Retry while the connection before is still being opened): the later one's outcome is the one to show.
    // Main thread.
    Completion unlessSuperseded(Completion completion) const;
    // Where `viewer` shows the pictures of this connection's engines, in device pixels (empty: it shows them no
    // more), for the running engine and those started later, whose display copies are then no larger from the
    // first picture on. Any thread.
    void setPreviewSize(const void* viewer, QSize size);
    virtual int enabledAudioChannels() const = 0;
    std::shared_ptr<CaptureDevice> captureDevice() const;
    virtual void setCaptureDevice(std::shared_ptr<CaptureDevice> device);
    // Setting another preset or codec object than the current one restarts a running preview.
    std::shared_ptr<const OutputCodec> selectedOutputCodec() const { return m_selectedOutputCodec; }
    void setSelectedOutputCodec(std::shared_ptr<const OutputCodec> codec);
    std::shared_ptr<const OutputFormat> selectedOutputFormat() const { return m_selectedOutputFormat; }
    void setSelectedOutputFormat(std::shared_ptr<const OutputFormat> format);
    virtual QSizeF inputSize() const = 0;

    // The one warning the setup shows with the connection, or none (`checkDeckLinkCaptureSetup`).
    std::optional<QString> connectionWarning() const;
    // The picture size the source is known to deliver, for the size checks; none when it cannot be read.
    virtual std::optional<QSizeF> knownInputSize() const;
    // The last check of the warning: nothing here; an attached source checks its sound device.
    virtual std::optional<QString> audioWarning() const { return std::nullopt; }

protected:
    CameraConnection();

    virtual void outputSettingsChanged() { }
    // Starts the engine again with the connection's settings and tells its delegate the result, with the picture
    // size `reportedSize` gives then; nothing without a running engine and its delegate.
    void restartEngineAndReport(std::function<QSizeF(const CameraConnection&)> reportedSize);
    // The completion to give the start an engine build now begins. Until it is called (or dropped unused), a
    // settings change does not restart the engine at once but once the start is through, with the newest settings:
    // the start builds from a copy of the older ones, and no engine may yet be there to restart.
    Completion startingEngine(Completion completion);

    // "selectedOutputFormat" and "selectedOutputCodec" by name. Reading finds a preset by its name or display
    // name and a codec by its name; an unknown name gives "HD 720" or "H.264/AVC", a missing one keeps the current.
    // Returns whether the archive named a preset.
    void encodeOutputChoice(KeyedArchiver& coder) const;
    bool decodeOutputChoice(KeyedUnarchiver& coder);
    // The text under `key`; none when it is missing or not a text.
    static std::optional<QString> decodeText(KeyedUnarchiver& coder, const QString& key);
    // The localised "Unknown" of a name that is not stored.
    static QString unknownName();
    void setCameraEngine(std::shared_ptr<CameraEngine> engine);
    // Gives a new engine, before it starts, the sizes its pictures are shown at.
    void applyPreviewSizes(CameraEngine& engine) const;
    // Replaces the engine and gives back the one it replaces.
    std::shared_ptr<CameraEngine> exchangeCameraEngine(std::shared_ptr<CameraEngine> engine);
    // The stops asked for so far, read when a start is asked for. Any thread.
    std::uint64_t stopsAsked() const { return m_stopsAsked.load(); }
    // A start's last step: makes `engine` the running one and starts its session. A stop asked for since `stops`
    // found the engine before (or none), so the engine is then stopped again, else it would run on for a preview
    // nobody shows, holding the camera.
    void installAndStart(const std::shared_ptr<CameraEngine>& engine, std::uint64_t stops);

private:
    mutable std::mutex m_mutex;
    std::shared_ptr<CameraEngine> m_cameraEngine;
    std::shared_ptr<CaptureDevice> m_captureDevice;
    std::shared_ptr<const OutputCodec> m_selectedOutputCodec;
    std::shared_ptr<const OutputFormat> m_selectedOutputFormat;
    std::map<const void*, QSize> m_previewSizes;
    // Main thread: the start under way, and whether a settings change waits for it.
    std::weak_ptr<void> m_startUnderWay;
    bool m_restartWanted = false;
    std::uint64_t m_startsAsked = 0;
    std::atomic<std::uint64_t> m_stopsAsked = 0;
};
