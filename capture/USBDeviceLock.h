#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <optional>

struct CaptureDeviceDescription;

// The lock of a USB camera for the length of a recording: an exclusive V4L2 priority (record) taken on a
// descriptor of the device node that stays open until the lock is released. While it is held the driver refuses
// format and control changes from every other handle, so no other program can change what is being recorded.
class USBDeviceLock {
public:
    // The system calls behind the lock; tests stand in for them and never reach a real device.
    struct SystemCalls {
        // The node to lock for a device: its V4L2 node when that is on USB, else none.
        std::function<std::optional<QString>(const CaptureDeviceDescription&)> usbVideoNode;
        std::function<int(const QString& node)> open; // a descriptor, or -1
        std::function<int(int descriptor, int priority)> setPriority; // 0, or -1 when refused
        std::function<void(int descriptor)> close;
    };
    static SystemCalls systemCalls();
    // Empty calls restore the system's.
    static void setSystemCalls(SystemCalls calls);

    // The node of a device that is locked while it records; none for other devices.
    static std::optional<QString> usbVideoNode(const CaptureDeviceDescription& description);
    // Takes the lock of `node`; none when the node cannot be opened or the priority is refused (another handle
    // holds it).
    static std::unique_ptr<USBDeviceLock> lock(const QString& node);
    ~USBDeviceLock();

    USBDeviceLock(const USBDeviceLock&) = delete;
    USBDeviceLock& operator=(const USBDeviceLock&) = delete;

private:
    explicit USBDeviceLock(int descriptor);
    int m_descriptor;
};
