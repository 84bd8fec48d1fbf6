#pragma once

#include "timeline/ui/EventLocation.h"

#include <QColor>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

class Highlight;
class ProjectDocument;
class QMenu;
class Row;
class Timeline;
class TimelineViewController;

// The column of row titles left of the timeline canvas: one 30-point title per canvas row, in the canvas's order,
// with the open/close triangle, the colour swatch, an icon for sub-rows and a count badge. Every draw lays out the
// whole column and records a hit entry per title and per triangle (the triangle's first). Main thread only.
class TimelineTitles : public QWidget {
    Q_OBJECT
public:
    static constexpr double titleHeight = 30;

    explicit TimelineTitles(QWidget* parent = nullptr);

    void setViewController(TimelineViewController* controller) { m_viewController = controller; }
    ProjectDocument* document() const;
    std::shared_ptr<Timeline> timeline() const;

    void reloadPreferences();
    // The project is closing: drops the hit entries and the drag state.
    void detach();
    // Refreshes the whole pane, then the column.
    void refresh();
    void redrawLater();

    const EventLocationList& eventLocations() const { return m_eventLocations; }
    double drawnHeight() const { return m_drawnHeight; }

    // The row being dragged and the row under it while titles are reordered; `draggingPosition` true = below.
    std::weak_ptr<Row> draggingRow;
    std::weak_ptr<Row> draggingOverRow;
    bool draggingPosition = false;
    // Pointer moves shorter than this after a press are no drag.
    static constexpr double minimumDragDistance = 5;

    // The row menu for a click at `point` on a highlight row's title or triangle (TimelineTitlesMouse.cpp); null
    // anywhere else. The caller owns it.
    QMenu* menuForPoint(const QPointF& point);
    // The timeline's selection flags for the menus.
    void updateSelectionState();

protected:
    void paintEvent(QPaintEvent* event) override;
    // Selecting by titles, opening rows and reordering them by drag (TimelineTitlesMouse.cpp).
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void press(QMouseEvent* event, int clickCount);
    void pressTitle(const EventLocation& location, Timeline& timeline, Qt::KeyboardModifiers modifiers);
    bool doublePressTitle(const EventLocation& location, Timeline& timeline);
    // Hands the highlights to other views (playlists) as a drag of copies.
    void beginDragOut(const std::vector<std::shared_ptr<Highlight>>& highlights);
    QRectF visibleArea() const;

    struct Pass;

    void drawTitle(Pass& pass, const QString& name, const QColor& color, const EventContent& content,
        bool hasTriangle, EventContentType kind);
    int badgeCount(EventContentType kind, const EventContent& content, const QString& title) const;

    QPointer<TimelineViewController> m_viewController;
    QPointF m_initialMouseLocation;
    // The event sub-row title pressed last, whose events' highlights a drag out of the column carries.
    std::optional<EventContent> m_draggingEventRow;
    EventLocationList m_eventLocations;
    bool m_appearanceShowHighlightsInColor = false;
    bool m_showHighlightCount = true;
    double m_drawnHeight = 0;
};
