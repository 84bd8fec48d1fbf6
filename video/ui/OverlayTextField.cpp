/*
 * Paints a text label with its own rounded background and optional shield in place of QLabel's
 * painting, while QLabel still holds the text and the font. The padding follows from the font's
 * height, and sizeHint and paintEvent both build on it, so a change to the spacing in one has to
 * be matched in the other.
 */
#include "video/ui/OverlayTextField.h"

#include <QGraphicsDropShadowEffect>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

OverlayTextField::OverlayTextField(QWidget* parent)
    : QLabel(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setWordWrap(false);
    auto* shadow = new QGraphicsDropShadowEffect(this);
    shadow->setBlurRadius(6);
    shadow->setOffset(0, 1);
    shadow->setColor(QColor(0, 0, 0, 160));
    setGraphicsEffect(shadow);
}

void OverlayTextField::setColors(const QColor& text, const QColor& background)
{
    m_text = text;
    m_background = background;
    update();
}

void OverlayTextField::setShowsIcon(bool shows)
{
    m_showsIcon = shows;
    updateGeometry();
    update();
}

void OverlayTextField::setTextSize(double size)
{
    QFont face = font();
    // QFont takes pixel sizes above zero only, so 0.3, which rounds to 0, becomes 1.
    face.setPixelSize(std::max(1, int(std::lround(size))));
    setFont(face);
    updateGeometry();
}

int OverlayTextField::padding() const
{
    // A font height of 20 gives 5; one of 12 would give 3 and is raised to 4.
    return std::max(4, fontMetrics().height() / 4);
}

QSize OverlayTextField::sizeHint() const
{
    const QFontMetrics metrics = fontMetrics();
    // With a font height of 20 the shield adds 25 to the width: 20 for its square and 5 for the
    // gap.
    const int icon = m_showsIcon ? metrics.height() + padding() : 0;
    return QSize(metrics.horizontalAdvance(text()) + icon + 2 * padding(), metrics.height() + padding());
}

void OverlayTextField::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const double radius = std::min(bounds.height() / 4, 6.0);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_background);
    painter.drawRoundedRect(bounds, radius, radius);

    const int pad = padding();
    const QFontMetrics metrics = fontMetrics();
    double x = pad;
    if (m_showsIcon) {
        // A shield with an exclamation mark.
        const double side = metrics.height() * 0.8;
        const QRectF box(x, (height() - side) / 2, side * 0.85, side);
        QPainterPath shield;
        shield.moveTo(box.center().x(), box.top());
        shield.lineTo(box.right(), box.top() + box.height() * 0.18);
        shield.quadTo(box.right(), box.bottom() - box.height() * 0.25, box.center().x(), box.bottom());
        shield.quadTo(box.left(), box.bottom() - box.height() * 0.25, box.left(), box.top() + box.height() * 0.18);
        shield.closeSubpath();
        painter.setBrush(m_text);
        painter.drawPath(shield);
        // The exclamation mark is painted over the shield in the background colour, so it looks
        // cut out.
        painter.setBrush(m_background);
        const double w = box.width() * 0.14;
        painter.drawRect(QRectF(box.center().x() - w / 2, box.top() + box.height() * 0.22, w, box.height() * 0.4));
        painter.drawEllipse(QPointF(box.center().x(), box.top() + box.height() * 0.76), w * 0.7, w * 0.7);
        // At a font height of 20 the text starts at 5 + 20 + 2.5 = 27.5, which leaves 7.5 of the
        // hinted width to its right.
        x += metrics.height() + pad / 2.0;
    }
    painter.setPen(m_text);
    painter.setFont(font());
    painter.drawText(QRectF(x, 0, width() - x, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
}
