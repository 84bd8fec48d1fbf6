/*
 * Draws a bar with two knobs and turns mouse positions into a selection held as fractions of the
 * width. A press picks the dragged knob, and moves go through `moveDraggedKnob` to `setSelection`,
 * which stores, repaints and announces. The frame methods derive all geometry from the current
 * size and selection, and both hit testing and painting use them, so a knob is grabbed where it is
 * drawn.
 */
#include "widgets/RangeSlider.h"

#include "services/ColorExtensions.h"
#include "widgets/AngledGradient.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

constexpr double knobGradientDegrees = -90;
constexpr double knobInset = 4;
constexpr double barTrailingMargin = 1;
constexpr double dimming = 0.65;
constexpr double squareKnobWidth = 8;

const RangeSlider::GradientColors knobColors { QColor::fromRgbF(0.92, 0.92, 0.92), QColor::fromRgbF(0.80, 0.80, 0.80) };
const RangeSlider::GradientColors barColors { QColor::fromRgbF(0.85, 0.85, 0.85), QColor::fromRgbF(0.70, 0.70, 0.70) };

// Reads the active group, so the accent stays the same in an inactive window or a disabled slider.
QColor selectedContentColor(const QWidget& widget)
{
    return widget.palette().color(QPalette::Active, QPalette::Highlight);
}

QColor desaturated(const QColor& color, std::optional<double> alpha)
{
    // A grey has hue -1 here, which `fromHsvF` accepts. Without a given alpha the colour keeps its
    // own.
    const QColor hsv = color.toHsv();
    return QColor::fromHsvF(hsv.hsvHueF(), hsv.hsvSaturationF() * dimming, hsv.valueF(), alpha.value_or(hsv.alphaF()));
}

QPainterPath roundedPath(const QRectF& rect, double radius)
{
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

} // namespace

RangeSlider::RangeSlider(QWidget* parent)
    : QWidget(parent)
{
    // The height stays at the size hint's 20 while the width takes what the layout offers.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void RangeSlider::setMinValue(double value)
{
    m_minValue = value;
    update();
}

void RangeSlider::setMaxValue(double value)
{
    m_maxValue = value;
    update();
}

// Takes the range as given, without clamping or ordering it; callers pass fractions with start no
// greater than end.
void RangeSlider::setSelection(SelectionRange selection)
{
    const SelectionRange old = m_selection;
    // Stored before anything is emitted, so listeners read the new selection. The signals come
    // even while `controlChangedEnabled` is false; only the callback is held back.
    m_selection = selection;
    update();
    const bool startMoved = selection.start != old.start;
    const bool endMoved = selection.end != old.end;
    if (startMoved)
        emit startChanged();
    if (endMoved)
        emit endChanged();
    // Moving both ends by the same amount leaves the length alone, so this is tested apart from
    // the two ends.
    if (selection.end - selection.start != old.end - old.start)
        emit lengthChanged();
    if ((startMoved || endMoved) && controlChangedEnabled && onControlChanged)
        onControlChanged(*this);
}

double RangeSlider::knobWidth() const
{
    return knobStyle == KnobStyle::square ? squareKnobWidth : height() - knobInset;
}

double RangeSlider::knobHalfWidth() const
{
    return knobWidth() / 2;
}

// The half pixel puts the one-pixel outline on pixel centres, which keeps it sharp. At height 20 a
// square knob is 8 by 16 with its top at 2.5.
QRectF RangeSlider::knobFrame(double x) const
{
    const double knobHeight = height() - knobInset;
    return { std::floor(x) + 0.5, std::floor((height() - knobHeight) / 2) + 0.5, std::floor(knobWidth()),
        std::floor(knobHeight) };
}

QRectF RangeSlider::startKnobFrame() const
{
    const double w = width();
    // Centres the knob on its fraction but keeps it inside the widget. At width 200 with square
    // knobs, a start of 0.5 gives 96 and a left edge of 96.5; a start of 0 would give -4 and is
    // held at 0.
    return knobFrame(std::min(w - knobWidth() - barTrailingMargin, std::max(0.0, start() * w - knobHalfWidth())));
}

QRectF RangeSlider::endKnobFrame() const
{
    const double w = width();
    // At width 200 an end of 1 would give 196 and is held at 191, so the knob's right edge is at
    // 199.5. In a widget too narrow for a knob the left limit wins here, while for the start knob
    // the right one does.
    return knobFrame(std::max(0.0, std::min(w - knobWidth() - barTrailingMargin, end() * w - knobHalfWidth())));
}

double RangeSlider::barHeight() const
{
    // Two thirds of the knob height: at height 20, 16 * 2 / 3 rounds to 11, and the bar's top is
    // then at 4.5.
    return std::round((height() - knobInset) * 2 / 3);
}

double RangeSlider::barY() const
{
    return std::floor((height() - barHeight()) / 2) + 0.5;
}

QRectF RangeSlider::barFrame() const
{
    return { 0.5, barY(), std::floor(width() - barTrailingMargin), barHeight() };
}

QRectF RangeSlider::fillFrame() const
{
    const double barWidth = width() - barTrailingMargin;
    // Measured on the bar, one pixel narrower than the widget: at width 200, a selection from 0.25
    // to 0.75 gives a left edge of 49.5 and a width of 99.
    return { std::floor(start() * barWidth) + 0.5, barY(), std::floor(length() * barWidth), barHeight() };
}

void RangeSlider::moveDraggedKnob(QPointF point)
{
    if (!currentSliderDragging)
        return;
    // Points outside the widget count as its nearest edge, since a drag may leave it; a width of
    // zero gives 0 instead of a division by zero.
    double fraction = width() > 0 ? std::clamp(point.x() / width(), 0.0, 1.0) : 0.0;
    const double range = m_maxValue - m_minValue;
    // Rounds to whole steps from the minimum: in 0 to 10, a point at 67 of 200 is 0.335, which is
    // 3.35 steps and becomes 0.3. An empty range is left out because it would divide by zero.
    if (snapsToIntegers && range > 0)
        fraction = std::round(fraction * range) / range;
    if (*currentSliderDragging == DraggedSlider::end)
        setSelection({ std::min(fraction, start()), fraction });
    else
        setSelection({ fraction, std::max(fraction, end()) });
}

QColor RangeSlider::barFillStrokeColor() const
{
    QColor stroke;
    switch (colorStyle) {
    case ColorStyle::yellow:
        stroke = QColor(255, 170, 16);
        stroke.setAlphaF(0.7f);
        break;
    case ColorStyle::aqua:
        stroke = QColor(12, 118, 227);
        stroke.setAlphaF(0.7f);
        break;
    case ColorStyle::system:
        stroke = selectedContentColor(*this);
        break;
    }
    // Dimming the outline lowers only its saturation; its alpha stays as set above.
    return isEnabled() ? stroke : desaturated(stroke, std::nullopt);
}

RangeSlider::GradientColors RangeSlider::makeBarFillGradient() const
{
    GradientColors colors;
    switch (colorStyle) {
    case ColorStyle::yellow:
        colors = { QColor(255, 255, 0), QColor(255, 196, 0) };
        break;
    case ColorStyle::aqua:
        colors = { QColor(76, 187, 251), QColor(20, 133, 243) };
        break;
    case ColorStyle::system:
        colors = { selectedContentColor(*this), darker(selectedContentColor(*this), 0.2) };
        colors.from.setAlphaF(1);
        colors.to.setAlphaF(1);
        break;
    }
    // Here the same factor serves twice: saturation is multiplied by 0.65 and the alpha becomes
    // 0.65.
    if (!isEnabled())
        colors = { desaturated(colors.from, dimming), desaturated(colors.to, dimming) };
    return colors;
}

void RangeSlider::makeDragged(DraggedSlider knob)
{
    // Pressing the knob that is already the dragged one stays silent.
    if (currentSliderDragging == knob)
        return;
    currentSliderDragging = knob;
    update();
    if (controlChangedEnabled && onControlChanged)
        onControlChanged(*this);
}

void RangeSlider::mousePressEvent(QMouseEvent* event)
{
    if (!isEnabled())
        return;
    const QPointF point = event->position();
    // Overlapping knobs: the start knob wins.
    if (startKnobFrame().contains(point)) {
        makeDragged(DraggedSlider::start);
    } else if (endKnobFrame().contains(point)) {
        makeDragged(DraggedSlider::end);
    } else if (allowClicksOnBarToMoveSliders) {
        const double toStart = std::abs(point.x() - startKnobFrame().center().x());
        const double toEnd = std::abs(point.x() - endKnobFrame().center().x());
        // Set directly, not through `makeDragged`, so the owner is called once, by the move below,
        // with knob and selection both up to date. At equal distances the end knob moves.
        currentSliderDragging = toStart < toEnd ? DraggedSlider::start : DraggedSlider::end;
        moveDraggedKnob(point);
    } else {
        // With no dragged knob, the moves that follow this press change nothing.
        currentSliderDragging.reset();
        update();
    }
}

void RangeSlider::mouseMoveEvent(QMouseEvent* event)
{
    // Mouse tracking is off by default, so moves come only while a button is held; that is why the
    // dragged knob can stay set after release.
    if (isEnabled())
        moveDraggedKnob(event->position());
}

void RangeSlider::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bar = barFrame();
    const double radius = bar.height() / 3;
    const QPainterPath barPath = roundedPath(bar, radius);
    painter.fillPath(barPath, angledGradient(bar, 90, barColors.from, barColors.to));

    const QRectF fill = fillFrame();
    // An empty selection draws no fill, only the knobs.
    if (fill.width() > 0) {
        if (!m_barFillGradient)
            m_barFillGradient = makeBarFillGradient();
        const QPainterPath fillPath = roundedPath(fill, radius);
        painter.fillPath(fillPath, angledGradient(fill, -90, m_barFillGradient->from, m_barFillGradient->to));
        painter.strokePath(fillPath, QPen(barFillStrokeColor(), 1));
    }
    painter.strokePath(barPath, QPen(QColor(0, 0, 0, 64), 1));

    auto knobPath = [&](const QRectF& frame) {
        QPainterPath path;
        if (knobStyle == KnobStyle::square)
            path.addRoundedRect(frame, 2, 2);
        else
            path.addEllipse(frame);
        return path;
    };
    const QRectF startFrame = startKnobFrame();
    const QRectF endFrame = endKnobFrame();
    const QPainterPath startPath = knobPath(startFrame);
    const QPainterPath endPath = knobPath(endFrame);
    const QPen knobStroke(QColor(0, 0, 0, 64), 1);
    painter.fillPath(endPath, angledGradient(endFrame, knobGradientDegrees, knobColors.from, knobColors.to));
    painter.strokePath(endPath, knobStroke);
    painter.fillPath(startPath, angledGradient(startFrame, knobGradientDegrees, knobColors.from, knobColors.to));
    painter.strokePath(startPath, knobStroke);

    // The knob the keys and the mouse move is drawn in the accent colour; a soft shadow lies below and right.
    const bool endActive = currentSliderDragging == DraggedSlider::end;
    // With no dragged knob the start knob counts as the active one.
    const QPainterPath& active = endActive ? endPath : startPath;
    const QPainterPath& other = endActive ? startPath : endPath;
    // Both shadows go down before the flat fills, so neither darkens a knob; the active knob is
    // filled last and lies on top where the two overlap.
    painter.fillPath(other.translated(2, 2), QColor(0, 0, 0, 31));
    painter.fillPath(active.translated(2, 2), QColor(0, 0, 0, 31));
    painter.fillPath(other, Qt::white);
    painter.fillPath(active, selectedContentColor(*this));
}
