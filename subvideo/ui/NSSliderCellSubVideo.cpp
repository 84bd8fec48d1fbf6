/*
 * Draws the slider itself and maps between mouse positions and values. `barRect` is the base of
 * the geometry: the knob's travel, ticks, still frame stretches and arrows are all derived from
 * it, so painting and hit testing agree. The setters replace whole lists and ask for a repaint,
 * and the mouse handlers turn a position into a value through `valueAt`. Values are milliseconds,
 * tick marks are seconds, and the other marks are fractions of the bar.
 */
#include "subvideo/ui/NSSliderCellSubVideo.h"

#include "services/Appearance.h"
#include "services/ColorExtensions.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

// The bar stops short of the edges by this much so that the knob's ends stay inside.
constexpr double sliderBarInset = 2;

QPainterPath roundedPath(const QRectF& rect, double radius)
{
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

// A small solid triangle centred in the box, pointing down or up.
QPainterPath arrow(const QRectF& box, bool down)
{
    // Widget y grows downwards, so the tip at +3 is the lower point. The triangle is 8 wide and 6
    // high whatever the size of the box.
    const QPointF centre = box.center();
    const double half = 4;
    QPainterPath path;
    if (down) {
        path.moveTo(centre.x() - half, centre.y() - 3);
        path.lineTo(centre.x() + half, centre.y() - 3);
        path.lineTo(centre.x(), centre.y() + 3);
    } else {
        path.moveTo(centre.x() - half, centre.y() + 3);
        path.lineTo(centre.x() + half, centre.y() + 3);
        path.lineTo(centre.x(), centre.y() - 3);
    }
    path.closeSubpath();
    return path;
}

} // namespace

NSSliderCellSubVideo::NSSliderCellSubVideo(QWidget* parent)
    : QSlider(Qt::Horizontal, parent)
{
    setObjectName(QStringLiteral("slider"));
    // Until a real range is set the slider has no length: `valueAt` returns the minimum and
    // presses go to the base class.
    setRange(0, 0);
    setFocusPolicy(Qt::NoFocus);
    // At this height the top of the ticks, (22 - 6) * 0.5 - 6 - 2, is exactly 0; a lower control
    // would cut them off.
    setMinimumHeight(22);
}

void NSSliderCellSubVideo::setTickMarks(std::vector<double> seconds)
{
    m_tickMarks = std::move(seconds);
    update();
}

double NSSliderCellSubVideo::tickMarkValue(size_t index) const
{
    return index < m_tickMarks.size() ? m_tickMarks[index] : 0;
}

void NSSliderCellSubVideo::setStillFrames(std::vector<std::pair<double, double>> fractions)
{
    m_stillFrames = std::move(fractions);
    update();
}

void NSSliderCellSubVideo::setAnimatedDrawingMarks(std::vector<double> starts, std::vector<double> ends)
{
    m_animatedDrawingStart = std::move(starts);
    m_animatedDrawingEnd = std::move(ends);
    update();
}

QRectF NSSliderCellSubVideo::barRect() const
{
    // A control 204 wide and 22 high has a bar from x 2 to 202 with its top at 9.5. The width is
    // held at 0 when the control is narrower than both insets.
    return { sliderBarInset, (height() - barHeight) * 0.5, std::max(0.0, width() - 2 * sliderBarInset), barHeight };
}

namespace {

// Where the knob's centre travels.
QRectF knobTravel(const QRectF& bar)
{
    // Half the knob, 1.5, is rounded up to 2, so a bar from 2 to 202 lets the centre travel from 4
    // to 200. On a very narrow bar the width can turn negative, which `valueAt` checks for.
    const double inset = std::ceil(NSSliderCellSubVideo::knobWidth * 0.5);
    return bar.adjusted(inset, 0, -inset, 0);
}

} // namespace

// Inverse of `knobRect`: in a control 204 wide with a range of 0 to 10000, x = 102 gives (102 - 4)
// / 196 = 0.5 and so 5000. Positions beyond the travel are clamped to the ends.
int NSSliderCellSubVideo::valueAt(double x) const
{
    const QRectF travel = knobTravel(barRect());
    if (maximum() <= minimum() || travel.width() <= 0)
        return minimum();
    const double fraction = std::clamp((x - travel.left()) / travel.width(), 0.0, 1.0);
    return minimum() + int(std::lround(fraction * (maximum() - minimum())));
}

void NSSliderCellSubVideo::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || maximum() <= minimum()) {
        QSlider::mousePressEvent(event);
        return;
    }
    event->accept();
    // Set before the value changes, so `sliderPressed` is emitted ahead of the jump; the flag also
    // marks the drag for the move and release handlers.
    setSliderDown(true);
    setValue(valueAt(event->position().x()));
}

void NSSliderCellSubVideo::mouseMoveEvent(QMouseEvent* event)
{
    if (!isSliderDown()) {
        QSlider::mouseMoveEvent(event);
        return;
    }
    event->accept();
    setValue(valueAt(event->position().x()));
}

void NSSliderCellSubVideo::mouseReleaseEvent(QMouseEvent* event)
{
    // Releasing another button leaves a drag with the left one going.
    if (!isSliderDown() || event->button() != Qt::LeftButton) {
        QSlider::mouseReleaseEvent(event);
        return;
    }
    event->accept();
    // The last position is applied before the slider is let go, so listeners to `sliderReleased`
    // find the final value.
    setValue(valueAt(event->position().x()));
    setSliderDown(false);
}

QRectF NSSliderCellSubVideo::knobRect() const
{
    const QRectF travel = knobTravel(barRect());
    const int value = std::clamp(this->value(), minimum(), maximum());
    // An empty range puts the knob at the left end instead of dividing by zero.
    const double fraction = maximum() > minimum() ? double(value - minimum()) / (maximum() - minimum()) : 0;
    const double centre = travel.left() + travel.width() * fraction;
    return { centre - knobWidth / 2, (height() - knobHeight) * 0.5, knobWidth, knobHeight };
}

QRectF NSSliderCellSubVideo::tickRect(size_t index) const
{
    // The maximum is taken as the length in milliseconds, so ticks assume a range that starts at
    // 0.
    const double seconds = maximum() / 1000.0;
    if (index >= m_tickMarks.size() || !(seconds > 0))
        return {};
    const QRectF bar = barRect();
    // The tick's own width is taken off, so the last one ends with the bar: on a bar from 2 to 202
    // a tick at 10 s of 10 s covers 199 to 202.
    return { bar.left() + (bar.width() - tickWidth) * m_tickMarks[index] / seconds,
        (height() - tickHeight) * 0.5 - tickHeight - 2, tickWidth, tickHeight };
}

QRectF NSSliderCellSubVideo::stillFrameRect(const std::pair<double, double>& fraction) const
{
    const QRectF bar = barRect();
    const double from = bar.left() + bar.width() * fraction.first;
    const double to = bar.left() + bar.width() * fraction.second;
    // A pair whose end lies before its start gives an empty stretch.
    return { from, bar.top(), std::max(0.0, to - from), barHeight };
}

QRectF NSSliderCellSubVideo::markerRect(double fraction, bool start) const
{
    const QRectF bar = barRect();
    // The offsets put the arrows on either side of the bar: at height 22 the start arrow's tip is
    // at y 5 and the end arrow's at 15, with the bar from 9.5 to 12.5.
    const double top = (height() - markerSize) * 0.5 + (start ? -9 : 7);
    return { bar.left() + bar.width() * fraction - 8, top, markerSize, markerSize };
}

void NSSliderCellSubVideo::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor text = palette().color(QPalette::WindowText);

    if (int(m_tickMarks.size()) <= maximumTickMarks) {
        for (size_t i = 0; i < m_tickMarks.size(); ++i)
            painter.fillPath(roundedPath(tickRect(i), tickWidth * 0.5), text);
    }
    const QRectF bar = barRect();
    painter.fillPath(roundedPath(bar, barHeight / 2), text);
    // Later still frames over earlier ones.
    const QColor selected = palette().color(QPalette::Active, QPalette::Highlight);
    for (const auto& fraction : m_stillFrames)
        painter.fillPath(roundedPath(stillFrameRect(fraction), barHeight / 2), selected);
    const QColor green = Appearance::shared().color(QStringLiteral("darkGreen"));
    const QColor red = Appearance::shared().color(QStringLiteral("darkRed"));
    for (double start : m_animatedDrawingStart)
        painter.fillPath(arrow(markerRect(start, true), true), green);
    for (double end : m_animatedDrawingEnd)
        painter.fillPath(arrow(markerRect(end, false), false), red);

    // Painted last and half transparent, so the marks beneath the knob stay visible.
    painter.fillPath(roundedPath(knobRect(), knobWidth), withAlpha(text, 0.5));
}
