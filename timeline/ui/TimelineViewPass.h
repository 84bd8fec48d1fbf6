#pragma once

// What the timeline canvas's painting shares between its files (TimelineView.cpp, TimelineViewBars.cpp): the
// sizes of bars and the state of one drawing pass. Private to the canvas.

#include "timeline/Highlight.h"
#include "timeline/ui/TimelineView.h"

#include <QApplication>
#include <QBrush>
#include <QColor>
#include <QPainter>
#include <QPalette>
#include <QPen>
#include <QPointF>
#include <QRectF>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

namespace timelineview {

inline constexpr double barInset = 2;
inline constexpr double barHeight = 26;
inline constexpr double rowOutlineWidth = 0.5;
inline constexpr double eventRowDarkening = 0.2;
// From this width on a bar has rounded corners and is drawn smoothed; narrower bars are whole pixel columns.
inline constexpr double roundedBarWidth = 6;
// The length of the bar the cached ends and middle of rounded bars are cut from.
inline constexpr double pieceSourceWidth = 96;
// A repaint region of more rectangles than this is drawn as its bounding rectangle in one pass.
inline constexpr int maximumRegionPasses = 8;

inline double finiteOrZero(double value)
{
    return std::isfinite(value) ? value : 0;
}

inline double luminance(const QColor& color)
{
    const QColor rgb = color.toRgb();
    if (!rgb.isValid())
        return 1; // counts as bright: black text
    return (299 * rgb.redF() + 587 * rgb.greenF() + 114 * rgb.blueF()) / 1000;
}

inline QColor selectedContentColor()
{
    return QApplication::palette().color(QPalette::Highlight);
}

inline const QColor& selectedBarColor()
{
    static const QColor color(Qt::lightGray);
    return color;
}

// What painting reads of a highlight, asked for ahead of the walk over the bars in view (at a far zoom the misses
// were most of a paint): its class's table, its visibility and selection, and its times, which lie within the
// line after its visibility's.
inline void prefetchForPaint(const Highlight& highlight)
{
    const auto* object = reinterpret_cast<const char*>(&highlight);
    const auto* visibility = reinterpret_cast<const char*>(&highlight.isVisible);
    __builtin_prefetch(object);
    __builtin_prefetch(visibility);
    __builtin_prefetch(visibility + 63);
}

} // namespace timelineview

// Narrow bars as whole pixel columns [left, right), the bar height down from pixel row `top`, in one fill and outline.
struct TimelineView::Span {
    int left = 0;
    int right = 0; // exclusive
    int top = 0;
    QColor fill;
    QColor outline;
    // The colours are the row's bar colours, which the pass holds premultiplied (Pass::bandFill, bandOutline).
    bool bandColours = false;

    // A narrow bar of the same band and colours over [x1, x2), all of it left of `limitRight` (the pass's
    // spanLimitRight), whose first pixel column lies in the span or right after it: the span takes its columns, as
    // merging it would, without working out its row. False, and nothing changed, for any other bar.
    bool grow(double x1, double x2, double limitRight)
    {
        if (!(x1 >= left && x1 < right + 1 && x2 <= limitRight))
            return false;
        int first = static_cast<int>(x1);
        first -= first > x1 ? 1 : 0;
        int last = static_cast<int>(x2);
        last += last < x2 ? 1 : 0;
        right = std::max({ right, first + 1, last });
        return true;
    }
};

// One drawing pass: what every element of the pass needs, read once.
struct TimelineView::Pass {
    QPainter& painter;
    QRectF rect; // the area to redraw
    double width = 0; // W × zoom
    double y = 0;
    bool inColor = false;
    double timelineTime = 0;
    double pixelsPerSecond = 0; // W × zoom / timelineTime
    // One unit is one device pixel, whole pixels apart (no scaling for a high-density screen): cached pieces of
    // bars can be copied as they are.
    bool onDevicePixels = false;
    // A search is filtering the rows: visibility is decided afresh on each look, so rows are walked whole.
    bool searching = false;
    // Unselected bars go into the band layer (on device pixels only, where its pixels are the canvas's).
    bool layered = false;

    // Narrow bars of the current band whose pixel columns overlap or touch, gathered into one span of one fill and
    // outline: at a zoom where bars are a pixel or two wide, one rectangle in place of hundreds of outlined shapes.
    std::optional<Span> span;
    // Rectangles of flushed spans not painted yet, all of one outline and one fill.
    std::vector<QRect> outlineRects;
    std::vector<QRect> fillRects;
    QColor batchFill;
    QColor batchOutline;
    int batchRight = std::numeric_limits<int>::min();
    // Selected bars of the current band, painted after its other bars so that no neighbour covers them.
    struct SelectedBar {
        int number = 0;
        QColor fill;
        QColor text;
        double x = 0;
        double width = 0;
        double y = 0;
    };
    std::vector<SelectedBar> selected;
    // The pen and brush of the last outlined bar, kept so that each bar does not build its own.
    QPen barPen { Qt::NoPen };
    QBrush barBrush;
    // Numbers of bars in the band layer, drawn as text once the layer is painted; the rightmost pixel they reach.
    struct Number {
        int number = 0;
        QPointF at;
        QColor color;
    };
    std::vector<Number> numbers;
    double numbersRight = -std::numeric_limits<double>::infinity();
    // The text colour of the last bar's, and the colour it was made from.
    QColor textColorOf;
    QColor textColor;
    // Where pixelSpan pins bars' edges: near the redrawn area so that the integers stay small, but far enough out
    // that no narrow bar drawn there is ever cut. Whole pixel columns.
    double spanLimitLeft = 0;
    double spanLimitRight = 0;
    // The band layer's columns for this pass: the redrawn area's, in whole pixels.
    int layerLeft = 0;
    int layerRight = 0;
    // The current row band's bar colours, premultiplied, for its spans.
    QRgb bandFill = 0;
    QRgb bandOutline = 0;

    // TimelineView::xForTime with the factors of this pass.
    double x(double time) const
    {
        if (time < 0)
            return 0;
        return timelineview::finiteOrZero(std::min(timelineTime, time) * pixelsPerSecond);
    }
};
