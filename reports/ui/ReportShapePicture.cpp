#include "reports/ui/ReportShapePicture.h"

#include "services/ColorExtensions.h"

#include <QImage>
#include <QPaintDevice>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// The band a 2-point pen draws along a rectangle's or a rounded rectangle's outline lies between the shape grown
// and the shape shrunk by 1 (rounded corners of radius 10 ± 1; a rectangle's outer corners cut as the pen's bevel
// joins cut them). In opaque colours on an opaque painter, filling the grown shape in the stroke colour and then
// the shrunk one in the fill colour gives the pixels of filling and then stroking (along the corner arcs within
// a quarter of one pixel's coverage, where the stroker only approximates the offset curves) for about a third
// less: the stroker and the rasterising of its band are what a first drawing of many labels spends most on.
bool fillStrokeByFills(
    QPainter& painter, ReportItemShapeType shape, const QRectF& r, const QColor& fill, const QColor& stroke)
{
    // Radii below 10 (a side under 22) are clamped by the side, and their bands are no longer this simple.
    if ((shape != ReportItemShapeType::Rect && shape != ReportItemShapeType::RoundedRect) || r.width() < 22
        || r.height() < 22 || fill.alpha() != 255 || stroke.alpha() != 255 || painter.opacity() != 1
        || painter.compositionMode() != QPainter::CompositionMode_SourceOver)
        return false;
    const QRectF outer = r.adjusted(-1, -1, 1, 1);
    const QRectF inner = r.adjusted(1, 1, -1, -1);
    // Drawn as shapes, not paths: the painter fills them from points it keeps, without building a path.
    const QPen pen = painter.pen();
    const QBrush brush = painter.brush();
    painter.setPen(Qt::NoPen);
    painter.setBrush(stroke);
    if (shape == ReportItemShapeType::RoundedRect) {
        painter.drawRoundedRect(outer, 11, 11);
        painter.setBrush(fill);
        painter.drawRoundedRect(inner, 9, 9);
    } else {
        // The bevel join of a square corner cuts the outer corner from half a pen along one edge to the other.
        const QPointF grown[] = { { outer.left() + 1, outer.top() }, { outer.right() - 1, outer.top() },
            { outer.right(), outer.top() + 1 }, { outer.right(), outer.bottom() - 1 },
            { outer.right() - 1, outer.bottom() }, { outer.left() + 1, outer.bottom() },
            { outer.left(), outer.bottom() - 1 }, { outer.left(), outer.top() + 1 } };
        painter.drawPolygon(grown, 8);
        painter.setBrush(fill);
        painter.drawRect(inner);
    }
    painter.setPen(pen);
    painter.setBrush(brush);
    return true;
}

struct Picture {
    ReportShapePicture::Look look;
    QSizeF size;
    bool antialiased = false;
    QImage image;
};

// Room around the rectangle for the outer half of a 2-point outline and its smoothing.
constexpr int margin = 2;
// A page holds a few looks; the least recently drawn is let go past this many.
constexpr std::size_t keptPictures = 32;
// Larger shapes are drawn directly: their picture would cost more memory than their rasterising costs time.
constexpr double largestPictureArea = 512.0 * 512.0;

bool isWhole(double value)
{
    return std::isfinite(value) && value == std::floor(value);
}

} // namespace

QPainterPath ReportShapePicture::outline(ReportItemShapeType shape, const QRectF& r)
{
    QPainterPath path;
    const auto triangle = [&path](QPointF a, QPointF b, QPointF c) {
        path.moveTo(a);
        path.lineTo(b);
        path.lineTo(c);
        path.closeSubpath();
    };
    switch (shape) {
    case ReportItemShapeType::None:
        break;
    case ReportItemShapeType::RoundedRect:
        path.addRoundedRect(r, 10, 10);
        break;
    case ReportItemShapeType::Rect:
        path.addRect(r);
        break;
    case ReportItemShapeType::Oval:
        path.addEllipse(r);
        break;
    case ReportItemShapeType::TriangleUp:
        triangle({ r.center().x(), r.top() }, r.bottomRight(), r.bottomLeft());
        break;
    case ReportItemShapeType::TriangleRight:
        triangle({ r.right(), r.center().y() }, r.topLeft(), r.bottomLeft());
        break;
    case ReportItemShapeType::TriangleDown:
        triangle({ r.center().x(), r.bottom() }, r.topRight(), r.topLeft());
        break;
    case ReportItemShapeType::TriangleLeft:
        triangle({ r.left(), r.center().y() }, r.topRight(), r.bottomRight());
        break;
    }
    return path;
}

void ReportShapePicture::paint(
    QPainter& painter, const Look& look, const QRectF& r, const std::function<QPainterPath()>& outline)
{
    switch (look.style) {
    case ReportItemDrawStyle::FillStroke: {
        const QColor stroke = brightness(look.fill) < 0.5 ? lighter(look.fill, 0.2) : darker(look.fill, 0.2);
        if (fillStrokeByFills(painter, look.shape, r, look.fill, stroke))
            break;
        const QPainterPath path = outline();
        painter.fillPath(path, look.fill);
        painter.strokePath(path, QPen(stroke, 2));
        break;
    }
    case ReportItemDrawStyle::Fill:
        painter.fillPath(outline(), look.fill);
        break;
    case ReportItemDrawStyle::Stroke:
        painter.strokePath(outline(), QPen(look.fill, 2));
        break;
    case ReportItemDrawStyle::None:
        break;
    }
}

void ReportShapePicture::draw(
    QPainter& painter, const Look& look, const QRectF& r, const std::function<QPainterPath()>& outline)
{
    const QTransform transform = painter.deviceTransform();
    const bool whole = transform.type() <= QTransform::TxTranslate && isWhole(transform.dx()) && isWhole(transform.dy())
        && isWhole(r.x()) && isWhole(r.y()) && r.width() > 0 && r.height() > 0
        && r.width() * r.height() <= largestPictureArea && painter.opacity() == 1
        && painter.compositionMode() == QPainter::CompositionMode_SourceOver && painter.device()
        && painter.device()->devicePixelRatio() == 1;
    if (!whole || look.style == ReportItemDrawStyle::None || look.shape == ReportItemShapeType::None) {
        paint(painter, look, r, outline);
        return;
    }
    // Drawn on the painter's thread only; each thread keeps its own.
    thread_local std::vector<Picture> pictures;
    const bool antialiased = painter.testRenderHint(QPainter::Antialiasing);
    auto found = std::find_if(pictures.begin(), pictures.end(), [&](const Picture& picture) {
        return picture.look.shape == look.shape && picture.look.style == look.style && picture.look.fill == look.fill
            && picture.size == r.size() && picture.antialiased == antialiased;
    });
    if (found == pictures.end()) {
        Picture picture { look, r.size(), antialiased,
            QImage(int(std::ceil(r.width())) + 2 * margin, int(std::ceil(r.height())) + 2 * margin,
                QImage::Format_ARGB32_Premultiplied) };
        picture.image.fill(Qt::transparent);
        QPainter onPicture(&picture.image);
        onPicture.setRenderHint(QPainter::Antialiasing, antialiased);
        const QRectF placed(margin, margin, r.width(), r.height());
        paint(onPicture, look, placed, [&] { return ReportShapePicture::outline(look.shape, placed); });
        onPicture.end();
        if (pictures.size() >= keptPictures)
            pictures.pop_back();
        pictures.insert(pictures.begin(), std::move(picture));
        found = pictures.begin();
    } else if (found != pictures.begin()) {
        std::rotate(pictures.begin(), found, found + 1);
        found = pictures.begin();
    }
    painter.drawImage(QPointF(r.x() - margin, r.y() - margin), found->image);
}
