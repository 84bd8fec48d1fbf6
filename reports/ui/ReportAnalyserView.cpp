#include "reports/ui/ReportAnalyserView.h"

#include "reports/Report.h"

#include <QPainter>

ReportAnalyserView::ReportAnalyserView(QWidget* parent)
    : QWidget(parent)
    , m_chartView(new QWidget(this))
{
    setObjectName(QStringLiteral("reportAnalyserView"));
    setFixedSize(pageWidth, pageHeight);
    m_chartView->setObjectName(QStringLiteral("chartView"));
    m_chartView->setGeometry(rect());
    m_chartView->setAttribute(Qt::WA_TransparentForMouseEvents);
}

ReportAnalyserView::~ReportAnalyserView()
{
    if (m_report)
        m_report->removeChangeObserver(m_changeObserver);
}

void ReportAnalyserView::setReport(std::shared_ptr<Report> report)
{
    if (m_report)
        m_report->removeChangeObserver(m_changeObserver);
    m_report = std::move(report);
    m_changeObserver = 0;
    if (m_report) {
        QPointer<ReportAnalyserView> self(this);
        m_changeObserver = m_report->addChangeObserver([self](const ReportChange&) {
            if (self)
                self->update();
        });
    }
    update();
}

void ReportAnalyserView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Base));
}
