#pragma once

#include <QString>

#include <cstdint>
#include <optional>

// The USB port and serial number of a capture device. The sysfs look-up is not built yet: every device answers
// "not found", which callers treat as not a USB device (no speed warning, no serial number).
class USBDeviceHelper {
public:
    bool isFastEnough = false;
    std::optional<QString> serialNumber;
    std::uint16_t productID = 0;
    std::uint16_t vendorID = 0;

    static std::optional<USBDeviceHelper> parseDeviceIDs(const QString& uniqueID, const QString& name);
};
