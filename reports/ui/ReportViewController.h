#pragma once

#include "widgets/QorlViewController.h"

#include <QPointer>

class QScrollArea;
class ReportAnalyserView;
class ReportDocument;

// The content of the report designer window: the report's page in its scroll area. The inspectors beside it come
// with the item inspectors; until then none is shown.
class ReportViewController : public QorlViewController {
    Q_OBJECT
public:
    explicit ReportViewController(ReportDocument* document, QWidget* parent = nullptr);
    ~ReportViewController() override;

    ReportDocument* document() const { return m_document.data(); }
    ReportAnalyserView* reportView() const { return m_reportView; }
    QScrollArea* scrollView() const { return m_scrollView; }
    // The inspector shown beside the page, or null.
    QWidget* currentVisibleInspector() const { return m_currentVisibleInspector.data(); }

private:
    QPointer<ReportDocument> m_document;
    QScrollArea* m_scrollView = nullptr;
    ReportAnalyserView* m_reportView = nullptr;
    QPointer<QWidget> m_currentVisibleInspector;
};
