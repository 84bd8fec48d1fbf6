/*
 * Holds one device's description along with the format and frame durations chosen for it. The
 * choices are kept under a mutex and only recorded here; nothing is sent to the device. Where no
 * choice was made, the getters fall back on the first format and on durations worked out from its
 * rates.
 */
#include "media/CaptureInputDevice.h"

#include <QFileInfo>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

// A rate of 29.97 times 1.001 is 29.99997, close enough to 30, and gives exactly 1001/30000 s. A
// rate of 30 gives 30.03, so it takes the plain inverse in microseconds. The negated test also
// turns away NaN.
MediaTime CaptureInputDevice::frameDuration(double framesPerSecond)
{
    if (!(framesPerSecond > 0))
        return MediaTime::invalid();
    // Rates such as 29.97 are 30000/1001: keep the exact fraction where the rate is one of those.
    const double ntsc = framesPerSecond * 1001.0 / 1000.0;
    // The second condition also keeps out tiny rates that round to zero, which would make the
    // timescale zero.
    if (std::abs(ntsc - std::round(ntsc)) < 1e-3 && std::abs(framesPerSecond - std::round(framesPerSecond)) > 1e-3)
        return MediaTime(1001, int32_t(std::lround(ntsc) * 1000));
    return MediaTime::fromSeconds(1.0 / framesPerSecond, 1000000);
}

CaptureInputDevice::CaptureInputDevice(CaptureDeviceDescription description)
    : m_description(std::move(description))
{
}

std::optional<CaptureDeviceFormat> CaptureInputDevice::activeFormat() const
{
    std::lock_guard lock(m_mutex);
    if (m_description.formats.empty())
        return std::nullopt;
    return m_description.formats[m_activeFormat.value_or(0)];
}

// Matches by comparing all fields, so pass a format taken from this device. An unknown one returns
// false and changes nothing.
bool CaptureInputDevice::setActiveFormat(const CaptureDeviceFormat& format)
{
    std::lock_guard lock(m_mutex);
    for (std::size_t index = 0; index < m_description.formats.size(); ++index) {
        if (m_description.formats[index] == format) {
            m_activeFormat = index;
            // Durations set for the previous format may not suit the new one, so both go back to
            // being derived.
            m_minFrameDuration = MediaTime::invalid();
            m_maxFrameDuration = MediaTime::invalid();
            return true;
        }
    }
    return false;
}

MediaTime CaptureInputDevice::activeVideoMinFrameDuration() const
{
    return activeFrameDuration(true);
}

MediaTime CaptureInputDevice::activeVideoMaxFrameDuration() const
{
    return activeFrameDuration(false);
}

// A duration that was set wins. Otherwise the format's first rate range decides: 5 to 30 frames
// per second gives a minimum of about 0.0333 s and a maximum of 0.2 s.
MediaTime CaptureInputDevice::activeFrameDuration(bool minimum) const
{
    std::lock_guard lock(m_mutex);
    const MediaTime& chosen = minimum ? m_minFrameDuration : m_maxFrameDuration;
    if (chosen.isValid() || m_description.formats.empty())
        return chosen;
    const auto& ranges = m_description.formats[m_activeFormat.value_or(0)].frameRateRanges;
    if (ranges.empty())
        return MediaTime::invalid();
    // The shortest frame duration is that of the highest rate.
    return frameDuration(minimum ? ranges.front().maxFrameRate : ranges.front().minFrameRate);
}

// Stored without checking against the format's ranges; an invalid time brings back the derived
// value.
void CaptureInputDevice::setActiveVideoFrameDurations(MediaTime minimum, MediaTime maximum)
{
    std::lock_guard lock(m_mutex);
    m_minFrameDuration = minimum;
    m_maxFrameDuration = maximum;
}

// Tests that the node can be opened and closes it again at once, so no lock is held afterwards and
// the matching unlock has nothing to release.
std::optional<MediaError> CaptureInputDevice::lockForConfiguration()
{
    if (!isConnected())
        return MediaError(MediaErrorCode::FileNotFound, m_description.url, QStringLiteral("the device is gone"));
    if (m_description.inputFormat == QLatin1String("video4linux2") || m_description.inputFormat == QLatin1String("v4l2")) {
        const QByteArray path = QFileInfo(m_description.url).absoluteFilePath().toLocal8Bit();
        const int node = ::open(path.constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        if (node < 0)
            return MediaError(MediaErrorCode::FileNotFound, m_description.url, QString::fromLocal8Bit(std::strerror(errno)));
        ::close(node);
    }
    return std::nullopt;
}

void CaptureInputDevice::unlockForConfiguration()
{
}
