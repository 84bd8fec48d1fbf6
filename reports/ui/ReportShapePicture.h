#pragma once

#include "reports/ReportItemShapeType.h"

#include <QColor>
#include <QPainterPath>
#include <QRectF>

#include <functional>

class QPainter;

// A label's shape, filled and outlined in its draw style: drawn with the painter, or copied from a picture of the
// same look and size made once, where the copy gives the same pixels (a read-only canvas of many labels of one
// look then rasterises each shape once). Every function leaves the painter as it found it.
class ReportShapePicture {
public:
    struct Look {
        ReportItemShapeType shape = ReportItemShapeType::None;
        ReportItemDrawStyle style = ReportItemDrawStyle::None;
        QColor fill;
    };

    // The shape's outline over the rectangle (empty for no shape).
    static QPainterPath outline(ReportItemShapeType shape, const QRectF& rect);
    // Draws the look over the rectangle; `outline` gives the shape's path there when one is needed.
    static void paint(
        QPainter& painter, const Look& look, const QRectF& rect, const std::function<QPainterPath()>& outline);
    // The same from the kept picture when the rectangle lies on whole pixels of an unturned, unscaled, opaque
    // painter (the picture's pixels are then those paint() gives, to rounding); with paint() otherwise.
    static void draw(
        QPainter& painter, const Look& look, const QRectF& rect, const std::function<QPainterPath()>& outline);
};
