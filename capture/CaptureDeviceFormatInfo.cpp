/*
 * Derives what can be displayed or chosen from a device format, without keeping any state of its
 * own. For video it parses depth and chroma out of the format's name, and falls back on fixed
 * values or the pixel code when there is no name. For audio, audioChannelCount sets the limit that
 * audioChannelOptions and then audioChannelsDescription build on. Frame rates are handled as whole
 * hundredths, so they can be compared exactly.
 */
#include "capture/CaptureDeviceFormatInfo.h"

#include "media/FourCharCode.h"
#include "platform/Localized.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

// The single match of `pattern` in `text`; none when it matches no time or more than once.
std::optional<QRegularExpressionMatch> onlyMatch(const QString& text, const QRegularExpression& pattern)
{
    auto matches = pattern.globalMatch(text);
    if (!matches.hasNext())
        return std::nullopt;
    // The first match is held while looking for a second, since a name with two candidates does
    // not say which one applies.
    const QRegularExpressionMatch first = matches.next();
    if (matches.hasNext())
        return std::nullopt;
    return first;
}

// V4L2 codes keep their first letter in the lowest byte.
QString v4l2CodeText(std::uint32_t code)
{
    // Reverses the four bytes so that the first letter comes highest: 0x56595559, the code of
    // YUYV, becomes 0x59555956.
    const std::uint32_t swapped = ((code & 0xffu) << 24) | ((code & 0xff00u) << 8) | ((code >> 8) & 0xff00u) | (code >> 24);
    return fourCharCodeString(swapped);
}

} // namespace

std::optional<VideoDimension> CaptureDeviceFormatInfo::videoDimension(const CaptureDeviceFormat& format)
{
    if (format.mediaType != CaptureMediaType::video)
        return std::nullopt;
    VideoDimension dimension;
    dimension.width = format.width;
    dimension.height = format.height;
    // A format without a name is taken as 4:2:2. It returns before the depth and progressive
    // steps, so those fields keep the defaults of VideoDimension.
    if (format.formatName.isEmpty()) {
        dimension.u = 4;
        dimension.v = 2;
        dimension.y = 2;
        return dimension;
    }
    static const QRegularExpression depthPattern(QStringLiteral("([0-9]+)(-bit)"));
    static const QRegularExpression chromaPattern(QStringLiteral("([0-9]):([0-9]):([0-9])"));
    // "10-bit 4:2:2" gives a depth of 10 here and 4, 2, 2 below. Without a single clear match the
    // fields keep their defaults.
    if (const auto depth = onlyMatch(format.formatName, depthPattern))
        dimension.depth = depth->captured(1).toInt();
    if (const auto chroma = onlyMatch(format.formatName, chromaPattern)) {
        dimension.u = chroma->captured(1).toInt();
        dimension.v = chroma->captured(2).toInt();
        dimension.y = chroma->captured(3).toInt();
    }
    dimension.progressive = format.fieldCount == 1;
    return dimension;
}

std::uint32_t CaptureDeviceFormatInfo::audioChannelCount(const CaptureDeviceFormat& format)
{
    // Negative counts are turned away before the unsigned conversion, which would make them huge.
    if (format.mediaType != CaptureMediaType::audio || format.channels < 0)
        return 0;
    return std::uint32_t(std::min(format.channels, 8));
}

std::vector<int> CaptureDeviceFormatInfo::audioChannelOptions(const CaptureDeviceFormat& format)
{
    // The cap of 8 comes from audioChannelCount, so a 12-channel device offers 1, 2, 4, 6, 8. An
    // odd count above 1 is not offered itself: 5 gives 1, 2, 4.
    const int channels = int(audioChannelCount(format));
    std::vector<int> options;
    if (channels > 0)
        options.push_back(1);
    for (int count = 2; count <= channels; count += 2)
        options.push_back(count);
    return options;
}

QStringList CaptureDeviceFormatInfo::audioChannelsDescription(const CaptureDeviceFormat& format)
{
    QStringList texts;
    // The texts keep the order of audioChannelOptions, so an index into one list fits the other.
    for (int count : audioChannelOptions(format)) {
        if (count == 1)
            texts << localized("1 channel", "audio stream with 1 channel, mono");
        else
            texts << localized("%@ channels", "audio stream with x channels, args = channel count", QString::number(count));
    }
    return texts;
}

QString CaptureDeviceFormatInfo::localizedName(const CaptureDeviceFormat& format)
{
    if (format.mediaType == CaptureMediaType::audio) {
        // Only a format lacking both channels and a name is reduced to the bare word; an unnamed
        // stereo format reads "Unknown, Stereo".
        if (format.channels <= 0 && format.formatName.isEmpty())
            return QStringLiteral("Unknown");
        const QString name = format.formatName.isEmpty() ? QStringLiteral("Unknown") : format.formatName;
        if (format.channels == 1)
            return name + QStringLiteral(", Mono");
        if (format.channels == 2)
            return name + QStringLiteral(", Stereo");
        return name;
    }
    // Unnamed video shows its pixel code, as in "YUYV, 1280x720".
    const QString name = format.formatName.isEmpty() ? v4l2CodeText(format.pixelFormat) : format.formatName;
    return QStringLiteral("%1, %2x%3").arg(name).arg(format.width).arg(format.height);
}

std::vector<int> CaptureDeviceFormatInfo::supportedFrameRates(const CaptureDeviceFormat& format)
{
    static constexpr int standardRates[] = { 12000, 10000, 6000, 5994, 5000, 3000, 2997, 2500, 2400 };
    std::vector<int> rates;
    const auto add = [&rates](int rate) {
        // Ranges may overlap or share an end, so a rate already listed is skipped.
        if (std::find(rates.begin(), rates.end(), rate) == rates.end())
            rates.push_back(rate);
    };
    for (const CaptureFrameRateRange& range : format.frameRateRanges) {
        // The conversion cuts off further decimals, so 30000/1001 becomes 2997 and equals the
        // standard entry.
        const int high = int(range.maxFrameRate * 100);
        const int low = int(range.minFrameRate * 100);
        if (high == low) {
            add(high);
            continue;
        }
        // A range of 15 to 30 adds 3000, then 2997, 2500 and 2400, and last 1500. The strict
        // bounds below leave the ends to the two add calls around the loop.
        add(high);
        for (int rate : standardRates) {
            if (rate > low && rate < high)
                add(rate);
        }
        add(low);
    }
    return rates;
}
