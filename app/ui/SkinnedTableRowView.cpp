/*
 * Paints a row's rounded background and, while selected, an outline over it, and nudges buttons
 * added to the row to the right. The setters only store a value and ask for a repaint.
 */
#include "app/ui/SkinnedTableRowView.h"

#include <QAbstractButton>
#include <QChildEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QTimer>

SkinnedTableRowView::SkinnedTableRowView(QWidget* parent)
    : QWidget(parent)
{
}

void SkinnedTableRowView::setPreferedBackgroundColor(std::optional<QColor> color)
{
    m_preferedBackgroundColor = std::move(color);
    update();
}

void SkinnedTableRowView::setSelected(bool selected)
{
    if (m_selected == selected)
        return;
    m_selected = selected;
    update();
}

void SkinnedTableRowView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = rect();
    QPainterPath background;
    background.addRoundedRect(
        bounds.adjusted(backgroundInset, 0, -backgroundInset, 0), backgroundRadius, backgroundRadius);
    painter.fillPath(background, m_preferedBackgroundColor.value_or(palette().color(QPalette::Base)));

    if (m_selected) {
        QPainterPath selection;
        // The stroke is centred on its path: 12.5 is the inset of 10 plus half the line width of
        // 5, so the outline covers 10 to 15 and ends flush with the background.
        selection.addRoundedRect(bounds.adjusted(12.5, 2.5, -12.5, -2.5), selectionRadius, selectionRadius);
        painter.strokePath(selection, QPen(palette().color(QPalette::Highlight), selectionLineWidth));
    }
}

void SkinnedTableRowView::childEvent(QChildEvent* event)
{
    if (event->added()) {
        // The child is not fully made yet when it is added: move it once its constructor has run.
        QPointer<QObject> child(event->child());
        // Until its constructor has run, the cast would not see a button. The pointer turns null
        // if the child is deleted before the timer fires.
        QTimer::singleShot(0, this, [child] {
            if (auto* button = qobject_cast<QAbstractButton*>(child.data()))
                button->move(button->pos() + QPoint(buttonShift, 0));
        });
    }
    QWidget::childEvent(event);
}
