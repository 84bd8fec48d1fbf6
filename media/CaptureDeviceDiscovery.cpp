/*
 * Builds device descriptions by asking V4L2 nodes and libavdevice, and wraps them in input devices
 * for the caller. A lookup goes to the installed provider if there is one, else to the system
 * listing. For video that listing walks the nodes under /dev and asks each for its formats, their
 * sizes and the rates at each size; for audio it asks the sound server, then ALSA. The provider is
 * the state shared between calls, and it is read and replaced under one mutex.
 */
#include "media/CaptureDeviceDiscovery.h"

#include "media/CaptureInputDevice.h"
#include "platform/UsbDevices.h"

#include "media/DeviceLibrary.h"

extern "C" {
#include <libavdevice/avdevice.h>
#include <libavformat/avformat.h>
}

#include <QDir>

#include <fcntl.h>
#include <linux/videodev2.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>

namespace {

// A static inside a function is built on first use, in a thread-safe way, so callers do not depend
// on the order in which globals are initialised.
std::mutex& providerMutex()
{
    static std::mutex mutex;
    return mutex;
}

// Returns a reference to the shared object: hold providerMutex() for as long as it is used.
CaptureDeviceDiscovery::Provider& installedProvider()
{
    static CaptureDeviceDiscovery::Provider provider;
    return provider;
}

// A signal can interrupt the call before it has done anything; it is then repeated. Other failures
// go back to the caller, where the listing loops take them as the end of the list.
int retryingIoctl(int node, unsigned long request, void* argument)
{
    int result;
    do {
        result = ::ioctl(node, request, argument);
    } while (result < 0 && errno == EINTR);
    return result;
}

// Bounds what a driver may list, so a broken one cannot make us loop for long.
constexpr unsigned maximumListedEntries = 256;

// The driver lists frame intervals in seconds, and rates are their inverse: an interval of 1/30
// gives 30 frames per second as both minimum and maximum.
std::vector<CaptureFrameRateRange> frameRatesOf(int node, std::uint32_t pixelFormat, int width, int height)
{
    std::vector<CaptureFrameRateRange> ranges;
    for (unsigned index = 0; index < maximumListedEntries; ++index) {
        // Cleared for each request, since V4L2 wants the reserved fields zero.
        v4l2_frmivalenum interval {};
        interval.index = index;
        interval.pixel_format = pixelFormat;
        interval.width = std::uint32_t(width);
        interval.height = std::uint32_t(height);
        if (retryingIoctl(node, VIDIOC_ENUM_FRAMEINTERVALS, &interval) < 0)
            break;
        if (interval.type == V4L2_FRMIVAL_TYPE_DISCRETE) {
            // A zero numerator would divide by zero, so such an entry is left out while the
            // listing goes on.
            if (interval.discrete.numerator > 0) {
                const double rate = double(interval.discrete.denominator) / interval.discrete.numerator;
                ranges.push_back({ rate, rate });
            }
        } else {
            // Continuous or stepwise: the shortest interval is the highest rate.
            const auto& range = interval.stepwise;
            if (range.min.numerator > 0 && range.max.numerator > 0) {
                // The ends swap: intervals from 1/60 to 1/5 second become rates from 5 to 60.
                ranges.push_back({ double(range.max.denominator) / range.max.numerator,
                    double(range.min.denominator) / range.min.numerator });
            }
            // A continuous or stepwise range is described whole by its first entry, so there is
            // nothing more to ask.
            break;
        }
    }
    return ranges;
}

QString audioInputFormatName()
{
    return QStringLiteral("pulse");
}

// Gives an empty list when the input format is unknown or cannot be listed, which lets the caller
// try another one.
std::vector<CaptureDeviceDescription> listedAudioSources(const DeviceLibrary& library, const char* formatName)
{
    std::vector<CaptureDeviceDescription> found;
    const AVInputFormat* input = av_find_input_format(formatName);
    if (!input)
        return found;
    AVDeviceInfoList* list = nullptr;
    if (library.listInputSources(input, nullptr, nullptr, &list) < 0 || !list) {
        // The list is released on failure too, as the call may have allocated it before failing.
        library.freeListDevices(&list);
        return found;
    }
    for (int index = 0; index < list->nb_devices && index < int(maximumListedEntries); ++index) {
        const AVDeviceInfo* device = list->devices[index];
        CaptureDeviceDescription description;
        description.mediaType = CaptureMediaType::audio;
        description.inputFormat = QString::fromLatin1(formatName);
        description.url = QString::fromUtf8(device->device_name);
        // The readable description is optional, so the device's address stands in for it.
        description.name = QString::fromUtf8(device->device_description ? device->device_description : device->device_name);
        description.uniqueID = description.url;
        // The server converts to what is asked: offer the common stereo format.
        CaptureDeviceFormat format;
        format.mediaType = CaptureMediaType::audio;
        format.formatName = QStringLiteral("Linear PCM, 16-bit little-endian signed integer");
        format.channels = 2;
        format.sampleRate = 48000;
        description.formats.push_back(format);
        found.push_back(std::move(description));
    }
    library.freeListDevices(&list);
    return found;
}

} // namespace

std::vector<std::shared_ptr<CaptureInputDevice>> CaptureDeviceDiscovery::devices(CaptureMediaType mediaType)
{
    Provider provider;
    {
        std::lock_guard lock(providerMutex());
        // The provider is copied under the lock and called after its release. It may then take its
        // time, or call setProvider() itself, without blocking on this mutex.
        provider = installedProvider();
    }
    const auto descriptions = provider ? provider(mediaType) : systemDevices(mediaType);
    std::vector<std::shared_ptr<CaptureInputDevice>> made;
    for (const auto& description : descriptions) {
        // A provider may return both kinds whatever it was asked for; those of the other kind are
        // dropped here.
        if (description.mediaType == mediaType)
            made.push_back(std::make_shared<CaptureInputDevice>(description));
    }
    return made;
}

void CaptureDeviceDiscovery::setProvider(Provider provider)
{
    std::lock_guard lock(providerMutex());
    installedProvider() = std::move(provider);
}

bool CaptureDeviceDiscovery::listsSystemDevices()
{
    std::lock_guard lock(providerMutex());
    return !installedProvider();
}

// Gives one entry for each pair of pixel format and size, in the driver's order, so a node with
// two formats at three discrete sizes yields six. A node that refuses the first request yields
// none.
std::vector<CaptureDeviceFormat> CaptureDeviceDiscovery::videoFormatsOfNode(int node)
{
    std::vector<CaptureDeviceFormat> formats;
    for (unsigned formatIndex = 0; formatIndex < maximumListedEntries; ++formatIndex) {
        v4l2_fmtdesc description {};
        description.index = formatIndex;
        description.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        if (retryingIoctl(node, VIDIOC_ENUM_FMT, &description) < 0)
            break;
        // The driver's name sits in a fixed-size array, so the length is bounded by the array in
        // case no terminator is found.
        const QString name = QString::fromLatin1(reinterpret_cast<const char*>(description.description),
            int(qstrnlen(reinterpret_cast<const char*>(description.description), sizeof(description.description))));
        for (unsigned sizeIndex = 0; sizeIndex < maximumListedEntries; ++sizeIndex) {
            v4l2_frmsizeenum size {};
            size.index = sizeIndex;
            size.pixel_format = description.pixelformat;
            if (retryingIoctl(node, VIDIOC_ENUM_FRAMESIZES, &size) < 0)
                break;
            CaptureDeviceFormat format;
            format.mediaType = CaptureMediaType::video;
            format.formatName = name;
            format.pixelFormat = description.pixelformat;
            format.fieldCount = 1;
            if (size.type == V4L2_FRMSIZE_TYPE_DISCRETE) {
                format.width = int(size.discrete.width);
                format.height = int(size.discrete.height);
            } else {
                // A continuous range: offer its largest size.
                format.width = int(size.stepwise.max_width);
                format.height = int(size.stepwise.max_height);
            }
            // For a size range, the rates are those at the largest size, the one being offered.
            format.frameRateRanges = frameRatesOf(node, description.pixelformat, format.width, format.height);
            formats.push_back(std::move(format));
            // V4L2 describes a size range with a single entry, so the loop ends after it.
            if (size.type != V4L2_FRMSIZE_TYPE_DISCRETE)
                break;
        }
    }
    return formats;
}

// The identifier is built from the graph alone: two cameras with the same graph and different
// names share it. The media type is left at its default, video.
CaptureDeviceDescription CaptureDeviceDiscovery::filterGraphCamera(
    const QString& name, const QString& graph, int width, int height, double rate)
{
    CaptureDeviceDescription description;
    description.inputFormat = QStringLiteral("lavfi");
    description.url = graph;
    description.name = name;
    description.uniqueID = QStringLiteral("lavfi:") + graph;
    description.pacedBySource = false;
    CaptureDeviceFormat format;
    format.width = width;
    format.height = height;
    format.fieldCount = 1;
    format.frameRateRanges = { { rate, rate } };
    description.formats = { format };
    return description;
}

bool CaptureDeviceDiscovery::isBuiltIn(const std::optional<UsbDevices::Device>& usb)
{
    // The test for no USB device comes first because the second part reads through the optional. A
    // port reported as anything but "fixed" counts as plugged in.
    return !usb || usb->removable == QLatin1String("fixed");
}

std::optional<QString> CaptureDeviceDiscovery::registerInputFormats()
{
    QString error;
    if (!DeviceLibrary::shared(&error))
        return error;
    return std::nullopt;
}

// A missing libavdevice costs the audio list only: cameras are found through V4L2 directly and are
// still returned.
std::vector<CaptureDeviceDescription> CaptureDeviceDiscovery::systemDevices(CaptureMediaType mediaType)
{
    QString error;
    const DeviceLibrary* library = DeviceLibrary::shared(&error);
    if (!library) {
        // Said once: the library stays missing for the run.
        static std::once_flag said;
        std::call_once(said, [&] { qWarning("%s", qPrintable(error)); });
    }
    if (mediaType == CaptureMediaType::audio) {
        if (!library)
            return {};
        // The temporary byte array lives until the end of the full expression, so the pointer
        // stays valid throughout the call.
        auto sources = listedAudioSources(*library, audioInputFormatName().toLatin1().constData());
        if (sources.empty())
            sources = listedAudioSources(*library, "alsa");
        return sources;
    }
    std::vector<CaptureDeviceDescription> found;
    // Device nodes are not regular files, so QDir::System is needed to have them listed at all.
    const QStringList nodes = QDir(QStringLiteral("/dev")).entryList({ QStringLiteral("video*") }, QDir::System, QDir::Name);
    for (const QString& nodeName : nodes) {
        const QString path = QStringLiteral("/dev/") + nodeName;
        // Opened without blocking and closed on exec, so child processes do not inherit it. A node
        // that has gone or may not be opened is skipped, and the others are still listed.
        const int node = ::open(path.toLocal8Bit().constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        if (node < 0)
            continue;
        v4l2_capability capability {};
        const bool queried = retryingIoctl(node, VIDIOC_QUERYCAP, &capability) == 0;
        // One device can have several nodes. `capabilities` covers the device as a whole and
        // `device_caps` this node, so the latter is preferred where the driver fills it in;
        // otherwise a camera's metadata node could pass for a capture node.
        const std::uint32_t capabilities
            = (capability.capabilities & V4L2_CAP_DEVICE_CAPS) ? capability.device_caps : capability.capabilities;
        if (queried && (capabilities & V4L2_CAP_VIDEO_CAPTURE)) {
            CaptureDeviceDescription description;
            description.mediaType = CaptureMediaType::video;
            description.inputFormat = QStringLiteral("video4linux2");
            description.url = path;
            description.name = QString::fromUtf8(reinterpret_cast<const char*>(capability.card));
            const QString bus = QString::fromUtf8(reinterpret_cast<const char*>(capability.bus_info));
            // A USB camera is known by its port and USB numbers, as the USB look-up reads them back.
            const auto usb = UsbDevices::deviceOfVideoNode(nodeName);
            const auto usbID = usb ? UsbDevices::uniqueIDOf(*usb) : std::nullopt;
            // The USB identifier comes first, then the bus the driver names, and last the path,
            // which can change when devices are plugged in again.
            description.uniqueID = usbID ? *usbID : bus.isEmpty() ? path : bus;
            description.builtIn = isBuiltIn(usb);
            description.formats = videoFormatsOfNode(node);
            // A capture node that lists no format and size is left out.
            if (!description.formats.empty())
                found.push_back(std::move(description));
        }
        ::close(node);
    }
    return found;
}
