#include "widgets/ColorWheel.h"

#include <QConicalGradient>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>
#include <numbers>

ColorWheel::ColorWheel(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("ColorWheel"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(60, 60);
}

void ColorWheel::setValue(double value)
{
    const double clamped = std::isfinite(value) ? std::clamp(value, 0.0, 1.0) : 1.0;
    if (clamped == m_value)
        return;
    m_value = clamped;
    update();
}

QRectF ColorWheel::discRect() const
{
    const double side = std::min(width(), height());
    return QRectF((width() - side) / 2, (height() - side) / 2, side, side);
}

void ColorWheel::updatePositionFromColor()
{
    moveMarker(m_color ? positionForColor(*m_color) : std::nullopt);
}

namespace {

// The marker image's side in widget coordinates.
constexpr int markerSide = 24;

} // namespace

QRect ColorWheel::markerRect(const QPointF& position) const
{
    // Whole pixels: an image placed between pixels would be resampled.
    return QRect((position - QPointF(markerSide / 2.0, markerSide / 2.0)).toPoint(), QSize(markerSide, markerSide));
}

void ColorWheel::moveMarker(const std::optional<QPointF>& position)
{
    // One rectangle around both places keeps the paint's clip a rectangle, which the disc is blitted into.
    QRect dirty;
    if (m_currentPosition)
        dirty = markerRect(*m_currentPosition);
    if (position)
        dirty |= markerRect(*position);
    m_currentPosition = position;
    if (!dirty.isEmpty())
        update(dirty);
}

std::optional<QPointF> ColorWheel::positionForColor(const QColor& color) const
{
    if (!color.isValid())
        return std::nullopt;
    const QColor hsv = color.toHsv();
    // Greys have no hue (−1): they sit in the centre whatever the angle.
    const double hue = std::max(hsv.hsvHueF(), 0.0f);
    const double saturation = hsv.hsvSaturationF();
    const QRectF disc = discRect();
    const double r = disc.width() / 2;
    const double theta = 2 * std::numbers::pi * hue;
    // Counter-clockwise on screen, where y runs down.
    return QPointF(disc.center().x() + r * saturation * std::cos(theta),
        disc.center().y() - r * saturation * std::sin(theta));
}

std::optional<QColor> ColorWheel::colorAtPoint(const QPointF& point)
{
    const QRectF disc = discRect();
    const double r = disc.width() / 2;
    if (r <= 0)
        return std::nullopt;
    const double dx = point.x() - disc.center().x();
    const double dy = disc.center().y() - point.y();
    const double distance = std::hypot(dx, dy);
    // A colour of full saturation may land a hair outside the rim (colours keep 16 bits).
    if (distance > r + 0.05)
        return std::nullopt;
    double hue = std::atan2(dy, dx) / (2 * std::numbers::pi);
    if (hue < 0)
        hue += 1;
    // The disc's gradients paint exactly this hue, saturation and brightness (up to 8-bit rounding).
    const QColor picked = QColor::fromHsvF(static_cast<float>(std::min(hue, 1.0)),
        static_cast<float>(std::min(distance / r, 1.0)), static_cast<float>(m_value), 1.0f);
    moveMarker(point);
    return picked.toRgb();
}

void ColorWheel::renderDisc(double ratio)
{
    const QSizeF side = discRect().size();
    const QSize pixels(std::max(1, qRound(side.width() * ratio)), std::max(1, qRound(side.height() * ratio)));
    const QRgb background = palette().color(backgroundRole()).rgb();
    // Opaque over the widget's background: copying it needs no blending.
    m_disc = QImage(pixels, QImage::Format_RGB32);
    m_disc.fill(background);
    QPainter painter(&m_disc);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box(QPointF(0, 0), QSizeF(pixels));
    const QPointF centre = box.center();
    QConicalGradient hues(centre, 0);
    for (int i = 0; i <= 6; ++i)
        hues.setColorAt(i / 6.0, QColor::fromHsvF(static_cast<float>(i % 6) / 6.0f, 1, 1));
    QRadialGradient white(centre, box.width() / 2);
    white.setColorAt(0, Qt::white);
    white.setColorAt(1, QColor(255, 255, 255, 0));
    QPainterPath oval;
    oval.addEllipse(box);
    painter.fillPath(oval, hues);
    painter.fillPath(oval, white);
    if (m_value < 1)
        painter.fillPath(oval, QColor::fromRgbF(0, 0, 0, static_cast<float>(1 - m_value)));
    painter.end();
    m_disc.setDevicePixelRatio(ratio);
    m_discSize = pixels;
    m_discValue = m_value;
    m_discBackground = background;
}

const QImage& ColorWheel::disc(double ratio)
{
    const QSizeF side = discRect().size();
    const QSize pixels(std::max(1, qRound(side.width() * ratio)), std::max(1, qRound(side.height() * ratio)));
    if (m_disc.isNull() || pixels != m_discSize || m_value != m_discValue
        || palette().color(backgroundRole()).rgb() != m_discBackground)
        renderDisc(ratio);
    return m_disc;
}

void ColorWheel::paintBase(QPainter& painter, const QRect& area, const QImage& image)
{
    const double ratio = image.devicePixelRatio();
    const QPoint origin = discRect().topLeft().toPoint();
    const QRect discArea(origin, (QSizeF(image.size()) / ratio).toSize());
    // The disc image is opaque over its square; only a wider or taller widget has a margin to fill.
    if (!discArea.contains(area))
        painter.fillRect(area, palette().color(backgroundRole()));
    const QRect part = area & discArea;
    if (!part.isEmpty()) {
        painter.drawImage(QRectF(part), image,
            QRectF(QPointF(part.topLeft() - origin) * ratio, QSizeF(part.size()) * ratio));
    }
}

const QImage& ColorWheel::frame()
{
    const double ratio = devicePixelRatioF();
    const QImage& image = disc(ratio);
    const QSize pixels(std::max(1, qRound(width() * ratio)), std::max(1, qRound(height() * ratio)));
    const bool whole = m_frame.size() != pixels || m_frame.devicePixelRatio() != ratio
        || m_frameDiscKey != image.cacheKey();
    if (!whole && m_framePosition == m_currentPosition)
        return m_frame;
    if (whole) {
        // Opaque like the disc, so that a paint is a plain copy into the window.
        m_frame = QImage(pixels, QImage::Format_RGB32);
        m_frame.setDevicePixelRatio(ratio);
    }
    QPainter painter(&m_frame);
    // A marker move puts back what was under the old marker; the new place holds the plain disc then.
    if (whole)
        paintBase(painter, rect(), image);
    else if (m_framePosition)
        paintBase(painter, markerRect(*m_framePosition) & rect(), image);
    if (m_currentPosition)
        painter.drawImage(markerRect(*m_currentPosition).topLeft(), markerImage(ratio));
    painter.end();
    m_frameDiscKey = image.cacheKey();
    m_framePosition = m_currentPosition;
    return m_frame;
}

void ColorWheel::paint(QPainter& painter, const QRect& exposed)
{
    const QRect area = exposed.isEmpty() ? rect() : exposed & rect();
    if (area.isEmpty())
        return;
    // Only the exposed part is copied: a marker move exposes the small square around its old and new places.
    const QImage& picture = frame();
    const double ratio = picture.devicePixelRatio();
    painter.drawImage(QRectF(area), picture, QRectF(QPointF(area.topLeft()) * ratio, QSizeF(area.size()) * ratio));
}

const QImage& ColorWheel::markerImage(double ratio)
{
    if (!m_marker.isNull() && m_marker.devicePixelRatio() == ratio)
        return m_marker;
    // A crosshair that shows on light and dark parts alike, drawn once: a drag only moves it.
    const int side = markerSide;
    m_marker = QImage(QSize(side, side) * ratio, QImage::Format_ARGB32_Premultiplied);
    m_marker.setDevicePixelRatio(ratio);
    m_marker.fill(Qt::transparent);
    QPainter painter(&m_marker);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF p(side / 2.0, side / 2.0);
    for (const auto& [colour, width] : { std::pair { QColor(0, 0, 0, 160), 3.0 }, std::pair { QColor(Qt::white), 1.0 } }) {
        painter.setPen(QPen(colour, width));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(p, 5, 5);
        painter.drawLine(QPointF(p.x() - 10, p.y()), QPointF(p.x() - 5, p.y()));
        painter.drawLine(QPointF(p.x() + 5, p.y()), QPointF(p.x() + 10, p.y()));
        painter.drawLine(QPointF(p.x(), p.y() - 10), QPointF(p.x(), p.y() - 5));
        painter.drawLine(QPointF(p.x(), p.y() + 5), QPointF(p.x(), p.y() + 10));
    }
    return m_marker;
}

void ColorWheel::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    paint(painter, event->rect());
}

void ColorWheel::pick(const QPointF& point)
{
    if (const auto picked = colorAtPoint(point))
        emit colorPicked(*picked);
}

void ColorWheel::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    pick(event->position());
}

void ColorWheel::mouseMoveEvent(QMouseEvent* event)
{
    if (event->buttons() & Qt::LeftButton)
        pick(event->position());
}

void ColorWheel::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::PaletteChange)
        update();
    QWidget::changeEvent(event);
}
