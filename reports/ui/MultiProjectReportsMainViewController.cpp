/*
 * Shows the document's report files over a single data set built from its projects, and keeps slow
 * row reading out of any one turn of the event loop. Every computation first calls
 * projectsSource(), which matches m_counted and m_source to the document's project list. If loaded
 * projects still wait to be read, the request is noted in m_whenRead and readNextProject() admits
 * one project a turn; the turn that finds none left carries the request out. Otherwise the report
 * is computed at once. The loading overlay is separate from this and is switched only through
 * showLoading() and hideLoading().
 */
#include "reports/ui/MultiProjectReportsMainViewController.h"

#include "platform/ApplicationTermination.h"
#include "platform/Localized.h"
#include "project/MultiProjectReportDocument.h"
#include "reports/MultiProject.h"
#include "reports/Report.h"
#include "reports/ReportProject.h"
#include "reports/ReportTimeline.h"
#include "reports/ui/MultiProjectReportView.h"
#include "reports/ui/ReportAnalyserView.h"

#include <QFrame>
#include <QLabel>
#include <QProgressBar>
#include <QResizeEvent>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

MultiProjectReportsMainViewController::MultiProjectReportsMainViewController(
    MultiProjectReportDocument* document, QWidget* parent)
    : DefaultReportViewController(parent)
    , m_document(document)
{
    setObjectName(QStringLiteral("MultiProjectReportsMainViewController"));
    replaceCanvas(new MultiProjectReportView);

    m_loadingView = new QFrame(this);
    m_loadingView->setObjectName(QStringLiteral("loadingView"));
    m_loadingView->setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(m_loadingView);
    layout->addStretch(1);
    m_loadingSpinner = new QProgressBar(m_loadingView);
    m_loadingSpinner->setObjectName(QStringLiteral("loadingSpinner"));
    m_loadingSpinner->setTextVisible(false);
    m_loadingSpinner->setMaximumWidth(160);
    layout->addWidget(m_loadingSpinner, 0, Qt::AlignHCenter);
    m_loadingMessage = new QLabel(m_loadingView);
    m_loadingMessage->setObjectName(QStringLiteral("loadingMessage"));
    m_loadingMessage->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_loadingMessage);
    layout->addStretch(1);
    m_loadingView->hide();
    // A new panel starts covered and stays so until hideLoading() is called.
    showLoading();
}

MultiProjectReportsMainViewController::~MultiProjectReportsMainViewController() = default;

// Just the tabs follow here. The counted projects are matched with the new document's list when
// projectsSource() next runs.
void MultiProjectReportsMainViewController::setDocument(MultiProjectReportDocument* document)
{
    m_document = document;
    updateTabBar();
}

ReportDocumentProtocol* MultiProjectReportsMainViewController::reportDocument() const
{
    return m_document.data();
}

const QStringList& MultiProjectReportsMainViewController::reports() const
{
    // The function returns a reference, so the empty list must outlive the call.
    static const QStringList none;
    return m_document ? m_document->reports() : none;
}

void MultiProjectReportsMainViewController::prepareReport(Report& report)
{
    report.setMultiProjectReport(true);
    if (m_document)
        report.setGlobalVariables(m_document->globalVariables());
}

// False while the application terminates or when the file gives no report; the canvas then keeps
// the report it had, since that one is released only after the new one was read and computed.
bool MultiProjectReportsMainViewController::loadReport(const QString& path)
{
    if (ApplicationTermination::isTerminating())
        return false;
    auto report = readReportFile(path);
    if (!report)
        return false;
    if (m_document) {
        // The enabled, loaded ones count.
        report->setTimeline(projectsSource());
        report->generateResults();
    }
    // The shown report must let go of the data set before setReport() replaces it.
    if (ReportAnalyserView* canvas = reportView()) {
        releaseShownReport();
        canvas->setReport(std::move(report));
    }
    return true;
}

void MultiProjectReportsMainViewController::releaseShownReport()
{
    // A report torn down empties its data set, which the next report of this panel reads on.
    ReportAnalyserView* canvas = reportView();
    if (const auto shown = canvas ? canvas->report() : nullptr)
        shown->setTimeline(nullptr);
}

// A project of the document as the data set reads it: the same values, its timeline only once admitted.
struct MultiProjectReportsMainViewController::CountedProject : ReportProject {
    explicit CountedProject(std::shared_ptr<MultiProject> source)
        : project(std::move(source))
    {
    }
    bool isEnabled() const override { return project->isEnabled(); }
    // Until it is admitted, a project looks to the data set as if it had no timeline, so computing
    // a report cannot pull in its rows early.
    std::shared_ptr<Timeline> loadedTimeline() const override { return admitted ? project->loadedTimeline() : nullptr; }
    QHash<QString, QString> variables() const override { return project->variables(); }
    std::shared_ptr<HighlightProtocol> wrap(const std::shared_ptr<Highlight>& highlight) const override
    {
        return project->wrap(highlight);
    }
    int recordNumber() const override { return project->recordNumber(); }

    std::shared_ptr<MultiProject> project;
    bool admitted = false;
};

// Entries are kept per project, so a changed list does not lose what was admitted. With A and B
// admitted and C added, a new data set is made over the same entries for A and B and a fresh one
// for C, which waits for its turn.
std::shared_ptr<ReportTimeline> MultiProjectReportsMainViewController::projectsSource()
{
    // The conditional yields a temporary list, which this reference keeps alive to the end of the
    // function.
    const auto& projects = m_document ? m_document->projects() : MultiProjectReportDocument::Projects();
    // The sizes are compared first because std::equal reads as many entries of m_counted as there
    // are projects. Order counts too: A, B turned into B, A makes a new data set.
    const bool same = m_source && m_counted.size() == projects.size()
        && std::equal(projects.begin(), projects.end(), m_counted.begin(),
            [](const auto& project, const auto& counted) { return counted->project == project; });
    if (same)
        return m_source;
    std::vector<std::shared_ptr<CountedProject>> counted;
    std::vector<std::shared_ptr<ReportProject>> listed;
    for (const auto& project : projects) {
        const auto kept = std::find_if(
            m_counted.begin(), m_counted.end(), [&](const auto& each) { return each->project == project; });
        auto entry = kept != m_counted.end() ? *kept : std::make_shared<CountedProject>(project);
        // A new data set reads every row again: those already counted come in at once.
        counted.push_back(entry);
        listed.push_back(entry);
    }
    m_counted = std::move(counted);
    m_source = ReportTimeline::withProjects(std::move(listed));
    return m_source;
}

bool MultiProjectReportsMainViewController::readingProjects() const
{
    // A project without a document is not waited for; otherwise one that is still loading would
    // keep the turns going with nothing to read.
    return std::any_of(m_counted.begin(), m_counted.end(),
        [](const auto& counted) { return !counted->admitted && counted->project->document(); });
}

void MultiProjectReportsMainViewController::readLoadedProjects()
{
    // Brings new projects of the document into m_counted first, as readingProjects() looks at
    // nothing else.
    projectsSource();
    if (m_readQueued || !readingProjects())
        return;
    // At most one turn is queued, however many loads end before it runs.
    m_readQueued = true;
    QTimer::singleShot(0, this, [this] { readNextProject(); });
}

void MultiProjectReportsMainViewController::readNextProject()
{
    // Cleared before anything else: readLoadedProjects() below would queue no further turn while
    // it is set.
    m_readQueued = false;
    const auto next = std::find_if(m_counted.begin(), m_counted.end(),
        [](const auto& counted) { return !counted->admitted && counted->project->document(); });
    if (next != m_counted.end()) {
        (*next)->admitted = true;
        // The shown report's rows of the admitted project are read in this turn, not all at the report's draw.
        ReportAnalyserView* canvas = reportView();
        if (const auto shown = canvas && selectedReport() ? canvas->report() : nullptr)
            (void)m_source->snapshot(shown->rowDemand());
    }
    // Three waiting projects take three turns, and the request in m_whenRead is met in the third.
    if (readingProjects()) {
        readLoadedProjects();
        return;
    }
    // Reset before the action runs, because reloadSelectedReport() may note a new request that a
    // later reset would wipe out.
    switch (std::exchange(m_whenRead, WhenRead::nothing)) {
    case WhenRead::reload:
        reloadSelectedReport();
        break;
    case WhenRead::compute:
        computeShownReport();
        break;
    case WhenRead::nothing:
        break;
    }
}

void MultiProjectReportsMainViewController::appendReport(const QString&)
{
    updateTabBar();
}

// When the document refuses the index, the tabs are only brought up to date. Otherwise the shown
// report decides: closing the first tab of a, b, a while a is shown leaves b, a, and a stays.
void MultiProjectReportsMainViewController::closeReport(int index)
{
    if (!m_document || !m_document->removeReportAt(index)) {
        updateTabBar();
        return;
    }
    const QStringList& left = m_document->reports();
    const auto shown = selectedReport();
    // A tab of the shown report closed, while another tab of it stays: it stays shown.
    if (!shown || left.contains(*shown)) {
        updateTabBar();
        return;
    }
    // Selected only once it has loaded. If the first report left cannot be read, the canvas is
    // emptied, without trying the others.
    if (!left.isEmpty() && loadReport(left.front())) {
        setSelectedReport(left.front());
        m_document->setLastLoadedReport(left.front());
        updateTabBar();
        return;
    }
    setSelectedReport(std::nullopt);
    releaseShownReport();
    if (ReportAnalyserView* canvas = reportView()) {
        canvas->setReport(nullptr);
        canvas->update();
        canvas->fitToItems();
    }
    updateTabBar();
}

void MultiProjectReportsMainViewController::closeAllReports()
{
    if (m_document)
        m_document->forgetReports();
    setSelectedReport(std::nullopt);
    releaseShownReport();
    if (ReportAnalyserView* canvas = reportView()) {
        canvas->setReport(nullptr);
        canvas->update();
        canvas->fitToItems();
    }
    updateTabBar();
}

// Called again by readNextProject() once all rows are in, and then goes straight on to
// loadReport().
void MultiProjectReportsMainViewController::reloadSelectedReport()
{
    projectsSource();
    // Computed once the loaded projects are read in.
    if (readingProjects()) {
        // Replaces a waiting compute, since reading the file again includes computing.
        m_whenRead = WhenRead::reload;
        readLoadedProjects();
        return;
    }
    if (const auto shown = selectedReport())
        loadReport(*shown);
}

void MultiProjectReportsMainViewController::showLoadedProjects()
{
    projectsSource();
    if (readingProjects()) {
        // A waiting reload is kept, as it does more than a compute.
        if (m_whenRead == WhenRead::nothing)
            m_whenRead = WhenRead::compute;
        readLoadedProjects();
        return;
    }
    computeShownReport();
}

void MultiProjectReportsMainViewController::computeShownReport()
{
    // Building the report again from its file and laying the canvas out anew would draw the same items.
    ReportAnalyserView* canvas = reportView();
    const auto report = canvas ? canvas->report() : nullptr;
    const auto shown = selectedReport();
    // Computing in place needs the report to hang on the current data set and its file to be
    // unchanged. After a project was added, m_source is a new object, so the report is loaded
    // again.
    if (shown && report && m_source && report->timeline() == m_source && fileReadsAsParsed(*shown)) {
        report->generateResults();
        return;
    }
    reloadSelectedReport();
}

void MultiProjectReportsMainViewController::documentWillClose()
{
    // Finds the report through the canvas, so it must run before the canvas is dropped.
    releaseShownReport();
    dropCanvas();
    m_source.reset();
    m_counted.clear();
    m_document.clear();
}

void MultiProjectReportsMainViewController::showLoading()
{
    // A repeated call leaves a message set by setLoadingMessage() in place; it is reset only when
    // the overlay appears.
    if (m_isLoading)
        return;
    m_isLoading = true;
    m_loadingView->setGeometry(rect());
    m_loadingView->show();
    m_loadingView->raise();
    // A busy bar stands for the spinner.
    m_loadingSpinner->setRange(0, 0);
    m_loadingMessage->setText(localized("Loading...", "Loading message"));
}

void MultiProjectReportsMainViewController::hideLoading()
{
    m_loadingView->hide();
    // A range other than 0 to 0 ends the busy animation.
    m_loadingSpinner->setRange(0, 1);
    m_isLoading = false;
}

QString MultiProjectReportsMainViewController::loadingMessage() const
{
    return m_loadingMessage->text();
}

void MultiProjectReportsMainViewController::setLoadingMessage(const QString& message)
{
    m_loadingMessage->setText(message);
}

void MultiProjectReportsMainViewController::resizeEvent(QResizeEvent* event)
{
    DefaultReportViewController::resizeEvent(event);
    // No layout holds the overlay, so it is fitted by hand, even while hidden.
    m_loadingView->setGeometry(rect());
}
