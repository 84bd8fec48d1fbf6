#include "capture/USBDeviceHelper.h"
#include "platform/UsbDevices.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QStandardPaths>

#include <cstddef>
#include <cstdint>

// A capture device's unique ID as the system reports it (USB port and numbers, or a sound engine's colon form),
// parsed by the USB look-up over an empty device tree.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static int argc = 1;
    static char name[] = "usb_device_id_fuzzer";
    static char* argv[] = { name, nullptr };
    static QCoreApplication* application = [] {
        QStandardPaths::setTestModeEnabled(true);
        QLoggingCategory::setFilterRules(QStringLiteral("internal.*=false"));
        UsbDevices::setSysfsRoot(QStringLiteral("/nonexistent-sysfs"));
        return new QCoreApplication(argc, argv);
    }();
    (void)application;

    const QString uniqueID = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    (void)USBDeviceHelper::parseDeviceIDs(uniqueID, QStringLiteral("Camera"));
    return 0;
}
