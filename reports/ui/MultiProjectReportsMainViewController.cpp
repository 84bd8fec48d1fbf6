#include "reports/ui/MultiProjectReportsMainViewController.h"

#include "platform/ApplicationTermination.h"
#include "platform/Localized.h"
#include "project/MultiProjectReportDocument.h"
#include "reports/MultiProject.h"
#include "reports/Report.h"
#include "reports/ReportTimeline.h"
#include "reports/ui/MultiProjectReportView.h"
#include "reports/ui/ReportAnalyserView.h"

#include <QFrame>
#include <QLabel>
#include <QProgressBar>
#include <QResizeEvent>
#include <QVBoxLayout>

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
    showLoading();
}

MultiProjectReportsMainViewController::~MultiProjectReportsMainViewController() = default;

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
    static const QStringList none;
    return m_document ? m_document->reports() : none;
}

void MultiProjectReportsMainViewController::prepareReport(Report& report)
{
    report.setMultiProjectReport(true);
    if (m_document)
        report.setGlobalVariables(m_document->globalVariables());
}

bool MultiProjectReportsMainViewController::loadReport(const QString& path)
{
    if (ApplicationTermination::isTerminating())
        return false;
    auto report = readReportFile(path);
    if (!report)
        return false;
    if (m_document) {
        std::vector<std::shared_ptr<ReportProject>> counted;
        for (const auto& project : m_document->projects()) {
            if (project->isEnabled() && project->projectExists() && project->loadedTimeline())
                counted.push_back(project);
        }
        report->setTimeline(ReportTimeline::withProjects(std::move(counted)));
        report->generateResults();
    }
    if (ReportAnalyserView* canvas = reportView())
        canvas->setReport(std::move(report));
    return true;
}

void MultiProjectReportsMainViewController::appendReport(const QString&)
{
    updateTabBar();
}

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
    if (!left.isEmpty() && loadReport(left.front())) {
        setSelectedReport(left.front());
        m_document->setLastLoadedReport(left.front());
        updateTabBar();
        return;
    }
    setSelectedReport(std::nullopt);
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
    if (ReportAnalyserView* canvas = reportView()) {
        canvas->setReport(nullptr);
        canvas->update();
        canvas->fitToItems();
    }
    updateTabBar();
}

void MultiProjectReportsMainViewController::reloadSelectedReport()
{
    if (const auto shown = selectedReport())
        loadReport(*shown);
}

void MultiProjectReportsMainViewController::documentWillClose()
{
    dropCanvas();
    m_document.clear();
}

void MultiProjectReportsMainViewController::showLoading()
{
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
    m_loadingView->setGeometry(rect());
}
