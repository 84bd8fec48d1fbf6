/*
 * Supplies the outline of an oval for the size asked for, and leaves reading stored values and
 * tool defaults to the helpers it shares with other shapes.
 */
#include "drawing/DrawingObjectOval.h"

#include "services/PreferenceIdentifier.h"

std::shared_ptr<DrawingObjectOval> DrawingObjectOval::make()
{
    return std::shared_ptr<DrawingObjectOval>(new DrawingObjectOval);
}

std::shared_ptr<DrawingObjectOval> DrawingObjectOval::fromDictionary(
    const QVariantMap& dictionary, const DrawingObjectCommonValues& common)
{
    return readShape<DrawingObjectOval>(dictionary, common);
}

QPainterPath DrawingObjectOval::shapePath(const QSizeF& size) const
{
    QPainterPath result;
    if (threeD) {
        // The radius comes from the width alone: the tilt makes the circle a ring on the ground.
        const double radius = size.width() / 2;
        // In a box 200 wide and 80 high the radius is 100 about (100, 40), so before the tilt the
        // circle runs from y -60 to 140.
        result.addEllipse(QPointF(size.width() / 2, size.height() / 2), radius, radius);
        result.closeSubpath();
    } else {
        result.addEllipse(QRectF(QPointF(0, 0), size));
    }
    return result;
}

void DrawingObjectOval::applyToolDefaults()
{
    using Keys = PreferenceIdentifier::DrawingTool::Shape::Oval;
    applyShapeToolDefaults(Keys::DrawingToolShapeOvalAnimateV2, Keys::DrawingToolShapeOval3DV2);
}
