/*
 * Sends mouse clicks to the table's viewport and calls its drag handlers directly, then checks the
 * callbacks and the selection. Both tests start from fillQorlTable, which supplies three
 * selectable rows. A drag runs as enter, moves, an optional drop and a leave, and the callback
 * receives an event for a move and null for the end.
 */
#include "widgets/QorlTableView.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QTableWidgetItem>

#include <vector>

namespace {

void fillQorlTable(QorlTableView& table)
{
    table.setColumnCount(1);
    table.setRowCount(3);
    for (int row = 0; row < 3; ++row)
        table.setItem(row, 0, new QTableWidgetItem(QStringLiteral("row %1").arg(row)));
    table.setSelectionBehavior(QAbstractItemView::SelectRows);
    table.resize(200, 200);
}

void clickQorlRow(QorlTableView& table, int row, Qt::KeyboardModifiers modifiers)
{
    // visualRect answers in viewport coordinates, and an item view takes its mouse input through
    // the viewport, so both the point and the event belong there and not to the table itself.
    const QPointF point = table.visualRect(table.model()->index(row, 0)).center();
    for (const auto type : { QEvent::MouseButtonPress, QEvent::MouseButtonRelease }) {
        // The last button argument is the state after the event: left is held after the press and
        // nothing is held after the release.
        QMouseEvent event(type, point, table.viewport()->mapToGlobal(point), Qt::LeftButton,
            type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, modifiers);
        QApplication::sendEvent(table.viewport(), &event);
    }
}

// The drag handlers called as the drag machinery calls them (a synthetic drag event sent to a widget is dropped
// without a running drag).
struct DraggedQorlTable : QorlTableView {
    using QorlTableView::dragEnterEvent;
    using QorlTableView::dragLeaveEvent;
    using QorlTableView::dragMoveEvent;
    using QorlTableView::dropEvent;
};

} // namespace

TEST(QorlTableView, aControlClickReachesOnlyTheCallbackAndKeepsTheSelection)
{
    QorlTableView table;
    fillQorlTable(table);
    int downs = 0;
    int ups = 0;
    table.onMouseDown = [&](QMouseEvent*) { ++downs; };
    table.onMouseUp = [&](QMouseEvent*) { ++ups; };

    clickQorlRow(table, 0, Qt::NoModifier);
    EXPECT_EQ(table.currentRow(), 0);
    // On macOS Qt reports the Control key as MetaModifier; ControlModifier would stand for Command
    // there.
    clickQorlRow(table, 2, Qt::MetaModifier);
    EXPECT_EQ(downs, 2);
    EXPECT_EQ(ups, 2);
    ASSERT_EQ(table.selectionModel()->selectedRows().size(), 1);
    EXPECT_EQ(table.selectionModel()->selectedRows().front().row(), 0);
    // The same row without the modifier does take the selection, which shows that the click before
    // it was held back and had not simply missed the row.
    clickQorlRow(table, 2, Qt::NoModifier);
    EXPECT_EQ(table.selectionModel()->selectedRows().front().row(), 2);
}

TEST(QorlTableView, aDragReportsItsMovesThenItsEndOnceWithNothing)
{
    QMimeData data;
    data.setText(QStringLiteral("x"));
    const QPoint at(20, 20);
    for (const bool dropped : { true, false }) {
        DraggedQorlTable table;
        fillQorlTable(table);
        std::vector<bool> reports;
        table.onDraggingUpdated = [&](QDragMoveEvent* event) { reports.push_back(event != nullptr); };
        QDragEnterEvent enter(at, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        table.dragEnterEvent(&enter);
        for (int move = 0; move < 2; ++move) {
            QDragMoveEvent event(at, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
            table.dragMoveEvent(&event);
        }
        if (dropped) {
            QDropEvent drop(QPointF(at), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
            table.dropEvent(&drop);
        }
        QDragLeaveEvent leave;
        // The leave is sent after a drop as well. Either way the list must end in a single false,
        // so a drop that has already reported the end leaves nothing for the leave to report.
        table.dragLeaveEvent(&leave);
        EXPECT_EQ(reports, (std::vector<bool> { true, true, false })) << (dropped ? "dropped" : "left");
    }
}
