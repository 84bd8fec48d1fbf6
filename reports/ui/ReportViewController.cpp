#include "reports/ui/ReportViewController.h"

#include "reports/Report.h"
#include "reports/ReportDocument.h"
#include "reports/ui/ReportAnalyserView.h"

#include <QHBoxLayout>
#include <QScrollArea>

ReportViewController::ReportViewController(ReportDocument* document, QWidget* parent)
    : QorlViewController(parent)
    , m_document(document)
{
    setObjectName(QStringLiteral("ReportViewController"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_scrollView = new QScrollArea(this);
    m_scrollView->setObjectName(QStringLiteral("reportScrollView"));
    m_reportView = new ReportAnalyserView;
    m_scrollView->setWidget(m_reportView);
    layout->addWidget(m_scrollView);
    if (document)
        m_reportView->setReport(document->report());
}

ReportViewController::~ReportViewController() = default;
