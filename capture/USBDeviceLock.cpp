/*
 * The system calls sit in one replaceable set behind a mutex, and callers work on a copy of it, so
 * the mutex is not held during a device call. A successful lock hands its open descriptor to the
 * returned object, whose destruction closes it.
 */
#include "capture/USBDeviceLock.h"

#include "media/CaptureDeviceDescription.h"
#include "platform/UsbDevices.h"

#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <linux/videodev2.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>

namespace {

USBDeviceLock::SystemCalls usbLockSystemCalls()
{
    // The entries must keep the order of the members of SystemCalls: node lookup, open,
    // setPriority, close.
    return {
        [](const CaptureDeviceDescription& description) -> std::optional<QString> {
            if (description.inputFormat != QLatin1String("video4linux2") || !description.url.startsWith(QLatin1String("/dev/")))
                return std::nullopt;
            if (!UsbDevices::deviceOfVideoNode(QFileInfo(description.url).fileName()))
                return std::nullopt;
            return description.url;
        },
        [](const QString& node) {
            int descriptor;
            do
                descriptor = ::open(QFile::encodeName(node).constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
            while (descriptor < 0 && errno == EINTR);
            return descriptor;
        },
        [](int descriptor, int priority) {
            auto value = static_cast<enum v4l2_priority>(priority);
            int result;
            do
                result = ::ioctl(descriptor, VIDIOC_S_PRIORITY, &value);
            while (result < 0 && errno == EINTR);
            return result;
        },
        [](int descriptor) { ::close(descriptor); },
    };
}

std::mutex& usbLockMutex()
{
    static std::mutex mutex;
    return mutex;
}

USBDeviceLock::SystemCalls& usbLockCalls()
{
    static USBDeviceLock::SystemCalls calls = usbLockSystemCalls();
    return calls;
}

} // namespace

USBDeviceLock::SystemCalls USBDeviceLock::systemCalls()
{
    const std::lock_guard held(usbLockMutex());
    return usbLockCalls();
}

void USBDeviceLock::setSystemCalls(SystemCalls calls)
{
    const std::lock_guard held(usbLockMutex());
    // A set lacking even one of the four calls is dropped whole, so the calls can be used without
    // testing them for being empty.
    usbLockCalls() = calls.usbVideoNode && calls.open && calls.setPriority && calls.close ? std::move(calls)
                                                                                          : usbLockSystemCalls();
}

std::optional<QString> USBDeviceLock::usbVideoNode(const CaptureDeviceDescription& description)
{
    return systemCalls().usbVideoNode(description);
}

std::unique_ptr<USBDeviceLock> USBDeviceLock::lock(const QString& node)
{
    // One copy serves the whole attempt, so a set replaced meanwhile cannot mix its calls with
    // these.
    const SystemCalls calls = systemCalls();
    const int descriptor = calls.open(node);
    if (descriptor < 0)
        return nullptr;
    if (calls.setPriority(descriptor, V4L2_PRIORITY_RECORD) != 0) {
        // No object owns the descriptor yet, so a refusal has to close it here.
        calls.close(descriptor);
        return nullptr;
    }
    return std::unique_ptr<USBDeviceLock>(new USBDeviceLock(descriptor));
}

USBDeviceLock::USBDeviceLock(int descriptor)
    : m_descriptor(descriptor)
{
}

USBDeviceLock::~USBDeviceLock()
{
    // Closing the descriptor gives the priority back.
    systemCalls().close(m_descriptor);
}
