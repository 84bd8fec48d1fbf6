#pragma once

#include "media/CaptureDeviceDescription.h"
#include "platform/UsbDevices.h"

#include <functional>
#include <optional>
#include <memory>
#include <vector>

class CaptureInputDevice;

// Lists the cameras and microphones attached to the machine: V4L2 video nodes with their formats, sizes and
// frame intervals, and the sound server's (else ALSA's) sources. A provider installed in their place lists
// other devices (tests list stand-ins that open through the same session).
class CaptureDeviceDiscovery {
public:
    using Provider = std::function<std::vector<CaptureDeviceDescription>(CaptureMediaType)>;

    CaptureDeviceDiscovery() = delete;

    static std::vector<std::shared_ptr<CaptureInputDevice>> devices(CaptureMediaType mediaType);
    // An empty provider lists the machine's own devices again.
    static void setProvider(Provider provider);
    // Whether `devices` reads the machine (no provider installed): only then do the kernel's device events tell
    // every change of what it lists.
    static bool listsSystemDevices();

    static std::vector<CaptureDeviceDescription> systemDevices(CaptureMediaType mediaType);
    // A libavfilter source graph ("testsrc2=size=320x240:rate=30") listed as a camera of that size and rate: a
    // test pattern that opens through the same session as a camera, paced at its frames' times.
    static CaptureDeviceDescription filterGraphCamera(const QString& name, const QString& graph, int width, int height,
        double rate);
    // Whether a video node on `usb` (none: not on USB) is built into the machine: not on USB at all, or on a port
    // the kernel lists as fixed.
    static bool isBuiltIn(const std::optional<UsbDevices::Device>& usb);
    // Loads libavdevice and makes its inputs known to libavformat; once per process, any thread. The reason when
    // it cannot be loaded.
    static std::optional<QString> registerInputFormats();
    // The formats of one V4L2 node; empty when it is not a capture device.
    static std::vector<CaptureDeviceFormat> videoFormatsOfNode(int fileDescriptor);
};
