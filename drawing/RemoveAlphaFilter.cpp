/*
 * Clears the alpha of pixels whose hue falls in given ranges. setHueRanges packs the bounds as
 * floats once, and outputImage unpacks them and runs colorFilterKernel over each pixel of a copy,
 * so inputImage keeps its pixels.
 */
#include "drawing/RemoveAlphaFilter.h"

#include <algorithm>
#include <cstring>

void RemoveAlphaFilter::setHueRanges(std::optional<std::vector<QPointF>> ranges)
{
    m_hueRanges = std::move(ranges);
    if (!m_hueRanges || m_hueRanges->empty()) {
        // An empty list is still returned by hueRanges, but without packed data outputImage hands
        // the input back.
        m_dataHueRanges.reset();
        return;
    }
    QByteArray packed;
    packed.reserve(qsizetype(m_hueRanges->size() * 2 * sizeof(float)));
    for (const QPointF& range : *m_hueRanges) {
        for (const float bound : { float(range.x()), float(range.y()) })
            packed.append(reinterpret_cast<const char*>(&bound), sizeof bound);
    }
    m_dataHueRanges = std::move(packed);
}

namespace {

// The hue on a 0-1 scale of an 8-bit colour, as the colour wheel's angle; negative for a grey.
float removeAlphaHue(int red, int green, int blue)
{
    const int high = std::max({ red, green, blue });
    const int low = std::min({ red, green, blue });
    const int spread = high - low;
    // A grey has no hue, and leaving here also avoids dividing by zero below.
    if (spread == 0)
        return -1;
    float sixths;
    if (high == red)
        sixths = float(green - blue) / float(spread);
    else if (high == green)
        sixths = float(blue - red) / float(spread) + 2;
    else
        sixths = float(red - green) / float(spread) + 4;
    const float hue = sixths / 6;
    // Reds leaning to blue come out negative and wrap round: (255, 0, 128) gives -128 / 255 / 6,
    // about -0.084, and so 0.916.
    return hue < 0 ? hue + 1 : hue;
}

bool removeAlphaHueInRanges(float hue, const float* ranges, int count)
{
    for (int index = 0; index < count; ++index) {
        const float from = ranges[2 * index];
        const float to = ranges[2 * index + 1];
        // With from 0.9 and to 0.1, a hue of 0.95 passes the first test of the wrapping case and
        // 0.05 the second; 0.5 fails both.
        if (from <= to ? (hue >= from && hue <= to) : (hue >= from || hue <= to))
            return true;
    }
    return false;
}

} // namespace

QRgb RemoveAlphaFilter::colorFilterKernel(QRgb pixel, const float* ranges, int count)
{
    const float hue = removeAlphaHue(qRed(pixel), qGreen(pixel), qBlue(pixel));
    // Greys must leave before the range test, since their -1 would satisfy hue <= to in a wrapping
    // range.
    if (hue < 0 || !removeAlphaHueInRanges(hue, ranges, count))
        return pixel;
    // Only the alpha bits are cleared; the colour stays in the pixel.
    return pixel & RGB_MASK;
}

std::optional<QImage> RemoveAlphaFilter::outputImage() const
{
    if (inputImage.isNull())
        return std::nullopt;
    if (!m_dataHueRanges || !m_hueRanges)
        return inputImage;
    // The packed bounds, copied out for alignment.
    const int count = int(m_dataHueRanges->size() / qsizetype(2 * sizeof(float)));
    std::vector<float> ranges(size_t(count) * 2);
    std::memcpy(ranges.data(), m_dataHueRanges->constData(), ranges.size() * sizeof(float));
    // Scaling by alpha keeps a colour's hue, so a premultiplied picture is read as it is.
    const bool premultiplied = inputImage.format() == QImage::Format_ARGB32_Premultiplied;
    QImage output = premultiplied ? inputImage.copy() : inputImage.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < output.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(output.scanLine(y));
        for (int x = 0; x < output.width(); ++x) {
            const QRgb kept = colorFilterKernel(line[x], ranges.data(), count);
            // A premultiplied channel may not exceed its alpha, so a transparent pixel has to lose
            // its colour as well.
            line[x] = premultiplied && qAlpha(kept) == 0 ? 0 : kept;
        }
    }
    return output;
}
