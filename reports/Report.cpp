/*
 * Holds the items and variables of a report and keeps what depends on them current. Content
 * changes end in `changed`, which raises the counters, forgets the remembered result source where
 * results could differ and tells the observers. Two comparisons avoid repeated work: `reportItems`
 * filters again only when the search key differs, and `sourceChanged` asks for results only when
 * the data source reads differently. A result run takes one snapshot of the rows the visible items
 * need and hands it to each of them; items a search hid are caught up when it ends.
 */
#include "reports/Report.h"

#include "platform/Dispatch.h"
#include "platform/NotificationName.h"
#include "platform/SerialQueue.h"
#include "reports/ReportDocument.h"
#include "reports/ReportItem.h"
#include "reports/ReportItemLabel.h"
#include "reports/ReportItemVPBlock.h"
#include "reports/ReportItemVariableSelector.h"
#include "reports/ReportSearchReplace.h"
#include "reports/ReportTimeline.h"
#include "reports/VPGraph.h"
#include "scheme/HighlightVariable.h"
#include "services/QorlDispatchQueue.h"
#include "services/StringExtensions.h"
#include "timeline/Timeline.h"

#include <QPainterPath>
#include <QTransform>

#include <algorithm>
#include <iterator>

namespace {

std::shared_ptr<HighlightVariable> reportVariableNamed(
    const std::vector<std::shared_ptr<HighlightVariable>>& variables, const QString& name)
{
    const auto found = std::find_if(
        variables.begin(), variables.end(), [&name](const auto& variable) { return variable->name() == name; });
    return found == variables.end() ? nullptr : *found;
}

} // namespace

std::shared_ptr<Report> Report::create(ReportDocument* document)
{
    // Made in two steps: the search object and the observer below hold weak references, which
    // exist only once a shared_ptr owns the report. The constructor is private, which rules out
    // make_shared.
    std::shared_ptr<Report> report(new Report(document));
    report->m_searchReplace = std::make_shared<ReportSearchReplace>(std::weak_ptr<SearchReplaceDelegate>(report));
    // Delivered on the main thread, where the report alone changes: a worker's post only queues the request.
    const std::weak_ptr<Report> weak = report;
    report->m_timelineObserver
        = NotificationCenter::defaultCenter().addObserver(QString::fromLatin1(NotificationName::timelineChanged),
            nullptr, NotificationCenter::Delivery::MainThread, [weak](const Notification& notification) {
                const auto self = weak.lock();
                if (!self || !self->m_timeline || !notification.object)
                    return;
                // The posting timeline is known only by its address, which is never read through.
                const auto& source = self->m_timeline->timeline();
                if (source && notification.object == source.get())
                    self->sourceChanged();
            });
    return report;
}

Report::Report(ReportDocument* document)
    : m_document(document)
    , m_readWriteLock(std::make_shared<QorlDispatchQueue>(QStringLiteral("com.Quorlane.ReportReadWriteLock")))
    , m_generateResultQueue(std::make_unique<SerialQueue>("com.Quorlane.ReportItem.generateResult"))
{
}

Report::~Report()
{
    NotificationCenter::defaultCenter().removeObserver(m_timelineObserver);
}

UndoManager* Report::undoManager() const
{
    // The document is held by a QPointer, so this also answers null once the document has been
    // destroyed.
    return m_document ? m_document->undoManager() : nullptr;
}

void Report::changed(ReportChange::Subject subject, bool countsAsEdit)
{
    if (countsAsEdit)
        ++m_changeCounter;
    // Raised before anything is told, so that an observer reading the report sees the new serial
    // and the search key no longer matches.
    ++m_changeSerial;
    // Results are computed from these three. If the source were kept, a later "timelineChanged"
    // with the same rows would be skipped in `sourceChanged` and leave results of the old blocks
    // or variables.
    if (subject == ReportChange::Subject::items || subject == ReportChange::Subject::variables
        || subject == ReportChange::Subject::blocks)
        m_resultsSource.reset();
    scheduleSearchRefresh();
    const ReportChange change { subject };
    // An observer may remove itself (or others) while it is told.
    const auto observers = m_changeObservers;
    for (const auto& [token, observer] : observers) {
        // The copy is walked, the live list decides. With observers 1, 2 and 3, if 1 removes 2,
        // then 2 is passed over and 3 is still told; one added during the round first hears of the
        // next change.
        const bool stillThere = std::any_of(m_changeObservers.begin(), m_changeObservers.end(),
            [token = token](const auto& entry) { return entry.first == token; });
        if (stillThere)
            observer(change);
    }
}

int Report::addChangeObserver(ChangeObserver observer)
{
    // Tokens count up and are not handed out again, so removing with an old one cannot hit a later
    // observer.
    const int token = m_nextChangeObserver++;
    m_changeObservers.emplace_back(token, std::move(observer));
    return token;
}

void Report::removeChangeObserver(int token)
{
    std::erase_if(m_changeObservers, [token](const auto& entry) { return entry.first == token; });
}

const std::vector<std::shared_ptr<ReportItem>>& Report::reportItems()
{
    if (!m_searchReplace || !m_searchReplace->searching()) {
        // Without a search there is no filter to remember; forgetting it makes the next search
        // filter afresh.
        m_searchFilter.reset();
        for (const auto& item : m_reportItems)
            item->setIsVisible(true);
        return m_reportItems;
    }
    SearchFilterKey key = searchFilterKey();
    // Same search, same report: the visibility set by the last run still stands.
    if (m_searchFilter == key)
        return m_reportItems;
    // Everything is hidden first, then the matches are shown, so items that matched the previous
    // search do not stay visible.
    for (const auto& item : m_reportItems)
        item->setIsVisible(false);
    for (const auto& item : m_searchReplace->filterItems(m_reportItems))
        item->setIsVisible(true);
    m_searchFilter = std::move(key);
    return m_reportItems;
}

void Report::scheduleSearchRefresh()
{
    if (m_searchRefreshPending || !m_searchReplace || !m_searchReplace->searching())
        return;
    // The canvases draw from the stored list: the visibility is brought up to date once for every change of a turn of
    // the event loop, before the repaint it asks for (a repaint is posted at a lower priority).
    m_searchRefreshPending = true;
    runOnMain([weak = weak_from_this()] {
        if (const auto self = weak.lock()) {
            // Cleared before the list is read, so that a change made during the filtering can ask
            // for another turn.
            self->m_searchRefreshPending = false;
            self->reportItems();
        }
    });
}

Report::SearchFilterKey Report::searchFilterKey() const
{
    // The search object must exist; `reportItems` checks it before calling.
    const ReportSearchReplace& search = *m_searchReplace;
    SearchFilterKey key;
    key.changeSerial = m_changeSerial;
    key.query = search.searchString().value_or(QString());
    const bool flags[] = { search.ignoreCase(), search.fullWordMatch(), search.onlyInSelection(), search.searchLabel(),
        search.searchImage(), search.searchVPBlocks(), search.searchVariables(), search.searchVariableCustomValues() };
    // Each option gets one bit by its position: ignoring case (0) and only in selection (2) give 1
    // + 4 = 5. The positions matter only while the program runs, as the key is compared and not
    // stored.
    for (std::size_t index = 0; index < std::size(flags); ++index)
        key.options |= flags[index] ? 1u << index : 0u;
    // Selecting on the canvas tells no observer.
    if (search.onlyInSelection()) {
        key.selection.reserve(m_reportItems.size());
        for (const auto& item : m_reportItems)
            key.selection.push_back(item->selected());
    }
    return key;
}

void Report::appendItem(const std::shared_ptr<ReportItem>& item)
{
    assertMainThread("Report::appendItem");
    // The item knows its report before it enters the list, so observers told below find it
    // complete.
    item->setReport(shared_from_this());
    m_reportItems.push_back(item);
    if (!m_isImporting)
        changed(ReportChange::Subject::items, true);
}

void Report::setVariable(const QString& name, const std::optional<QString>& replacementName)
{
    assertMainThread("Report::setVariable");
    if (const auto variable = reportVariableNamed(m_variables, name)) {
        // Nothing is told when nothing changes. With Team = Reds, asking for Blues replaces the
        // value, while asking for no value or for Reds returns here.
        if (!replacementName || variable->replacementName() == replacementName)
            return;
        variable->setReplacementName(replacementName);
    } else {
        m_variables.push_back(std::make_shared<HighlightVariable>(name, replacementName));
    }
    // Told without counting as an edit; a change made by hand is counted through
    // `noteVariablesEdit`.
    if (!m_isImporting)
        changed(ReportChange::Subject::variables, false);
}

void Report::registerVariables(const QString& text)
{
    bool added = false;
    for (const QString& name : tokens(text, QLatin1Char('['), QLatin1Char(']'))) {
        // The lookup sees names added earlier in this loop, so "[Team] beats [Other], [Team]
        // leads" adds Team and Other once each.
        if (reportVariableNamed(m_variables, name))
            continue;
        m_variables.push_back(std::make_shared<HighlightVariable>(name, std::nullopt));
        added = true;
    }
    if (added && !m_isImporting)
        changed(ReportChange::Subject::variables, false);
}

void Report::removeVariables(std::vector<int> indexes)
{
    assertMainThread("Report::removeVariables");
    // From the highest down, so that each removal leaves the lower indexes where they were.
    std::sort(indexes.begin(), indexes.end(), std::greater<>());
    // A row named twice must go once: {2, 5, 2} becomes 5, 2. A second 2 would otherwise remove
    // the row that moved into that place.
    indexes.erase(std::unique(indexes.begin(), indexes.end()), indexes.end());
    bool removed = false;
    for (int index : indexes) {
        if (index < 0 || index >= static_cast<int>(m_variables.size()))
            continue;
        m_variables.erase(m_variables.begin() + index);
        removed = true;
    }
    if (removed)
        changed(ReportChange::Subject::variables, false);
}

void Report::noteVariablesEdit()
{
    changed(ReportChange::Subject::variables, true);
    postInspectorUpdate();
}

void Report::applyVariables(const std::vector<std::shared_ptr<HighlightVariable>>& variables, bool askForResults)
{
    assertMainThread("Report::applyVariables");
    std::vector<std::shared_ptr<ReportItemVariableSelector>> selectors;
    for (const auto& item : m_reportItems) {
        if (auto selector = std::dynamic_pointer_cast<ReportItemVariableSelector>(item))
            selectors.push_back(std::move(selector));
    }
    for (const auto& variable : variables) {
        // A variable without a value leaves the report's own value alone; an empty text is a value
        // and is taken over.
        if (!variable->replacementName())
            continue;
        const auto own = reportVariableNamed(m_variables, variable->name());
        // Unlike `setVariable`, a name the report lacks is not appended.
        if (!own)
            continue;
        own->setReplacementName(variable->replacementName());
        for (const auto& selector : selectors) {
            // Several selectors may stand for the same variable, so the search goes on after the
            // first match.
            if (selector->variableName() == variable->name())
                selector->setVariableValue(*variable->replacementName());
        }
    }
    // This also forgets the result source. A caller that passes false for `askForResults` depends
    // on it: the change of the data source that follows is then not skipped as already read.
    changed(ReportChange::Subject::variables, false);
    if (askForResults)
        generateResults();
}

void Report::generateResults()
{
    // Without a data source the items are still asked, with a null snapshot.
    generateResults(m_timeline ? m_timeline->snapshot(rowDemand()) : nullptr);
}

ReportRowDemand Report::rowDemand()
{
    // Starts from no rows and widens with the graph of each item. Items that are hidden or have no
    // blocks add nothing, so the snapshot covers no more than this run reads.
    ReportRowDemand demand = ReportRowDemand::noRow();
    for (const auto& item : reportItems()) {
        if (item->isVisible() && !item->vpBlocks().empty())
            demand.add(ReportRowDemand::of(VPGraph::of(*item)));
    }
    return demand;
}

void Report::generateResults(std::shared_ptr<const ReportSourceSnapshot> source)
{
    assertMainThread("Report::generateResults");
    // Comes before the item list is read: it raises the serial, and the filter run below is then
    // remembered under the new one. The subject `results` leaves the result source untouched.
    changed(ReportChange::Subject::results, false);
    // While a search runs only the items it shows are asked; the others are asked when it ends.
    std::vector<std::shared_ptr<ReportItem>> items;
    for (const auto& item : reportItems()) {
        if (item->isVisible())
            items.push_back(item);
    }
    // Only a run over every item can stand for all their results.
    m_partialResults = items.size() != m_reportItems.size();
    // With 3 of 10 items shown the run is partial and no source is kept, so the next
    // "timelineChanged" asks again whatever it brings, and the end of the search runs all ten.
    m_resultsSource = m_partialResults ? nullptr : source;
    // The loop goes over its own list of pointers, which a change to the report's items meanwhile
    // does not disturb.
    for (const auto& item : items)
        item->generateResult(source);
}

void Report::sourceChanged()
{
    // A refresh that changed nothing the results read (a tab switch, the timeline views redrawn) asks for nothing.
    auto source = m_timeline->snapshot(rowDemand());
    if (m_resultsSource && source->readsAs(*m_resultsSource))
        return;
    // Passes on the snapshot just compared, so the results are computed over exactly what was
    // judged to be different.
    generateResults(std::move(source));
}

void Report::noteBlockEdit()
{
    changed(ReportChange::Subject::blocks, true);
}

void Report::noteFrameEdit()
{
    changed(ReportChange::Subject::frames, true);
}

void Report::noteInspectorEdit()
{
    changed(ReportChange::Subject::properties, true);
}

void Report::selectAll()
{
    for (const auto& item : m_reportItems)
        item->setSelected(true);
    // Selecting is no edit: the serial goes up so that drawings are renewed, while `changeCounter`
    // stays.
    changed(ReportChange::Subject::selection, false);
    NotificationCenter::defaultCenter().post(QString::fromLatin1(NotificationName::updateReportInspectors), this);
}

void Report::deselectAll()
{
    for (const auto& item : m_reportItems)
        item->setSelected(false);
    changed(ReportChange::Subject::selection, false);
    NotificationCenter::defaultCenter().post(QString::fromLatin1(NotificationName::updateReportInspectors), this);
}

std::vector<std::shared_ptr<ReportItem>> Report::selectedItems() const
{
    std::vector<std::shared_ptr<ReportItem>> selected;
    std::copy_if(m_reportItems.begin(), m_reportItems.end(), std::back_inserter(selected),
        [](const auto& item) { return item->selected(); });
    return selected;
}

std::vector<std::shared_ptr<ReportItem>> Report::itemsInRect(const QRectF& rect) const
{
    std::vector<std::shared_ptr<ReportItem>> inside;
    // A frame or rectangle drawn up and to the left has negative sizes: (50, 50) with -40 x -40 is
    // normalized to (10, 10) with 40 x 40. Edges that merely touch do not count as meeting.
    std::copy_if(m_reportItems.begin(), m_reportItems.end(), std::back_inserter(inside),
        [&rect](const auto& item) { return item->frame().normalized().intersects(rect.normalized()); });
    return inside;
}

std::shared_ptr<ReportItem> Report::itemAtPoint(const QPointF& point) const
{
    // Walks from the end of the list because the last item lies on top.
    for (auto it = m_reportItems.rbegin(); it != m_reportItems.rend(); ++it) {
        const auto& item = *it;
        const QRectF frame = item->frame();
        QPainterPath outline;
        outline.setFillRule(Qt::WindingFill);
        outline.addRect(frame);
        const auto* label = dynamic_cast<const ReportItemLabel*>(item.get());
        if (label && label->rotation() != 0) {
            const QPointF centre = frame.center();
            QTransform turn;
            // Qt applies these steps to a point in reverse: centre to the origin, turn, then back.
            // A 100 x 20 frame at (0, 0) turned by a quarter circle covers x from 40 to 60 and y
            // from -40 to 60, so (50, 50) hits it and (10, 10) does not.
            turn.translate(centre.x(), centre.y());
            turn.rotateRadians(label->rotation());
            turn.translate(-centre.x(), -centre.y());
            outline = turn.map(outline);
        }
        if (outline.contains(point))
            return item;
    }
    return nullptr;
}

void Report::setMultiProjectReport(bool multiProject)
{
    m_isMultiProjectReport = multiProject;
    // Only a report not yet loaded gives up its search object; passing false later does not bring
    // one back.
    if (multiProject && !m_loaded)
        m_searchReplace.reset();
}

void Report::searchReplaceDidChange(SearchReplace&)
{
    // Every item shown at once, or a search still running filters at once. A search is no edit.
    m_searchFilter.reset();
    for (const auto& item : m_reportItems)
        item->setIsVisible(true);
    // Filters right away, so that the observers and the redraws asked for below find the new
    // visibility.
    reportItems();
    changed(ReportChange::Subject::items, false);
    auto& center = NotificationCenter::defaultCenter();
    center.post(QString::fromLatin1(NotificationName::reportNeedsRedraw), this);
    center.post(QString::fromLatin1(NotificationName::reportProgrammingViewNeedsRedraw), this);
    // The items the search hid missed the results asked for meanwhile.
    if (m_partialResults && !(m_searchReplace && m_searchReplace->searching()))
        generateResults();
}

void Report::tearDown()
{
    // Has to come before the list is cleared: an item still held elsewhere could not be reached
    // through the report afterwards.
    for (const auto& item : m_reportItems)
        item->cutBlockLinks(); // drops the pending result too
    m_reportItems.clear();
    // With the search object gone, the notice at the end schedules no search refresh.
    m_searchReplace.reset();
    m_resultsSource.reset();
    if (m_timeline)
        m_timeline->empty();
    // Told last, so that observers find the report already empty.
    if (!m_isImporting)
        changed(ReportChange::Subject::items, false);
}
