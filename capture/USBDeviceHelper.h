#pragma once

#include <QString>

#include <cstdint>
#include <optional>

// The USB port and serial number of a capture device, from its unique ID. Two forms are read: "0x" + location +
// vendor (4 hexadecimal digits) + product (4), at least 14 characters, which is looked up among the USB devices;
// and the colon form of sound devices ("Engine:Maker:Model:Serial:1"), whose fourth field is the serial number.
// Device texts (names, serial numbers) are only compared and stored, never interpreted.
class USBDeviceHelper {
public:
    // True only when the device was found at 5000 Mb/s (USB 3) or faster.
    bool isFastEnough = false;
    std::optional<QString> serialNumber;
    std::uint16_t productID = 0;
    std::uint16_t vendorID = 0;

    // None when the ID cannot be read or its device is not found; `name` only names the device in the log.
    static std::optional<USBDeviceHelper> parseDeviceIDs(const QString& uniqueID, const QString& name);

    // The USB device with these numbers at `locationID`; fills `isFastEnough` and `serialNumber`.
    bool findUSBDevice(std::uint16_t vendorID, std::uint16_t productID, std::uint64_t locationID, const QString& name);
};
