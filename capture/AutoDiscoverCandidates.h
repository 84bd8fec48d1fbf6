#pragma once

#include "capture/AVCaptureDeviceFormatWithFrameRate.h"
#include "capture/DeckLinkDevice.h"
#include "capture/VideoDimension.h"
#include "media/CaptureDeviceDescription.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

// The order in which the format search of the capture setup tries a device's formats: the largest, deepest,
// progressive formats first, each at its rates from the fastest down; DeckLink modes by lines (most first),
// then by field dominance code.
class AutoDiscoverCandidates {
public:
    AutoDiscoverCandidates() = delete;

    // `VideoDimension::score` without its 32-bit wrap, so that large formats keep their place.
    static std::int64_t wideScore(const std::optional<VideoDimension>& dimension);
    // "30.0 fps", "29.97 fps": the tag ÷ 100 to two decimals, shortest form, at least one decimal.
    static QString frameRateDescription(int frameRateTag);
    // One candidate per format and rate, in trial order; the frame duration is 10000 / (tag × 100).
    static std::vector<AVCaptureDeviceFormatWithFrameRate> formats(const std::vector<CaptureDeviceFormat>& formats);
    static std::vector<DeckLinkVideoSetting> deckLinkSettings(std::vector<DeckLinkVideoSetting> settings);
};
