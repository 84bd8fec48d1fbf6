#include "reports/ui/ReportItemDraw.h"

#include "platform/Localized.h"
#include "reports/Report.h"
#include "reports/ReportItemChart.h"
#include "reports/ReportItemImage.h"
#include "reports/ReportItemVariableSelector.h"
#include "reports/ui/ReportChartView.h"
#include "reports/ui/ReportTextLayoutCache.h"
#include "reports/ui/ReportVariableComboBox.h"
#include "reports/ui/ReportWidgetFrame.h"
#include "services/ColorExtensions.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QWidget>

#include <cmath>

namespace {

QPainterPath shapeOutline(ReportItemShapeType shape, const QRectF& r)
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

double clampedFontSize(double points)
{
    if (!std::isfinite(points))
        return 12;
    return std::clamp(points, ReportItemDraw::minimumFontSize, ReportItemDraw::maximumFontSize);
}

QFont labelFont(const ReportItemLabel& label)
{
    QFont font;
    font.setPointSizeF(12);
    font.setBold(label.bold());
    font.setItalic(label.italic());
    font.setPointSizeF(clampedFontSize(label.fontSize()));
    font.setUnderline(label.underline());
    font.setStrikeOut(label.strikethrough());
    return font;
}

// Whether the font is the one the label's settings make.
bool fontMatches(const QFont& font, const ReportItemLabel& label)
{
    return font.bold() == label.bold() && font.italic() == label.italic() && font.underline() == label.underline()
        && font.strikeOut() == label.strikethrough() && font.pointSizeF() == clampedFontSize(label.fontSize());
}

// Column and row of an alignment, each 0, 1 or 2.
int columnOf(TextContextAlignment alignment)
{
    return static_cast<int>(alignment) % 3;
}

int rowOf(TextContextAlignment alignment)
{
    return static_cast<int>(alignment) / 3;
}

// The frame-sized rectangle to draw into: the frame itself, or centred on the origin of a painter turned about
// the frame's centre.
QRectF placed(QPainter& painter, const QRectF& frame, double rotation)
{
    if (rotation == 0)
        return frame;
    painter.save();
    painter.translate(frame.center());
    painter.rotate(rotation * 180 / M_PI);
    return QRectF(-frame.width() / 2, -frame.height() / 2, frame.width(), frame.height());
}

void strokeFrame(QPainter& painter, const QPainterPath& path)
{
    painter.strokePath(path, QPen(Qt::black, 1));
}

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

} // namespace

bool ReportItemDraw::isDesignerDrawing(const ReportItem& item)
{
    const auto report = item.report();
    return report && report->document();
}

ReportItemResult ReportItemDraw::drawLabel(QPainter& painter, ReportItemLabel& label)
{
    const ReportItemResult result = label.computeResult();
    const bool designer = isDesignerDrawing(label);
    const double rotation = label.rotation();
    const QRectF r = placed(painter, label.frame(), rotation);
    const double opacity = painter.opacity();

    if (designer) {
        if (!label.isVisible())
            painter.setOpacity(opacity * 0.1);
        if (!label.selected()) {
            const double before = painter.opacity();
            if (label.isVisible())
                painter.setOpacity(opacity * 0.5);
            QPainterPath frame;
            frame.addRect(r);
            strokeFrame(painter, frame);
            painter.setOpacity(before);
        }
    }

    if (result.backgroundColor && label.shape() != ReportItemShapeType::None) {
        const QColor fill = *result.backgroundColor;
        // The outline, made when it is needed (kept on a read-only canvas while the shape and frame stay).
        const auto outline = [&]() -> QPainterPath {
            if (designer)
                return shapeOutline(label.shape(), r);
            const auto& cached = label.cachePath();
            if (!cached || cached->shape != label.shape() || cached->frame != r)
                label.setCachePath(ReportItemLabel::CachedPath { label.shape(), r, shapeOutline(label.shape(), r) });
            return label.cachePath()->path;
        };
        switch (label.drawStyle()) {
        case ReportItemDrawStyle::FillStroke: {
            const QColor stroke = brightness(fill) < 0.5 ? lighter(fill, 0.2) : darker(fill, 0.2);
            if (fillStrokeByFills(painter, label.shape(), r, fill, stroke))
                break;
            const QPainterPath path = outline();
            painter.fillPath(path, fill);
            painter.strokePath(path, QPen(stroke, 2));
            break;
        }
        case ReportItemDrawStyle::Fill:
            painter.fillPath(outline(), fill);
            break;
        case ReportItemDrawStyle::Stroke:
            painter.strokePath(outline(), QPen(fill, 2));
            break;
        case ReportItemDrawStyle::None:
            break;
        }
    }

    if (result.value) {
        QFont font;
        if (designer) {
            font = labelFont(label);
        } else {
            const auto& cached = label.cacheTextFont();
            if (!cached || !fontMatches(*cached, label))
                label.setCacheTextFont(labelFont(label));
            font = *label.cacheTextFont();
        }
        const int column = columnOf(label.alignment());
        const int row = rowOf(label.alignment());
        static constexpr Qt::Alignment columns[] = { Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight };
        const double xs[] = { r.left(), r.center().x(), r.right() };
        const double ys[] = { r.top(), r.center().y(), r.bottom() };
        ReportTextLayoutCache::Text text { *result.value, font, columns[column],
            result.textColor.value_or(label.textColor()), QPointF(xs[column], ys[row]),
            QPointF(column * 0.5, row * 0.5) };
        label.setCacheText(ReportTextLayoutCache::draw(painter, text, r, label.cacheText(), !designer));
    }

    if (rotation != 0)
        painter.restore();
    painter.setOpacity(opacity);
    return result;
}

ReportItemResult ReportItemDraw::drawImage(QPainter& painter, ReportItemImage& image)
{
    const ReportItemResult result = image.computeResult();
    if (result.image && !result.image->isNull()) {
        const double opacity = painter.opacity();
        painter.setOpacity(opacity * (image.isVisible() ? result.imageOpacity.value_or(1) : 0.1));
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        const double rotation = image.rotation();
        const QRectF r = placed(painter, image.frame(), rotation);
        painter.drawImage(r, *result.image);
        if (rotation != 0)
            painter.restore();
        painter.setOpacity(opacity);
    }
    drawLabel(painter, image);
    return result;
}

QWidget* ReportItemDraw::drawChart(QPainter& painter, ReportItemChart& chart, QWidget* host)
{
    if (isDesignerDrawing(chart)) {
        const double opacity = painter.opacity();
        if (!chart.selected())
            painter.setOpacity(opacity * 0.1);
        if (chart.isVisible())
            painter.setOpacity(opacity * 0.5);
        QPainterPath frame;
        frame.addRect(chart.frame());
        strokeFrame(painter, frame);
        painter.setOpacity(opacity);
    }
    if (!chart.isVisible()) {
        // A hidden chart shows no view, on any canvas.
        if (auto* view = qobject_cast<QWidget*>(chart.view(chart.chartType())))
            view->hide();
        return nullptr;
    }
    auto* view = ReportChartView::update(chart, host);
    if (!isDesignerDrawing(chart)) {
        // Read-only canvases draw the chart's picture, kept while its series are; the live view only takes clicks.
        view->paintThroughCanvas();
        view->drawPicture(painter, QRectF(reportWidgetFrame(chart.frame())));
    }
    view->show();
    return view;
}

QString ReportItemDraw::placeholderText(const ReportItemVariableSelector& selector)
{
    QString text = QLatin1Char('[')
        + selector.variableName().value_or(localized("Not set", "variable selector without a variable"))
        + QLatin1Char(']');
    if (!selector.variableValue().isEmpty())
        text += QStringLiteral(" = ") + selector.variableValue();
    return text;
}

QWidget* ReportItemDraw::drawVariableSelector(
    QPainter& painter, const std::shared_ptr<ReportItemVariableSelector>& selector, QWidget* host)
{
    if (!isDesignerDrawing(*selector)) {
        auto* box = ReportVariableComboBox::of(selector, host);
        if (box->parentWidget() != host)
            box->setParent(host);
        box->setGeometry(reportWidgetFrame(selector->frame()));
        box->show();
        return box;
    }
    const double opacity = painter.opacity();
    if (!selector->isVisible())
        painter.setOpacity(opacity * 0.1);
    const QRectF frame = selector->frame();
    QPainterPath box;
    box.addRoundedRect(frame, 5, 5);
    painter.fillPath(box, QColor(Qt::darkGray));
    QFont font;
    font.setPointSizeF(12);
    const QString text = placeholderText(*selector);
    const double height = QFontMetricsF(font).height();
    painter.save();
    painter.setFont(font);
    painter.setPen(Qt::black);
    const QRectF textRect(frame.x(), frame.center().y() - height / 2, frame.width(), frame.height());
    painter.setClipRect(frame, Qt::IntersectClip);
    painter.drawText(textRect, Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine, text);
    painter.restore();
    painter.setOpacity(opacity);
    return nullptr;
}

QWidget* ReportItemDraw::drawItem(QPainter& painter, const std::shared_ptr<ReportItem>& item, QWidget* host)
{
    switch (item->type()) {
    case ReportItemType::label:
        drawLabel(painter, static_cast<ReportItemLabel&>(*item));
        return nullptr;
    case ReportItemType::image:
        drawImage(painter, static_cast<ReportItemImage&>(*item));
        return nullptr;
    case ReportItemType::chart:
        return drawChart(painter, static_cast<ReportItemChart&>(*item), host);
    case ReportItemType::variableSelector:
        return drawVariableSelector(painter, std::static_pointer_cast<ReportItemVariableSelector>(item), host);
    }
    return nullptr;
}

void ReportItemDraw::drawOffscreen(const std::vector<std::shared_ptr<ReportItem>>& items, const QSize& size)
{
    QImage page(size, QImage::Format_ARGB32);
    page.fill(Qt::white);
    QPainter painter(&page);
    QWidget host;
    for (const auto& item : items)
        (void)drawItem(painter, item, &host);
}
