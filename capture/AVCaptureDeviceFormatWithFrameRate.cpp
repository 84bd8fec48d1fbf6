/*
 * Turns a format and a rate tag in hundredths of a frame per second into a value with a frame
 * duration and display text.
 */
#include "capture/AVCaptureDeviceFormatWithFrameRate.h"

#include "capture/CaptureDeviceFormatInfo.h"
#include "media/CaptureInputDevice.h"
#include "platform/Localized.h"

AVCaptureDeviceFormatWithFrameRate AVCaptureDeviceFormatWithFrameRate::make(
    const CaptureDeviceFormat& format, int frameRateIndex)
{
    // Tag 2997 gives 29.97 and the text "29.97 fps"; dividing by 100.0 keeps the fraction.
    const double framesPerSecond = frameRateIndex / 100.0;
    return { format, CaptureInputDevice::frameDuration(framesPerSecond),
        QString::asprintf("%.2f", framesPerSecond) + QStringLiteral(" fps"), frameRateIndex };
}

QString AVCaptureDeviceFormatWithFrameRate::description() const
{
    return localized("%@ at %@", "A video format at a specific amount of fps. arguments: format name, framerate in fps",
        CaptureDeviceFormatInfo::localizedName(format), frameRateDescription);
}
