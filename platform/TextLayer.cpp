/*
 * Draws a string into the layer's box, turning the y-up space over for the glyphs.
 */
#include "platform/TextLayer.h"

#include <QPainter>

#include <algorithm>

QFont TextLayer::drawnFont() const
{
    QFont drawn = font;
    // Pixel sizes are whole and positive: 0.3 rounds to 0 and becomes 1.
    drawn.setPixelSize(std::max(1, qRound(fontSize)));
    return drawn;
}

void TextLayer::paintContent(QPainter& painter, double) const
{
    if (string.isEmpty() || !foregroundColor.isValid() || fontSize <= 0)
        return;
    const QRectF box = bounds();
    painter.save();
    // Glyphs are drawn y-down: mirror the box onto itself.
    painter.translate(0, box.top() + box.bottom());
    // Together they map y to top + bottom - y: in a box from 10 to 30, 10 lands on 30.
    painter.scale(1, -1);
    painter.setFont(drawnFont());
    painter.setPen(foregroundColor);
    int flags = static_cast<int>(alignment) | static_cast<int>(verticalAlignment());
    if (wrapped)
        flags |= Qt::TextWordWrap;
    painter.drawText(box, flags, string);
    painter.restore();
}
