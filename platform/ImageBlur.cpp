/*
 * Blurs by running a sliding box average over all rows and then all columns, three times. The same
 * pass serves both directions by swapping the two strides, and its cost per pixel does not grow
 * with the radius.
 */
#include "platform/ImageBlur.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

// One box pass along rows (step 1) or columns (step = line length) of premultiplied ARGB pixels.
void boxPass(std::uint32_t* pixels, int lines, int length, int lineStride, int step, int radius)
{
    // Holds the unblurred line, because the results overwrite the pixels that the window still has
    // to subtract.
    std::vector<std::uint32_t> line(static_cast<std::size_t>(length));
    const int window = 2 * radius + 1;
    for (int lineIndex = 0; lineIndex < lines; ++lineIndex) {
        std::uint32_t* start = pixels + static_cast<std::ptrdiff_t>(lineIndex) * lineStride;
        for (int index = 0; index < length; ++index)
            line[static_cast<std::size_t>(index)] = start[static_cast<std::ptrdiff_t>(index) * step];
        int sums[4] = { 0, 0, 0, 0 };
        auto channel = [&](int index, int shift) {
            // Pixels outside the image count as transparent while the divisor stays the full
            // window, so the picture fades towards its borders.
            if (index < 0 || index >= length)
                return 0;
            return static_cast<int>((line[static_cast<std::size_t>(index)] >> shift) & 0xFF);
        };
        for (int index = -radius; index <= radius; ++index) {
            for (int c = 0; c < 4; ++c)
                sums[c] += channel(index, c * 8);
        }
        for (int index = 0; index < length; ++index) {
            std::uint32_t value = 0;
            // The four channels are summed and divided alike, so no colour exceeds its alpha and
            // the pixel stays validly premultiplied.
            for (int c = 0; c < 4; ++c)
                value |= static_cast<std::uint32_t>(sums[c] / window) << (c * 8);
            start[static_cast<std::ptrdiff_t>(index) * step] = value;
            // Slides the window by one: with radius 1, after index 0 is written, pixel 2 enters
            // and pixel -1 leaves.
            for (int c = 0; c < 4; ++c)
                sums[c] += channel(index + radius + 1, c * 8) - channel(index - radius, c * 8);
        }
    }
}

} // namespace

void ImageBlur::blur(QImage& image, double radius)
{
    if (radius <= 0 || image.isNull())
        return;
    if (image.format() != QImage::Format_ARGB32_Premultiplied)
        image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Three boxes of this size give about the spread of a Gaussian whose sigma is half the radius.
    const int box = std::max(1, static_cast<int>(std::lround(radius / 2)));
    // bits() detaches shared pixel data, so other copies of the image keep their contents.
    auto* pixels = reinterpret_cast<std::uint32_t*>(image.bits());
    const int stride = static_cast<int>(image.bytesPerLine() / 4);
    for (int pass = 0; pass < 3; ++pass) {
        boxPass(pixels, image.height(), image.width(), stride, 1, box);
        boxPass(pixels, image.width(), image.height(), 1, stride, box);
    }
}
