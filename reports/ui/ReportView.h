#pragma once

#include "drawing/BoundingBox.h"

#include <QColor>
#include <QImage>
#include <QPixmap>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QRegion>
#include <QStringList>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

class ChartView;
class QAction;
class QMenu;
class Report;
class ReportItem;
class ReportSnapTargets;

// The item canvas of the report designer, y down, one report unit per pixel: the report's items in stacking
// order, the frames and 6 x 6 handles of the selected ones, the rubber band, the dashed guides of a snapped drag
// and the outline of a device screen. The mouse selects, moves, resizes and (with Alt) duplicates items; moves and
// resizes snap to the unselected items while `snap` is on. The right button (or a Meta-click) opens the context
// menu of the selection; picture files dropped on the canvas become image items. Every release commits each selected
// frame as one undoable "change rect" and posts "updateReportInspectors". The canvas edits the report directly and
// keeps no copy of its items. Main thread only.
class ReportView : public QWidget {
    Q_OBJECT
public:
    // Capture distance of snapping and the spacing that the spacing snap keeps, in points.
    static constexpr double snapPrecission = 1.0;
    static constexpr double snapGridSize = 10.0;
    // The side of a resize handle.
    static constexpr double handleSide = 6.0;

    explicit ReportView(QWidget* parent = nullptr);
    ~ReportView() override;

    const std::shared_ptr<Report>& report() const { return m_report; }
    void setReport(std::shared_ptr<Report> report);

    bool snap() const { return m_snap; }
    void setSnap(bool snap) { m_snap = snap; }
    const std::optional<QSizeF>& deviceBounds() const { return m_deviceBounds; }
    void setDeviceBounds(std::optional<QSizeF> bounds);

    // The handles of the last drawing, in drawing order.
    const std::vector<BoundingBox>& boundingBoxes() const { return m_boundingBoxes; }
    const std::vector<double>& snapLinesX() const { return m_snapLinesX; }
    const std::vector<double>& snapLinesY() const { return m_snapLinesY; }

    // Grows the canvas to its superview and 5 past the right-most and lowest item; never shrinks it.
    void fitToItems();
    // The hidden host of the chart views, made on first use.
    ChartView* chartHostView();
    // Posts "updateReportInspectors" with the report.
    void postInspectorUpdate();
    // Redraws.
    void refreshCanvas();

    // Move the selected items by the pointer's movement from `from` to `to`, snapped while `snap` is on; both
    // answer `to`, the start of the next step.
    QPointF moveSelection(QPointF from, QPointF to);
    QPointF resizeSelection(BoundingBoxAnchor anchor, bool keepRatio, QPointF from, QPointF to);

    // Where the selection is drawn: its turned boxes with their handles.
    QRectF selectionArea() const;
    // What a drag step changed: the selection where it was and where it is now, and the guides that came or went.
    QRegion changedArea(const QRectF& selectionBefore, const std::vector<double>& linesXBefore,
        const std::vector<double>& linesYBefore) const;

    // The smallest axis-aligned rectangle around the item's frame turned about its centre.
    static QRectF rotatedBoundingBox(const ReportItem& item, QPointF offset = {});

    // --- the context menu and the commands on the selection (ReportViewCommands.cpp). Each command acts on the
    // selected items in stack order, is one named undo step and does nothing without a selection.
    // Builds the context menu for the point into requestedMenu, first selecting the topmost item there when nothing
    // is selected; null (and no menu kept) without a superview or a selection.
    QMenu* menuForPoint(QPointF point);
    QMenu* requestedMenu() const;
    // The stacking order ("change stack order").
    void moveItemTop();
    void moveItemUp();
    void moveItemDown();
    void moveItemBottom();
    // Remembers the one selected item as the source of blocks; none or several selected forget it.
    void copyBlocks();
    // The source's blocks into the other selected items ("Copy VP Blocks").
    void pasteBlocks();
    // Vertical: the horizontal centres meet on their mean ("align vertical"); horizontal: the vertical ones.
    void alignVertical();
    void alignHorizontal();
    // Sorted by y then x (vertical) or x then y, the first stays and each next one starts 10 points below (right
    // of) the one before ("seperate vertical", "seperate horizontal").
    void seperateVertical();
    void seperateHorizontal();
    // Every selected item gets the size ("change size").
    void resizeAllItems(const QSizeF& size);
    // A layout of View ▸ Device Bounds was chosen: its outline is shown, or hidden when it was the ticked one.
    void setDeviceBoundsFrom(QAction* item);

    // --- drops (ReportViewDrop.cpp)
    // The first file of a drop at `point`: a readable picture becomes an image item there, 200 points on its longer
    // side at most (one "add item" step); anything else adds nothing and the message says why. False when nothing
    // was added.
    bool dropFiles(const QStringList& paths, QPointF point);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    // Delete and Backspace remove the selection, the arrows nudge it by one point.
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    // Picture files only.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void drawSelection(QPainter& painter, const ReportItem& item);
    // The item's handles, for the mouse until the next drawing.
    void keepHandles(const ReportItem& item);
    // Where the item's selection frame and handles are drawn.
    static QRectF selectionBounds(const ReportItem& item);
    void drawSelectionBox(QPainter& painter) const;
    // The guides that cross the part.
    void drawGuides(QPainter& painter, const QRect& part) const;
    // A whole guide of the length, dashed, in a stripe 3 pixels across with the line down its middle; kept while
    // its length and colour stay.
    const QImage& guideDashes(Qt::Orientation orientation, int length) const;
    // The device outline and the items; with `selected` only the selected (true) or the other (false) ones.
    void drawPage(QPainter& painter, const QRectF& dirty, const QRegion& region, std::optional<bool> selected);
    void drawItems(QPainter& painter, const QRectF& dirty, const QRegion& region, std::optional<bool> selected);
    void drawItem(QPainter& painter, const std::shared_ptr<ReportItem>& item);
    // What drawing the item may touch.
    static QRect drawnArea(const ReportItem& item);
    void hover(QPointF position);
    // The search marking brought up to date; the items, bottom first.
    const std::vector<std::shared_ptr<ReportItem>>& markedItems();
    // The mouse handlers (ReportViewMouse.cpp).
    void pressed(QPointF position, Qt::KeyboardModifiers modifiers, bool doubleClick);
    void dragged(QPointF position, Qt::KeyboardModifiers modifiers);
    void released(QPointF position, Qt::MouseButton button, Qt::KeyboardModifiers modifiers = {});
    // Pops the context menu for the point up there, when there is one.
    void popUpMenu(QPointF point);
    // After a command that changed the selection's order or frames: the inspectors and the canvas follow.
    void arranged();
    void duplicateSelection();
    // The unselected items' edges for snapping the selection, sorted once for the press (ReportViewSnapping.cpp).
    const ReportSnapTargets& snapTargets(const std::vector<std::shared_ptr<ReportItem>>& selected);

    std::shared_ptr<Report> m_report;
    int m_changeObserver = 0;
    bool m_snap = true;
    std::optional<QSizeF> m_deviceBounds;
    std::vector<BoundingBox> m_boundingBoxes;
    std::vector<double> m_snapLinesX;
    std::vector<double> m_snapLinesY;
    std::optional<BoundingBoxAnchor> m_mouseDragResizeFrom;
    std::optional<QPointF> m_selectionBoxStart;
    std::optional<QPointF> m_selectionBoxEnd;
    std::vector<std::shared_ptr<ReportItem>> m_deselectItems;
    std::optional<QPointF> m_mouseDragStartPoint;
    bool m_madeCopy = false;
    bool m_pressed = false;
    ChartView* m_chartHost = nullptr;
    QPointer<QMenu> m_requestedMenu;
    // The unselected items as a move or resize found them; dropped at the release and at any other change.
    QPixmap m_dragPicture;
    // Dropped with the drag picture: the other items may have changed.
    std::unique_ptr<ReportSnapTargets> m_snapTargets;
    struct GuideDashes {
        QImage image;
        QColor color;
    };
    // Across, then down.
    mutable GuideDashes m_guideDashes[2];
};
