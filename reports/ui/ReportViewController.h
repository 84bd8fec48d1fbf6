#pragma once

#include "platform/NotificationCenter.h"
#include "reports/VPType.h"
#include "widgets/QorlViewController.h"

#include <QPointer>

#include <memory>

class QScrollArea;
class QSplitter;
class QAction;
class QToolBar;
class ReportDocument;
class ReportProgrammingView;
class ReportTimeline;
class ReportView;

// The content of the report designer window: the item canvas above, the bar of add-block buttons and the block
// canvas of the one selected item below, the inspector pane beside them (empty until the item inspectors come).
// It hands the chosen data set to the report and to the block canvas's name lists.
class ReportViewController : public QorlViewController {
    Q_OBJECT
public:
    explicit ReportViewController(ReportDocument* document, QWidget* parent = nullptr);
    ~ReportViewController() override;

    ReportDocument* document() const { return m_document.data(); }
    ReportView* reportView() const { return m_reportView; }
    ReportProgrammingView* programmingView() const { return m_programmingView; }
    QScrollArea* scrollView() const { return m_scrollView; }
    QScrollArea* programmingScrollView() const { return m_programmingScrollView; }
    // Its second pane is the inspector.
    QSplitter* splitView() const { return m_splitView; }
    QWidget* inspector() const { return m_inspector; }
    // The inspector shown beside the page, or null.
    QWidget* currentVisibleInspector() const { return m_currentVisibleInspector.data(); }
    // The add-block action of the kind ("addHighlights" ... "addNumber"), or null.
    QAction* addButton(VPType type) const;

    const std::shared_ptr<ReportTimeline>& timeline() const { return m_timeline; }
    void setTimeline(std::shared_ptr<ReportTimeline> timeline) { m_timeline = std::move(timeline); }
    // The data set becomes the report's, whose results are computed again; the canvases follow.
    void applyTimeline();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildBlockBar(QToolBar& bar);
    // The block canvas shows the one selected item, none for zero or several.
    void selectionChanged();
    void panesResized();

    QPointer<ReportDocument> m_document;
    std::shared_ptr<ReportTimeline> m_timeline;
    QSplitter* m_splitView = nullptr;
    QSplitter* m_canvasSplit = nullptr;
    QScrollArea* m_scrollView = nullptr;
    ReportView* m_reportView = nullptr;
    QScrollArea* m_programmingScrollView = nullptr;
    ReportProgrammingView* m_programmingView = nullptr;
    QWidget* m_inspector = nullptr;
    QPointer<QWidget> m_currentVisibleInspector;
    std::vector<std::pair<VPType, QAction*>> m_addButtons;
    ObserverToken m_inspectorObserver;
    int m_changeObserver = 0;
};
