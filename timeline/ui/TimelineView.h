#pragma once

#include "timeline/ui/EventLocation.h"
#include "timeline/ui/SelectionRect.h"
#include "timeline/ui/TimelineBandLayer.h"
#include "timeline/ui/TimelineRowIndex.h"

#include <QColor>
#include <QPointF>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

class Highlight;
class MainVideo;
class QMenu;
class QMimeData;
class TimelinePopover;
class ProjectDocument;
class QTimer;
class Row;
class Timeline;
class TimelineViewController;

// The canvas of the timeline pane: the rows of the current timeline with their highlight bars, event marks and
// global markers against a zoomable time axis, and the play head. It lives in the pane's scroll area; its width is
// the visible width times the project's zoom, so zoom 1 shows the whole time span.
//
// Everything drawn that can be clicked is recorded as a hit entry while it is drawn; mouse handling looks entries
// up by point. A partial redraw prunes only the entries in the redrawn area. Main thread only.
class TimelineView : public QWidget {
    Q_OBJECT
public:
    static constexpr double rowHeight = 30;
    static constexpr double minimumZoom = 1;
    static constexpr double maximumZoom = 20;

    explicit TimelineView(QWidget* parent = nullptr);
    ~TimelineView() override;

    void setViewController(TimelineViewController* controller);
    TimelineViewController* viewController() const;
    // The pane's project; null without a pane controller or document.
    ProjectDocument* document() const;

    // The drag of the selected highlights (DragType::timelineHighlight: a count, then one keyed archive per highlight);
    // null with nothing selected. `firstColor` gets the colour of the first highlight as the rows draw it.
    QMimeData* dragData(QColor* firstColor = nullptr) const;
    // The drag of exactly these highlights, in order, and the picture a drag of highlights of that colour shows.
    static QMimeData* highlightDragData(const std::vector<std::shared_ptr<Highlight>>& highlights);
    static QPixmap dragPixmap(const QColor& color);

    // --- geometry
    // Reads the project's zoom afresh (0 without a project).
    double zoom() const;
    // Stores the zoom in the project; a changed value starts (or restarts) the 0.1-s zooming state. No clamping.
    void writeZoom(double value);
    // Zoom from the pane's slider or a pinch: stores it, follows the play head again, refreshes the pane.
    void setZoom(double value);
    // Pinch: adds the magnification, keeps the result within 1 to 20.
    void magnify(double magnification);
    bool isZooming() const { return m_isZooming; }

    // Seconds to x: 0 for negative times, times beyond the span pinned to the right end, 0 when not finite.
    double xForTime(double time) const;
    // x to seconds, unclamped.
    double timeForX(double x) const;
    double timelineTime() const { return m_timelineTime; }
    void setTimelineTime(double seconds) { m_timelineTime = seconds; }
    // Width W × zoom and the larger of the visible height and the drawn rows.
    void adjustFrame();

    // --- play head
    double currentVideoTime() const { return m_currentVideoTime; }
    void setCurrentVideoTime(double seconds);
    double playheadX() const { return m_playheadX; }
    QColor playheadColor() const;
    void updatePlayheadLayer();
    bool trackPlayhead = true;
    // Keeps the play head in sight: centred while playing, creeping along the right edge while recording.
    void scrollToPlayhead();
    void scrollToCurrentTime();
    bool captureMode() const;

    // --- redraws and appearance
    // A whole redraw after the current event.
    void redrawOnMain();
    void reloadAppearance();
    bool showsRowInColor() const { return m_appearanceShowRowInColor; }

    // --- hit entries and the edit state
    // What was drawn where, meeting `area` (edges included), in the order drawn: the entries recorded by the paints
    // (rows, markers, events) and the bars of the rows in highlight mode, found through the row index as the rows
    // are now.
    EventLocationList hitsIn(const QRectF& area);
    EventLocationList hitsAt(const QPointF& point);
    // Every entry drawn: hitsIn over the whole canvas, valid until the next call.
    const EventLocationList& eventLocations()
    {
        m_allHits = hitsIn(QRectF(rect()));
        return m_allHits;
    }
    // The project is closing: the canvas lets go of every model object.
    void releaseModel();
    const std::optional<SelectionRect>& selectionBox() const { return m_selectionBox; }
    const std::shared_ptr<Highlight>& tempHighlightOnDrag() const { return m_tempHighlightOnDrag; }
    // The highlight a press prepared to resize, until the release.
    const std::shared_ptr<Highlight>& editHighlight() const { return m_editHighlight; }
    const std::optional<double>& dragOffset() const { return m_dragOffset; }
    // Whether the last pass drew anything (not while importing, hidden or closing).
    double drawnHeight() const { return m_drawnHeight; }

    // Marks the timeline's selection state for the menus.
    void updateSelectionState();

    // --- the context menu and its commands (TimelineViewMenu.cpp)
    // The menu for a secondary click at `point`: selects the highlight under it first (clearing the rest unless
    // Command or Shift is held). Null when there is no highlight there, for a Control-click near a bar's edge
    // (that press resizes) and for a Control-double-click. The caller owns it.
    QMenu* menuForEvent(const QPointF& point, Qt::KeyboardModifiers modifiers, int clickCount = 1);
    // Splits the first selected highlight at the play head: the second part starts 0.01 s later and takes the
    // untimed events, the timed events after it and the comment. Nothing when the play head is not inside it or
    // it holds still frames or drawings.
    void splitAtPlayhead();
    void contextMenuResize();
    void contextMenuEditEvents();
    void contextMenuEditComments();
    // The selected highlights and global markers into the tool pane's playlist (a new one when the project has none).
    void contextMenuAddToPlaylist();
    // The selected highlights, events and global markers; never rows.
    void contextMenuRemove();

    // --- the hover popover (TimelineViewHover.cpp)
    TimelinePopover* popover() const { return m_popover; }
    // What resting at `point` shows (empty for nothing), and whether it carries the drawings badge.
    QString hoverText(const QPointF& point, Qt::KeyboardModifiers modifiers, bool* badge = nullptr);
    void closePopover();
    // The model changed: once the canvas is painted again, the popover shown tells what now lies where it was
    // asked for, and closes when nothing does (what it told of was removed).
    void recheckPopover();
    // The tooltip over a row's empty space: the gestures that draw and resize highlights.
    static QString rowGestureHint();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    // The play head keeps its time: its x follows the new width at once.
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    // A dropped ".xml" or ".json" file is imported into the current timeline (TimelineViewFileDrops.cpp).
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // How far outside the redrawn area bars are still drawn: the selection halo (2.5) and, for narrow bars, the
    // pixel columns that join them to their neighbours.
    static constexpr double paintMargin = 4;

    struct Pass;
    struct Span;

    void drawTimeline(QPainter& painter, QRectF rect);
    void drawHighlightMode(Pass& pass);
    // One row and its open event bands, under the row's read lock.
    void drawRowInHighlightMode(Pass& pass, const std::shared_ptr<Row>& row, double left, double right);
    // The bars of a row crowded at this zoom, from the row index's times: a highlight is looked at only where its
    // bar is wide or selected, and runs of bars inside the pixel columns already covered are passed at once.
    void drawCrowdedRow(Pass& pass, const Row& row, const TimelineRowIndex::Placed& placed, const QColor& barFill,
        const QColor& barText, const QColor& outline, double left, double right);
    // The open event rows below a row.
    void drawOpenEventRows(Pass& pass, const std::shared_ptr<Row>& row, const QColor& rowFill, const QColor& barFill,
        const QColor& barText);
    void drawEventMode(Pass& pass);
    bool bandIsDrawn(const Pass& pass) const;
    void drawRowBackground(Pass& pass, const std::shared_ptr<Row>& row, const QColor& fill);
    // `record`: the bar goes into the hit entries (bars of the rows in highlight mode are found through the index).
    void drawHighlightBar(Pass& pass, int number, const QColor& fill, const QColor& textColor, EventContent content,
        double x, double width, bool selected, bool record = true);
    // A narrow unselected bar, gathered into the band's span of touching bars.
    // `sameColours`: the caller knows that a span held has this fill and outline, the row's bar colours that the
    // pass holds premultiplied (one row's band).
    void mergeNarrowBar(
        Pass& pass, double x, double width, const QColor& fill, const QColor& outline, bool sameColours = false);
    struct PixelSpan {
        int left, right, top;
    };
    static PixelSpan pixelSpan(const Pass& pass, double x, double width, double y);
    void flushSpan(Pass& pass);
    void paintBatch(Pass& pass);
    static void appendSpanRects(const Span& span, std::vector<QRect>& outlines, std::vector<QRect>& fills);
    static void paintRects(QPainter& painter, const QColor& outline, const QColor& fill,
        const std::vector<QRect>& outlines, const std::vector<QRect>& fills);
    // Paints what the current band still holds back: the gathered narrow bars, then its selected bars.
    void finishBand(Pass& pass);
    static bool onDevicePixels(const QPainter& painter);
    // Copies a rounded bar from cached pieces, into `layer` when there is one; false for a bar too narrow for them
    // (drawn directly then).
    static bool paintPiecedBar(QPainter& painter, TimelineBandLayer* layer, const QColor& fill, const QColor& outline,
        double x, double width, int y);
    // The band layer of the pass's current band, opened for it when it is not; null when the pass paints directly.
    TimelineBandLayer* bandLayer(Pass& pass, int fromColumn);
    // Paints what the band layer holds, then the numbers laid over it.
    void flushBandLayer(Pass& pass);
    void paintBar(Pass& pass, int number, const QColor& fill, const QColor& textColor, double x, double width, double y,
        bool selected);
    void drawEventMarker(Pass& pass, const QColor& color, EventContent content, bool selected, double x);
    void endZooming();
    void updateCursor(Qt::KeyboardModifiers modifiers);

    void press(QMouseEvent* event, int clickCount);
    // Whether `point` lies on the resizing edge of the bar drawn at `bar` for a press with `modifiers`.
    static bool nearBarEdge(const QRectF& bar, const QPointF& point, Qt::KeyboardModifiers modifiers);
    // The highlight whose edge a plain press at `point` resizes; null elsewhere and with any modifier.
    std::shared_ptr<Highlight> resizableHighlightAt(const QPointF& point, Qt::KeyboardModifiers modifiers);
    void beginResize(const std::shared_ptr<Highlight>& highlight, const QPointF& point);
    std::optional<double> pointerTime(const QPointF& point, bool clamped) const;
    void dragResize(double time);
    void dragDraw(const QPointF& point);
    void dragRubberBand(const QPointF& point);
    void dragCarryOrOut(QMouseEvent* event);
    void startDragOut();
    void release(QMouseEvent* event);
    std::shared_ptr<Timeline> timeline() const;
    MainVideo* mainVideo() const;
    bool videoIsPlaying() const;
    void moveVideoTo(double time);

    void hover(const QPointF& point, Qt::KeyboardModifiers modifiers);
    void refreshPopover();
    void popUpMenu(QMenu* menu, const QPoint& globalPosition);
    // Pops the menu of a Control-click up once no second click has made it a double click.
    void popUpMenuUnlessDoubleClicked(QMenu* menu, const QPoint& globalPosition);
    void dropPendingMenu();

    QPointer<TimelineViewController> m_viewController;
    TimelinePopover* m_popover = nullptr;
    // The menu of a Control-click while a double click may still come.
    QPointer<QMenu> m_pendingMenu;
    // Where and with which keys the popover shown was asked for.
    QPointF m_popoverPoint;
    Qt::KeyboardModifiers m_popoverModifiers;
    bool m_popoverNeedsCheck = false;
    bool m_isZooming = false;
    QTimer* m_lastZoom = nullptr;
    double m_timelineTime = 0;
    double m_currentVideoTime = 0;
    double m_playheadX = 0;
    double m_drawnHeight = 0;

    std::optional<QPointF> m_mouseDownPos;
    std::optional<QPointF> m_mouseDownEventPos;
    std::optional<SelectionRect> m_selectionBox;
    EventLocationList m_eventLocations;
    EventLocationList m_allHits;
    std::shared_ptr<Highlight> m_editHighlight;
    std::optional<QString> m_editSide;
    std::shared_ptr<Highlight> m_tempHighlightOnDrag;
    std::optional<double> m_dragOffset;
    Qt::KeyboardModifiers m_lastModifierFlags;
    // The preview in tempHighlightOnDrag is a new highlight being drawn (not yet in its row).
    bool m_drawingNew = false;
    bool m_draggingOut = false;

    // The rows' highlights by time: a paint visits only the bars in view.
    TimelineRowIndex m_rowIndex;
    // The unselected bars of the band being painted, painted with one copy each time the band is finished.
    TimelineBandLayer m_bandLayer;
    bool m_wasSearching = false;

    bool m_appearanceShowRowInColor = false;
    bool m_showHighlightIndex = true;
    QColor m_rowColor = Qt::black;
    QColor m_textColor = Qt::white;
    QColor m_rowBorderColor = Qt::black;
    // Made once per view, as the play head's colours were first seen.
    mutable std::optional<QColor> m_lightRed, m_lightOrange, m_lightGreen;
};
