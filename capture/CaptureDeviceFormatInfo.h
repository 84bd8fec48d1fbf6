#pragma once

#include "capture/VideoDimension.h"
#include "media/CaptureDeviceDescription.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

// What the capture setup shows of a device format: its parsed picture, audio channel choices, display name and
// frame rates (in hundredths of a frame per second).
class CaptureDeviceFormatInfo {
public:
    CaptureDeviceFormatInfo() = delete;

    static std::optional<VideoDimension> videoDimension(const CaptureDeviceFormat& format);
    // 0 to 8.
    static std::uint32_t audioChannelCount(const CaptureDeviceFormat& format);
    // 1, then the even counts up to the format's channels: 8 gives 1, 2, 4, 6, 8; 3 gives 1, 2; 0 nothing.
    static std::vector<int> audioChannelOptions(const CaptureDeviceFormat& format);
    static QStringList audioChannelsDescription(const CaptureDeviceFormat& format);
    static QString localizedName(const CaptureDeviceFormat& format);
    // Each range's ends and the standard rates strictly between them, once each, in no particular order.
    static std::vector<int> supportedFrameRates(const CaptureDeviceFormat& format);
};
