#include "timeline/ui/TimelineView.h"

#include "services/ColorExtensions.h"
#include "timeline/Row.h"
#include "timeline/ui/TimelineCache.h"
#include "timeline/ui/TimelineViewPass.h"

#include <QPaintDevice>
#include <QPainter>
#include <QStaticText>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

// The canvas's bars: rounded ones copied from cached pieces, narrow ones gathered into pixel spans, selected ones
// drawn last with their halo; on device pixels all but the selected go through the band layer.

using namespace timelineview;

// Inline: returned through memory, its three numbers cost a stalled load for every narrow bar.
[[gnu::always_inline]] inline TimelineView::PixelSpan TimelineView::pixelSpan(const Pass& pass, double x, double width, double y)
{
    // Whole pixel columns, at least one, so that a bar thinner than a pixel still shows. At a far zoom every bar of
    // every row comes here: the edges, pinned within int range, are rounded without a library call.
    const double from = std::clamp(x, pass.spanLimitLeft, pass.spanLimitRight);
    const double to = std::clamp(x + width, pass.spanLimitLeft, pass.spanLimitRight);
    int left = static_cast<int>(from);
    left -= left > from ? 1 : 0;
    int right = static_cast<int>(to);
    right += right < to ? 1 : 0;
    // The band's top, rounded half away from zero as lround does.
    const double top = y + barInset;
    int row = static_cast<int>(top);
    if (std::abs(top) < 1e9)
        row += top - row >= 0.5 ? 1 : (top - row <= -0.5 ? -1 : 0);
    else
        row = static_cast<int>(std::lround(top));
    return { left, std::max(left + 1, right), row };
}

void TimelineView::drawHighlightBar(Pass& pass, int number, const QColor& fill, const QColor& textColor,
    EventContent content, double x, double width, bool selected, bool record)
{
    if (!std::isfinite(x) || !std::isfinite(pass.y) || !std::isfinite(width))
        return;
    const QRectF bar(x, pass.y + barInset, width, barHeight);
    // Inclusive tests: a zero-width bar on the edge of the area still counts. Bars just outside the area are drawn
    // too (clipped away) for what reaches into it: a halo, and the neighbours that decide where a span of narrow
    // bars ends, so that a small redraw paints the same pixels as a whole one. Only bars in the area are recorded.
    const auto meets = [&bar](const QRectF& area) {
        return bar.left() <= area.right() && bar.right() >= area.left() && bar.top() <= area.bottom()
            && bar.bottom() >= area.top();
    };
    if (!meets(pass.rect.adjusted(-paintMargin, -paintMargin, paintMargin, paintMargin)))
        return;
    if (record && !m_isZooming && meets(pass.rect))
        m_eventLocations.push_back({ bar, std::move(content) });

    if (selected) {
        pass.selected.push_back({ number, fill, textColor, x, width, pass.y });
        return;
    }
    if (width >= roundedBarWidth) {
        paintBatch(pass);
        paintBar(pass, number, fill, textColor, x, width, pass.y, false);
        return;
    }
    mergeNarrowBar(pass, x, width, fill, pass.inColor ? textColor : m_rowBorderColor);
}

void TimelineView::mergeNarrowBar(
    Pass& pass, double x, double width, const QColor& fill, const QColor& outline, bool sameColours)
{
    const auto [left, right, top] = pixelSpan(pass, x, width, pass.y);
    if (pass.span) {
        Span& span = *pass.span;
        if (span.top == top && left <= span.right && right >= span.left
            && (sameColours || (span.fill == fill && span.outline == outline))) {
            span.left = std::min(span.left, left);
            span.right = std::max(span.right, right);
            return;
        }
        flushSpan(pass);
    }
    pass.span = Span { left, right, top, fill, outline, sameColours };
}

void TimelineView::flushSpan(Pass& pass)
{
    if (!pass.span)
        return;
    const Span span = *pass.span;
    pass.span.reset();
    // A long span (bars packed at a far zoom) is as cheap for the painter as any rectangle, and would cost the
    // layer its pixels twice: it is painted directly, over what the layer holds.
    constexpr int longSpan = 32;
    if (pass.layered && span.right - span.left > longSpan) {
        flushBandLayer(pass);
        std::vector<QRect> outlines, fills;
        appendSpanRects(span, outlines, fills);
        paintRects(pass.painter, span.outline, span.fill, outlines, fills);
        return;
    }
    if (TimelineBandLayer* layer = bandLayer(pass, span.left)) {
        // The pixels appendSpanRects gives its rectangles.
        layer->fillSpan(QRect(span.left, span.top, span.right - span.left, static_cast<int>(barHeight) + 1),
            span.bandColours ? pass.bandOutline : qPremultiply(span.outline.rgba()),
            span.bandColours ? pass.bandFill : qPremultiply(span.fill.rgba()));
        return;
    }
    // Spans of one band follow each other from left to right and never overlap, so they can be painted together;
    // one that goes back over an earlier one is painted after it.
    if (!pass.fillRects.empty()
        && (span.fill != pass.batchFill || span.outline != pass.batchOutline || span.left < pass.batchRight))
        paintBatch(pass);
    if (pass.fillRects.empty()) {
        pass.batchFill = span.fill;
        pass.batchOutline = span.outline;
    }
    appendSpanRects(span, pass.outlineRects, pass.fillRects);
    pass.batchRight = std::max(pass.batchRight, span.right);
}

void TimelineView::paintBatch(Pass& pass)
{
    flushSpan(pass);
    if (pass.fillRects.empty())
        return;
    paintRects(pass.painter, pass.batchOutline, pass.batchFill, pass.outlineRects, pass.fillRects);
    pass.outlineRects.clear();
    pass.fillRects.clear();
    pass.batchRight = std::numeric_limits<int>::min();
}

void TimelineView::appendSpanRects(const Span& span, std::vector<QRect>& outlines, std::vector<QRect>& fills)
{
    // The outline on the pixels a bar's outline covers: its first and last column, its top and bottom row.
    const QRect outer(span.left, span.top, span.right - span.left, static_cast<int>(barHeight) + 1);
    if (outer.width() < 3) {
        // Too narrow for an outline with anything inside: the bar's own colour shows.
        fills.push_back(outer);
        return;
    }
    const QRect inner = outer.adjusted(1, 1, -1, -1);
    if (span.fill.alpha() == 255) {
        outlines.push_back(outer);
    } else {
        outlines.push_back(QRect(outer.left(), outer.top(), outer.width(), 1));
        outlines.push_back(QRect(outer.left(), outer.bottom(), outer.width(), 1));
        outlines.push_back(QRect(outer.left(), inner.top(), 1, inner.height()));
        outlines.push_back(QRect(outer.right(), inner.top(), 1, inner.height()));
    }
    fills.push_back(inner);
}

void TimelineView::paintRects(QPainter& painter, const QColor& outline, const QColor& fill,
    const std::vector<QRect>& outlines, const std::vector<QRect>& fills)
{
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(Qt::NoPen);
    if (!outlines.empty()) {
        painter.setBrush(outline);
        painter.drawRects(outlines.data(), static_cast<int>(outlines.size()));
    }
    painter.setBrush(fill);
    painter.drawRects(fills.data(), static_cast<int>(fills.size()));
    painter.setRenderHint(QPainter::Antialiasing, true);
}

TimelineBandLayer* TimelineView::bandLayer(Pass& pass, int fromColumn)
{
    if (!pass.layered)
        return nullptr;
    const int top = static_cast<int>(std::floor(pass.y));
    const int left = pass.layerLeft;
    const int right = pass.layerRight;
    if (!m_bandLayer.isOpen() || m_bandLayer.top() != top || m_bandLayer.left() != left
        || m_bandLayer.right() != right) {
        flushBandLayer(pass);
        // The bar's rows, the numbers and the smoothing of the pieces, however the band's top was rounded.
        m_bandLayer.begin(pass.painter, left, right, top, static_cast<int>(rowHeight) + 1);
    } else if (fromColumn < pass.numbersRight) {
        // What is laid next goes over a number waiting to be drawn, as it would have gone over its text.
        flushBandLayer(pass);
    }
    return &m_bandLayer;
}

void TimelineView::flushBandLayer(Pass& pass)
{
    m_bandLayer.paint();
    if (pass.numbers.empty())
        return;
    QPainter& painter = pass.painter;
    for (const auto& number : pass.numbers) {
        painter.setPen(number.color);
        painter.drawStaticText(number.at, TimelineCache::shared().numberText(number.number));
    }
    pass.numbers.clear();
    pass.numbersRight = -std::numeric_limits<double>::infinity();
}

void TimelineView::finishBand(Pass& pass)
{
    paintBatch(pass);
    flushBandLayer(pass);
    if (pass.selected.empty())
        return;
    for (const auto& bar : pass.selected)
        paintBar(pass, bar.number, bar.fill, bar.text, bar.x, bar.width, bar.y, true);
    pass.selected.clear();
}

void TimelineView::paintBar(Pass& pass, int number, const QColor& fill, const QColor& textColor, double x, double width,
    double y, bool selected)
{
    const QRectF bar(x, y + barInset, width, barHeight);
    const double radius = width >= roundedBarWidth ? 3 : 0;
    QPainter& painter = pass.painter;
    const QColor& outline = pass.inColor ? textColor : m_rowBorderColor;
    const double top = y + barInset;
    const bool onPixels = pass.onDevicePixels && top == std::floor(top) && std::abs(top) < 1e6 && std::abs(x) < 1e8
        && std::abs(width) < 1e8;
    // Every rounded bar is copied from cached pieces where it can be: drawing one smoothed is dozens of times
    // dearer, and a zoom that makes thousands of bars 6 to 12 pixels wide would otherwise stall the paint. Into the
    // band layer unless selected.
    TimelineBandLayer* layer = nullptr;
    bool pieced = false;
    if (!selected && radius > 0 && onPixels) {
        layer = bandLayer(pass, static_cast<int>(std::floor(x)) - 1);
        pieced = paintPiecedBar(painter, layer, fill, outline, x, width, static_cast<int>(y));
        if (!pieced)
            layer = nullptr;
    }
    if (!layer) {
        flushBandLayer(pass); // drawn directly: over what the band layer holds
        // Only rounded corners need smoothing; square bars are cheaper drawn on pixels.
        painter.setRenderHint(QPainter::Antialiasing, radius > 0);
    }
    if (selected) {
        // A soft halo in place of the platform's shadow.
        painter.setPen(Qt::NoPen);
        painter.setBrush(withAlpha(selectedContentColor(), 0.45));
        painter.drawRoundedRect(bar.adjusted(-2.5, -2.5, 2.5, 2.5), radius + 2, radius + 2);
        if (radius == 0) {
            // On whole pixel columns like its unselected neighbours, so that it shows however thin it is.
            const auto [left, right, top] = pixelSpan(pass, x, width, y);
            std::vector<QRect> outlines, fills;
            appendSpanRects(Span { left, right, top, selectedBarColor(), outline }, outlines, fills);
            paintRects(painter, outline, selectedBarColor(), outlines, fills);
            painter.setRenderHint(QPainter::Antialiasing, true);
            return;
        }
    }
    if (!pieced) {
        if (pass.barPen.style() == Qt::NoPen || pass.barPen.color() != outline)
            pass.barPen = QPen(outline, rowOutlineWidth);
        const QColor& drawnFill = selected ? selectedBarColor() : fill;
        if (pass.barBrush.style() != Qt::SolidPattern || pass.barBrush.color() != drawnFill)
            pass.barBrush = QBrush(drawnFill);
        painter.setPen(pass.barPen);
        painter.setBrush(pass.barBrush);
        if (radius > 0)
            painter.drawRoundedRect(bar, radius, radius);
        else
            painter.drawRect(bar);
    }

    // Numbers only on bars wide enough for them, decided before any text is looked at.
    if (number > 0 && width > 6 && m_showHighlightIndex) {
        const double textWidth = TimelineCache::shared().numberWidth(number);
        if (textColor != pass.textColorOf) {
            pass.textColorOf = textColor;
            pass.textColor = TimelineCache::textColor(textColor);
        }
        const QColor textPen = selected ? QColor(Qt::darkGray) : pass.textColor;
        const QPointF at(x + 1, y + barInset);
        if (textWidth <= width - 1) {
            const int column = static_cast<int>(std::floor(at.x()));
            // Shown again at the same zoom, the number's pixels are laid from a kept picture of them, on top as its
            // text would be; else drawn as text over the layer once it is painted, as a bar laid later would cover it.
            const TimelineBandLayer::Source* picture = layer && !m_isZooming
                ? TimelineCache::shared().numberPicture(
                      number, at.x() - column, textPen, painter.font(), painter.device()->logicalDpiY())
                : nullptr;
            if (picture) {
                layer->blendOnTop(
                    *picture, column - TimelineCache::numberMargin, static_cast<int>(at.y()), 0, picture->width);
            } else if (layer) {
                pass.numbers.push_back({ number, at, textPen });
                pass.numbersRight = std::max(pass.numbersRight, std::ceil(at.x() + textWidth) + 1);
            } else {
                painter.setPen(textPen);
                painter.drawStaticText(at, TimelineCache::shared().numberText(number));
            }
        } else if (onPixels) {
            // Text that does not fit is cut at the bar's edge. On device pixels the digits that can show are copied
            // from a cached image, cut at the pixel column of the edge: laying out and clipping text for each of
            // thousands of narrow bars would cost more than the bars.
            int length = 1;
            for (int rest = number; rest >= 10; rest /= 10)
                ++length;
            const double digitWidth = std::max(1.0, textWidth / length);
            const int shown = static_cast<int>(std::min(double(length), std::ceil((width - 1) / digitWidth) + 1));
            const int column = static_cast<int>(std::floor(at.x()));
            const int quarter = std::min(3, static_cast<int>((at.x() - column) * 4));
            const auto& digits
                = TimelineCache::shared().numberImage(number, shown, textPen, painter.font(), quarter);
            const int cut = std::min(digits.source.width, static_cast<int>(std::floor(bar.right())) - column);
            if (cut > 0 && layer) {
                layer->blendOnTop(digits.source, column, static_cast<int>(at.y()), 0, cut);
            } else if (cut > 0) {
                painter.drawImage(
                    QPoint(column, static_cast<int>(at.y())), digits.image, QRect(0, 0, cut, digits.image.height()));
            }
        } else {
            painter.save();
            painter.setPen(textPen);
            painter.setClipRect(bar, Qt::IntersectClip);
            painter.drawStaticText(at, TimelineCache::shared().numberText(number));
            painter.restore();
        }
    }
    if (!layer)
        painter.setRenderHint(QPainter::Antialiasing, true);
}

bool TimelineView::paintPiecedBar(QPainter& painter, TimelineBandLayer* layer, const QColor& fill,
    const QColor& outline, double x, double width, int y)
{
    using Pieces = TimelineCache::BarPieces;
    constexpr int steps = Pieces::steps;
    // The pixel column of an edge and how far into it the edge lies, in sixteenths.
    const auto column = [](double edge, int& pixel) {
        pixel = static_cast<int>(std::floor(edge));
        const int step = static_cast<int>(std::lround((edge - pixel) * steps));
        if (step < steps)
            return step;
        ++pixel;
        return 0;
    };
    int leftPixel = 0;
    int rightPixel = 0;
    const int leftStep = column(x, leftPixel);
    const int rightStep = column(x + width, rightPixel);
    const int gap = rightPixel - leftPixel;
    // The left end's curve and smoothing lie in the column before its edge's and the four from it on, the right
    // end's in the three before its edge's column and the two from it on; columns between are all alike.
    if (gap < Pieces::closeGap)
        return false;
    TimelineCache& cache = TimelineCache::shared();
    Pieces& pieces = cache.barPieces(fill, outline);
    if (layer && gap <= Pieces::widestWhole) {
        // Short bars, thousands of them at some zooms, go into the layer whole: one piece each.
        const TimelineBandLayer::Source& whole = cache.wholeBar(pieces, gap, leftStep, rightStep);
        layer->blend(whole, leftPixel - 1, y, 0, whole.width);
        return true;
    }
    // Columns [from, from + count) of a piece with its first column at canvas column x.
    const auto copy = [&](const TimelineCache::Image& kept, int x, int from, int count) {
        painter.drawImage(QPoint(x + from, y), kept.image, QRect(from, 0, count, kept.image.height()));
    };
    if (!layer)
        painter.setRenderHint(QPainter::Antialiasing, false);
    const auto& left = pieces.leftEnd(leftStep);
    const auto& right = pieces.rightEnd(rightStep);
    if (gap == Pieces::closeGap) {
        const auto& shared = pieces.sharedColumn(leftStep, rightStep);
        if (layer) {
            layer->blend({ { &left.source, leftPixel - 1, 0, 4 }, { &shared.source, leftPixel + 3, 0, 1 },
                             { &right.source, rightPixel - 4, 2, 4 } },
                y);
        } else {
            copy(left, leftPixel - 1, 0, 4);
            copy(shared, leftPixel + 3, 0, 1);
            copy(right, rightPixel - 4, 2, 4);
            painter.setRenderHint(QPainter::Antialiasing, true);
        }
        return true;
    }
    const auto& middle = pieces.middleColumn();
    const int middleLeft = leftPixel + 4;
    const int middleRight = rightPixel - 3;
    if (layer) {
        // The ends and the middle share no column: laid in any order.
        layer->blend({ { &left.source, leftPixel - 1, 0, 5 }, { &right.source, rightPixel - 4, 1, 5 } }, y);
        if (middleRight > middleLeft)
            layer->blendColumn(middle.source, middleLeft, middleRight, y);
        return true;
    }
    copy(left, leftPixel - 1, 0, 5);
    if (middleRight > middleLeft)
        painter.drawImage(QRect(middleLeft, y, middleRight - middleLeft, middle.image.height()), middle.image);
    copy(right, rightPixel - 4, 1, 5);
    painter.setRenderHint(QPainter::Antialiasing, true);
    return true;
}

void TimelineView::drawCrowdedRow(Pass& pass, const Row& row, const TimelineRowIndex::Placed& placed,
    const QColor& barFill, const QColor& barText, const QColor& outline, double left, double right)
{
    const auto& list = row.highlights();
    const auto visibleBefore = m_rowIndex.visibleBefore(row);
    auto selected = std::lower_bound(placed.selected.begin(), placed.selected.end(), placed.begin);
    for (std::size_t i = placed.begin; i < placed.end; ++i) {
        const bool isSelected = row.selected || (selected != placed.selected.end() && *selected == i);
        if (selected != placed.selected.end() && *selected == i)
            ++selected;
        const double x1 = pass.x(placed.starts[i]);
        const double x2 = pass.x(placed.ends[i]);
        if (x1 > right || x2 < left)
            continue;
        if (x2 - x1 < roundedBarWidth && !isSelected) {
            if (!pass.span || !pass.span->grow(x1, x2, pass.spanLimitRight))
                mergeNarrowBar(pass, x1, x2 - x1, barFill, outline, true);
            // The narrow bars after it that start inside the span's columns only carry it on: taken from the times
            // alone, without a look at their highlights.
            if (pass.span && !row.selected) {
                const double narrowest = roundedBarWidth / pass.pixelsPerSecond;
                // Multiplied, not divided: a run of thousands of bars would wait on a division for each one.
                const double secondsPerPixel = 1 / pass.pixelsPerSecond;
                double spanEnd = double(pass.span->right) * secondsPerPixel;
                std::size_t next = i + 1;
                for (; next < placed.end && placed.starts[next] < spanEnd; ++next) {
                    if ((selected != placed.selected.end() && *selected == next)
                        || !(placed.ends[next] - placed.starts[next] < narrowest))
                        break;
                    if (placed.ends[next] > spanEnd) {
                        const double x = pass.x(placed.ends[next]);
                        if (x > pass.spanLimitRight)
                            break;
                        pass.span->right = std::max(pass.span->right, static_cast<int>(std::ceil(x)));
                        spanEnd = double(pass.span->right) * secondsPerPixel;
                    }
                }
                i = next - 1;
            }
            continue;
        }
        const auto& highlight = list[i];
        drawHighlightBar(pass, static_cast<int>(i < visibleBefore.size() ? visibleBefore[i] : i) + 1, barFill, barText,
            EventContent(), pass.x(highlight->start()), pass.x(highlight->end()) - pass.x(highlight->start()),
            isSelected, false);
    }
}

void TimelineView::drawOpenEventRows(
    Pass& pass, const std::shared_ptr<Row>& row, const QColor& rowFill, const QColor& barFill, const QColor& barText)
{
    if (row->open && row->hasVisibleEvents()) {
        for (const auto& name : row->eventNames()) {
            pass.y += rowHeight;
            if (!bandIsDrawn(pass))
                continue;
            drawRowBackground(pass, nullptr, rowFill);
            for (const auto& highlight : row->highlightsWithEvent(name)) {
                const double x1 = pass.x(highlight->start());
                const double x2 = pass.x(highlight->end());
                for (const auto& event : highlight->events()) {
                    if (event->name() != name || event->time())
                        continue;
                    drawHighlightBar(pass, 0, barFill, barText, EventContent(EventContentType::event, event), x1,
                        x2 - x1, event->selected);
                }
            }
            finishBand(pass);
        }
        for (const auto& name : row->timedEventNames()) {
            pass.y += rowHeight;
            if (!bandIsDrawn(pass))
                continue;
            drawRowBackground(pass, nullptr, rowFill);
            for (const auto& highlight : row->highlightsWithTimedEvent(name)) {
                for (const auto& event : highlight->events()) {
                    if (event->name() != name || !event->time())
                        continue;
                    drawEventMarker(pass, barFill, EventContent(EventContentType::event, event), event->selected,
                        xForTime(*event->time()));
                }
            }
        }
    }
}
