#pragma once

#include <QColor>
#include <QLabel>
#include <QStyledItemDelegate>

// A table cell whose text keeps `padding` from every edge over its background colour (Qt::BackgroundRole) at
// `backgroundAlpha`, optionally with rounded corners, a drop shadow under the text and its icon
// (Qt::DecorationRole) before the text. Main thread.
class PaddedTextDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    double padding = 5.0;
    double backgroundAlpha = 0.3;
    bool rounded = false;
    bool shadow = false;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

// A table cell showing the colour it holds (Qt::DisplayRole) as a swatch 2 points inside its edges; a selected line
// does not tint it. A value that is no colour shows nothing.
class ColorSwatchDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

// Draws an item view row as the style does (background, selection, focus, icon) but without its text, for a
// delegate that draws its own text; `item` is already filled by the delegate's initStyleOption. Returns where the
// style would have put the text.
QRect paintItemWithoutText(QPainter* painter, QStyleOptionViewItem item);

// A label on a rounded badge of its colour at 60 % opacity.
class LabelBadge : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;

    QColor badgeBackgroundColor = Qt::black;

protected:
    void paintEvent(QPaintEvent* event) override;
};
