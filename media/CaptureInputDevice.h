#pragma once

#include "media/CaptureDeviceDescription.h"
#include "media/MediaError.h"
#include "media/MediaTime.h"

#include <atomic>
#include <mutex>
#include <optional>

// A capture device with the format chosen for it. The session opens the device with the active format, size and
// frame duration as input options; once open those hold, so the configuration lock only checks that the device
// can still be reached.
class CaptureInputDevice {
public:
    explicit CaptureInputDevice(CaptureDeviceDescription description);

    // The duration of one frame at `framesPerSecond`, exact for the 1000/1001 rates; invalid for 0 or below.
    static MediaTime frameDuration(double framesPerSecond);

    const CaptureDeviceDescription& description() const { return m_description; }
    CaptureMediaType mediaType() const { return m_description.mediaType; }
    const QString& uniqueID() const { return m_description.uniqueID; }
    const QString& localizedName() const { return m_description.name; }

    // The first format until one is chosen; none for a device without formats.
    std::optional<CaptureDeviceFormat> activeFormat() const;
    // False when `format` is not one of the device's formats.
    bool setActiveFormat(const CaptureDeviceFormat& format);
    // Frame durations of the active format: 1/maximum rate and 1/minimum rate of its first range until chosen.
    MediaTime activeVideoMinFrameDuration() const;
    MediaTime activeVideoMaxFrameDuration() const;
    void setActiveVideoFrameDurations(MediaTime minimum, MediaTime maximum);

    // The device disappeared (or came back); set by discovery.
    bool isConnected() const { return m_connected.load(); }
    void setConnected(bool connected) { m_connected.store(connected); }

    // An error when the device cannot be reached (gone, or its node cannot be opened).
    std::optional<MediaError> lockForConfiguration();
    void unlockForConfiguration();

private:
    MediaTime activeFrameDuration(bool minimum) const;

    const CaptureDeviceDescription m_description;
    mutable std::mutex m_mutex;
    std::optional<std::size_t> m_activeFormat;
    MediaTime m_minFrameDuration = MediaTime::invalid();
    MediaTime m_maxFrameDuration = MediaTime::invalid();
    std::atomic<bool> m_connected { true };
};
