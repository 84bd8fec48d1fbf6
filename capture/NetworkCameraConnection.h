#pragma once

#include "capture/CameraConnection.h"
#include "capture/IPCaptureAudioCodec.h"
#include "capture/IPCaptureVideoCodec.h"
#include "capture/NetworkCameraConnectionUpdateDelegate.h"
#include "media/AssetWriterSettings.h"
#include "platform/Expected.h"

#include <QString>

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <vector>

class IPCaptureReader;
class KeyedUnarchiver;

// A network camera source as capture presets and settings keep it: name, address, the streams its address offered
// when last read, chosen streams, manual frame rate and output choice. The address may hold a user name and
// password: archives keep it without the password, which goes to the secret store under the connection's unique
// ID and is put back when the archive is read. Its fields belong to the main thread: probes and engine builds run
// on workers of the application's pool over a copy of them and hand their results back to the main thread.
class NetworkCameraConnection final : public CameraConnection, public NetworkCameraConnectionUpdateDelegate {
public:
    static constexpr const char* archivedClassName = "Quorlane.NetworkCameraConnection";
    // Older settings name the class so; they read as this class.
    static constexpr const char* legacyArchivedClassName = "Quorlane.IPCameraConnection";

    NetworkCameraConnection(const QString& name, const QString& url, std::optional<double> fps);
    // A new connection whose address was read once (on the calling thread, which waits): its streams are listed.
    // The reader's error text when the address cannot be read.
    static Expected<std::shared_ptr<NetworkCameraConnection>, QString> initWithProbe(
        const QString& name, const QString& url, std::optional<double> fps);

    // Makes the class readable from keyed archives under its name and its legacy name. Safe to call repeatedly.
    static void registerKeyedClass();
    static std::shared_ptr<NetworkCameraConnection> decode(KeyedUnarchiver& coder);

    QString keyedClassName() const override { return QString::fromLatin1(archivedClassName); }
    void encodeWithCoder(KeyedArchiver& coder) const override;

    // The full address, password included; never logged.
    QString url;
    std::optional<double> fps;
    bool enabled = false;
    qint64 selectedVideo = 0;
    // 0 is no sound; n >= 1 is the n-th audio stream of the camera.
    qint64 selectedAudio = 0;
    std::vector<IPCaptureVideoCodec> videoStreams;
    std::vector<IPCaptureAudioCodec> audioStreams;

    // The channels of the chosen audio stream; 0 without sound or when the stream is not listed.
    int enabledAudioChannels() const override;
    // The recording's audio settings for the chosen stream, from the output preset: none without sound, when the
    // stream is not listed or has no channels (a negative count from an archive included), or without a preset.
    std::optional<AudioWriterSettings> audioOutputSettingsForSelectedStream() const;
    // The reader the connection holds, running, reconnecting or stopped; none before a start.
    std::shared_ptr<IPCaptureReader> reader() const;
    // The size of the running reader's video stream; 1920 × 1080 without one.
    QSizeF inputSize() const override;
    std::optional<QSizeF> knownInputSize() const override;
    // On the main thread: opens the address on a worker with a reader of its own and runs a new engine on it,
    // stopping the one it replaces. A failure leaves the running engine as it is.
    void startCameraEngine(std::shared_ptr<CameraEngineDelegate> delegate, Completion completion) override;
    // Starts again with the running engine's delegate, which is then told the new stream's name, channels,
    // message and size; nothing without an engine with a delegate.
    void restartCameraEngine();

    // Reads the address on a worker and, unless a later probe replaced this one, takes its stream lists (or its
    // error text) on the main thread; `completion` gets whether it read them. A later probe ends this one's read.
    void probe(std::function<void(bool read)> completion);
    // The form's values: unchanged ones do nothing; another address is read before the engine restarts, unless
    // it is exactly "rtsp://" or is no network address (then its error text, and the address stays).
    void updateConnection(const QString& uniqueID, const QString& name, const QString& url, qint64 selectedVideo,
        std::optional<double> fps, std::optional<qint64> selectedAudio,
        std::function<void(bool probed)> completion) override;

    // The text of an address that is refused as a network camera, none for a network address.
    static std::optional<QString> addressRefusal(const QString& url);

    // The address without its password, and the password (none when it has none).
    static QString addressWithoutPassword(const QString& url, std::optional<QString>* password = nullptr);
    // The address with `password` put in after its user name.
    static QString addressWithPassword(const QString& url, const QString& password);
    // The key of the connection's password in the secret store: apart from every other secret, so that an archive
    // naming another secret's key as its unique ID cannot put that secret into an address.
    static QString passwordKey(const QString& uniqueID) { return QStringLiteral("networkCamera.") + uniqueID; }

private:
    struct Streams {
        std::vector<IPCaptureVideoCodec> video;
        std::vector<IPCaptureAudioCodec> audio;
    };
    // A copy of the fields a reader reads, for a worker.
    std::shared_ptr<NetworkCameraConnection> snapshot() const;
    // Opens and closes the address once; `cancelled` ends the read.
    static Expected<Streams, QString> readStreams(
        std::shared_ptr<NetworkCameraConnection> settings, std::function<bool()> cancelled);
    // `stops`: the stops asked for when the start was (`installAndStart`).
    void buildEngine(std::shared_ptr<NetworkCameraConnection> settings,
        std::shared_ptr<CameraEngineDelegate> delegate, Completion completion, std::uint64_t stops);
    // The running reader when it reads what `settings` ask for (address, streams, rate): a new engine takes it.
    std::shared_ptr<IPCaptureReader> reusableReader(const NetworkCameraConnection& settings) const;
    // Stops the running engine and lets go of its reader, waiting (up to `closeWait`) for the stream to close.
    void closeConnection();
    void outputSettingsChanged() override { restartCameraEngine(); }

    static constexpr std::chrono::seconds closeWait { 5 };

    std::mutex m_engineMutex; // one build of the engine at a time
    // The secret store may hold a password of this camera (read from it, or written to it).
    mutable bool m_passwordStored = false;
    std::atomic<quint64> m_probeGeneration { 0 };
};
