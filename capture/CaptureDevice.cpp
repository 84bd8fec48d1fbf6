/*
 * Wraps a local capture device, a DeckLink input or a network camera in one type, and answers for
 * its identity, USB speed, frame rate and status text. The factories set the one device pointer
 * that matches the type, and most methods choose their branch by testing which pointer is set. The
 * device pointers, type and name never change after construction. m_mutex guards the cached ID,
 * the received rate and the remembered USB result, while the connection flag is atomic. The mode
 * fields and the rate list have no lock of their own.
 */
#include "capture/CaptureDevice.h"

#include "capture/DeckLinkDevice.h"
#include "capture/Fps.h"
#include "capture/IPCapture.h"
#include "capture/NetworkCameraConnection.h"
#include "capture/USBDeviceHelper.h"
#include "media/CaptureInputDevice.h"
#include "platform/Localized.h"

#include <cmath>

namespace {

double framesPerSecondOf(const MediaTime& duration)
{
    // An invalid or zero duration becomes a rate of 0, which callers read as unknown. A duration
    // of 1001/30000 s gives about 29.97.
    const double seconds = duration.isValid() ? duration.seconds() : 0;
    return seconds > 0 ? 1.0 / seconds : 0;
}

} // namespace

CaptureDevice::CaptureDevice(CaptureDeviceType type, QString name, std::shared_ptr<CaptureInputDevice> av,
    std::shared_ptr<DeckLinkDevice> deckLink, std::shared_ptr<IPCapture> ip)
    : type(type)
    , name(std::move(name))
    , deviceAV(std::move(av))
    , deviceDeckLink(std::move(deckLink))
    , deviceIP(std::move(ip))
{
}

std::shared_ptr<CaptureDevice> CaptureDevice::initWithAVDevice(const QString& name, std::shared_ptr<CaptureInputDevice> device)
{
    // The constructor is private, so std::make_shared could not reach it; the object is created
    // here and handed over at once.
    return std::shared_ptr<CaptureDevice>(
        new CaptureDevice(CaptureDeviceType::AVFoundation, name, std::move(device), nullptr, nullptr));
}

std::shared_ptr<CaptureDevice> CaptureDevice::initWithDeckLink(const QString& name, std::shared_ptr<DeckLinkDevice> device)
{
    // The prefix is added here and not in the constructor, which lets copy() pass on a name that
    // already has it.
    return std::shared_ptr<CaptureDevice>(new CaptureDevice(
        CaptureDeviceType::Blackmagic, QStringLiteral("Blackmagic ") + name, nullptr, std::move(device), nullptr));
}

std::shared_ptr<CaptureDevice> CaptureDevice::initWithIPCapture(std::shared_ptr<IPCapture> reader)
{
    return std::shared_ptr<CaptureDevice>(
        new CaptureDevice(CaptureDeviceType::IP, QStringLiteral("IP"), nullptr, nullptr, std::move(reader)));
}

QString CaptureDevice::warningMark()
{
    return QString(QChar(0x26A0)) + QChar(0xFE0F);
}

std::optional<std::int32_t> CaptureDevice::receivedFrameRate() const
{
    std::lock_guard lock(m_mutex);
    return m_receivedFrameRate;
}

void CaptureDevice::setReceivedFrameRate(std::optional<std::int32_t> rate)
{
    std::lock_guard lock(m_mutex);
    m_receivedFrameRate = rate;
}

QString CaptureDevice::uniqueID() const
{
    std::lock_guard lock(m_mutex);
    // The optional tells an ID not yet worked out from an empty one, so an empty result is kept
    // too.
    if (m_uniqueID)
        return *m_uniqueID;
    QString identity;
    if (deviceAV) {
        // parseDeviceIDs may return nothing or a result without a serial number; both cases fall
        // back to the device's own ID.
        const auto usb = USBDeviceHelper::parseDeviceIDs(deviceAV->uniqueID(), deviceAV->localizedName());
        identity = usb && usb->serialNumber ? *usb->serialNumber : deviceAV->uniqueID();
    } else if (deviceDeckLink) {
        identity = deckLinkDeviceIdentifier(*deviceDeckLink);
    } else if (deviceIP) {
        const auto connection = deviceIP->connection();
        identity = connection ? connection->uniqueID : QString();
    } else {
        identity = name;
    }
    m_uniqueID = identity;
    return identity;
}

std::optional<bool> CaptureDevice::usbSpeedState()
{
    std::lock_guard lock(m_mutex);
    // Only a good result is remembered. A slow port is looked up again on each call, so moving the
    // device to a faster port can change the answer.
    if (m_checkUSBSpeed)
        return true;
    if (!deviceAV)
        return std::nullopt;
    // This asks the input device for its ID. Calling this class's own uniqueID() here would lock
    // m_mutex a second time and deadlock.
    const auto usb = USBDeviceHelper::parseDeviceIDs(deviceAV->uniqueID(), deviceAV->localizedName());
    if (usb && !usb->isFastEnough)
        return false;
    m_checkUSBSpeed = true;
    return true;
}

double CaptureDevice::snappedFrameRate(double rate, const std::vector<double>& rates)
{
    if (rates.empty())
        return 0;
    double best = rates.front();
    for (double candidate : rates) {
        // The strict comparison keeps the earlier candidate on a tie, which is the smaller one
        // while the list ascends: 40 lies 10 from both 30 and 50 and becomes 30.
        if (std::abs(candidate - rate) < std::abs(best - rate))
            best = candidate;
    }
    return best;
}

std::optional<double> CaptureDevice::frameRate() const
{
    double rate = 0;
    if (deviceAV) {
        // Rounding up comes before snapping: 29.97 becomes 30 and stays 30, while 7.5 becomes 8
        // and snaps back to 7.5.
        rate = std::ceil(std::max(framesPerSecondOf(deviceAV->activeVideoMinFrameDuration()),
            framesPerSecondOf(deviceAV->activeVideoMaxFrameDuration())));
        // A device that names no frame duration has no rate to force.
        if (rate == 0)
            return std::nullopt;
    } else if (deviceIP) {
        const auto connection = deviceIP->connection();
        // A rate set on the connection takes precedence over the reader's measured average.
        rate = std::ceil(connection && connection->fps ? *connection->fps : deviceIP->videoAvgFrameRate());
        if (rate == 0)
            return std::nullopt;
    } else {
        return std::nullopt;
    }
    return snappedFrameRate(rate, correctFrameRates);
}

std::optional<QString> CaptureDevice::warningText() const
{
    const QString inconsistent = localized("inconsistent fps", "warning during capture if FPS is inconsistent");
    // A lost connection is reported before anything else, whatever the kind of device. The other
    // branches may return plain information, such as a rate or mode name, so a result is not
    // necessarily a warning.
    if (!isConnected.load()) {
        return QStringLiteral("(") + warningMark() + QStringLiteral(" ")
            + localized("disconnected", "warning during capture if capture device is disconected") + QStringLiteral(")");
    }
    // The rate is read once under the lock, so the test and the text below use the same value even
    // if the engine changes it meanwhile.
    const auto received = receivedFrameRate();
    if (deviceIP) {
        if (received)
            return deviceIP->checkFrameRate(*received);
        return QString::asprintf("%.2f", deviceIP->videoAvgFrameRate()) + QStringLiteral(" fps");
    }
    if (deviceDeckLink)
        return displayModeName;
    if (deviceAV) {
        const Fps fps { float(framesPerSecondOf(deviceAV->activeVideoMinFrameDuration())),
            float(framesPerSecondOf(deviceAV->activeVideoMaxFrameDuration())) };
        if (!received)
            return fps.text();
        // The last three texts are filled in by a single arg call, so a percent sign inside one of
        // them is not taken for a placeholder.
        return QStringLiteral("%1/%2 (%3 %4)").arg(*received).arg(fps.text(), warningMark(), inconsistent);
    }
    return std::nullopt;
}

std::shared_ptr<CaptureDevice> CaptureDevice::copy()
{
    if (deviceAV)
        return initWithAVDevice(name, deviceAV);
    if (deviceDeckLink) {
        // Going through initWithDeckLink would add the "Blackmagic " prefix twice. The chosen mode
        // is carried over, but the connection state and received rate start afresh.
        auto made = std::shared_ptr<CaptureDevice>(
            new CaptureDevice(CaptureDeviceType::Blackmagic, name, nullptr, deviceDeckLink, nullptr));
        made->displayMode = displayMode;
        made->displayModeName = displayModeName;
        made->dimensions = dimensions;
        made->pixelFormat = pixelFormat;
        return made;
    }
    // This returns the same object, so changes through either pointer are shared. It requires that
    // a shared_ptr already owns the object, which the factories ensure.
    return shared_from_this();
}
