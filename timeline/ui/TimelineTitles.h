#pragma once

#include "timeline/ui/EventLocation.h"

#include <QColor>
#include <QPointer>
#include <QWidget>

#include <memory>

class ProjectDocument;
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

    // The row being dragged and the row under it while titles are reordered.
    std::weak_ptr<Row> draggingRow;
    std::weak_ptr<Row> draggingOverRow;
    bool draggingPosition = false;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Pass;

    void drawTitle(Pass& pass, const QString& name, const QColor& color, const EventContent& content,
        bool hasTriangle, EventContentType kind);
    int badgeCount(EventContentType kind, const EventContent& content, const QString& title) const;

    QPointer<TimelineViewController> m_viewController;
    EventLocationList m_eventLocations;
    bool m_appearanceShowHighlightsInColor = false;
    bool m_showHighlightCount = true;
    double m_drawnHeight = 0;
};
