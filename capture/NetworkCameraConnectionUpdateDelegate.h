#pragma once

#include <QString>

#include <functional>
#include <optional>

// How the network camera form hands its values to the connection it shows: the video list index (-1 for none),
// the manual frame rate or none, and the audio list index or none. `completion` runs on the main thread with true
// only when the address changed and the new address was read successfully (its stream lists are new).
class NetworkCameraConnectionUpdateDelegate {
public:
    virtual ~NetworkCameraConnectionUpdateDelegate() = default;
    virtual void updateConnection(const QString& uniqueID, const QString& name, const QString& url,
        qint64 selectedVideo, std::optional<double> fps, std::optional<qint64> selectedAudio,
        std::function<void(bool probed)> completion)
        = 0;
};
