/*
 * Paints table cells and a label badge by hand on top of Qt's delegate and label classes. Both
 * delegates read what they draw from the model index by role at paint time and keep no cell state
 * of their own. PaddedTextDelegate's public fields set its look, and sizeHint and paint both apply
 * its padding, so the two must change together. paintItemWithoutText serves delegates that leave
 * the rest of the row to the style.
 */
#include "widgets/CustomCells.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>

QSize PaddedTextDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QSize base = QStyledItemDelegate::sizeHint(option, index);
    // Padding counts on both sides: the default 5.0 adds 10 to the width and 10 to the height.
    const int grow = static_cast<int>(2 * padding);
    return { base.width() + grow, base.height() + grow };
}

void PaddedTextDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, rounded);
    const QVariant background = index.data(Qt::BackgroundRole);
    if (background.canConvert<QColor>()) {
        QColor fill = background.value<QColor>();
        // Replaces the alpha the model's colour came with; the two are not multiplied.
        fill.setAlphaF(float(backgroundAlpha));
        if (rounded) {
            QPainterPath path;
            path.addRoundedRect(QRectF(option.rect), 3, 3);
            painter->fillPath(path, fill);
        } else {
            painter->fillRect(option.rect, fill);
        }
    }
    QRectF inner = QRectF(option.rect).adjusted(padding, padding, -padding, -padding);
    const QIcon icon = index.data(Qt::DecorationRole).value<QIcon>();
    if (!icon.isNull()) {
        // The icon's square, half again as large, centred on the square at the start of the text.
        const double side = inner.height();
        // With padding 5, a cell 30 high gives a side of 20: the icon's square is 30 wide and
        // starts 5 left of and 5 above the inner rectangle.
        const QRectF square(inner.left() - side / 4, inner.top() - side / 4, side * 1.5, side * 1.5);
        icon.paint(painter, square.toRect());
        inner.setLeft(inner.left() + side);
    }
    const QString text = index.data(Qt::DisplayRole).toString();
    painter->setFont(option.font);
    // Drawn before the text, so that the text lies over its shadow.
    if (shadow) {
        painter->setPen(QColor(0, 0, 0, 128));
        painter->drawText(inner.translated(0, 2), Qt::AlignVCenter | Qt::AlignLeft, text);
    }
    const QVariant foreground = index.data(Qt::ForegroundRole);
    painter->setPen(
        foreground.canConvert<QColor>() ? foreground.value<QColor>() : option.palette.color(QPalette::Text));
    painter->drawText(inner, Qt::AlignVCenter | Qt::AlignLeft, text);
    painter->restore();
}

void ColorSwatchDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QVariant value = index.data(Qt::DisplayRole);
    // Asks for the exact type: a string holding a colour name would pass canConvert, but draws
    // nothing here.
    if (value.typeId() != QMetaType::QColor)
        return;
    painter->fillRect(QRectF(option.rect).adjusted(2, 2, -2, -2), value.value<QColor>());
}

void LabelBadge::paintEvent(QPaintEvent* event)
{
    {
        // This painter must end with its block: QLabel opens its own on the same widget, and only
        // one may be active at a time.
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor fill = badgeBackgroundColor;
        fill.setAlphaF(0.6f);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 10, 10);
        painter.fillPath(path, fill);
    }
    QLabel::paintEvent(event);
}

QRect paintItemWithoutText(QPainter* painter, QStyleOptionViewItem item)
{
    // `item` is a copy, so the caller's option keeps its text.
    item.text.clear();
    const QWidget* widget = item.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &item, painter, widget);
    return style->subElementRect(QStyle::SE_ItemViewItemText, &item, widget);
}
