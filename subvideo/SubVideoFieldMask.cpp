/*
 * Builds a copy of the frame in which field-coloured pixels are transparent, and reads the field
 * back from the mean alpha of a region. make keys either the whole frame or one rectangle per
 * layout position, both through keyedByAngle. regionShowsField averages a region of such a mask
 * and hands the bytes to averageShowsField, which holds the threshold. Nothing is kept between
 * calls.
 */
#include "subvideo/SubVideoFieldMask.h"

#include "video/Angle.h"
#include "video/AngleLayout.h"
#include "video/DeviceContext.h"

#include <QPainter>

#include <cmath>

namespace {

// Nothing comes back when the angle is gone or has no colour cube, and make treats that
// differently for one position and for several.
std::optional<QImage> keyedByAngle(const QImage& part, const AnglePosition& position, double from, double to)
{
    auto angle = position.angle.lock();
    if (!angle)
        return std::nullopt;
    auto cube = angle->colorCubeAtMidpoint(from, to);
    if (!cube)
        return std::nullopt;
    cube->setInputImage(part);
    return cube->outputImage();
}

// Scale is measured in layout units: scale 1 in a layout 2 wide covers half the frame, 960 of 1920
// pixels. Rounding outward leaves no gap between neighbours, and the intersection keeps the
// rectangle inside the frame.
QRect positionRect(const AnglePosition& position, const AngleLayout& layout, const QSize& frame)
{
    const double across = layout.width > 0 ? layout.width : 1;
    const double down = layout.height > 0 ? layout.height : 1;
    const QRectF fraction(position.x, position.y, position.scale / across, position.scale / down);
    return QRectF(fraction.x() * frame.width(), fraction.y() * frame.height(), fraction.width() * frame.width(),
        fraction.height() * frame.height())
        .toAlignedRect()
        .intersected(QRect(QPoint(0, 0), frame));
}

} // namespace

bool SubVideoFieldMask::hasSinglePosition(const AngleLayout* layout)
{
    return layout && layout->positions.size() == 1;
}

std::optional<QImage> SubVideoFieldMask::make(
    const QImage& frame, const AngleLayout& layout, double highlightStart, double highlightEnd)
{
    if (frame.isNull() || layout.positions.empty())
        return std::nullopt;
    if (layout.positions.size() == 1)
        return keyedByAngle(frame, layout.positions.front(), highlightStart, highlightEnd);

    // A position without field colours stays opaque: nothing of it counts as field.
    QImage mask = frame.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&mask);
    // Source mode writes the keyed pixels' alpha as well; blending would leave the opaque frame
    // visible through the transparent ones.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    // Drawn from last to first, so the first position ends on top.
    for (auto position = layout.positions.rbegin(); position != layout.positions.rend(); ++position) {
        const QRect rect = positionRect(*position, layout, frame.size());
        if (rect.isEmpty())
            continue;
        // The part is cut from the untouched frame, not from the mask, so an overlapping position
        // never keys pixels another one has already changed.
        if (auto keyed = keyedByAngle(frame.copy(rect), *position, highlightStart, highlightEnd))
            painter.drawImage(rect.topLeft(), *keyed);
        else
            painter.drawImage(rect.topLeft(), frame.copy(rect));
    }
    // The painter must let go of the mask before it is returned.
    painter.end();
    return mask;
}

bool SubVideoFieldMask::averageShowsField(
    std::uint8_t blue, std::uint8_t green, std::uint8_t red, std::uint8_t alpha, bool acceptBlack)
{
    if (acceptBlack && blue == 0 && green == 0 && red == 0)
        return true;
    // An alpha of 165 (0.647) still counts as field, 166 (0.651) does not.
    return alpha / 255.0 < 0.65;
}

bool SubVideoFieldMask::regionShowsField(const QImage& mask, const QRectF& region, bool acceptBlack)
{
    if (mask.isNull() || region.isEmpty())
        return false;
    const double width = mask.width();
    const double height = mask.height();
    // From the bottom-left origin of the region to the picture's top-left one.
    const QRect extent = QRectF(width * region.x(), height * (1 - region.y() - region.height()), width * region.width(),
        height * region.height())
                             .toAlignedRect();
    const auto mean = DeviceContext::shared().areaAverage(mask, extent);
    if (!mean)
        return false;
    // Components are clamped and rounded, so a colour just above zero still becomes byte 0 and
    // passes the exact black test.
    const auto byte = [](float component) { return std::uint8_t(std::lround(std::clamp(component, 0.f, 1.f) * 255)); };
    return averageShowsField(
        byte(mean->blueF()), byte(mean->greenF()), byte(mean->redF()), byte(mean->alphaF()), acceptBlack);
}
