#pragma once

#include <QTableWidget>

#include <functional>

class QDragMoveEvent;
class QMouseEvent;

// A table whose owner watches its mouse and its drags. Each mouse callback runs before the table's own handling; a
// Control-click (Meta) reaches only `onMouseDown`, so it leaves the selection alone. `onDraggingUpdated` gets every
// move of a drag over the table, then null exactly once when that drag leaves or is dropped. Main thread.
class QorlTableView : public QTableWidget {
    Q_OBJECT
public:
    explicit QorlTableView(QWidget* parent = nullptr);

    std::function<void(QMouseEvent* event)> onMouseDown;
    std::function<void(QMouseEvent* event)> onMouseDragged;
    std::function<void(QMouseEvent* event)> onMouseUp;
    std::function<void(QDragMoveEvent* event)> onDraggingUpdated;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void draggingEnded();

    bool m_dragInside = false;
};
