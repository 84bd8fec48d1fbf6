/*
 * Builds the report designer's panes and keeps them in step with one report. Changes arrive from
 * the report's change observer, from notifications and from the show event; most end in
 * updateInspector, which first gives the block canvas its item and then picks the inspector for
 * the selected kind. A data set travels the other way: it is stored in m_timeline and reaches the
 * report and the views through applyTimeline. Two notification observers live only while the view
 * is shown, the other observers as long as the controller. The document and its report may be
 * null, so they are looked up again at each use.
 */
#include "reports/ui/ReportViewController.h"

#include "platform/Localized.h"
#include "platform/NotificationName.h"
#include "reports/Report.h"
#include "reports/ReportDocument.h"
#include "reports/ReportItem.h"
#include "reports/ReportTimeline.h"
#include "reports/ui/ReportInspectorChartGeneral.h"
#include "reports/ui/ReportInspectorImageGeneral.h"
#include "reports/ui/ReportInspectorLabelGeneral.h"
#include "reports/ui/ReportInspectorVariableSelectorGeneral.h"
#include "reports/ui/ReportProgrammingView.h"
#include "reports/ui/ReportView.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QScrollBar>
#include <QTimer>
#include <QScrollArea>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

// Works without a document too: the panes are built all the same, the report view gets a null
// report, and no change observer is registered.
ReportViewController::ReportViewController(ReportDocument* document, QWidget* parent)
    : QorlViewController(parent)
    , m_document(document)
{
    setObjectName(QStringLiteral("ReportViewController"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_splitView = new QSplitter(Qt::Horizontal, this);
    m_splitView->setObjectName(QStringLiteral("splitView"));
    layout->addWidget(m_splitView);

    m_canvasSplit = new QSplitter(Qt::Vertical, m_splitView);
    m_canvasSplit->setObjectName(QStringLiteral("canvasSplitView"));
    m_scrollView = new QScrollArea;
    m_scrollView->setObjectName(QStringLiteral("reportScrollView"));
    m_reportView = new ReportView;
    // The scroll area takes ownership of the view but leaves its size alone, as it is not set to
    // resize its widget. The size therefore has to come from the view, which is why fitToItems is
    // called after changes of layout or data.
    m_scrollView->setWidget(m_reportView);
    m_canvasSplit->addWidget(m_scrollView);

    auto* lower = new QWidget;
    m_bottomView = lower;
    lower->setObjectName(QStringLiteral("bottomView"));
    // The pane collapses to a strip of its bar; its contents' own minimum would keep it open.
    lower->setMinimumHeight(1);
    auto* lowerLayout = new QVBoxLayout(lower);
    lowerLayout->setContentsMargins(0, 0, 0, 0);
    lowerLayout->setSpacing(0);
    auto* bar = new QToolBar;
    bar->setObjectName(QStringLiteral("blockBar"));
    buildBlockBar(*bar);
    lowerLayout->addWidget(bar);
    m_programmingScrollView = new QScrollArea;
    m_programmingScrollView->setObjectName(QStringLiteral("programmingScrollView"));
    m_programmingView = new ReportProgrammingView;
    m_programmingScrollView->setWidget(m_programmingView);
    lowerLayout->addWidget(m_programmingScrollView);
    m_canvasSplit->addWidget(lower);
    m_canvasSplit->setSizes({ 450, 350 });

    m_inspector = new QScrollArea;
    m_inspector->setObjectName(QStringLiteral("inspector"));
    // Unlike the two canvases, the inspector's content follows the width of its pane, so it can do
    // without a horizontal scroll bar.
    m_inspector->setWidgetResizable(true);
    m_inspector->setMinimumWidth(260);
    m_inspector->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_inspectorView = new QWidget;
    m_inspectorView->setObjectName(QStringLiteral("inspectorView"));
    auto* inspectorLayout = new QVBoxLayout(m_inspectorView);
    inspectorLayout->setContentsMargins(0, 0, 0, 0);
    // This stretch must remain the last entry of the layout; placeInspector counts on it.
    inspectorLayout->addStretch(1);
    m_inspector->setWidget(m_inspectorView);
    m_splitView->addWidget(m_canvasSplit);
    m_splitView->addWidget(m_inspector);
    // Extra window width goes to the canvases, while the inspector pane keeps its own.
    m_splitView->setStretchFactor(0, 1);
    m_splitView->setStretchFactor(1, 0);
    // The pane starts hidden, and choosing an inspector later does not open it:
    // setVisibleInspector shows a widget inside the pane, not the pane itself.
    m_inspector->hide();

    connect(m_splitView, &QSplitter::splitterMoved, this, &ReportViewController::panesResized);
    connect(m_canvasSplit, &QSplitter::splitterMoved, this, &ReportViewController::panesResized);

    const std::shared_ptr<Report> report = document ? document->report() : nullptr;
    m_reportView->setReport(report);
    if (report) {
        // The callback is held by the report, which can outlive this controller, so it checks a
        // guarded pointer instead of relying on this.
        QPointer<ReportViewController> self(this);
        m_changeObserver = report->addChangeObserver([self](const ReportChange& change) {
            if (!self)
                return;
            if (change.subject == ReportChange::Subject::items || change.subject == ReportChange::Subject::selection)
                self->updateInspector();
            if (change.subject == ReportChange::Subject::variables && self->m_document && self->m_document->report())
                self->m_programmingView->reloadComboBoxItems(self->m_timeline.get(), *self->m_document->report());
        });
        // No data set has been chosen yet, so the name lists are first filled without a timeline.
        m_programmingView->reloadComboBoxItems(nullptr, *report);
    }
    // A selector's name or test value changed: the results and the block canvas's suggestions follow.
    m_suggestionsObserver = NotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(NotificationName::reportUpdateVariableSuggestions), nullptr,
        [self = QPointer<ReportViewController>(this)](const Notification& notification) {
            const auto report = self && self->m_document ? self->m_document->report() : nullptr;
            // The notification reaches every designer; only the one whose own report sent it
            // computes anew.
            if (!report || notification.object != report.get())
                return;
            report->generateResults();
            self->m_programmingView->reloadComboBoxItems(self->m_timeline.get(), *report);
        });
}

// A view destroyed while shown or minimised can still hold the two observers of observeWhileShown,
// so they are released here as well; after an ordinary hide that call does nothing. The report's
// observer can only be removed while the document and its report still exist.
ReportViewController::~ReportViewController()
{
    stopObservingWhileShown();
    NotificationCenter::defaultCenter().removeObserver(m_suggestionsObserver);
    if (m_document && m_document->report())
        m_document->report()->removeChangeObserver(m_changeObserver);
}

void ReportViewController::buildBlockBar(QToolBar& bar)
{
    // A tool bar: buttons that do not fit go into its extension menu instead of widening the window.
    bar.setIconSize(QSize(16, 16));
    // First, so that it stays on the strip the collapsed pane leaves.
    QAction* pane = bar.addAction(localized("Blocks", "report designer: opens or collapses the block pane"));
    pane->setObjectName(QStringLiteral("toggleProgrammingScrollView"));
    pane->setToolTip(localized("Open or collapse the block pane", "report designer tool tip"));
    connect(pane, &QAction::triggered, this, &ReportViewController::toggleProgrammingScrollView);
    bar.addSeparator();
    // The order here is the order of the buttons. The second value becomes the object name of both
    // the action and its button, so that either can be found by it.
    const std::pair<VPType, const char*> kinds[] = {
        { VPType::Highlights, "addHighlights" },
        { VPType::ContainsEvent, "addContainsEvent" },
        { VPType::ContainsTimedEvent, "addContainsTimedEvent" },
        { VPType::Color, "addColor" },
        { VPType::Opacity, "addOpacity" },
        { VPType::Label, "addLabel" },
        { VPType::Combine, "addCombine" },
        { VPType::Conditional, "addConditional" },
        { VPType::Percentage, "addPercentage" },
        { VPType::Limit, "addLimit" },
        { VPType::Range, "addRange" },
        { VPType::Overlap, "addOverlap" },
        { VPType::Exclusive, "addExclusive" },
        { VPType::Number, "addNumber" },
    };
    for (const auto& [type, name] : kinds) {
        // The kind's stored name doubles as the text handed to translation, so changing a stored
        // name also changes what is looked up.
        const QByteArray title = storedName(type).toUtf8();
        QAction* action = bar.addAction(localized(title.constData(), "report block kind"));
        action->setObjectName(QString::fromLatin1(name));
        // The kind is copied into the lambda because it runs long after the loop. The block canvas
        // is read at the click and not captured: the constructor builds this bar before
        // m_programmingView is created.
        connect(action, &QAction::triggered, this, [this, kind = type] { m_programmingView->addBlock(kind); });
        auto* button = qobject_cast<QToolButton*>(bar.widgetForAction(action));
        if (button)
            button->setObjectName(QString::fromLatin1(name));
        // Kept so that addButton can find the action by its kind and selectionChanged can enable
        // or disable them together.
        m_addButtons.emplace_back(type, action);
    }
    bar.addSeparator();
    QAction* reOrder = bar.addAction(localized("Arrange", "report block canvas: lays the blocks out"));
    reOrder->setObjectName(QStringLiteral("reOrder"));
    connect(reOrder, &QAction::triggered, this, [this] { m_programmingView->layoutBlocks(); });
}

QAction* ReportViewController::addButton(VPType type) const
{
    for (const auto& [kind, action] : m_addButtons) {
        if (kind == type)
            return action;
    }
    return nullptr;
}

// Safe to call repeatedly: the block canvas is only given an item when it differs, and the
// inspector is detached and attached again.
void ReportViewController::updateInspector()
{
    selectionChanged();
    const auto report = m_document ? m_document->report() : nullptr;
    std::optional<ReportItemType> type;
    bool mixed = false;
    if (report) {
        // The mixed flag stays set once two neighbours differ. Label, chart, label ends with type
        // label but mixed true, so no inspector is chosen; label, label leaves mixed false and
        // chooses the label's.
        for (const auto& item : report->selectedItems()) {
            if (type && *type != item->type())
                mixed = true;
            type = item->type();
        }
    }
    showInspector(mixed ? std::nullopt : type);
    // Runs once control is back in the event loop. By then another selection may have changed the
    // inspector, so the current one is read at that time instead of being captured here.
    QTimer::singleShot(0, this, [self = QPointer<ReportViewController>(this)] {
        if (self && self->m_currentVisibleInspector)
            self->m_currentVisibleInspector->refresh();
    });
}

void ReportViewController::showInspector(std::optional<ReportItemType> type)
{
    // The inspector shown lets go of the report first, even when it is the one wanted again;
    // setVisibleInspector then hands it the report anew. One that is about to be hidden thus keeps
    // no report.
    if (m_currentVisibleInspector)
        m_currentVisibleInspector->setReport(nullptr);
    ReportInspector* wanted = nullptr;
    // An empty type equals none of these kinds, so an empty or mixed selection falls through with
    // wanted still null, as does a kind without a branch here.
    if (type == ReportItemType::label)
        wanted = inspectorLabelGeneral();
    else if (type == ReportItemType::chart)
        wanted = inspectorChartGeneral();
    else if (type == ReportItemType::image)
        wanted = inspectorImageGeneral();
    else if (type == ReportItemType::variableSelector)
        wanted = inspectorVariableSelectorGeneral();
    if (wanted) {
        setVisibleInspector(wanted);
        return;
    }
    if (m_currentVisibleInspector)
        m_currentVisibleInspector->hide();
    m_currentVisibleInspector = nullptr;
}

// The inspector must already have been through placeInspector, since showing a widget without a
// parent would open it as a window of its own.
void ReportViewController::setVisibleInspector(ReportInspector* inspector)
{
    if (m_currentVisibleInspector && m_currentVisibleInspector != inspector)
        m_currentVisibleInspector->hide();
    m_currentVisibleInspector = inspector;
    inspector->show();
    inspector->setReport(m_document ? m_document->report() : nullptr);
}

// Called once for each inspector, right after it is made. Inserting it into the layout gives it to
// m_inspectorView, which then owns it; hiding it first keeps it from appearing before it is
// chosen.
void ReportViewController::placeInspector(ReportInspector* inspector)
{
    inspector->hide();
    auto* layout = static_cast<QVBoxLayout*>(m_inspectorView->layout());
    // Above the stretch that keeps the controls at the top.
    layout->insertWidget(layout->count() - 1, inspector);
    inspector->setReport(m_document ? m_document->report() : nullptr);
}

ReportInspectorLabelGeneral* ReportViewController::inspectorLabelGeneral()
{
    if (!m_inspectorLabelGeneral) {
        m_inspectorLabelGeneral = new ReportInspectorLabelGeneral;
        placeInspector(m_inspectorLabelGeneral);
    }
    return m_inspectorLabelGeneral;
}

ReportInspectorChartGeneral* ReportViewController::inspectorChartGeneral()
{
    if (!m_inspectorChartGeneral) {
        m_inspectorChartGeneral = new ReportInspectorChartGeneral;
        placeInspector(m_inspectorChartGeneral);
    }
    return m_inspectorChartGeneral;
}

ReportInspectorImageGeneral* ReportViewController::inspectorImageGeneral()
{
    if (!m_inspectorImageGeneral) {
        m_inspectorImageGeneral = new ReportInspectorImageGeneral;
        placeInspector(m_inspectorImageGeneral);
    }
    return m_inspectorImageGeneral;
}

ReportInspectorVariableSelectorGeneral* ReportViewController::inspectorVariableSelectorGeneral()
{
    if (!m_inspectorVariableSelectorGeneral) {
        m_inspectorVariableSelectorGeneral = new ReportInspectorVariableSelectorGeneral;
        placeInspector(m_inspectorVariableSelectorGeneral);
    }
    return m_inspectorVariableSelectorGeneral;
}

void ReportViewController::toggleProgrammingScrollView()
{
    const int height = m_bottomView->height();
    const int total = m_canvasSplit->height();
    // A collapsed pane gets 50 less the handle's width, which is below 66, so the next call sees
    // it as collapsed and opens it.
    const bool collapsed = height < 66;
    const int divider = collapsed ? total / 2 : total - 50;
    // The policies are set here because setSizes does not emit splitterMoved, so panesResized does
    // not run for this change.
    const auto policy = collapsed ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff;
    m_programmingScrollView->setHorizontalScrollBarPolicy(policy);
    m_programmingScrollView->setVerticalScrollBarPolicy(policy);
    // For a height of 800 and a handle of 5, opening gives 400 and 395, collapsing 750 and 45. The
    // lower bound matters when the split is so short that half of it is less than the handle.
    m_canvasSplit->setSizes({ divider, std::max(0, total - divider - m_canvasSplit->handleWidth()) });
}

// Uses the same limit of 66 as toggleProgrammingScrollView; the two must agree, or a dragged pane
// and a toggled one would differ in their scroll bars.
void ReportViewController::updateProgrammingScrollers()
{
    const auto policy = m_bottomView->height() >= 66 ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff;
    m_programmingScrollView->setHorizontalScrollBarPolicy(policy);
    m_programmingScrollView->setVerticalScrollBarPolicy(policy);
}

void ReportViewController::selectionChanged()
{
    const auto report = m_document ? m_document->report() : nullptr;
    const auto selected = report ? report->selectedItems() : std::vector<std::shared_ptr<ReportItem>> {};
    std::shared_ptr<ReportItem> shown = selected.size() == 1 ? selected.front() : nullptr;
    // Setting the item only when it differs spares the block canvas on the many updates that leave
    // the selection alone. The move empties shown, so the loop below asks the canvas for its item.
    if (shown != m_programmingView->selectedItem())
        m_programmingView->setSelectedItem(std::move(shown));
    for (const auto& [kind, button] : m_addButtons)
        button->setEnabled(m_programmingView->selectedItem() != nullptr);
}

// setTimeline only stores the data set; nothing changes until this is called. The report must have
// the timeline before its results are generated, and the canvas is refreshed from those results. A
// null m_timeline is valid and makes the report compute without a data set.
void ReportViewController::applyTimeline()
{
    const auto report = m_document ? m_document->report() : nullptr;
    if (!report)
        return;
    report->setTimeline(m_timeline);
    report->generateResults();
    m_reportView->refreshCanvas();
    m_reportView->fitToItems();
    m_programmingView->reloadComboBoxItems(m_timeline.get(), *report);
}

// Runs when the user drags either splitter handle.
void ReportViewController::panesResized()
{
    updateProgrammingScrollers();
    m_programmingView->fitToBlocks();
    m_programmingView->update();
    m_reportView->fitToItems();
    m_reportView->update();
}

void ReportViewController::showEvent(QShowEvent* event)
{
    QorlViewController::showEvent(event);
    m_reportView->fitToItems();
    m_reportView->update();
    observeWhileShown();
    // Catches up with inspector notifications that went by while the view was hidden and not
    // observing.
    updateInspector();
}

void ReportViewController::hideEvent(QHideEvent* event)
{
    QorlViewController::hideEvent(event);
    // A window that is only minimised keeps its data set.
    if (window() && window()->isMinimized())
        return;
    stopObservingWhileShown();
    if (m_timeline) {
        m_timeline->empty();
        // Cleared before applyTimeline, which passes on whatever m_timeline holds; here that has
        // to be null. Without a data set the whole step is skipped and nothing is computed again.
        m_timeline.reset();
        applyTimeline();
    }
}

void ReportViewController::observeWhileShown()
{
    // Show events can come without a full hide between them, as after minimising. Registering
    // twice would overwrite the first tokens, and those observers could no longer be removed.
    if (m_observing)
        return;
    m_observing = true;
    auto& center = NotificationCenter::defaultCenter();
    const QPointer<ReportViewController> self(this);
    // Every designer refreshes: an undo in one window may have changed what another one shows.
    m_inspectorObserver = center.addObserver(QString::fromLatin1(NotificationName::updateReportInspectors), nullptr,
        [self](const Notification&) {
            if (self)
                self->updateInspector();
        });
    m_redrawObserver = center.addObserver(
        QString::fromLatin1(NotificationName::reportNeedsRedraw), nullptr, [self](const Notification& notification) {
            if (!self)
                return;
            const auto report = self->m_document ? self->m_document->report() : nullptr;
            // A redraw concerns one report, so designers of other reports skip it.
            if (notification.object == report.get())
                self->m_reportView->update();
        });
}

void ReportViewController::stopObservingWhileShown()
{
    if (!m_observing)
        return;
    m_observing = false;
    NotificationCenter::defaultCenter().removeObserver(m_inspectorObserver);
    NotificationCenter::defaultCenter().removeObserver(m_redrawObserver);
}
