#include "reports/ui/ReportAnalyserViewController.h"

#include "platform/ApplicationTermination.h"
#include "platform/Localized.h"
#include "project/ProjectDocument.h"
#include "reports/Report.h"
#include "reports/ReportFile.h"
#include "reports/ReportTimeline.h"
#include "reports/ui/ReportAnalyserView.h"
#include "services/Functions.h"

#include <QMetaObject>
#include <QSplitter>

namespace {

QString loadingFailure()
{
    return localized("Error loading the report", "issue loading report in analyser view");
}

} // namespace

ReportAnalyserViewController::ReportAnalyserViewController(ProjectDocument* document, QWidget* parent)
    : DefaultReportViewController(parent)
    , m_document(document)
{
    setObjectName(QStringLiteral("ReportAnalyserViewController"));
    if (document)
        connect(document, &ProjectDocument::willClose, this, &ReportAnalyserViewController::documentWillClose);
}

ReportAnalyserViewController::~ReportAnalyserViewController() = default;

ReportDocumentProtocol* ReportAnalyserViewController::reportDocument() const
{
    return m_document.data();
}

void ReportAnalyserViewController::showFailure(const QString& message)
{
    Functions::showMessage(message, AlertStyle::critical, m_document ? m_document->windowForSheet() : nullptr);
}

bool ReportAnalyserViewController::loadReport(const QString& path)
{
    return load(path, false);
}

bool ReportAnalyserViewController::load(const QString& path, bool resultsFollow)
{
    if (ApplicationTermination::isTerminating())
        return false;
    const auto bytes = ReportFile::readBytes(path);
    if (!bytes) {
        showFailure(loadingFailure() + QStringLiteral(". ") + bytes.error().localizedDescription());
        return false;
    }
    if (bytes->isEmpty()) {
        showFailure(localized("Empty document", "the document was empty..."));
        return false;
    }
    // The same bounded reader as the designer's: plain JSON, else the read-only form.
    const auto contents = ReportFile::parse(*bytes);
    if (!contents) {
        showFailure(loadingFailure() + QStringLiteral(". ") + contents.error().localizedDescription());
        return false;
    }
    auto report = Report::create(nullptr);
    if (!contents->isDictionary || !report->load(contents->dictionary)) {
        showFailure(loadingFailure());
        return false;
    }
    report->setReadOnly(contents->form == ReportFile::Form::readOnly);
    const bool timeline = m_document && m_document->timeline();
    if (timeline)
        report->setTimeline(ReportTimeline::withTimeline(m_document->timeline()));
    // Applying the project's variables asks for the results once, over the current timeline, with their values;
    // or the timeline refresh that follows does.
    report->applyVariables(
        m_document ? m_document->variables() : ProjectDocument::VariableList(), !(resultsFollow && timeline));
    if (ReportAnalyserView* canvas = reportView())
        canvas->setReport(std::move(report));
    return true;
}

bool ReportAnalyserViewController::openReport(const QString& path)
{
    if (selectedReport() && *selectedReport() == path)
        return true;
    if (!load(path, true))
        return false;
    setSelectedReport(path);
    if (m_document)
        m_document->setLastReport(path);
    updateTabBar();
    return true;
}

void ReportAnalyserViewController::setSelectedReport(std::optional<QString> path)
{
    DefaultReportViewController::setSelectedReport(std::move(path));
    if (m_document)
        m_document->refreshTimeline(false);
}

void ReportAnalyserViewController::closeReport(int index)
{
    QStringList paths = reports();
    if (index < 0 || index >= paths.size()) {
        updateTabBar();
        return;
    }
    const QString removed = paths.takeAt(index);
    setReports(paths);
    if (m_document)
        m_document->removeReport(removed);
    if (!selectedReport() || *selectedReport() != removed) {
        updateTabBar();
        return;
    }
    if (!paths.isEmpty() && load(paths.front(), true)) {
        setSelectedReport(paths.front());
        if (m_document)
            m_document->setLastReport(paths.front());
        updateTabBar();
        return;
    }
    setSelectedReport(std::nullopt);
    if (ReportAnalyserView* canvas = reportView())
        canvas->setReport(nullptr);
    updateTabBar();
}

void ReportAnalyserViewController::closeAllReports()
{
    setReports({});
    if (m_document) {
        m_document->changeSettings([](QVariantMap& settings) {
            settings.remove(QStringLiteral("reports"));
            settings.remove(QStringLiteral("lastReport"));
        });
        m_document->saveDocument();
    }
    DefaultReportViewController::closeAllReports();
}

void ReportAnalyserViewController::appendReport(const QString& path)
{
    QStringList paths = reports();
    paths.append(path);
    setReports(paths);
    updateTabBar();
}

void ReportAnalyserViewController::documentWillClose()
{
    dropCanvas();
}

void ReportAnalyserViewController::revealPanel()
{
    // The pane is the panel's container in the lower split of the project window's content.
    QWidget* pane = parentWidget();
    while (pane && !qobject_cast<QSplitter*>(pane->parentWidget()))
        pane = pane->parentWidget();
    if (!pane)
        return;
    auto* split = static_cast<QSplitter*>(pane->parentWidget());
    QWidget* content = split;
    while (content && QLatin1String(content->metaObject()->className()) != QLatin1String("AnalyserViewController"))
        content = content->parentWidget();
    if (!content)
        return;
    const int index = split->indexOf(pane);
    const bool shown = pane->isVisibleTo(content) && index >= 0 && split->sizes().value(index) > 0;
    if (!shown)
        QMetaObject::invokeMethod(content, "toggleReportPane");
}
