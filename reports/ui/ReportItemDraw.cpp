/*
 * Paints report items and, for charts and selectors, supplies the live widgets a canvas has to
 * show. drawItem picks the drawing function by the item's type, and isDesignerDrawing then chooses
 * between the designer look and the read-only look. Labels are the common base: an image paints
 * its picture and then runs the label drawing over it. On read-only canvases the label keeps its
 * outline and font on the item, and these are made again when the settings they depend on change.
 * Rotation goes through placed(), whose painter save each caller has to undo.
 */
#include "reports/ui/ReportItemDraw.h"

#include "platform/Localized.h"
#include "reports/Report.h"
#include "reports/ReportItemChart.h"
#include "reports/ReportItemImage.h"
#include "reports/ReportItemVariableSelector.h"
#include "reports/ui/ReportChartView.h"
#include "reports/ui/ReportShapePicture.h"
#include "reports/ui/ReportTextLayoutCache.h"
#include "reports/ui/ReportVariableComboBox.h"
#include "reports/ui/ReportWidgetFrame.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QWidget>

#include <cmath>

namespace {

double clampedFontSize(double points)
{
    // Must come before the clamp, since std::clamp passes NaN through unchanged. Finite sizes are
    // pulled into range: 0 becomes 1 and 800 becomes 500.
    if (!std::isfinite(points))
        return 12;
    return std::clamp(points, ReportItemDraw::minimumFontSize, ReportItemDraw::maximumFontSize);
}

// fontMatches has to compare every setting applied here. A style added to this function alone
// would leave the old cached font in use on read-only canvases after that style changes.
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
    // Relies on the alignments being numbered row by row from 0. Value 5 gives column 2 and row 1,
    // the right side at middle height.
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
    // No save is made on this path, so callers restore the painter only when the rotation is not
    // 0. An unconditional restore would pop a state that belongs to someone else.
    if (rotation == 0)
        return frame;
    // The rotation is in radians and QPainter wants degrees. A frame of 100 by 40 at (10, 20)
    // moves the origin to (60, 40) and gives the rectangle (-50, -20, 100, 40).
    painter.save();
    painter.translate(frame.center());
    painter.rotate(rotation * 180 / M_PI);
    return QRectF(-frame.width() / 2, -frame.height() / 2, frame.width(), frame.height());
}

void strokeFrame(QPainter& painter, const QPainterPath& path)
{
    painter.strokePath(path, QPen(Qt::black, 1));
}

} // namespace

// An item without a report counts as read-only, the same as one whose report has no document.
bool ReportItemDraw::isDesignerDrawing(const ReportItem& item)
{
    const auto report = item.report();
    return report && report->document();
}

// Draws from back to front: the designer's frame, the shape, then the text. Each part is optional,
// and the computed result decides the background colour, the text and its colour.
ReportItemResult ReportItemDraw::drawLabel(QPainter& painter, ReportItemLabel& label)
{
    const ReportItemResult result = label.computeResult();
    const bool designer = isDesignerDrawing(label);
    const double rotation = label.rotation();
    const QRectF r = placed(painter, label.frame(), rotation);
    const double opacity = painter.opacity();

    // The 0.1 for a hidden label stays in force for its shape and text below, while the 0.5
    // applies to the frame alone and is taken back at once. A selected label gets no frame here.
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
        // The outline, made when it is needed (kept on a read-only canvas while the shape and frame stay).
        const auto outline = [&]() -> QPainterPath {
            if (designer)
                return ReportShapePicture::outline(label.shape(), r);
            // Compared with r and not with the item's frame. For a rotated label r is centred on
            // the origin and depends on the size alone, so moving the label keeps the cached
            // outline; without rotation a move makes a new one.
            const auto& cached = label.cachePath();
            if (!cached || cached->shape != label.shape() || cached->frame != r)
                label.setCachePath(
                    ReportItemLabel::CachedPath { label.shape(), r, ReportShapePicture::outline(label.shape(), r) });
            return label.cachePath()->path;
        };
        const ReportShapePicture::Look look { label.shape(), label.drawStyle(), *result.backgroundColor };
        if (designer)
            ReportShapePicture::paint(painter, look, r, outline);
        else
            ReportShapePicture::draw(painter, look, r, outline);
    }

    if (result.value) {
        QFont font;
        if (designer) {
            font = labelFont(label);
        } else {
            const auto& cached = label.cacheTextFont();
            if (!cached || !fontMatches(*cached, label))
                label.setCacheTextFont(labelFont(label));
            // Read from the label again because the font may just have been replaced.
            font = *label.cacheTextFont();
        }
        const int column = columnOf(label.alignment());
        const int row = rowOf(label.alignment());
        static constexpr Qt::Alignment columns[] = { Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight };
        // The anchor point and the fraction passed with it are derived from the same column and
        // row. Column 2 and row 1 give the middle of the right edge of r together with (1, 0.5);
        // column 0 and row 0 give the top left corner with (0, 0).
        const double xs[] = { r.left(), r.center().x(), r.right() };
        const double ys[] = { r.top(), r.center().y(), r.bottom() };
        ReportTextLayoutCache::Text text { *result.value, font, columns[column],
            result.textColor.value_or(label.textColor()), QPointF(xs[column], ys[row]),
            QPointF(column * 0.5, row * 0.5) };
        // The previous cache entry goes in and the returned one is stored for the next draw. The
        // last argument is true on read-only canvases only.
        label.setCacheText(ReportTextLayoutCache::draw(painter, text, r, label.cacheText(), !designer));
    }

    if (rotation != 0)
        painter.restore();
    // Needed for labels without rotation, where no painter state was saved that could bring the
    // opacity back.
    painter.setOpacity(opacity);
    return result;
}

ReportItemResult ReportItemDraw::drawImage(QPainter& painter, ReportItemImage& image)
{
    const ReportItemResult result = image.computeResult();
    // An image item with no picture, or with a null one, still gets its label drawing below.
    if (result.image && !result.image->isNull()) {
        const double opacity = painter.opacity();
        // Multiplied with the painter's own opacity. A visible picture without a set opacity
        // counts as 1, and a hidden one is drawn at 0.1 whatever its setting.
        painter.setOpacity(opacity * (image.isVisible() ? result.imageOpacity.value_or(1) : 0.1));
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        const double rotation = image.rotation();
        const QRectF r = placed(painter, image.frame(), rotation);
        painter.drawImage(r, *result.image);
        // Has to happen before drawLabel, which turns the painter by the item's rotation itself;
        // otherwise the label would be rotated twice.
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
    // Reached for visible charts only, so a hidden chart never has its view updated from here.
    auto* view = ReportChartView::update(chart, host);
    if (!isDesignerDrawing(chart)) {
        // Read-only canvases draw the chart's picture, kept while its series are; the live view only takes clicks.
        view->paintThroughCanvas();
        // The picture goes into the widget rectangle that reportWidgetFrame derives from the
        // frame, the same conversion that places the selector's combo box, not into the raw frame.
        view->drawPicture(painter, QRectF(reportWidgetFrame(chart.frame())));
    }
    view->show();
    return view;
}

// A selector for "country" with test value "NL" reads "[country] = NL". Without a test value the
// part after the bracket is left out, and a missing name shows the localized "Not set" inside the
// brackets.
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
        // The box belongs to the selector and may still sit on another canvas. Qt hides a widget
        // when its parent changes, so show() has to follow the move.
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
    // Centres the line by hand: the text is aligned to the top of a rectangle that starts half a
    // font height above the frame's middle. With a frame from y 10 to 40 and a font height of 16,
    // the text starts at 17.
    const QRectF textRect(frame.x(), frame.center().y() - height / 2, frame.width(), frame.height());
    // Cuts off long text at the frame. Intersecting keeps a clip the canvas has already set, which
    // replacing it would lose until the restore.
    painter.setClipRect(frame, Qt::IntersectClip);
    painter.drawText(textRect, Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine, text);
    painter.restore();
    // The fading was set before save(), so restore() brings back the faded value and the original
    // has to be set by hand.
    painter.setOpacity(opacity);
    return nullptr;
}

// The static casts rely on type() matching the item's actual class. Labels and images are fully
// painted and return null; only charts and selectors can return a widget for the canvas.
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
    // A new QImage holds undefined pixels until it is filled.
    page.fill(Qt::white);
    QPainter painter(&page);
    // Declared after the page and the painter, so it is destroyed first and takes its child views
    // with it; the painter then ends before its image goes. The host is never shown, so show() on
    // a child puts nothing on the screen. As widgets are involved, this has to run on the main
    // thread.
    QWidget host;
    for (const auto& item : items)
        (void)drawItem(painter, item, &host);
}
