/*
 * Supplies the outline and tool defaults of a rectangle, leaving reading to the shared readShape
 * template; the outline is a plain box when flat and a trapezoid when 3D.
 */
#include "drawing/DrawingObjectRect.h"

#include "services/PreferenceIdentifier.h"

std::shared_ptr<DrawingObjectRect> DrawingObjectRect::make()
{
    return std::shared_ptr<DrawingObjectRect>(new DrawingObjectRect);
}

std::shared_ptr<DrawingObjectRect> DrawingObjectRect::fromDictionary(
    const QVariantMap& dictionary, const DrawingObjectCommonValues& common)
{
    return readShape<DrawingObjectRect>(dictionary, common);
}

QPainterPath DrawingObjectRect::shapePath(const QSizeF& size) const
{
    const double w = size.width();
    const double h = size.height();
    QPainterPath result;
    if (threeD) {
        // The far corners lie at y = w itself, 20 % of the width in from each side.
        const double d = (h - w) / 2;
        result.moveTo(0, d);
        result.lineTo(w, d);
        result.lineTo(0.8 * w, w);
        result.lineTo(0.2 * w, w);
        result.closeSubpath();
    } else {
        result.addRect(QRectF(0, 0, w, h));
    }
    return result;
}

void DrawingObjectRect::applyToolDefaults()
{
    using Keys = PreferenceIdentifier::DrawingTool::Shape::Rect;
    applyShapeToolDefaults(Keys::DrawingToolShapeRectAnimateV2, Keys::DrawingToolShapeRect3DV2);
}
