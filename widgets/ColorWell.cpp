/*
 * Draws a colour swatch on a push button; a click opens a modal picker, whose result goes through
 * setColor to be stored, repainted and signalled.
 */
#include "widgets/ColorWell.h"

#include <QColorDialog>
#include <QPainter>

ColorWell::ColorWell(const QColor& color, QWidget* parent)
    : QPushButton(parent)
    , m_color(color)
{
    connect(this, &QPushButton::clicked, this, &ColorWell::chooseColor);
}

void ColorWell::setColor(const QColor& color)
{
    // An unchanged colour emits nothing, so a slot that sets it back cannot loop.
    if (color == m_color)
        return;
    m_color = color;
    update();
    emit colorChanged(m_color);
}

void ColorWell::chooseColor()
{
    const QColor chosen = QColorDialog::getColor(m_color, this, QString(), QColorDialog::ShowAlphaChannel);
    // Cancelling gives an invalid colour, and the old one stays.
    if (chosen.isValid())
        setColor(chosen);
}

void ColorWell::paintEvent(QPaintEvent* event)
{
    QPushButton::paintEvent(event);
    QPainter painter(this);
    const QRect swatch = rect().adjusted(5, 5, -5, -5);
    painter.fillRect(swatch, m_color);
    painter.setPen(palette().color(QPalette::Mid));
    // A one-pixel outline extends one pixel past the rectangle's size, hence the shrinking.
    painter.drawRect(swatch.adjusted(0, 0, -1, -1));
}
