#pragma once

#include "platform/KeyedCoding.h"

#include <QString>

#include <memory>
#include <optional>

class KeyedUnarchiver;

// A network camera source as capture presets and settings keep it: name, address, chosen streams, manual frame
// rate and output choice. The output preset and codec are kept by name.
class NetworkCameraConnection final : public KeyedCoding {
public:
    static constexpr const char* archivedClassName = "Quorlane.NetworkCameraConnection";
    // Older settings name the class so; they read as this class.
    static constexpr const char* legacyArchivedClassName = "Quorlane.IPCameraConnection";
    static constexpr const char* defaultOutputFormatName = "HD 720";
    static constexpr const char* defaultOutputCodecName = "H.264/AVC";

    NetworkCameraConnection(const QString& name, const QString& url, std::optional<double> fps);

    // Makes the class readable from keyed archives under its name and its legacy name. Safe to call repeatedly.
    static void registerKeyedClass();
    static std::shared_ptr<NetworkCameraConnection> decode(KeyedUnarchiver& coder);

    QString keyedClassName() const override { return QString::fromLatin1(archivedClassName); }
    void encodeWithCoder(KeyedArchiver& coder) const override;

    QString uniqueID;
    QString name;
    QString url;
    std::optional<double> fps;
    bool enabled = false;
    qint64 selectedVideo = 0;
    // 0 is no sound; n >= 1 is the n-th audio stream of the camera.
    qint64 selectedAudio = 0;
    QString selectedOutputFormatName = QString::fromLatin1(defaultOutputFormatName);
    QString selectedOutputCodecName = QString::fromLatin1(defaultOutputCodecName);
    std::optional<QString> error;
};
