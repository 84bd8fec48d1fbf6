/*
 * Draws column titles turned a quarter left, so a section's width holds the line height and the
 * header's height holds the title's length. The cell height feeds both the size hint and the
 * painted area, and its setter fixes the widget's height from that hint.
 */
#include "widgets/VerticalTableHeaderView.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

VerticalTableHeaderView::VerticalTableHeaderView(QWidget* parent)
    : QHeaderView(Qt::Horizontal, parent)
{
    setSectionResizeMode(QHeaderView::Fixed);
    setSectionsClickable(true);
    setHighlightSections(false);
}

void VerticalTableHeaderView::setCellHeight(double height)
{
    m_cellHeight = height;
    // sizeHint reads m_cellHeight, so the assignment has to come first.
    setFixedHeight(sizeHint().height());
    updateGeometry();
    viewport()->update();
}

void VerticalTableHeaderView::setColor(std::optional<QColor> color)
{
    m_color = std::move(color);
    viewport()->update();
}

double VerticalTableHeaderView::titleLength(const QString& title) const
{
    return QFontMetricsF(font()).horizontalAdvance(title);
}

QSize VerticalTableHeaderView::sizeHint() const
{
    QSize size = QHeaderView::sizeHint();
    size.setHeight(static_cast<int>(std::ceil(m_cellHeight)) + 10);
    return size;
}

void VerticalTableHeaderView::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    if (!rect.isValid())
        return;
    painter->save();
    const QRectF area(rect.x(), rect.y(), rect.width() - 1, m_cellHeight + 10);
    const QColor textColor = palette().color(QPalette::WindowText);
    if (m_color) {
        painter->fillRect(area, textColor);
        // The half-pixel inset leaves the first fill visible as an outline.
        painter->fillRect(area.adjusted(0.5, 0.5, -0.5, -0.5), *m_color);
    }
    const QString title
        = model() ? model()->headerData(logicalIndex, orientation(), Qt::DisplayRole).toString() : QString();
    // Upwards from the bottom edge: the origin moves to the bottom left and the text turns a quarter left.
    painter->translate(rect.left(), rect.bottom());
    painter->rotate(-90);
    painter->setPen(textColor);
    painter->setFont(font());
    const QFontMetricsF metrics(font());
    // After the turn y runs rightwards, so this centres the text across the section: width 20,
    // ascent 12 and descent 4 give 14, with the text from 2 to 18.
    const double baseline = (rect.width() + metrics.ascent() - metrics.descent()) / 2.0;
    painter->drawText(QPointF(8, baseline), title);
    painter->restore();
}
