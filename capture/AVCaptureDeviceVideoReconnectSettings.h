#pragma once

#include "media/CaptureDeviceDescription.h"
#include "media/MediaTime.h"

#include <QString>

#include <optional>

class CaptureInputDevice;

// What a camera was set to, taken when its engine is built, so that a camera with the same serial number that
// comes back after a loss can be given its format and frame durations again.
struct AVCaptureDeviceVideoReconnectSettings {
    QString serialNumber; // the USB serial number, else the device's own ID
    std::optional<CaptureDeviceFormat> activeFormat;
    MediaTime activeVideoMinFrameDuration;
    MediaTime activeVideoMaxFrameDuration;

    static AVCaptureDeviceVideoReconnectSettings from(const CaptureInputDevice& device);
};
