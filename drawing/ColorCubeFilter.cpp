/*
 * Recolours a picture through a three-dimensional colour table, blending the eight table entries
 * around each pixel's colour. `outputImage` checks the settings, works out once where each of the
 * 256 byte values falls between table steps, then mixes and writes pixel by pixel. `apply` runs
 * the same pass on a layer's picture, using a copy of the filter so that the stored input stays as
 * it was.
 */
#include "drawing/ColorCubeFilter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

struct CubeStep {
    int index = 0; // lower table step
    int next = 0; // upper table step (the same at the top)
    float fraction = 0;
};

// Where each 8-bit component value falls between the table's steps.
std::array<CubeStep, 256> cubeSteps(int dimension)
{
    // With dimension 64, value 128 lands at 128 / 255 × 63 ≈ 31.62: steps 31 and 32, fraction
    // 0.62. Value 255 lands exactly on 63, where `next` stays 63 so that no lookup leaves the
    // table.
    std::array<CubeStep, 256> steps {};
    for (int value = 0; value < 256; ++value) {
        const float position = float(value) / 255.0f * float(dimension - 1);
        const int index = std::min(int(position), dimension - 1);
        steps[size_t(value)] = { index, std::min(index + 1, dimension - 1), position - float(index) };
    }
    return steps;
}

int cubeByte(float component)
{
    // Rounds to nearest and clamps, since table entries may lie outside 0 ... 1: 1.2 becomes 306,
    // then 255.
    return std::clamp(int(std::lround(component * 255.0f)), 0, 255);
}

} // namespace

std::optional<QImage> ColorCubeFilter::outputImage() const
{
    // Below 2 there is no step to interpolate between. The size check that follows keeps every
    // index computed in the loop inside the table.
    if (m_image.isNull() || m_dimension < 2 || m_dimension > 64)
        return std::nullopt;
    const qsizetype entries = qsizetype(m_dimension) * m_dimension * m_dimension;
    if (m_data.size() != entries * 4 * qsizetype(sizeof(float)))
        return std::nullopt;
    std::vector<float> table(size_t(entries) * 4);
    // Copied into floats because a byte array promises no float alignment.
    std::memcpy(table.data(), m_data.constData(), size_t(m_data.size()));
    const auto steps = cubeSteps(m_dimension);
    const size_t row = size_t(m_dimension);
    const size_t plane = row * row;

    // Straight alpha, so the lookup sees the pixel's colour undimmed by its transparency, in the
    // 32-bit layout the scan lines are read as.
    const QImage input = m_image.convertToFormat(QImage::Format_ARGB32);
    QImage output(input.size(), m_unpremultiply ? QImage::Format_ARGB32 : QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < input.height(); ++y) {
        const auto* source = reinterpret_cast<const QRgb*>(input.constScanLine(y));
        auto* target = reinterpret_cast<QRgb*>(output.scanLine(y));
        for (int x = 0; x < input.width(); ++x) {
            const QRgb pixel = source[x];
            const CubeStep& r = steps[size_t(qRed(pixel))];
            const CubeStep& g = steps[size_t(qGreen(pixel))];
            const CubeStep& b = steps[size_t(qBlue(pixel))];
            std::array<float, 4> mixed {};
            // The three bits of `corner` choose the lower or upper step of red, green and blue;
            // the eight weights add up to 1.
            for (int corner = 0; corner < 8; ++corner) {
                const bool upperR = corner & 1;
                const bool upperG = corner & 2;
                const bool upperB = corner & 4;
                const float weight = (upperR ? r.fraction : 1 - r.fraction) * (upperG ? g.fraction : 1 - g.fraction)
                    * (upperB ? b.fraction : 1 - b.fraction);
                // Saves work only: a component exactly on a step gives its upper corners no
                // weight.
                if (weight == 0)
                    continue;
                // With dimension 4, steps red 1, green 2, blue 3 give 1 + 4 × 2 + 16 × 3 = 57, so
                // its floats start at 228.
                const size_t entry = size_t(upperR ? r.next : r.index) + row * size_t(upperG ? g.next : g.index)
                    + plane * size_t(upperB ? b.next : b.index);
                for (size_t c = 0; c < 4; ++c)
                    mixed[c] += weight * table[entry * 4 + c];
            }
            // The table gives premultiplied colours; the picture's own alpha scales the result.
            const float alpha = std::clamp(mixed[3], 0.0f, 1.0f) * float(qAlpha(pixel)) / 255.0f;
            const float tableAlpha = std::clamp(mixed[3], 0.0f, 1.0f);
            if (m_unpremultiply) {
                // Mixed red 0.3 at table alpha 0.5 is written as 0.6, byte 153. A fully
                // transparent result gets colour 0 instead of a division by zero.
                const float divisor = tableAlpha > 0 ? tableAlpha : 1.0f;
                target[x] = qRgba(cubeByte(tableAlpha > 0 ? mixed[0] / divisor : 0),
                    cubeByte(tableAlpha > 0 ? mixed[1] / divisor : 0),
                    cubeByte(tableAlpha > 0 ? mixed[2] / divisor : 0), cubeByte(alpha));
            } else {
                const float scale = float(qAlpha(pixel)) / 255.0f;
                // A premultiplied colour may not exceed its alpha, so it is capped at the table's
                // alpha before both are scaled by the picture's.
                target[x] = qRgba(cubeByte(std::min(mixed[0], tableAlpha) * scale),
                    cubeByte(std::min(mixed[1], tableAlpha) * scale), cubeByte(std::min(mixed[2], tableAlpha) * scale),
                    cubeByte(alpha));
            }
        }
    }
    return output;
}

void ColorCubeFilter::apply(QImage& picture, const Context&) const
{
    // The image and table data are implicitly shared, so this copy duplicates no pixels.
    ColorCubeFilter pass = *this;
    pass.setInputImage(picture);
    // Converting afterwards gives the caller premultiplied pixels whichever way `m_unpremultiply`
    // is set.
    if (auto keyed = pass.outputImage())
        picture = keyed->convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

const QStringList& ColorCubeFilter::inputKeys()
{
    static const QStringList keys { QStringLiteral("inputImage"), QStringLiteral("inputCubeDimension"),
        QStringLiteral("inputCubeData"), QStringLiteral("inputUnpremultiply") };
    return keys;
}

const QStringList& ColorCubeFilter::outputKeys()
{
    static const QStringList keys { QStringLiteral("outputImage") };
    return keys;
}

const FilterAttributes& ColorCubeFilter::attributes()
{
    using Key = FilterAttributes::Key;
    // Built on the first call and shared from then on; the key names repeat those of `inputKeys`
    // and `outputKeys` and have to stay in step with them.
    static const FilterAttributes table {
        QStringLiteral("Color Cube Filter"),
        QString::fromLatin1(filterName),
        { QString::fromLatin1(FilterAttributes::videoCategory), QString::fromLatin1(FilterAttributes::stillImageCategory),
            QString::fromLatin1(FilterAttributes::customFiltersCategory) },
        {
            Key { QStringLiteral("inputImage"), QStringLiteral("CIImage"), QStringLiteral("Image"),
                QStringLiteral("image"), 0.0 },
            Key { QStringLiteral("inputCubeDimension"), QStringLiteral("NSNumber"), QStringLiteral("Cube dimension"),
                QStringLiteral("scalar"), 0.0 },
            Key { QStringLiteral("inputCubeData"), QStringLiteral("NSData"), QStringLiteral("Data"), QString(),
                std::nullopt },
            Key { QStringLiteral("inputUnpremultiply"), QStringLiteral("NSNumber"),
                QStringLiteral("True if needs to unpremultiply"), QStringLiteral("boolean"), 0.0 },
            Key { QStringLiteral("outputImage"), QStringLiteral("CIImage"), QStringLiteral("Output Image"),
                QStringLiteral("image"), std::nullopt },
        },
    };
    return table;
}
