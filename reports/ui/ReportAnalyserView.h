#pragma once

#include <QPointer>
#include <QWidget>

#include <memory>

class Report;

// The report's page on which the designer places its items, y down. Drawing the items and editing them on the
// page come with the item canvas; until then the page shows its background, and its chart host (the child on
// which chart views are placed) stays empty.
class ReportAnalyserView : public QWidget {
    Q_OBJECT
public:
    static constexpr int pageWidth = 1200;
    static constexpr int pageHeight = 900;

    explicit ReportAnalyserView(QWidget* parent = nullptr);
    ~ReportAnalyserView() override;

    const std::shared_ptr<Report>& report() const { return m_report; }
    // Shows the report, following its changes until another report is set.
    void setReport(std::shared_ptr<Report> report);
    QWidget* chartView() const { return m_chartView; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::shared_ptr<Report> m_report;
    int m_changeObserver = 0;
    QWidget* m_chartView = nullptr;
};
