/*
 * Painting goes two ways from the same path and colours. paintContent fills the whole path and
 * then strokes it in the layer's own colours, while outline captures a single fill or stroke as a
 * value that paintOutline can draw later without the layer. Both take the stroke's geometry from
 * strokedPath, which trims it, and its pen from pen, which turns layer units into pen units.
 * Stroke ends and line width pass through presentationValue with the local time, so one time must
 * be used for all parts of a picture.
 */
#include "platform/ShapeLayer.h"

#include <QLineF>
#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>

namespace {

const QString shapeStrokeStartKey = QStringLiteral("strokeStart");
const QString shapeStrokeEndKey = QStringLiteral("strokeEnd");
const QString shapeLineWidthKey = QStringLiteral("lineWidth");

bool shapeColorPaints(const QColor& color)
{
    return color.isValid() && color.alpha() > 0;
}

} // namespace

QPainterPath ShapeLayer::trimmed(const QPainterPath& path, double start, double end)
{
    start = std::clamp(start, 0.0, 1.0);
    end = std::clamp(end, 0.0, 1.0);
    // The full range keeps the original path with its curves and closed subpaths; any cut below
    // yields open, straight segments.
    if (start <= 0 && end >= 1)
        return path;
    if (end <= start)
        return {};
    const QList<QPolygonF> polygons = path.toSubpathPolygons();
    double total = 0;
    for (const auto& polygon : polygons) {
        for (qsizetype index = 1; index < polygon.size(); ++index)
            total += QLineF(polygon[index - 1], polygon[index]).length();
    }
    if (total <= 0)
        return {};
    // Distances run on across subpaths. With segments of 10 and 30 and a range of 0.5 to 0.75, the
    // total is 40 and the kept part runs from 20 to 30.
    const double from = start * total;
    const double to = end * total;
    QPainterPath result;
    double walked = 0;
    for (const auto& polygon : polygons) {
        bool drawing = false;
        for (qsizetype index = 1; index < polygon.size(); ++index) {
            const QLineF segment(polygon[index - 1], polygon[index]);
            const double length = segment.length();
            const double segmentStart = walked;
            const double segmentEnd = walked + length;
            walked = segmentEnd;
            // Segments without length are skipped here, before the divisions by length below.
            if (segmentEnd < from || segmentStart > to || length <= 0)
                continue;
            // In the example above the second segment starts at 10, so a is (20 - 10) / 30 = 1/3
            // and b is (30 - 10) / 30 = 2/3.
            const double a = std::max(0.0, (from - segmentStart) / length);
            const double b = std::min(1.0, (to - segmentStart) / length);
            // One move for each subpath that has a kept part: later segments join on, and the gap
            // to the next subpath is not drawn.
            if (!drawing) {
                result.moveTo(segment.pointAt(a));
                drawing = true;
            }
            result.lineTo(segment.pointAt(b));
        }
    }
    return result;
}

QPen ShapeLayer::pen(double localTime, const QBrush& brush) const
{
    const double width = presentationValue(shapeLineWidthKey, lineWidth, localTime);
    QPen pen(brush, width, Qt::SolidLine, lineCap, lineJoin);
    pen.setMiterLimit(miterLimit);
    if (!lineDashPattern.empty() && width > 0) {
        // The pen counts dashes in widths; the layer in units.
        QList<qreal> pattern;
        for (double length : lineDashPattern)
            pattern.append(length / width);
        // Qt wants an even number of entries, dash and gap in turn. Lengths 4, 2, 1 at width 2
        // become 2, 1, 0.5 and are then repeated to make six.
        if (pattern.size() % 2 == 1)
            pattern.append(pattern);
        pen.setDashPattern(pattern);
        pen.setDashOffset(lineDashPhase / width);
    }
    return pen;
}

QPainterPath ShapeLayer::strokedPath(double localTime) const
{
    const double start = presentationValue(shapeStrokeStartKey, strokeStart, localTime);
    const double end = presentationValue(shapeStrokeEndKey, strokeEnd, localTime);
    return trimmed(path, start, end);
}

void ShapeLayer::paintContent(QPainter& painter, double localTime) const
{
    if (path.isEmpty())
        return;
    if (shapeColorPaints(fillColor)) {
        // A copy, since setting the fill rule changes the path and this method is const.
        QPainterPath filled = path;
        filled.setFillRule(fillRule == FillRule::evenOdd ? Qt::OddEvenFill : Qt::WindingFill);
        painter.fillPath(filled, fillColor);
    }
    if (shapeColorPaints(strokeColor) && presentationValue(shapeLineWidthKey, lineWidth, localTime) > 0)
        painter.strokePath(strokedPath(localTime), pen(localTime, strokeColor));
}

bool ShapeLayer::paintsSingleOutline() const
{
    return !mask && contentIsSingleOutline();
}

bool ShapeLayer::contentIsSingleOutline() const
{
    // Exactly one of the two colours must paint: with both there are two overlapping shapes, with
    // neither there is nothing to outline.
    return sublayers().empty() && shapeColorPaints(fillColor) != shapeColorPaints(strokeColor);
}

QColor ShapeLayer::outlineColor() const
{
    return shapeColorPaints(fillColor) ? fillColor : strokeColor;
}

ShapeLayer::Outline ShapeLayer::outline(double localTime, const QBrush& brush) const
{
    Outline result;
    if (path.isEmpty())
        return result;
    // The alpha travels apart from the brush, which replaces the colour. A stroke without width
    // leaves the path empty, and paintOutline then draws nothing.
    result.alpha = outlineColor().alphaF();
    if (shapeColorPaints(fillColor)) {
        result.path = path;
        result.path.setFillRule(fillRule == FillRule::evenOdd ? Qt::OddEvenFill : Qt::WindingFill);
        result.brush = brush;
    } else if (presentationValue(shapeLineWidthKey, lineWidth, localTime) > 0) {
        result.path = strokedPath(localTime);
        result.pen = pen(localTime, brush);
    }
    return result;
}

void ShapeLayer::paintOutline(QPainter& painter, const Outline& outline)
{
    if (outline.path.isEmpty())
        return;
    const double saved = painter.opacity();
    // Multiplied into the painter's opacity: 0.5 on the painter and an alpha of 0.5 paint at 0.25.
    painter.setOpacity(saved * outline.alpha);
    if (outline.pen)
        painter.strokePath(outline.path, *outline.pen);
    else
        painter.fillPath(outline.path, outline.brush);
    painter.setOpacity(saved);
}

QRectF ShapeLayer::Outline::extent() const
{
    // The margin is at least one full width and grows with the miter limit: width 2 and limit 10
    // give 2 * 5 = 10 on each side.
    const double grow = pen ? pen->widthF() * std::max(1.0, pen->miterLimit() / 2) : 0;
    return path.boundingRect().adjusted(-grow, -grow, grow, grow);
}

QRectF ShapeLayer::contentExtent() const
{
    const double grow = shapeColorPaints(strokeColor) ? lineWidth * std::max(1.0, miterLimit / 2) : 0;
    return path.boundingRect().adjusted(-grow, -grow, grow, grow).united(bounds());
}
