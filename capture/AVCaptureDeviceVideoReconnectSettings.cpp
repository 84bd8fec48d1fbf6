/*
 * Snapshots a camera's identity, active format and frame duration limits.
 */
#include "capture/AVCaptureDeviceVideoReconnectSettings.h"

#include "capture/USBDeviceHelper.h"
#include "media/CaptureInputDevice.h"

AVCaptureDeviceVideoReconnectSettings AVCaptureDeviceVideoReconnectSettings::from(const CaptureInputDevice& device)
{
    const auto usb = USBDeviceHelper::parseDeviceIDs(device.uniqueID(), device.localizedName());
    // The device's own ID stands in when parsing fails or yields no serial number.
    return { usb && usb->serialNumber ? *usb->serialNumber : device.uniqueID(), device.activeFormat(),
        device.activeVideoMinFrameDuration(), device.activeVideoMaxFrameDuration() };
}
