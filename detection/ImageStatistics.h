#pragma once

#include <QImage>
#include <QRect>

#include <array>
#include <optional>

// Statistics of pictures that the image code needs fast, on OpenCV.
class ImageStatistics {
public:
    // The mean of each byte of the 32-bit pixels inside `area` (clipped to the image), in memory order (blue,
    // green, red, alpha for QImage's 32-bit formats), 0 ... 255; nothing when nothing of the image is inside or
    // the image is not a 32-bit format.
    static std::optional<std::array<double, 4>> meanOfPixelBytes(const QImage& image, const QRect& area);
};
