#include "reports/ui/ReportView.h"

#include "drawing/QorlColorPanel.h"
#include "platform/NotificationCenter.h"
#include "platform/NotificationName.h"
#include "reports/Report.h"
#include "reports/ReportItem.h"
#include "reports/ReportItemChart.h"
#include "reports/ReportSearchReplace.h"
#include "reports/ui/ReportAnalyserView.h"
#include "reports/ui/ReportChartView.h"
#include "reports/ui/ReportItemDraw.h"
#include "reports/ui/ReportSnapTargets.h"
#include "reports/ui/ReportWidgetFrame.h"
#include "widgets/ParentSizeFollower.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

QColor selectionColor(const QWidget& view)
{
    return view.palette().color(QPalette::Highlight);
}

QColor guideColor(const QWidget& view)
{
    return view.palette().color(QPalette::Highlight).lighter(130);
}

QPen dashedPen(const QColor& color, double dash, double phase)
{
    QPen pen(color, 1);
    pen.setCosmetic(true);
    pen.setDashPattern({ dash, dash });
    pen.setDashOffset(phase);
    return pen;
}

} // namespace

ReportView::ReportView(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("reportView"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setAcceptDrops(true);
    // The canvas grows with what it is shown in.
    new ParentSizeFollower(this, [this] { fitToItems(); });
}

ReportView::~ReportView()
{
    if (m_report)
        m_report->removeChangeObserver(m_changeObserver);
}

void ReportView::setReport(std::shared_ptr<Report> report)
{
    if (m_report)
        m_report->removeChangeObserver(m_changeObserver);
    m_report = std::move(report);
    m_changeObserver = 0;
    if (m_report) {
        QPointer<ReportView> self(this);
        m_changeObserver = m_report->addChangeObserver([self](const ReportChange& change) {
            // A drag's frames are drawn by the drag itself, where they changed.
            if (!self)
                return;
            if (change.subject == ReportChange::Subject::frames && self->m_pressed)
                return;
            self->m_dragPicture = QPixmap();
            self->m_snapTargets.reset();
            self->update();
        });
    }
    fitToItems();
    update();
}

void ReportView::setDeviceBounds(std::optional<QSizeF> bounds)
{
    m_deviceBounds = bounds;
    update();
}

const std::vector<std::shared_ptr<ReportItem>>& ReportView::markedItems()
{
    return m_report->reportItems();
}

QRectF ReportView::rotatedBoundingBox(const ReportItem& item, QPointF offset)
{
    const QRectF frame = item.frame().translated(offset);
    const double radians = item.rotation();
    if (radians == 0 || !std::isfinite(radians))
        return frame;
    QTransform turn;
    turn.translate(frame.center().x(), frame.center().y());
    turn.rotateRadians(radians);
    turn.translate(-frame.center().x(), -frame.center().y());
    return turn.mapRect(frame);
}

QRectF ReportView::selectionArea() const
{
    QRectF area;
    if (!m_report)
        return area;
    for (const auto& item : m_report->selectedItems())
        area |= selectionBounds(*item);
    return area;
}

QRegion ReportView::changedArea(const QRectF& selectionBefore, const std::vector<double>& linesXBefore,
    const std::vector<double>& linesYBefore) const
{
    const QRect selection = reportWidgetFrame(selectionBefore).united(reportWidgetFrame(selectionArea()));
    QRegion area = selection;
    const auto addLines = [this, &area](const std::vector<double>& xs, const std::vector<double>& ys) {
        for (const double x : xs)
            area += reportWidgetFrame(QRectF(x - 1, 0, 3, height()));
        for (const double y : ys)
            area += reportWidgetFrame(QRectF(0, y - 1, width(), 3));
    };
    // A guide shown before and after stays as it is: only those that came or went are drawn again (both lists are
    // sorted and free of duplicates).
    const auto changed = [](const std::vector<double>& before, const std::vector<double>& after) {
        std::vector<double> lines;
        std::set_symmetric_difference(
            before.begin(), before.end(), after.begin(), after.end(), std::back_inserter(lines));
        return lines;
    };
    addLines(changed(linesXBefore, m_snapLinesX), changed(linesYBefore, m_snapLinesY));
    // A guide across the selection cuts its rows into slices, and each slice painted on its own draws every
    // dragged item and frame it meets again. Those rows are taken whole (the paint draws them as one part), each
    // round taking in what the last one joined to them.
    QRect rows = selection;
    for (int round = 0; round < 4; ++round) {
        QRect joined = rows;
        for (const QRect& part : area) {
            if (part.intersects(rows))
                joined |= part;
        }
        if (joined == rows)
            break;
        rows = joined;
        area += rows;
    }
    // Crossing guides cut the area into many small pieces, each painted and flushed on its own; past a few dozen
    // the visible part of their bounding rectangle is cheaper.
    if (area.rectCount() > 48)
        return QRegion(area.boundingRect().intersected(visibleRegion().boundingRect()));
    return area;
}

void ReportView::fitToItems()
{
    QWidget* superview = parentWidget();
    if (!superview)
        return;
    const double minWidth = superview->width();
    const double minHeight = superview->height();
    double needWidth = 5;
    double needHeight = 5;
    if (m_report) {
        for (const auto& item : markedItems()) {
            const QRectF frame = item->frame();
            if (std::isfinite(frame.right()))
                needWidth = std::max(needWidth, 5 + std::min(frame.right(), 100000.0));
            if (std::isfinite(frame.bottom()))
                needHeight = std::max(needHeight, 5 + std::min(frame.bottom(), 100000.0));
        }
    }
    // Grows to the superview as well: a canvas smaller than what shows it would leave a part undrawn.
    const QSize wanted(static_cast<int>(std::ceil(std::max({ needWidth, minWidth, double(width()) }))),
        static_cast<int>(std::ceil(std::max({ needHeight, minHeight, double(height()) }))));
    if (wanted != size()) {
        resize(wanted);
        m_dragPicture = QPixmap();
    }
    if (m_chartHost)
        m_chartHost->setGeometry(rect());
}

ChartView* ReportView::chartHostView()
{
    if (!m_chartHost) {
        m_chartHost = new ChartView(this);
        m_chartHost->setDisabled(true);
        m_chartHost->setGeometry(rect());
        m_chartHost->show();
    }
    return m_chartHost;
}

void ReportView::postInspectorUpdate()
{
    NotificationCenter::defaultCenter().post(
        QString::fromLatin1(NotificationName::updateReportInspectors), m_report.get());
}

void ReportView::refreshCanvas()
{
    // Whatever the colour panel edited, it no longer does.
    QorlColorPanel::shared().setCallback({});
    QorlColorPanel::shared().setShowsAlpha(true);
    update();
}

void ReportView::paintEvent(QPaintEvent* event)
{
    m_boundingBoxes.clear();
    QPainter painter(this);
    const QRectF dirty = event->rect();
    const QRegion region = event->region();
    // A drag step's area is a few boxes and thin guide stripes: each is cleared (or copied) on its own, never
    // their whole bounding rectangle.
    const bool dragging = m_pressed && m_mouseDragStartPoint && !m_selectionBoxStart && m_report && parentWidget();
    if (!dragging) {
        for (const QRect& part : region)
            painter.fillRect(part, palette().color(QPalette::Base));
    }
    if (!parentWidget() || !m_report)
        return;
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // While the selection moves or resizes, the others stay as they are: their picture is kept for the press, and
    // the dragged items are drawn over it.
    if (dragging) {
        if (m_dragPicture.isNull()) {
            m_dragPicture = QPixmap(size() * devicePixelRatioF());
            m_dragPicture.setDevicePixelRatio(devicePixelRatioF());
            m_dragPicture.fill(palette().color(QPalette::Base));
            QPainter picture(&m_dragPicture);
            picture.setRenderHint(QPainter::Antialiasing);
            picture.setRenderHint(QPainter::TextAntialiasing);
            drawPage(picture, QRectF(rect()), QRegion(rect()), false);
        }
        const double ratio = devicePixelRatioF();
        const auto selected = m_report->selectedItems();
        struct Shown {
            // A copy: drawing may hand out results that change the report's list.
            std::shared_ptr<ReportItem> item;
            QRect drawn;
            QRect framed;
        };
        std::vector<Shown> shown;
        shown.reserve(selected.size());
        for (const auto& item : selected)
            shown.push_back({ item, drawnArea(*item), reportWidgetFrame(selectionBounds(*item)) });
        // Each part under a clip of its own rectangle: under the clip of the whole area every fill goes span by
        // span, and the tall stripe of a vertical guide is that many spans, which the raster engine then shares
        // out to worker threads at every step.
        const auto paintPart = [&](const QRect& part) {
            painter.setClipRect(part);
            painter.drawPixmap(
                QRectF(part), m_dragPicture, QRectF(QPointF(part.topLeft()) * ratio, QSizeF(part.size()) * ratio));
            for (const Shown& each : shown) {
                if (each.drawn.intersects(part))
                    drawItem(painter, each.item);
            }
            for (const Shown& each : shown) {
                if (each.framed.intersects(part))
                    drawSelection(painter, *each.item);
            }
            drawGuides(painter, part);
        };
        // The parts over the dragged items go as one when the area holds their whole bounding rectangle (a drag
        // step's area does: changedArea): each item and frame is drawn once, not once per slice.
        QRect merged;
        for (const QRect& part : region) {
            if (std::any_of(shown.begin(), shown.end(),
                    [&part](const Shown& each) { return each.drawn.intersects(part) || each.framed.intersects(part); }))
                merged |= part;
        }
        const bool mergedWhole = !merged.isEmpty() && QRegion(merged).subtracted(region).isEmpty();
        if (mergedWhole)
            paintPart(merged);
        for (const QRect& part : region) {
            if (!mergedWhole || !merged.contains(part))
                paintPart(part);
        }
        painter.setClipping(false);
        for (const auto& item : selected)
            keepHandles(*item);
        return;
    }
    drawPage(painter, dirty, region, std::nullopt);
    for (const auto& item : m_report->selectedItems()) {
        drawSelection(painter, *item);
        keepHandles(*item);
    }
    if (m_selectionBoxStart && m_selectionBoxEnd)
        drawSelectionBox(painter);
    drawGuides(painter, rect());
}

const QImage& ReportView::guideDashes(Qt::Orientation orientation, int length) const
{
    const QColor color = guideColor(*this);
    GuideDashes& dashes = m_guideDashes[orientation == Qt::Vertical ? 1 : 0];
    const QSize size = orientation == Qt::Vertical ? QSize(3, length) : QSize(length, 3);
    if (dashes.image.size() != size || dashes.color != color) {
        dashes.color = color;
        dashes.image = QImage(size, QImage::Format_ARGB32_Premultiplied);
        dashes.image.fill(Qt::transparent);
        QPainter painter(&dashes.image);
        painter.setPen(dashedPen(color, 1, 1));
        painter.drawLine(orientation == Qt::Vertical ? QLineF(1, 0, 1, length) : QLineF(0, 1, length, 1));
    }
    return dashes.image;
}

void ReportView::drawGuides(QPainter& painter, const QRect& part) const
{
    if (m_snapLinesX.empty() && m_snapLinesY.empty())
        return;
    const int guideWidth = std::max(parentWidget()->width(), width());
    const int guideHeight = std::max(parentWidget()->height(), height());
    // Only the stretch across the part is drawn, from an even point so that the dashes fall where those of the
    // whole line do; and it is copied from the whole line, drawn once on the pixel grid without smoothing (guides
    // lie on whole points): stepping a dashed line dash by dash costs more than the rest of a part.
    const auto from = [](int edge) { return std::max(0, 2 * int(std::floor((edge - 2) / 2.0))); };
    const int top = from(part.top());
    const int bottom = std::min(guideHeight, part.bottom() + 2);
    const int left = from(part.left());
    const int right = std::min(guideWidth, part.right() + 2);
    if (top < bottom) {
        const QImage& down = guideDashes(Qt::Vertical, guideHeight);
        for (const double x : m_snapLinesX) {
            if (x >= part.left() - 1 && x <= part.right() + 1)
                painter.drawImage(QPoint(int(x) - 1, top), down, QRect(0, top, 3, bottom - top));
        }
    }
    if (left < right) {
        const QImage& across = guideDashes(Qt::Horizontal, guideWidth);
        for (const double y : m_snapLinesY) {
            if (y >= part.top() - 1 && y <= part.bottom() + 1)
                painter.drawImage(QPoint(left, int(y) - 1), across, QRect(left, 0, right - left, 3));
        }
    }
}

void ReportView::drawPage(QPainter& painter, const QRectF& dirty, const QRegion& region, std::optional<bool> selected)
{
    if (m_deviceBounds) {
        painter.setPen(dashedPen(Qt::gray, 2, 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRectF(QPointF(0, 0), *m_deviceBounds));
    }
    drawItems(painter, dirty, region, selected);
}

void ReportView::drawItems(QPainter& painter, const QRectF& dirty, const QRegion& region, std::optional<bool> selected)
{
    // A copy: drawing may hand out results that change the report's list.
    const auto items = m_report->itemsInRect(dirty);
    const bool scattered = region.rectCount() > 1;
    for (const auto& item : items) {
        if (selected && item->selected() != *selected)
            continue;
        // A drag step's area is a few boxes and guide lines: only the items that meet one of them.
        if (scattered && !region.intersects(drawnArea(*item)))
            continue;
        drawItem(painter, item);
    }
}

QRect ReportView::drawnArea(const ReportItem& item)
{
    return reportWidgetFrame(rotatedBoundingBox(item)).adjusted(-1, -1, 1, 1);
}

void ReportView::drawItem(QPainter& painter, const std::shared_ptr<ReportItem>& item)
{
    ChartView* host = chartHostView();
    QWidget* live = ReportItemDraw::drawItem(painter, item, host);
    auto* chart = ReportChartView::of(live);
    if (!chart)
        return;
    // The views take no part in the canvas's mouse handling; the canvas draws their picture in stack order.
    if (chart->parentWidget() != host)
        chart->setParent(host);
    chart->setAttribute(Qt::WA_TransparentForMouseEvents);
    chart->paintThroughCanvas();
    chart->show();
    chart->drawPicture(painter, QRectF(reportWidgetFrame(item->frame())));
}

namespace {

// The handles the item offers, as squares about the centre of its frame before its turn.
std::vector<std::pair<BoundingBoxAnchor, QRectF>> handleSquares(const ReportItem& item)
{
    const double w = item.frame().width();
    const double h = item.frame().height();
    const auto offered = item.resizeAnchors();
    using A = BoundingBoxAnchor;
    const std::pair<A, QPointF> anchors[] = {
        { A::N, { 0, -h / 2 } },
        { A::NE, { w / 2, -h / 2 } },
        { A::E, { w / 2, 0 } },
        { A::SE, { w / 2, h / 2 } },
        { A::S, { 0, h / 2 } },
        { A::SW, { -w / 2, h / 2 } },
        { A::W, { -w / 2, 0 } },
        { A::NW, { -w / 2, -h / 2 } },
    };
    const double side = ReportView::handleSide;
    std::vector<std::pair<A, QRectF>> squares;
    for (const auto& [anchor, point] : anchors) {
        if (std::find(offered.begin(), offered.end(), anchor) != offered.end())
            squares.emplace_back(anchor, QRectF(point.x() - side / 2, point.y() - side / 2, side, side));
    }
    return squares;
}

double finiteRotation(const ReportItem& item)
{
    return std::isfinite(item.rotation()) ? item.rotation() : 0;
}

} // namespace

QRectF ReportView::selectionBounds(const ReportItem& item)
{
    const double margin = handleSide + 2;
    return rotatedBoundingBox(item).adjusted(-margin, -margin, margin, margin);
}

void ReportView::drawSelection(QPainter& painter, const ReportItem& item)
{
    const QRectF frame = item.frame();
    const double w = frame.width();
    const double h = frame.height();
    painter.save();
    painter.translate(frame.center());
    painter.rotate(finiteRotation(item) * 180 / M_PI);
    QPen pen(selectionColor(*this), 1);
    pen.setCosmetic(true);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRectF(-w / 2, -h / 2, w, h));
    QPainterPath handles;
    for (const auto& [anchor, square] : handleSquares(item))
        handles.addRect(square);
    painter.drawPath(handles);
    painter.restore();
}

void ReportView::keepHandles(const ReportItem& item)
{
    const QPointF centre = item.frame().center();
    for (const auto& [anchor, square] : handleSquares(item))
        m_boundingBoxes.emplace_back(anchor, centre, finiteRotation(item), square);
}

void ReportView::drawSelectionBox(QPainter& painter) const
{
    const QRectF band(*m_selectionBoxStart, *m_selectionBoxEnd);
    QColor fill = guideColor(*this);
    fill.setAlphaF(0.5);
    QPen pen(selectionColor(*this), 1);
    pen.setCosmetic(true);
    painter.setPen(pen);
    painter.setBrush(fill);
    painter.drawRect(band.normalized());
    painter.setBrush(Qt::NoBrush);
}

void ReportView::hover(QPointF position)
{
    for (const BoundingBox& box : m_boundingBoxes) {
        if (box.contains(position)) {
            setCursor(box.cursor);
            return;
        }
    }
    setCursor(Qt::ArrowCursor);
}
