#include "subvideo/ui/NSSliderCellSubVideo.h"

#include <QPainter>
#include <QStyleOptionSlider>

#include <algorithm>

NSSliderCellSubVideo::NSSliderCellSubVideo(QWidget* parent)
    : QSlider(Qt::Horizontal, parent)
{
    setObjectName(QStringLiteral("slider"));
    setRange(0, 0);
    setFocusPolicy(Qt::NoFocus);
    setMinimumHeight(22);
}

void NSSliderCellSubVideo::setTickMarks(std::vector<double> seconds)
{
    m_tickMarks = std::move(seconds);
    update();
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

void NSSliderCellSubVideo::paintEvent(QPaintEvent* event)
{
    QSlider::paintEvent(event);
    QStyleOptionSlider option;
    initStyleOption(&option);
    const QRect groove = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, this);
    const QRect handle = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
    // The handle's centre runs from half a handle in at either end.
    const double left = groove.left() + handle.width() / 2.0;
    const double span = std::max(1.0, groove.width() - double(handle.width()));
    const auto xOf = [&](double fraction) { return left + span * std::clamp(fraction, 0.0, 1.0); };

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double seconds = maximum() > minimum() ? (maximum() - minimum()) / 1000.0 : 0;
    painter.setPen(QPen(palette().color(QPalette::WindowText), 1));
    if (seconds > 0) {
        for (double tick : m_tickMarks) {
            const double x = xOf((tick - minimum() / 1000.0) / seconds);
            painter.drawLine(QPointF(x, rect().bottom() - 4), QPointF(x, rect().bottom()));
        }
    }
    const double barTop = groove.center().y() - 2;
    for (const auto& [from, to] : m_stillFrames)
        painter.fillRect(QRectF(QPointF(xOf(from), barTop), QPointF(xOf(to), barTop + 4)), QColor(255, 170, 0));
    for (size_t i = 0; i < std::min(m_animatedDrawingStart.size(), m_animatedDrawingEnd.size()); ++i)
        painter.fillRect(QRectF(QPointF(xOf(m_animatedDrawingStart[i]), rect().top()),
                             QPointF(xOf(m_animatedDrawingEnd[i]), rect().top() + 3)),
            QColor(0, 160, 255));
}
