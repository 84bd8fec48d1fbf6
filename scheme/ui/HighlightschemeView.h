#pragma once

#include "drawing/BoundingBox.h"
#include "scheme/HighlightTrigger.h"
#include "scheme/HighlightschemeDocument.h"

#include <QPointF>
#include <QPointer>
#include <QRegion>
#include <QSizeF>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

class HighlightButton;
class HighlightButtonPushState;
class Highlightscheme;
class HighlightschemeAutomationLineProtocol;
class QAction;
class QMenu;
class QMimeData;
class QPainter;

// The scheme editor's canvas: draws the buttons of its document's board in stacking order with the handles of the
// selection, the rubber band, snap guides and the automation lines (triggers and push states), and edits the
// board with the mouse and the keyboard: selecting, moving and resizing with snapping, Option-drag copies,
// dragging triggers out of a button, picking and deleting lines, nudging and deleting buttons.
//
// Contract (main thread only):
// - The canvas keeps no board: every operation takes the board of its document at that moment; without a document
//   it does nothing.
// - The lists of handles and automation lines are those of the last paint; presses test what was drawn.
// - refresh() defers to the event loop, so requests made while an event is handled run after it, in order.
// - Modifiers: Command is Ctrl, Option is Alt, Control is Meta.
class HighlightschemeView : public QWidget {
    Q_OBJECT
public:
    // One automation line as drawn: end points, centre and the trigger or push state it stands for.
    struct AutomationLine {
        QPointF startPoint;
        QPointF endPoint;
        QPointF centerPoint;
        std::shared_ptr<HighlightschemeAutomationLineProtocol> element;
    };
    // A trigger being dragged out of the single selected button.
    struct DragTrigger {
        HighlightTriggerType type;
        HighlightTriggerActionType action;
        QPointF mousePosition;
    };

    explicit HighlightschemeView(QWidget* parent = nullptr);
    ~HighlightschemeView() override;

    HighlightschemeDocument* document() const { return m_document.data(); }
    void setDocument(HighlightschemeDocument* document);
    std::shared_ptr<Highlightscheme> highlightscheme() const;

    bool showAllAutomations() const { return m_showAllAutomations; }
    void setShowAllAutomations(bool on) { m_showAllAutomations = on; }
    bool snap() const { return m_snap; }
    void setSnap(bool on) { m_snap = on; }
    double snapPrecission() const { return m_snapPrecission; }
    double snapGridSize() const { return m_snapGridSize; }
    const std::vector<double>& snapLinesX() const { return m_snapLinesX; }
    const std::vector<double>& snapLinesY() const { return m_snapLinesY; }
    const std::vector<BoundingBox>& boundingBoxes() const { return m_boundingBoxes; }
    const std::vector<AutomationLine>& automationLines() const { return m_automationLines; }
    const std::optional<AutomationLine>& selectedAutomationLine() const { return m_selectedAutomationLine; }
    const std::optional<DragTrigger>& dragTrigger() const { return m_dragTrigger; }

    // Later: clears the colour panel's callback, updates the frame size when asked, repaints.
    void refresh(bool updateFrameSize);
    // The board's change counter moved: repaints later, except inside a drag step, which repaints what it moved.
    void highlightschemeDidChange();
    // Grows the canvas to its buttons plus 5 points and to its viewport; never shrinks it.
    void updateFrameSize();
    void postUpdateInspectors();

    // One drag step's movement of the selection, with snapping; both return `to` unchanged.
    QPointF moveSelectedButtons(const QPointF& from, const QPointF& to);
    QPointF resizeSelectedButtons(
        BoundingBoxAnchor anchor, bool keepAspectRatio, const QPointF& from, const QPointF& to);

    // Deletes the selected buttons (one "remove button" step each) and the picked line.
    void removeSelection();

    // --- context menu and arrangement (HighlightschemeViewMenu.cpp)
    // Builds the context menu for a click at `point`: with nothing selected the button there becomes the
    // selection; with still none there is no menu and the last one is kept. The resize entry offers the size of
    // the button under the point, selected or not.
    QMenu* menuForPoint(const QPointF& point);
    QMenu* requestedMenu() const;
    // Stacking order of the selection: to the front (end of the list), one forward, one back, to the back.
    void moveButtonTop();
    void moveButtonUp();
    void moveButtonDown();
    void moveButtonBottom();
    void alignHorizontal();
    void alignVertical();
    void seperateHorizontal();
    void seperateVertical();
    void resizeAllButtons(const QSizeF& size);
    void exclusiveActiveTriggers();
    void duplicateSelectedButtons();

    // --- companion device outline (HighlightschemeViewMenu.cpp)
    // The screen of the chosen device, its height less 25 points for the app's bar; drawn dashed from (0, 0).
    const std::optional<QSizeF>& iDeviceBounds() const { return m_iDeviceBounds; }
    // A layout item of the device menu (HighlightschemeDeviceMenu) was chosen; `item` shows whether it was ticked
    // before. Choosing the ticked layout again removes the outline and the stored choice.
    void setDeviceBounds(QAction* item);
    // Outlines the layout kept in the settings and ticks it in the window's device menu.
    void restoreDeviceBounds();

    // --- drops (HighlightschemeViewDrop.cpp)
    // Whether a drop of `mime` at `point` would be taken.
    bool canDrop(const QMimeData& mime, const QPointF& point);
    // An image file becomes a new Visual button there; state rows are copied onto the button there.
    bool performDrop(const QMimeData& mime, const QPointF& point);

    // The arrow of a trigger line: a dot at `from`, a 2-point line and a filled head at `to`. `smoothLine` off
    // draws the line without antialiasing, for boards that show many lines at once.
    static void drawArrow(
        QPainter& painter, const QColor& color, const QPointF& from, const QPointF& to, bool smoothLine = true);
    // Above this many lines in one paint, their shafts are drawn without antialiasing.
    static constexpr std::size_t smoothLineLimit = 40;
    // Where automation lines meet a button: edge middles and top and bottom centres, turned with the button.
    enum class ButtonPoint { leftMiddle, rightMiddle, topCenter, bottomCenter };
    static QPointF buttonPoint(const HighlightButton& button, ButtonPoint which);
    // The axis-aligned box of the button's turned rectangle.
    static QRectF buttonBox(const HighlightButton& button);
    // Whether the line from `start` to `end` passes within 5 points of `point`.
    static bool lineHit(const QPointF& start, const QPointF& end, const QPointF& point);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

    virtual void drawButton(HighlightButton& button, QPainter& painter, bool linked);
    virtual void drawSelectionHandles(HighlightButton& button, QPainter& painter);
    virtual void drawSelectionBox(QPainter& painter);

private:
    void press(const QPointF& point, Qt::KeyboardModifiers modifiers, int clickCount);
    void drag(const QPointF& point, Qt::KeyboardModifiers modifiers);
    void release(const QPointF& point, Qt::KeyboardModifiers modifiers);
    void dragTriggerStep(Highlightscheme& scheme, const QPointF& point, Qt::KeyboardModifiers modifiers);
    // What the selection covers when painted: the buttons, the lines that end on them and the guides.
    QRegion movingRegion(Highlightscheme& scheme);
    void rubberBandStep(Highlightscheme& scheme, const QPointF& point, Qt::KeyboardModifiers modifiers);
    void drawAutomationLines(Highlightscheme& scheme, QPainter& painter);
    void drawTriggerLine(Highlightscheme& scheme, const std::shared_ptr<HighlightTrigger>& trigger, QPainter& painter,
        std::optional<QPointF> mouse);
    void drawPushStateLine(const std::shared_ptr<HighlightButtonPushState>& state, QPainter& painter);
    void drawLine(const std::shared_ptr<HighlightschemeAutomationLineProtocol>& element, const QPointF& start,
        const QPointF& end, const QColor& color, QPainter& painter);
    // After an arrangement command: the inspectors and the canvas show the new state.
    void arranged();
    bool dropImageFile(Highlightscheme& scheme, const QString& path, const QPointF& point);
    bool dropStates(Highlightscheme& scheme, const QMimeData& mime, const QPointF& point);

    QPointer<HighlightschemeDocument> m_document;
    std::vector<AutomationLine> m_automationLines;
    std::optional<AutomationLine> m_selectedAutomationLine;
    bool m_showAllAutomations = false;
    bool m_snap = true;
    std::vector<BoundingBox> m_boundingBoxes;
    std::optional<QPointF> m_mouseDragStartPoint;
    bool m_madeCopy = false;
    std::optional<DragTrigger> m_dragTrigger;
    double m_snapPrecission = 1.0;
    double m_snapGridSize = 10.0;
    std::vector<double> m_snapLinesX;
    std::vector<double> m_snapLinesY;
    std::optional<BoundingBoxAnchor> m_mouseDragResizeFrom;
    std::optional<QPointF> m_selectionBoxStart;
    std::optional<QPointF> m_selectionBoxEnd;
    std::vector<std::shared_ptr<HighlightButton>> m_deselectButtons;
    bool m_shouldUpdateInspectors = false;
    bool m_editName = false;
    bool m_smoothLines = true;
    bool m_applyingDragStep = false;
    QPointer<QMenu> m_requestedMenu;
    std::optional<QSizeF> m_iDeviceBounds;
};
