#pragma once

#include <QFont>
#include <QRectF>
#include <QString>

class QPainter;

// Times in a digital face laid out as a clock shows them: every digit in a cell as wide as the widest digit, its
// glyph centred in the cell, so that a narrow "1" leaves no gap and the text does not shift as the digits
// change. Separators (":", ".", "-") keep their own width.
namespace DigitalTimeText {

// The width `text` takes in `font`.
qreal width(const QFont& font, const QString& text);
// Draws `text` with the painter's font and pen, placed in `box` by `alignment` (left, right or centred across,
// top, bottom or centred down).
void draw(QPainter& painter, const QRectF& box, Qt::Alignment alignment, const QString& text);

} // namespace DigitalTimeText
