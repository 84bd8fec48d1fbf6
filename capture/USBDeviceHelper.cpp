#include "capture/USBDeviceHelper.h"

std::optional<USBDeviceHelper> USBDeviceHelper::parseDeviceIDs(const QString&, const QString&)
{
    return std::nullopt;
}
