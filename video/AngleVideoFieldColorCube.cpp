/*
 * Builds a lookup table that makes field-like colours transparent, and measures the field colour
 * of a frame. The sampling side goes from dominantColors, which picks a band of the frame, to
 * dominantColor, which asks DeviceContext for the mean; its result has the form that make takes.
 * make prepares a hue range and a Lab value per field colour, then tests the table's points
 * against them, and filter wraps the finished table for drawing.
 */
#include "video/AngleVideoFieldColorCube.h"

#include "services/ColorExtensions.h"
#include "services/RangeColor.h"
#include "video/DeviceContext.h"

#include <QByteArray>

#include <algorithm>
#include <cmath>

namespace {

LabComponents cubeLab(double red, double green, double blue)
{
    // Field colours and table points both take this route, so their Lab values can be compared
    // with each other.
    const XYZComponents xyz = labComponents(red, green, blue);
    return xyzToLab(xyz.x, xyz.y, xyz.z);
}

} // namespace

std::shared_ptr<const AngleVideoFieldColorCube> AngleVideoFieldColorCube::make(
    const std::vector<QColor>& colors, double start, double end)
{
    if (colors.empty())
        return nullptr;
    struct Keyed {
        RangeColor range;
        LabComponents lab;
    };
    std::vector<Keyed> ranges;
    for (const QColor& color : colors) {
        const double hue = hsbComponents(color).hue;
        // The wide range stays in force when the colour has no hue (NaN). Otherwise it narrows:
        // hue 0.30 gives 0.29 to 0.44. Hue 0.90 gives 0.89 to 0.98, as the range is cut off there
        // and does not wrap around to red.
        RangeColor range { color, { 0.02, 0.98 } };
        if (!std::isnan(hue))
            range.hueRange = { std::max(hue - 0.01, 0.02), std::min(hue + 0.14, 0.98) };
        const QColor rgb = color.toRgb();
        ranges.push_back({ range, cubeLab(rgb.redF(), rgb.greenF(), rgb.blueF()) });
    }

    auto result = std::make_shared<AngleVideoFieldColorCube>();
    result->start = start;
    result->end = end;
    result->colors = colors;
    result->cube.reserve(size_t(cubeSize * cubeSize * cubeSize * 4));
    // The nesting fixes the table's layout: the entry for (r, g, b) starts at float (b * 256 + g *
    // 16 + r) * 4. Swapping the loops would exchange colour channels.
    for (int b = 0; b < cubeSize; ++b) {
        for (int g = 0; g < cubeSize; ++g) {
            for (int r = 0; r < cubeSize; ++r) {
                // Dividing by 15, not 16, makes the sixteen steps reach both 0 and 1 exactly. It
                // must stay cubeSize - 1.
                const double red = r / 15.0;
                const double green = g / 15.0;
                const double blue = b / 15.0;
                const HSBComponents hsb = hsbComponents(red, green, blue);
                bool keyed = false;
                if (hsb.hue != 0 && hsb.hue != 1 && hsb.brightness != 0 && hsb.brightness != 1) {
                    // Worked out at most once per table point, and only when a hue test has
                    // failed, since the hue test is the cheaper one.
                    std::optional<LabComponents> lab;
                    for (const Keyed& candidate : ranges) {
                        const ComponentRange& hues = candidate.range.hueRange;
                        if (hues.from <= hsb.hue && hsb.hue <= hues.to) {
                            keyed = true;
                            break;
                        }
                        if (!lab)
                            lab = cubeLab(red, green, blue);
                        // Rounding comes before the comparison, so a difference of 10.004 still
                        // matches and 10.006 does not.
                        if (roundedToTwoDecimals(deltaE94(candidate.lab, *lab)) <= 10) {
                            keyed = true;
                            break;
                        }
                    }
                }
                // With alpha at 0 and black, or at 1, an entry reads the same whether or not
                // colours are premultiplied.
                if (keyed)
                    result->cube.insert(result->cube.end(), { 0.0f, 0.0f, 0.0f, 0.0f });
                else
                    result->cube.insert(result->cube.end(), { float(red), float(green), float(blue), 1.0f });
            }
        }
    }
    return result;
}

QColor AngleVideoFieldColorCube::averageColor() const
{
    if (colors.empty())
        return QColor::fromRgbF(0.5f, 0.5f, 0.5f, 1.0f);
    // A single colour keeps its own alpha, unlike the mean below, which is opaque. An invalid one
    // gives the same grey as an empty list.
    if (colors.size() == 1)
        return colors.front().isValid() ? colors.front().toRgb() : QColor::fromRgbF(0.5f, 0.5f, 0.5f, 1.0f);
    double red = 0, green = 0, blue = 0;
    for (const QColor& color : colors) {
        const QColor rgb = color.toRgb();
        red += rgb.redF();
        green += rgb.greenF();
        blue += rgb.blueF();
    }
    const double count = double(colors.size());
    return QColor::fromRgbF(float(red / count), float(green / count), float(blue / count), 1.0f);
}

std::optional<ColorCubeFilter> AngleVideoFieldColorCube::filter() const
{
    ColorCubeFilter filter;
    filter.setInputCubeDimension(size);
    // The size is in bytes: 16384 floats make 65536. This QByteArray constructor copies, so the
    // filter does not depend on the life of this cube.
    filter.setInputCubeData(QByteArray(reinterpret_cast<const char*>(cube.data()), qsizetype(cube.size() * sizeof(float))));
    return filter;
}

std::optional<QColor> AngleVideoFieldColorCube::dominantColor(const QImage& image, const std::optional<QRect>& rect)
{
    if (image.width() <= 0 || image.height() <= 0)
        return std::nullopt;
    QRect extent = image.rect();
    if (rect) {
        // A rectangle partly outside the image is clipped to it; one wholly outside gives nothing.
        extent = rect->intersected(image.rect());
        if (extent.width() <= 0 || extent.height() <= 0)
            return std::nullopt;
    }
    const auto mean = DeviceContext::shared().kMeansOfOne(image, extent);
    if (!mean)
        return std::nullopt;
    // One pixel read back as 8-bit BGRA.
    const auto byte = [](float component) { return std::clamp(int(std::lround(component * 255.0f)), 0, 255); };
    return QColor(byte(mean->redF()), byte(mean->greenF()), byte(mean->blueF()));
}

std::vector<QColor> AngleVideoFieldColorCube::dominantColors(const QImage& frame)
{
    // With 1080 rows the band runs from row 324 to row 864, 540 rows in all. A frame without rows
    // or columns gives an empty list through dominantColor.
    const double height = frame.height();
    // 20 % to 70 % of the height from the bottom is 30 % to 80 % from the top.
    const int top = int(std::lround(height - (height / 5.0 + height * 0.5)));
    const int bottom = int(std::lround(height - height / 5.0));
    const auto color = dominantColor(frame, QRect(0, top, frame.width(), bottom - top));
    if (!color)
        return {};
    // The test comes after rounding to 8 bits and is exact, so a near-black such as 010101 still
    // counts as a field colour.
    const QString hex = hexString(*color);
    if (hex == QLatin1String("000000") || hex == QLatin1String("FFFFFF"))
        return {};
    return { *color };
}
