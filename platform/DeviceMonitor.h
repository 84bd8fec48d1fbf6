#pragma once

#include <QObject>
#include <QString>

struct udev;
struct udev_monitor;
class QSocketNotifier;

// The kernel's announcements of capture hardware coming and going: udev's "add" and "remove" events of the
// "video4linux" and "sound" subsystems, read on the main thread. Where no udev monitor can be made it watches
// nothing (`isWatching` is false) and its owners fall back on relisting. Events can also be fed in by hand.
class DeviceMonitor : public QObject {
    Q_OBJECT
public:
    struct Event {
        QString action; // "add", "remove"
        QString subsystem; // "video4linux", "sound"
        QString node; // "/dev/video0"; device-supplied, only shown
    };

    explicit DeviceMonitor(QObject* parent = nullptr);
    ~DeviceMonitor() override;

    bool isWatching() const { return m_monitor != nullptr; }
    // Passes an event on when it is one of the watched kinds: the udev source's own path, and a replay.
    void deliver(const Event& event);

signals:
    void devicesChanged(const DeviceMonitor::Event& event);

private:
    void readEvents();

    struct udev* m_udev = nullptr;
    struct udev_monitor* m_monitor = nullptr;
    QSocketNotifier* m_notifier = nullptr;
};
