#pragma once

#include "capture/CameraConnection.h"

#include <QString>

#include <memory>
#include <optional>

class KeyedUnarchiver;

// A network camera source as capture presets and settings keep it: name, address, chosen streams, manual frame
// rate and output choice. The address may hold a user name and password: archives keep it without the password,
// which goes to the secret store under the connection's unique ID and is put back when the archive is read.
class NetworkCameraConnection final : public CameraConnection {
public:
    static constexpr const char* archivedClassName = "Quorlane.NetworkCameraConnection";
    // Older settings name the class so; they read as this class.
    static constexpr const char* legacyArchivedClassName = "Quorlane.IPCameraConnection";

    NetworkCameraConnection(const QString& name, const QString& url, std::optional<double> fps);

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

    // No audio stream is known before the camera has been read.
    int enabledAudioChannels() const override { return 0; }
    // The reader's stream size once one is read; 1920 × 1080 before.
    QSizeF inputSize() const override { return QSizeF(1920, 1080); }
    // Previews of network cameras need the stream reader, which this build does not have: the completion gets
    // that error.
    void startCameraEngine(std::shared_ptr<CameraEngineDelegate> delegate, Completion completion) override;

    // The address without its password, and the password (none when it has none).
    static QString addressWithoutPassword(const QString& url, std::optional<QString>* password = nullptr);
    // The address with `password` put in after its user name.
    static QString addressWithPassword(const QString& url, const QString& password);
    // The key of the connection's password in the secret store: apart from every other secret, so that an archive
    // naming another secret's key as its unique ID cannot put that secret into an address.
    static QString passwordKey(const QString& uniqueID) { return QStringLiteral("networkCamera.") + uniqueID; }
};
