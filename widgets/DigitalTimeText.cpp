/*
 * Measures and draws text one character at a time, giving all digits one shared cell width. draw
 * takes its total from width, and both step by cellOf, so the measured width and the drawn advance
 * agree; a change to the cell rule belongs there.
 */
#include "widgets/DigitalTimeText.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>

namespace DigitalTimeText {

namespace {

qreal digitCell(const QFontMetricsF& metrics)
{
    qreal widest = 0;
    for (QChar digit = QLatin1Char('0'); digit <= QLatin1Char('9'); digit = QChar(digit.unicode() + 1))
        widest = std::max(widest, metrics.horizontalAdvance(digit));
    return widest;
}

qreal cellOf(const QFontMetricsF& metrics, qreal digits, QChar character)
{
    return character.isDigit() ? digits : metrics.horizontalAdvance(character);
}

} // namespace

qreal width(const QFont& font, const QString& text)
{
    const QFontMetricsF metrics(font);
    const qreal digits = digitCell(metrics);
    qreal total = 0;
    for (QChar character : text)
        total += cellOf(metrics, digits, character);
    return total;
}

void draw(QPainter& painter, const QRectF& box, Qt::Alignment alignment, const QString& text)
{
    const QFontMetricsF metrics(painter.font());
    const qreal digits = digitCell(metrics);
    const qreal total = width(painter.font(), text);
    // Left, and top below, are what remains when the alignment names no other side.
    qreal x = box.left();
    if (alignment & Qt::AlignRight)
        x = box.right() - total;
    else if (alignment & Qt::AlignHCenter)
        x = box.center().x() - total / 2;
    // Text is drawn from its baseline, not its top: centred down on 50, an ascent of 20 and a
    // descent of 6 put it at 57.
    qreal baseline = box.top() + metrics.ascent();
    if (alignment & Qt::AlignBottom)
        baseline = box.bottom() - metrics.descent();
    else if (alignment & Qt::AlignVCenter)
        baseline = box.center().y() + (metrics.ascent() - metrics.descent()) / 2;
    for (QChar character : text) {
        const qreal cell = cellOf(metrics, digits, character);
        if (character.isDigit()) {
            // Centred by its ink: a seven-segment "1" sits at the right of its advance.
            const QRectF ink = metrics.tightBoundingRect(QString(character));
            // Taking off ink.left() cancels the glyph's own offset: in a cell 10 wide, ink 2 wide
            // that starts at 7 is drawn from x - 3 and so covers 4 to 6.
            painter.drawText(QPointF(x + (cell - ink.width()) / 2 - ink.left(), baseline), QString(character));
        } else {
            painter.drawText(QPointF(x, baseline), QString(character));
        }
        x += cell;
    }
}

} // namespace DigitalTimeText
