/*
 * Observes one report and turns each of its changes into a single deferred refresh, which brings
 * the chart views up to date before the canvas paints their pictures. Painting goes through
 * drawItem for each item and also triggers the teardown of replaced reports. Clicks arrive either
 * from the canvas itself or from a chart view's callback; both end in showHighlights, which marks
 * highlights and has the document play them. The document is asked for anew at each use, so each
 * path copes with there being none.
 */
#include "reports/ui/ReportAnalyserView.h"

#include "reports/MultiProjectHighlight.h"
#include "reports/Report.h"
#include "reports/ReportDocument.h"
#include "reports/ReportDocumentProtocol.h"
#include "reports/ReportItemChart.h"
#include "reports/ReportItemLabel.h"
#include "reports/ReportItemVariableSelector.h"
#include "reports/ReportTimeline.h"
#include "reports/ui/ReportChartView.h"
#include "reports/ui/ReportItemDraw.h"
#include "reports/ui/ReportVariableComboBox.h"
#include "timeline/Highlight.h"
#include "timeline/Row.h"
#include "timeline/Timeline.h"
#include "widgets/ParentSizeFollower.h"

#include <QCursor>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QTransform>
#include <QUrl>

#include <cmath>
#include <utility>

namespace {

// The first dropped path when it names a report file.
std::optional<QString> droppedReport(const QMimeData* data)
{
    if (!data || !data->hasUrls() || data->urls().isEmpty() || !data->urls().front().isLocalFile())
        return std::nullopt;
    // Only the first URL counts, so a report file dropped second is not found. The suffix is what
    // follows the last dot, compared in lower case.
    const QString path = data->urls().front().toLocalFile();
    const QString suffix = QFileInfo(path).suffix().toLower();
    for (const QString& extension : ReportAnalyserView::expectedExt()) {
        if (suffix == extension.toLower())
            return path;
    }
    return std::nullopt;
}

// The item's outline on the canvas: its frame, turned about its centre for a rotated label or image.
QPainterPath clickOutline(const ReportItem& item)
{
    const QRectF frame = item.frame();
    QPainterPath path;
    path.addRect(frame);
    const auto* label = dynamic_cast<const ReportItemLabel*>(&item);
    if (!label || label->rotation() == 0 || !std::isfinite(label->rotation()))
        return path;
    // The calls apply to a point in reverse order: centre to origin, turn, then back. A 100 by 20
    // frame at the origin turned by a quarter covers x 40 to 60 and y -40 to 60, so clicks follow
    // the turned shape.
    QTransform turn;
    turn.translate(frame.center().x(), frame.center().y());
    turn.rotateRadians(label->rotation());
    turn.translate(-frame.center().x(), -frame.center().y());
    return turn.map(path);
}

} // namespace

ChartView::ChartView(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("chartView"));
}

void ChartView::setDisabled(bool disabled)
{
    m_disabled = disabled;
    // The attribute covers child widgets too, so the chart views and combo boxes inside also stop
    // receiving the mouse.
    setAttribute(Qt::WA_TransparentForMouseEvents, disabled);
}

ReportAnalyserView::ReportAnalyserView(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("reportAnalyserView"));
    // paintEvent fills the whole canvas: nothing is painted under it first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAcceptDrops(true);
    // The canvas follows the size of what it is shown in.
    new ParentSizeFollower(this, [this] { fitToItems(); });
}

ReportAnalyserView::~ReportAnalyserView()
{
    // The report is shared and may outlive the canvas, so the observer must be taken off it here.
    if (m_report)
        m_report->removeChangeObserver(m_changeObserver);
    // Timers bound to this canvas no longer fire once it is gone, so reports still waiting are
    // torn down now.
    tearDownRetired();
}

const QStringList& ReportAnalyserView::expectedExt()
{
    static const QStringList extensions { QString::fromLatin1(ReportDocument::fileExtension) };
    return extensions;
}

ReportDocumentProtocol* ReportAnalyserView::reportDocument() const
{
    return m_document ? m_document() : nullptr;
}

void ReportAnalyserView::setReport(std::shared_ptr<Report> report)
{
    // Keeps the old report alive past the assignment below, since it may still have to be retired.
    const std::shared_ptr<Report> previous = m_report;
    if (previous)
        previous->removeChangeObserver(m_changeObserver);
    m_report = std::move(report);
    m_changeObserver = 0;
    // Setting the same report again only renews the observer; its live views stay and nothing is
    // retired.
    if (previous && previous != m_report) {
        // The live views leave with their host.
        delete m_chartView.data();
        retire(previous);
    }
    if (m_report) {
        QPointer<ReportAnalyserView> self(this);
        m_changeObserver = m_report->addChangeObserver([self](const ReportChange&) {
            if (self)
                self->scheduleRefresh();
        });
    }
    scheduleRefresh();
    fitToItems();
}

// The old report computes nothing more from now on; letting go of its items (hundreds in a large report) waits
// until the new one has been drawn.
void ReportAnalyserView::retire(std::shared_ptr<Report> report)
{
    // The timeline is emptied at once, while the items stay until the teardown.
    if (const auto& timeline = report->timeline())
        timeline->empty();
    m_retired.push_back(std::move(report));
    // A hidden canvas gets no paint event, so this timer bounds the wait. If a paint came first,
    // it finds the list empty and does nothing.
    QTimer::singleShot(retiredTearDownMs, this, &ReportAnalyserView::tearDownRetired);
}

void ReportAnalyserView::tearDownRetired()
{
    m_tearDownPending = false;
    // The list is emptied before the first teardown, so a nested call finds nothing and no report
    // is torn down twice.
    for (const auto& report : std::exchange(m_retired, {}))
        report->tearDown();
}

void ReportAnalyserView::scheduleRefresh()
{
    update();
    if (m_refreshPending)
        return;
    // Fifty changes in one pass of the event loop queue one refresh. The flag is cleared before
    // the refresh runs, so a change made during it queues another.
    m_refreshPending = true;
    QTimer::singleShot(0, this, [this] {
        m_refreshPending = false;
        refreshLiveViews();
    });
}

void ReportAnalyserView::refreshLiveViews()
{
    if (!m_report || m_report->document())
        return;
    ChartView* host = chartView();
    // Asked for at each result that arrives: only the charts are looked at, and their views build their series
    // again only for a changed result or item. The canvas itself was asked to repaint with the refresh.
    bool chartsDrawn = false;
    for (const auto& item : m_report->reportItems()) {
        if (item->type() != ReportItemType::chart)
            continue;
        auto* chart = static_cast<ReportItemChart*>(item.get());
        if (!chart->isVisible()) {
            // A hidden chart's view is a widget of its own and would stay on screen unless hidden
            // here; its series are left alone.
            if (auto* hidden = qobject_cast<QWidget*>(chart->view(chart->chartType())))
                hidden->hide();
            continue;
        }
        ReportChartView* view = ReportChartView::update(*chart, host);
        view->paintThroughCanvas();
        // The refresh runs many times over the same view. The property marks it as connected, so
        // that the click handler is set once and not again at each refresh.
        if (!view->property("canvasConnected").toBool()) {
            view->setProperty("canvasConnected", true);
            view->onValueSelected(this, [this](const std::optional<Highlights>& found) {
                // The callback brings only the highlights, so the place of the click is taken from
                // the cursor, in canvas coordinates.
                chartValueSelected(found, QPointF(mapFromGlobal(QCursor::pos())));
            });
        }
        view->show();
        chartsDrawn = true;
    }
    if (chartsDrawn)
        update();
}

ChartView* ReportAnalyserView::chartView()
{
    // The guarded pointer turns null when setReport deletes the host, so the next caller gets a
    // new one.
    if (!m_chartView) {
        m_chartView = new ChartView(this);
        m_chartView->setGeometry(rect());
        m_chartView->show();
    }
    return m_chartView;
}

void ReportAnalyserView::fitToItems()
{
    QWidget* superview = parentWidget();
    if (!superview)
        return;
    QSizeF size = superview->size();
    if (m_report) {
        for (const auto& item : m_report->reportItems()) {
            // In an 800 by 600 parent, an item ending at x 950 and y 500 gives 960 by 600: the
            // parent's size is the minimum. Hidden items count too. Edges that are not finite are
            // skipped, and an item can't push a side beyond 100000.
            const QRectF frame = item->frame().adjusted(-10, -10, 10, 10);
            if (std::isfinite(frame.right()))
                size.setWidth(std::max(size.width(), std::min(frame.right(), 100000.0)));
            if (std::isfinite(frame.bottom()))
                size.setHeight(std::max(size.height(), std::min(frame.bottom(), 100000.0)));
        }
    }
    resize(size.toSize());
    if (m_chartView)
        m_chartView->setGeometry(rect());
}

void ReportAnalyserView::paintEvent(QPaintEvent*)
{
    // Right after this paint, the reports shown before are torn down.
    if (!m_retired.empty() && !m_tearDownPending) {
        // Further paints before the teardown queue no second timer; tearDownRetired clears the
        // flag.
        m_tearDownPending = true;
        QTimer::singleShot(0, this, &ReportAnalyserView::tearDownRetired);
    }
    QPainter painter(this);
    // The fill comes before the check for a report because the widget is declared opaque: without
    // it, old pixels would remain when no report is set.
    painter.fillRect(rect(), palette().color(QPalette::Base));
    if (!m_report)
        return;
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // A copy: drawing may hand out results that change the report's list.
    const auto items = m_report->reportItems();
    for (const auto& item : items)
        drawItem(painter, item);
}

void ReportAnalyserView::drawItem(QPainter& painter, const std::shared_ptr<ReportItem>& item)
{
    ChartView* host = chartView();
    QWidget* live = nullptr;
    if (const auto chart = std::dynamic_pointer_cast<ReportItemChart>(item)) {
        // The designer draws its frame and its live view shows itself; a read-only canvas draws the chart's
        // picture, kept until the result or the item changes, under the live view that takes the clicks.
        live = ReportItemDraw::drawChart(painter, *chart, host);
    } else if (const auto selector = std::dynamic_pointer_cast<ReportItemVariableSelector>(item)) {
        live = ReportItemDraw::drawVariableSelector(painter, selector, host);
        if (auto* box = qobject_cast<ReportVariableComboBox*>(live)) {
            // Makes this canvas the delegate, whose variableChanged generates the results again.
            box->setReportDelegate(this);
            QStringList rows;
            QStringList events;
            ReportDocumentProtocol* document = reportDocument();
            if (const std::shared_ptr<Timeline> timeline = document ? document->timeline() : nullptr) {
                if (selector->showHighlightValues()) {
                    for (const auto& row : timeline->rows())
                        rows << row->name();
                }
                if (selector->showEventValues())
                    events = timeline->eventNames();
            }
            // Both lists are set at each paint, even when empty, so names follow the timeline and
            // disappear when their option is off or there is no timeline.
            selector->setHighlightValues(rows);
            selector->setEventValues(events);
            // What the analyst is typing stays.
            if (!box->hasFocus() && box->currentText() != selector->variableValue())
                box->setEditText(selector->variableValue());
        }
    } else {
        ReportItemDraw::drawItem(painter, item, host);
    }
    // setParent hides a widget, so it is called only when the parent really differs.
    if (live && live->parentWidget() != host)
        live->setParent(host);
}

void ReportAnalyserView::mousePressEvent(QMouseEvent* event)
{
    itemClicked(event->position());
}

bool ReportAnalyserView::itemClicked(const QPointF& point)
{
    if (!m_report || !parentWidget() || m_report->document())
        return false;
    const auto& items = m_report->reportItems();
    // Items are painted first to last, so the search runs backwards to meet the front-most one
    // first.
    for (auto item = items.rbegin(); item != items.rend(); ++item) {
        // Charts are passed over because their views report clicks themselves through
        // chartValueSelected.
        if (std::dynamic_pointer_cast<ReportItemChart>(*item) || !(*item)->isVisible())
            continue;
        if (!clickOutline(**item).contains(point))
            continue;
        const auto highlights = (*item)->currentResult();
        // The front item ends the search even without highlights; those beneath it are not tried.
        if (!highlights || highlights->empty())
            return false;
        return showHighlights(*highlights);
    }
    return false;
}

void ReportAnalyserView::chartValueSelected(
    const std::optional<Highlights>& highlights, const std::optional<QPointF>& point)
{
    // If the item over the chart has no highlights to show, itemClicked returns false and the
    // chart's own are used.
    if (point && itemClicked(*point))
        return;
    if (highlights && !m_report->document())
        showHighlights(*highlights);
}

bool ReportAnalyserView::showHighlights(const Highlights& highlights)
{
    // All highlights are converted before anything changes, so one of another kind among three
    // leaves the selection as it was.
    std::vector<std::shared_ptr<Highlight>> timelineHighlights;
    for (const auto& highlight : highlights) {
        auto own = std::dynamic_pointer_cast<Highlight>(highlight);
        // A multi-project report's highlight stands for its project's own.
        if (const auto* wrapped = dynamic_cast<const MultiProjectHighlight*>(highlight.get()))
            own = wrapped->highlight();
        if (!own)
            return false;
        timelineHighlights.push_back(std::move(own));
    }
    ReportDocumentProtocol* document = reportDocument();
    // Clearing must come before the marking below, or it would undo it; playing comes last because
    // it works from the selection.
    if (document)
        document->clearSelection();
    for (const auto& highlight : timelineHighlights)
        highlight->selected = true;
    if (document)
        document->playSelectedHighlights(true);
    return true;
}

void ReportAnalyserView::variableChanged(const std::shared_ptr<Report>& report, const std::shared_ptr<ReportItem>&)
{
    // A change in a report no longer shown is ignored.
    if (!report || report != m_report)
        return;
    // Results are generated for the report as a whole, not just for the item whose variable
    // changed.
    m_report->generateResults();
    if (ReportDocumentProtocol* document = reportDocument())
        document->storeReportVariables(m_report->variables());
    update();
    fitToItems();
}

bool ReportAnalyserView::acceptsDrop(const QMimeData* data)
{
    // Being static, this check does not go through droppedReportFile, so a subclass's override
    // affects only the drag and drop events.
    return droppedReport(data).has_value();
}

std::optional<QString> ReportAnalyserView::droppedReportFile(const QMimeData* data) const
{
    return droppedReport(data);
}

void ReportAnalyserView::dragEnterEvent(QDragEnterEvent* event)
{
    // Without a document there is nobody to take the file, so the drag is refused at the start.
    if (reportDocument() && droppedReportFile(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void ReportAnalyserView::dropEvent(QDropEvent* event)
{
    const auto path = droppedReportFile(event->mimeData());
    ReportDocumentProtocol* document = reportDocument();
    if (!path || !document) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    // Opening may alert: after the drop has ended.
    QTimer::singleShot(0, this, [this, report = *path] {
        // The document is looked up again, since it may have gone between the drop and this call.
        if (ReportDocumentProtocol* target = reportDocument())
            target->addReport(report);
    });
}
