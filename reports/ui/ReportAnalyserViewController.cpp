#include "reports/ui/ReportAnalyserViewController.h"

#include "platform/ApplicationTermination.h"
#include "project/ProjectDocument.h"
#include "reports/Report.h"
#include "reports/ReportTimeline.h"
#include "reports/ui/ReportAnalyserView.h"

#include <QMetaObject>
#include <QSplitter>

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

bool ReportAnalyserViewController::loadReport(const QString& path)
{
    if (ApplicationTermination::isTerminating())
        return false;
    auto report = readReportFile(path);
    if (!report)
        return false;
    if (m_document && m_document->timeline())
        report->setTimeline(ReportTimeline::withTimeline(m_document->timeline()));
    // Applying the project's variables asks for the results once, over the current timeline, with their values.
    // The timeline refresh of the selectedReport write that follows asks for nothing more: the source reads the
    // same.
    report->applyVariables(m_document ? m_document->variables() : ProjectDocument::VariableList());
    if (ReportAnalyserView* canvas = reportView())
        canvas->setReport(std::move(report));
    return true;
}

void ReportAnalyserViewController::setSelectedReport(std::optional<QString> path)
{
    DefaultReportViewController::setSelectedReport(std::move(path));
    if (m_document)
        m_document->refreshTimeline(false);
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
