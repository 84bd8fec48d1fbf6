/*
 * Reads USB identities from a sysfs tree, either for the whole bus or starting from one video
 * node. Both ways end in deviceAt(), which reads one folder's attribute files and passes speed and
 * port path to the static converters. A folder without valid vendor and product numbers yields no
 * device; other missing attributes leave their field empty or zero. The root of the tree is shared
 * state behind a mutex.
 */
#include "platform/UsbDevices.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <mutex>

namespace {

std::mutex& rootMutex()
{
    static std::mutex mutex;
    return mutex;
}

// Hold rootMutex() for as long as the returned reference is used.
QString& installedRoot()
{
    static QString root;
    return root;
}

// Attribute files are one short line; anything longer is not what the kernel writes.
std::optional<QString> attribute(const QString& folder, const char* name)
{
    QFile file(folder + QLatin1Char('/') + QLatin1String(name));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.read(256);
    return QString::fromUtf8(bytes).trimmed();
}

std::optional<std::uint16_t> hexAttribute(const QString& folder, const char* name)
{
    const auto text = attribute(folder, name);
    // Four digits at most keep the value within 16 bits, so the cast below loses nothing: "12ab"
    // gives 0x12ab, "112ab" is refused.
    if (!text || text->isEmpty() || text->size() > 4)
        return std::nullopt;
    bool ok = false;
    const uint value = text->toUInt(&ok, 16);
    if (!ok)
        return std::nullopt;
    return std::uint16_t(value);
}

std::optional<UsbDevices::Device> deviceAt(const QString& folder)
{
    const auto vendor = hexAttribute(folder, "idVendor");
    const auto product = hexAttribute(folder, "idProduct");
    if (!vendor || !product)
        return std::nullopt;
    UsbDevices::Device device;
    device.path = folder;
    device.vendorID = *vendor;
    device.productID = *product;
    if (auto serial = attribute(folder, "serial"); serial && !serial->isEmpty())
        device.serialNumber = *serial;
    if (auto speed = attribute(folder, "speed"))
        device.speedCode = UsbDevices::speedCodeOf(*speed);
    device.busNumber = attribute(folder, "busnum").value_or(QString()).toInt();
    device.devicePath = attribute(folder, "devpath").value_or(QString());
    // A missing devpath was read as an empty text, for which this gives no location.
    device.locationID = UsbDevices::locationIDOf(device.busNumber, device.devicePath);
    if (auto removable = attribute(folder, "removable"); removable && !removable->isEmpty())
        device.removable = *removable;
    return device;
}

} // namespace

void UsbDevices::setSysfsRoot(const QString& root)
{
    std::lock_guard lock(rootMutex());
    installedRoot() = root;
}

QString UsbDevices::sysfsRoot()
{
    std::lock_guard lock(rootMutex());
    // The text is returned by value, so the caller's copy no longer depends on the lock.
    return installedRoot().isEmpty() ? QStringLiteral("/sys") : installedRoot();
}

std::vector<UsbDevices::Device> UsbDevices::devices()
{
    std::vector<Device> found;
    const QDir folder(sysfsRoot() + QStringLiteral("/bus/usb/devices"));
    // Sorting by name keeps the order of the result independent of the order the file system
    // lists.
    for (const QString& name : folder.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System, QDir::Name)) {
        // Interfaces ("1-1:1.0") carry no device identity.
        if (name.contains(QLatin1Char(':')))
            continue;
        if (auto device = deviceAt(folder.filePath(name)))
            found.push_back(std::move(*device));
    }
    return found;
}

std::optional<UsbDevices::Device> UsbDevices::deviceOfVideoNode(const QString& nodeName)
{
    // Resolved because the node's folder is resolved too; the prefix test below compares paths
    // that are both free of symbolic links. The result is empty when the root does not exist.
    const QString root = QFileInfo(sysfsRoot()).canonicalFilePath();
    if (root.isEmpty() || nodeName.contains(QLatin1Char('/')))
        return std::nullopt;
    // The node's device is the USB interface; the device holding it is the first folder above with an identity.
    QString folder
        = QFileInfo(sysfsRoot() + QStringLiteral("/class/video4linux/") + nodeName + QStringLiteral("/device"))
              .canonicalFilePath();
    // The added slash keeps the climb strictly below the root. A node whose link does not resolve
    // gives an empty folder, so the loop does not start.
    for (int depth = 0; depth < 16 && folder.startsWith(root + QLatin1Char('/')); ++depth) {
        if (QFileInfo::exists(folder + QStringLiteral("/idVendor")))
            return deviceAt(folder);
        folder = QFileInfo(folder).path();
    }
    return std::nullopt;
}

std::optional<QString> UsbDevices::uniqueIDOf(const Device& device)
{
    if (!device.locationID)
        return std::nullopt;
    // Location 0x01142000 with vendor 0x12ab and product 0x0034 gives "0x0114200012ab0034"; the
    // zero padding keeps each part at a fixed place.
    return QStringLiteral("0x%1%2%3")
        .arg(*device.locationID, 8, 16, QLatin1Char('0'))
        .arg(device.vendorID, 4, 16, QLatin1Char('0'))
        .arg(device.productID, 4, 16, QLatin1Char('0'));
}

std::optional<std::uint64_t> UsbDevices::locationIDOf(int busNumber, const QString& devicePath)
{
    if (busNumber < 0 || busNumber > 0xff || devicePath.isEmpty())
        return std::nullopt;
    const QStringList ports = devicePath.split(QLatin1Char('.'));
    // Below the bus byte there are 24 bits, which is room for six ports of four bits each.
    if (ports.size() > 6)
        return std::nullopt;
    // Bus 1 with path "1.4.2" starts as 0x01000000, then gains 0x00100000, 0x00040000 and
    // 0x00002000, giving 0x01142000.
    std::uint64_t location = std::uint64_t(busNumber) << 24;
    int shift = 20;
    for (const QString& text : ports) {
        bool ok = false;
        const int port = text.toInt(&ok);
        // Port 0 would look the same as no port, and a port above 15 would spill into the digit
        // before it.
        if (!ok || port < 1 || port > 0xf)
            return std::nullopt;
        location |= std::uint64_t(port) << shift;
        shift -= 4;
    }
    return location;
}

std::optional<int> UsbDevices::speedCodeOf(const QString& megabitsPerSecond)
{
    bool ok = false;
    const double speed = megabitsPerSecond.toDouble(&ok);
    if (!ok || speed <= 0)
        return std::nullopt;
    // Tested from the fastest down, each bound being the least speed of its code: 5000 passes the
    // first two tests and gives 3, while 1.5 falls through to 0.
    if (speed >= 20000)
        return 5;
    if (speed >= 10000)
        return 4;
    if (speed >= 5000)
        return 3;
    if (speed >= 480)
        return 2;
    if (speed >= 12)
        return 1;
    return 0;
}
