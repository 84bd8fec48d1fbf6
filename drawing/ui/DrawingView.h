#pragma once

#include "drawing/BoundingBox.h"

#include <QBasicTimer>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QSizeF>
#include <QVariantList>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

class DrawingObject;
class DrawingObjectShapeFillStrokeOvalRect;
class DrawingObjectSpotlight;
class DrawingObjectText;
class DrawingToolTextEditorWindowController;
class DrawingTool;
class DrawingToolHighlight;
class DrawingToolMainToolbar;
class ColorPickerView;
class DrawingToolSubToolbar;
class DrawingToolObjectTracking;
class DrawingViewHost;
class SubVideoHighlight;
class QKeyEvent;
class QMouseEvent;

// The transparent overlay over a sub-video window's picture. It owns the window's drawing tool, keeps the tool's
// canvas on the picture (the layout's picture fitted into the composed one, fitted into the player view), and
// turns the mouse into drawing work: a press creates with the toolbar's tool, selects the drawing under it or
// grabs one of its handles, a drag draws, moves or reshapes at the current time, a release finishes. Positions are
// tool points: the view point, y up, relative to the canvas, offset by (−2, +2). While the tool is disabled the
// mouse goes to the player view underneath. Main thread only.
class DrawingView : public QWidget {
    Q_OBJECT
public:
    explicit DrawingView(QWidget* parent = nullptr);
    ~DrawingView() override;

    const std::shared_ptr<DrawingTool>& drawingTool() const { return m_drawingTool; }
    bool isTracking() const;

    // The render size of the shown layout; zero when unknown.
    QSizeF videoSize() const { return m_videoSize; }
    void setVideoSize(const QSizeF& size) { m_videoSize = size; }
    // The size of the composed picture the player shows; zero when unknown.
    QSizeF angleSize() const { return m_angleSize; }
    void setAngleSize(const QSizeF& size) { m_angleSize = size; }

    // The canvas in this view's coordinates, y up.
    QRectF videoRect() const { return m_videoRect; }
    // Places the tool's canvas on the picture inside the player view (the whole view without one).
    void updateVideoRect();
    void updateVideoRectAsync();

    // The sub-video view under the overlay; it also becomes the tool's delegate. None clears both.
    void setSubVideoView(const std::shared_ptr<DrawingViewHost>& view);
    const std::shared_ptr<DrawingViewHost>& subVideoView() const { return m_subVideoView; }
    void setDrawingToolMainToolbar(DrawingToolMainToolbar* toolbar);
    DrawingToolMainToolbar* drawingToolMainToolbar() const;

    // When the toolbar's clean-on-play box is on: the drawings that are not animated leave as playback changes.
    void playbackRateChanged();
    // Shorter name kept for the sub-video view.
    void applyCleanOnPlay() { playbackRateChanged(); }

    // A view point (Qt's, y down) as a tool point.
    QPointF toolPoint(const QPointF& viewPoint) const;
    std::shared_ptr<DrawingObject> firstSelectedObject() const;
    // The colour panel's callback: the active tool's default and the first selected drawing's colour.
    void applyPickedColor(const QColor& color);
    // Shows the colour in the picker (which feeds applyPickedColor) and stores it as the tool's default.
    void syncToolColor(const QColor& color);
    // The options strip and its colour picker, reached through the main toolbar; none before it is linked.
    DrawingToolSubToolbar* drawingToolSubToolbar() const;
    ColorPickerView* colorPicker() const;
    // Installs the picker's callback: a colour picked there goes through the shared colour panel to
    // applyPickedColor.
    void connectColorPicker();
    // The width list's choice (item index): step index + 1 becomes the active tool's default and the selected
    // shape's width.
    void lineWidthChanged(int index);
    // The picture is rendered again with the drawings painted into it.
    void frameRerender();
    void presentationRefresh();
    // Shows the current highlight's drawings as the document holds them, after an edit made outside the overlay
    // (an undone trim re-times them).
    void showStoredDrawings();

    // --- keys (DrawingViewKeys.cpp)
    // Delete and Backspace delete or end the selection (or remove the still frame under the play head), Return and
    // Enter finish an area or a connection or end the selection's animation, Escape cancels what is in progress
    // and deselects, the arrows nudge. False when the key is not the overlay's, so the window's keys apply.
    bool handleKeyDown(QKeyEvent* event);
    // Escape: the text editor closes, a new text still holding its placeholder goes, an area or connection in
    // progress ends; then nothing stays selected. False when there was nothing to cancel.
    bool cancelOperation();
    // Adds the object and everything joined to it through connectors to `objectsToEnd`, each once.
    void collectLinkedObjects(const std::shared_ptr<DrawingObject>& object);
    // Asks how to end a connector or a spotlight with connectors; true when it asked.
    bool askEndLinked(const std::shared_ptr<DrawingObject>& object);
    const std::vector<std::shared_ptr<DrawingObject>>& objectsToEnd() const { return m_objectsToEnd; }
    // Raises a drawing whose default place is under the players above them when the ground under `rect` is no
    // field.
    void applyAutoOrder(DrawingObject& object, const QRectF& rect);
    void syncConnectorSortingOrder();
    // The owner counts an edit and the second screen follows.
    void drawingsEdited();

    // The caption prompt's answer for an oval or rectangle; none (cancelled) keeps the caption.
    void applyShapeText(
        const std::optional<QString>& text, const std::shared_ptr<DrawingObjectShapeFillStrokeOvalRect>& shape);
    // An area still open is closed, or dropped when it has fewer than three corners (another tool, another
    // drawing, the overlay hidden).
    void finishOpenArea();

    // --- object tracking (DrawingViewTracking.cpp)
    // The "track" buttons: the spotlights (all of them, or the selected ones when asked) follow their players
    // from the current frame to the entry's end on a run of their own; the result becomes keyframes.
    void startTracking();
    const std::shared_ptr<DrawingToolObjectTracking>& trackingRun() const { return m_trackingRun; }

    // --- drawings placed on players (DrawingViewPlayers.cpp)
    // The box (canvas fractions) of the player under the click (tool points): the salient non-field object near
    // it in the current frame, or a player-sized box standing on the click when none is found.
    QRectF detectPlayerRect(const QPointF& point);
    // A call-out or move-player arrow around the player's box, selected; the drag that follows moves the ghost.
    void createCalloutPlayer(const QRectF& player);
    void createMovePlayer(const QRectF& player);

    // --- spotlights, their connectors and texts (DrawingViewSpotlights.cpp)
    // A spotlight under the player's box (canvas fractions), with the tool's defaults; with the connector tool it
    // is joined to the spotlight picked before.
    void createSpotlight(const QRectF& player);
    // The first call picks the start; a second, different spotlight gets a connector from it and becomes the next
    // start. The same spotlight twice only warns.
    void connectSpotlight(const std::shared_ptr<DrawingObjectSpotlight>& spotlight);
    // The spotlight a connector is being drawn from, or none.
    const std::shared_ptr<DrawingObjectSpotlight>& selectedSpotlight() const { return m_selectedSpotlight; }
    // Drops the connector being drawn (its provisional line goes).
    void cancelConnection();
    // The flag dialog: lines entered turn the flag on, Cancel or no lines turn it off; the choice becomes the
    // default of new spotlights.
    void editSpotlightFlag(const std::shared_ptr<DrawingObjectSpotlight>& spotlight);
    // The caption prompt's answer for a spotlight's middle text; a cancelled prompt keeps it.
    void applySpotlightText(
        const std::optional<QString>& text, const std::shared_ptr<DrawingObjectSpotlight>& spotlight);
    // The text editor window, made on first use.
    DrawingToolTextEditorWindowController* textEditor();
    bool textEditorIsVisible() const;
    void editText(const std::shared_ptr<DrawingObjectText>& text);

    const std::shared_ptr<DrawingObject>& tmpDrawingObject() const { return m_tmpDrawingObject; }
    const std::optional<BoundingBox>& boundingBox() const { return m_boundingBox; }
    bool isCreatingNewObject() const { return m_isCreatingNewObject; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    // About thirty pictures a second while a drawing animates.
    static constexpr int animationFrameMs = 33;
    QBasicTimer m_animationFrame;
    void beginTracking(const std::vector<std::shared_ptr<DrawingObjectSpotlight>>& spotlights);
    void finishTracking();
    template <class Kind> std::shared_ptr<Kind> placeAroundPlayer(const QRectF& player);
    void finishPlayerObject(const std::shared_ptr<DrawingObject>& object);
    void mouseDown(QMouseEvent* event, int clickCount);
    void mouseDragged(QMouseEvent* event);
    void mouseUp(QMouseEvent* event);
    // The release's clean-up: no handle, no start, the new drawing deselected when clean-on-play is on.
    void finishGesture();
    void mouseMoved(QMouseEvent* event);
    // Hands the event to the player view, at the same place on screen.
    void passToPlayer(QEvent* event);
    bool refusesDrawing() const;
    // The selection handle under a tool point: the one whose outline holds it, else the nearest small square
    // within a few pixels of where the pointer shows.
    std::optional<BoundingBox> handleAt(const QPointF& p) const;
    void createObject(const QPointF& point);
    void refreshFieldOverlayIfNeeded(bool wasInactive);
    bool fieldOverlayEnabled() const;
    void selectNoTool();
    // Keys (DrawingViewKeys.cpp).
    bool deleteKey();
    bool confirmKey();
    bool nudge(double dx, double dy);
    void askRemove(const std::shared_ptr<DrawingObject>& selected);
    // The still frame playing at the play head, after a question; false when none is.
    bool removeStillFrameAtPlayHead();
    void stopAndKeep(const DrawingObject& target);
    std::vector<std::shared_ptr<DrawingObject>> linkedConnectors(const DrawingObject& spotlight) const;

    // The double click on a spotlight: its flag when it shows one, else its middle text.
    void editSpotlight(const std::shared_ptr<DrawingObjectSpotlight>& spotlight);

    std::shared_ptr<DrawingTool> m_drawingTool;
    std::shared_ptr<DrawingViewHost> m_subVideoView;
    QPointer<DrawingToolMainToolbar> m_drawingToolMainToolbar;
    QSizeF m_videoSize;
    QSizeF m_angleSize;
    QRectF m_videoRect;
    std::shared_ptr<DrawingObject> m_tmpDrawingObject;
    bool m_clickToDraw = true;
    bool m_isCreatingNewObject = false;
    std::optional<BoundingBox> m_boundingBox;
    std::shared_ptr<DrawingToolObjectTracking> m_trackingRun;
    // What the run was started on: the entry, the player's time, the drawings before it.
    std::shared_ptr<SubVideoHighlight> m_trackingEntry;
    double m_trackingStartTime = 0;
    QPointF m_startPosition;
    bool m_shouldReset = true;
    bool m_mouseIsDown = false;
    // Whether the gesture changed a drawing, for the owner's edit count at its end.
    bool m_gestureEdited = false;
    std::shared_ptr<DrawingObjectSpotlight> m_selectedSpotlight;
    QPointer<DrawingToolTextEditorWindowController> m_textEditor;
    std::vector<std::shared_ptr<DrawingObject>> m_objectsToEnd;
};
