#pragma once

#include "media/CaptureDeviceDescription.h"
#include "media/MediaTime.h"

#include <QString>

// A video format of a device paired with one of its frame rates, as the hardware form offers them.
struct AVCaptureDeviceFormatWithFrameRate {
    CaptureDeviceFormat format;
    MediaTime frameRate; // one frame's duration
    QString frameRateDescription; // "25.00 fps"
    int frameRateIndex = 0; // frames per second × 100, the form's tag

    static AVCaptureDeviceFormatWithFrameRate make(const CaptureDeviceFormat& format, int frameRateIndex);
    // "YUYV 4:2:2, 1280x720 at 25.00 fps".
    QString description() const;
};
