/*
 * Draws a level as coloured bands on a translucent ground. The setters only store values and ask
 * for a repaint; paintEvent() works out every height anew from the range, limits and value.
 */
#include "capture/ui/VerticalLevelIndicator.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

VerticalLevelIndicator::VerticalLevelIndicator(QWidget* parent)
    : QWidget(parent)
{
    // Clicks on the meter go to what lies under it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void VerticalLevelIndicator::setRange(double minimum, double maximum)
{
    m_minValue = minimum;
    m_maxValue = maximum;
    update();
}

void VerticalLevelIndicator::setWarningValue(double value)
{
    m_warningValue = value;
    update();
}

void VerticalLevelIndicator::setCriticalValue(double value)
{
    m_criticalValue = value;
    update();
}

void VerticalLevelIndicator::setValue(double value)
{
    if (value == m_value)
        return;
    m_value = value;
    update();
}

void VerticalLevelIndicator::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRectF bounds = rect();
    painter.fillRect(bounds, QColor(0, 0, 0, 110));
    const double span = m_maxValue - m_minValue;
    // An empty or reversed range, or a value that is not finite, leaves just the ground and avoids
    // a division by zero.
    if (!(span > 0) || !std::isfinite(m_value))
        return;
    // The part of the height at `level`, from the bottom.
    const auto heightAt
        = [&](double level) { return std::clamp((level - m_minValue) / span, 0.0, 1.0) * bounds.height(); };
    const double filled = heightAt(m_value);
    const struct {
        double from;
        double to;
        QColor color;
    } bands[] = {
        { m_minValue, m_warningValue, QColor(60, 200, 60) },
        { m_warningValue, m_criticalValue, QColor(240, 200, 30) },
        { m_criticalValue, m_maxValue, QColor(230, 40, 40) },
    };
    for (const auto& band : bands) {
        const double bottom = heightAt(band.from);
        // Each band is cut off at the filled height. With range 0 to 50, limits 30 and 40, height
        // 80 and value 35, the fill is 56: green to 48, yellow from 48 to 56, and no red, which
        // would start at 64.
        const double top = std::min(heightAt(band.to), filled);
        if (top > bottom)
            painter.fillRect(QRectF(0, bounds.height() - top, bounds.width(), top - bottom), band.color);
    }
}
