/*
 * Hands presses, moves and releases to optional callbacks ahead of the table's own handling, and
 * reports drags over the table. A flag raised by enter and move and lowered at the end ties the
 * closing null report to a drag that was inside.
 */
#include "widgets/QorlTableView.h"

#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMouseEvent>

QorlTableView::QorlTableView(QWidget* parent)
    : QTableWidget(parent)
{
}

void QorlTableView::mousePressEvent(QMouseEvent* event)
{
    if (onMouseDown)
        onMouseDown(event);
    if (event->modifiers().testFlag(Qt::MetaModifier))
        return;
    QTableWidget::mousePressEvent(event);
}

void QorlTableView::mouseMoveEvent(QMouseEvent* event)
{
    // With mouse tracking on, moves also arrive with no button down; those are not drags.
    if (onMouseDragged && event->buttons() != Qt::NoButton)
        onMouseDragged(event);
    QTableWidget::mouseMoveEvent(event);
}

void QorlTableView::mouseReleaseEvent(QMouseEvent* event)
{
    if (onMouseUp)
        onMouseUp(event);
    QTableWidget::mouseReleaseEvent(event);
}

void QorlTableView::dragEnterEvent(QDragEnterEvent* event)
{
    m_dragInside = true;
    QTableWidget::dragEnterEvent(event);
}

void QorlTableView::dragMoveEvent(QDragMoveEvent* event)
{
    m_dragInside = true;
    if (onDraggingUpdated)
        onDraggingUpdated(event);
    QTableWidget::dragMoveEvent(event);
}

void QorlTableView::dragLeaveEvent(QDragLeaveEvent* event)
{
    QTableWidget::dragLeaveEvent(event);
    draggingEnded();
}

void QorlTableView::dropEvent(QDropEvent* event)
{
    // The table takes the drop first, so the owner hears of the end afterwards.
    QTableWidget::dropEvent(event);
    draggingEnded();
}

void QorlTableView::draggingEnded()
{
    if (!m_dragInside)
        return;
    // Lowered before the callback, so a nested end reports nothing more.
    m_dragInside = false;
    if (onDraggingUpdated)
        onDraggingUpdated(nullptr);
}
