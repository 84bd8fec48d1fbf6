#pragma once

#include "reports/ui/ReportItemDelegate.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class HighlightProtocol;
class QMimeData;
class Report;
class ReportChartView;
class ReportDocumentProtocol;
class ReportItem;

// The host of a canvas's live views (chart views, variable combo boxes), laid over the canvas. While disabled,
// clicks pass through it to the canvas.
class ChartView : public QWidget {
    Q_OBJECT
public:
    explicit ChartView(QWidget* parent = nullptr);
    bool disabled() const { return m_disabled; }
    void setDisabled(bool disabled);

private:
    bool m_disabled = false;
};

// The read-only canvas of a report panel, y down, one report unit per pixel, never scaled: it draws the items
// back to front, the charts as the pictures of their live views, and hosts those views (refreshed when the results
// change; painting nothing, they take their own clicks) and the selectors' combo boxes. A click on a label or
// image, or on a chart's value, selects the highlights behind it in the source document and plays them. A report
// file dropped on it goes to the document. A report of a report document is drawn as the designer draws it and its
// clicks do nothing. Main thread only.
class ReportAnalyserView : public QWidget, public ReportItemDelegate {
    Q_OBJECT
public:
    using Highlights = std::vector<std::shared_ptr<HighlightProtocol>>;

    explicit ReportAnalyserView(QWidget* parent = nullptr);
    ~ReportAnalyserView() override;

    const std::shared_ptr<Report>& report() const { return m_report; }
    // Shows the report; a different one than before takes the live views away and stops the old one following the
    // timeline. The old one is torn down once the new one was painted (or after retiredTearDownMs without a paint).
    void setReport(std::shared_ptr<Report> report);
    static constexpr int retiredTearDownMs = 250;
    // The live-view host, made on first use.
    ChartView* chartView();
    // Gives the chart items' live views the report's current results (series built again only for a changed
    // result or item); the canvas then draws their pictures. Called when the report or its results change.
    void refreshLiveViews();
    // The same once the events waiting now have run, however often it is asked for until then; redraws.
    void scheduleRefresh();

    // The document whose data the report shows, or none.
    ReportDocumentProtocol* reportDocument() const;
    void setReportDocument(std::function<ReportDocumentProtocol*()> document) { m_document = std::move(document); }

    // As large as the visible area and 10 past the right-most and lowest item.
    void fitToItems();
    // A click at the canvas point: the front-most label or image there plays its highlights; whether one did.
    bool itemClicked(const QPointF& point);
    // A chart's value was clicked at the canvas point (none when unknown): an item over the chart there wins.
    void chartValueSelected(const std::optional<Highlights>& highlights, const std::optional<QPointF>& point);
    // Selects the timeline highlights in the document and plays them; whether the list was of that kind.
    bool showHighlights(const Highlights& highlights);

    static const QStringList& expectedExt();
    static bool acceptsDrop(const QMimeData* data);

    void variableChanged(const std::shared_ptr<Report>& report, const std::shared_ptr<ReportItem>& item) override;

protected:
    // The report file a drag or drop brings, when this canvas takes it.
    virtual std::optional<QString> droppedReportFile(const QMimeData* data) const;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void drawItem(QPainter& painter, const std::shared_ptr<ReportItem>& item);
    void retire(std::shared_ptr<Report> report);
    void tearDownRetired();

    std::shared_ptr<Report> m_report;
    int m_changeObserver = 0;
    QPointer<ChartView> m_chartView;
    bool m_refreshPending = false;
    // Reports shown before, waiting to be torn down.
    std::vector<std::shared_ptr<Report>> m_retired;
    bool m_tearDownPending = false;
    std::function<ReportDocumentProtocol*()> m_document;
};
