/*
 * The form of the unique ID decides the path: a hexadecimal one is cut into numbers and must match
 * a listed USB device, which supplies speed and serial number, while a colon form gives its serial
 * number straight from the text.
 */
#include "capture/USBDeviceHelper.h"

#include "platform/UsbDevices.h"
#include "services/Logging.h"

#include <QStringList>

namespace {

const QString searchName = QStringLiteral("findUSBDevice(vendorID:productID:locationID:name:)");

// Hexadecimal digits only (no sign, no "0x", no blanks), within `bits`.
std::optional<std::uint64_t> hexNumber(QStringView digits, int bits)
{
    // A digit holds four bits, so 16 bits allow four digits and the shift below cannot lose any.
    if (digits.isEmpty() || digits.size() > bits / 4)
        return std::nullopt;
    std::uint64_t value = 0;
    for (QChar character : digits) {
        const char16_t c = character.unicode();
        int digit = -1;
        if (c >= u'0' && c <= u'9')
            digit = c - u'0';
        else if (c >= u'a' && c <= u'f')
            digit = c - u'a' + 10;
        else if (c >= u'A' && c <= u'F')
            digit = c - u'A' + 10;
        if (digit < 0)
            return std::nullopt;
        value = value << 4 | std::uint64_t(digit);
    }
    return value;
}

} // namespace

std::optional<USBDeviceHelper> USBDeviceHelper::parseDeviceIDs(const QString& uniqueID, const QString& name)
{
    USBDeviceHelper helper;
    if (uniqueID.startsWith(QLatin1String("0x")) && uniqueID.size() >= 14) {
        const QStringView id(uniqueID);
        // Cut from the end, as the location varies in length: "0x142000001234abcd" gives product
        // abcd, vendor 1234 and location 14200000.
        const auto product = hexNumber(id.right(4), 16);
        const auto vendor = hexNumber(id.sliced(id.size() - 8, 4), 16);
        const auto location = hexNumber(id.sliced(2, id.size() - 10), 64);
        if (!product || !vendor || !location)
            return std::nullopt;
        helper.productID = std::uint16_t(*product);
        helper.vendorID = std::uint16_t(*vendor);
        if (!helper.findUSBDevice(helper.vendorID, helper.productID, *location, name))
            return std::nullopt;
        return helper;
    }
    // Empty fields are not counted, so an ID with an empty serial number has too few and is
    // refused.
    const QStringList fields = uniqueID.split(QLatin1Char(':'), Qt::SkipEmptyParts);
    if (fields.size() != 5)
        return std::nullopt;
    // The numbers stay 0 and isFastEnough stays false in this form.
    helper.serialNumber = fields[3];
    return helper;
}

bool USBDeviceHelper::findUSBDevice(
    std::uint16_t vendorID, std::uint16_t productID, std::uint64_t locationID, const QString& name)
{
    std::optional<UsbDevices::Device> found;
    for (auto& device : UsbDevices::devices()) {
        if (device.vendorID != vendorID || device.productID != productID)
            continue;
        // Two identical cameras differ only by their port; a device whose port cannot be told is taken as it is.
        if (device.locationID && *device.locationID != locationID)
            continue;
        found = std::move(device);
        break;
    }
    // On failure the speed and serial number are left as they were.
    if (!found) {
        logInternal(QStringLiteral("Unable to read USB device for ") + name, searchName);
        return false;
    }
    // An unknown speed counts as not fast enough.
    isFastEnough = found->speedCode && *found->speedCode >= 3;
    serialNumber = found->serialNumber;
    return true;
}
