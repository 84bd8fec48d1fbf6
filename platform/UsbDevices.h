#pragma once

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

// The USB devices of the machine as the kernel's sysfs lists them (/sys/bus/usb/devices), and the USB device a
// video node sits on. The folder standing for /sys can be replaced (tests build a small tree of their own).
class UsbDevices {
public:
    struct Device {
        QString path; // the device's folder
        std::uint16_t vendorID = 0;
        std::uint16_t productID = 0;
        std::optional<QString> serialNumber;
        // 0 low, 1 full, 2 high (USB 2), 3 super (USB 3, 5000 Mb/s), 4 super plus, 5 super plus by 2; none unread.
        std::optional<int> speedCode;
        int busNumber = 0;
        QString devicePath; // port path below the root hub: "1.4.2"
        // Bus in the top byte, then one hexadecimal digit per port; none when a port or the depth does not fit.
        std::optional<std::uint64_t> locationID;
        // The kernel's "removable" of the port: "removable", "fixed" (built into the machine) or "unknown".
        std::optional<QString> removable;
    };

    UsbDevices() = delete;

    static std::vector<Device> devices();
    // The USB device of "/dev/videoN" (given as "videoN"); none for a node that is not on USB.
    static std::optional<Device> deviceOfVideoNode(const QString& nodeName);
    // "0x" + location (8 digits) + vendor (4) + product (4), in lower-case hexadecimal; none without a location.
    static std::optional<QString> uniqueIDOf(const Device& device);

    // The folder read in place of /sys; an empty text restores /sys.
    static void setSysfsRoot(const QString& root);
    static QString sysfsRoot();

    static std::optional<std::uint64_t> locationIDOf(int busNumber, const QString& devicePath);
    // The code of a sysfs speed in Mb/s ("480", "5000", "1.5"); none for other text.
    static std::optional<int> speedCodeOf(const QString& megabitsPerSecond);
};
