/*
 * Turns udev's netlink messages into a Qt signal. The constructor sets up a filtered monitor and a
 * notifier on its socket, readEvents empties the socket whenever it becomes readable, and deliver
 * decides which events are emitted. Monitor and notifier are set together or not at all, so after
 * a failed setup nothing is read.
 */
#include "platform/DeviceMonitor.h"

#include <QSocketNotifier>

#include <libudev.h>

DeviceMonitor::DeviceMonitor(QObject* parent)
    : QObject(parent)
{
    m_udev = udev_new();
    if (!m_udev)
        return;
    udev_monitor* monitor = udev_monitor_new_from_netlink(m_udev, "udev");
    if (monitor && udev_monitor_filter_add_match_subsystem_devtype(monitor, "video4linux", nullptr) >= 0
        && udev_monitor_filter_add_match_subsystem_devtype(monitor, "sound", nullptr) >= 0
        && udev_monitor_enable_receiving(monitor) >= 0) {
        m_monitor = monitor;
        m_notifier = new QSocketNotifier(udev_monitor_get_fd(m_monitor), QSocketNotifier::Read, this);
        connect(m_notifier, &QSocketNotifier::activated, this, [this] { readEvents(); });
        return;
    }
    if (monitor)
        udev_monitor_unref(monitor);
}

DeviceMonitor::~DeviceMonitor()
{
    // The notifier goes first, because dropping the last reference to the monitor closes the
    // descriptor it watches.
    delete m_notifier;
    if (m_monitor)
        udev_monitor_unref(m_monitor);
    if (m_udev)
        udev_unref(m_udev);
}

void DeviceMonitor::readEvents()
{
    // The socket is non-blocking: every waiting event, then none.
    while (udev_device* device = udev_monitor_receive_device(m_monitor)) {
        // udev returns null for a property the device lacks, such as a node. The text is copied
        // here, before the device that owns it is released.
        const auto text = [](const char* value) { return value ? QString::fromUtf8(value) : QString(); };
        deliver({ text(udev_device_get_action(device)), text(udev_device_get_subsystem(device)),
            text(udev_device_get_devnode(device)) });
        udev_device_unref(device);
    }
}

void DeviceMonitor::deliver(const Event& event)
{
    const bool watchedKind = event.subsystem == QLatin1String("video4linux") || event.subsystem == QLatin1String("sound");
    const bool comingOrGoing = event.action == QLatin1String("add") || event.action == QLatin1String("remove");
    if (watchedKind && comingOrGoing)
        emit devicesChanged(event);
}
