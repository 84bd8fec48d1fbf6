/*
 * Ranks capture formats and DeckLink modes into the order in which they are to be tried. Each
 * video format gets a score, and its frame rates are then expanded into separate candidates. The
 * sorts are stable, so entries that tie keep the order they came in.
 */
#include "capture/AutoDiscoverCandidates.h"

#include "capture/CaptureDeviceFormatInfo.h"

#include <algorithm>
#include <cmath>
#include <functional>

std::int64_t AutoDiscoverCandidates::wideScore(const std::optional<VideoDimension>& dimension)
{
    if (!dimension)
        return 0;
    const VideoDimension& d = *dimension;
    // Width is widened before multiplying, so the product is computed in 64 bits. A missing
    // dimension scores 0.
    return std::int64_t(d.width) * d.height + d.depth + 10 * std::int64_t(d.u) + 2 * std::int64_t(d.v) + d.y
        + (d.progressive ? 100 : 0);
}

QString AutoDiscoverCandidates::frameRateDescription(int frameRateTag)
{
    const float rate = std::round(float(frameRateTag) / 100.0f * 100.0f) / 100.0f;
    QString text = QString::number(double(rate), 'f', 2);
    // Stops with one decimal left: "30.00" becomes "30.0", while "29.97" is untouched.
    while (text.endsWith(QLatin1Char('0')) && text.indexOf(QLatin1Char('.')) < text.size() - 2)
        text.chop(1);
    return text + QStringLiteral(" fps");
}

std::vector<AVCaptureDeviceFormatWithFrameRate> AutoDiscoverCandidates::formats(
    const std::vector<CaptureDeviceFormat>& formats)
{
    // The pointers refer to the caller's vector; candidates receive copies.
    std::vector<std::pair<std::int64_t, const CaptureDeviceFormat*>> scored;
    for (const auto& format : formats)
        if (format.mediaType == CaptureMediaType::video)
            scored.emplace_back(wideScore(CaptureDeviceFormatInfo::videoDimension(format)), &format);
    std::stable_sort(scored.begin(), scored.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<AVCaptureDeviceFormatWithFrameRate> candidates;
    for (const auto& [score, format] : scored) {
        std::vector<int> tags = CaptureDeviceFormatInfo::supportedFrameRates(*format);
        std::stable_sort(tags.begin(), tags.end(), std::greater<int>());
        // Tags of zero or less give no usable duration and are skipped. Tag 3000 gives 10000 /
        // 300000, or 1/30 s.
        for (int tag : tags)
            if (tag > 0)
                candidates.push_back({ *format, MediaTime(10000, std::int32_t(tag) * 100), frameRateDescription(tag), tag });
    }
    return candidates;
}

std::vector<DeckLinkVideoSetting> AutoDiscoverCandidates::deckLinkSettings(std::vector<DeckLinkVideoSetting> settings)
{
    std::stable_sort(settings.begin(), settings.end(), [](const auto& a, const auto& b) {
        if (a.height != b.height)
            return a.height > b.height;
        return a.fieldDominance < b.fieldDominance;
    });
    return settings;
}
