#pragma once

#include "reports/ui/DefaultReportViewController.h"

#include <QPointer>

class ProjectDocument;

// The reports panel of the project window: the project's report files ("reports", the shown one "lastReport"),
// each read plain or in the read-only form, computed over the project's current timeline with its variables.
class ReportAnalyserViewController : public DefaultReportViewController {
    Q_OBJECT
public:
    explicit ReportAnalyserViewController(ProjectDocument* document, QWidget* parent = nullptr);
    ~ReportAnalyserViewController() override;

    ProjectDocument* project() const { return m_document.data(); }
    ReportDocumentProtocol* reportDocument() const override;

    void setSelectedReport(std::optional<QString> path) override;
    bool loadReport(const QString& path) override;

    void documentWillClose() override;
    void revealPanel() override;

private:
    QPointer<ProjectDocument> m_document;
};
