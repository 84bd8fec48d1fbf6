#pragma once

#include <cstdint>
#include <optional>


// The picture of a video format: size, bit depth per component (0 unknown), scan and chroma subsampling
// ("4:2:2" is u 4, v 2, y 2; all 0 when unknown).
struct VideoDimension {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t depth = 0;
    bool progressive = true;
    std::int32_t u = 0;
    std::int32_t v = 0;
    std::int32_t y = 0;

    bool operator==(const VideoDimension&) const = default;

    // The order in which the setup lists formats: larger, deeper, progressive first.
    std::int32_t score() const;
};

// A missing dimension scores 0.
std::int32_t score(const std::optional<VideoDimension>& dimension);
