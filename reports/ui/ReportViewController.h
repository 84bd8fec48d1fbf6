#pragma once

#include "platform/NotificationCenter.h"
#include "reports/VPType.h"
#include "widgets/QorlViewController.h"

#include <QPointer>
#include <QScrollArea>

#include <memory>
#include <optional>

class QSplitter;
class QAction;
class QToolBar;
class ReportDocument;
class ReportInspector;
class ReportInspectorLabelGeneral;
class ReportInspectorChartGeneral;
class ReportInspectorImageGeneral;
class ReportInspectorVariableSelectorGeneral;
enum class ReportItemType;
class ReportProgrammingView;
class ReportTimeline;
class ReportView;

// The content of the report designer window: the item canvas above, the bar of add-block buttons and the block
// canvas of the one selected item below, the inspector pane beside them with the inspector of the selected items'
// kind (none for a mixed selection). It hands the chosen data set to the report and to the block canvas's name
// lists, and takes it back when the view goes away.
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
    // The canvas above, the block pane below.
    QSplitter* bottomSplitView() const { return m_canvasSplit; }
    QWidget* bottomView() const { return m_bottomView; }
    QWidget* inspector() const { return m_inspector; }
    // Where the inspectors are placed, one shown at a time.
    QWidget* inspectorView() const { return m_inspectorView; }
    // The inspector shown beside the page, or null.
    ReportInspector* currentVisibleInspector() const { return m_currentVisibleInspector; }
    // Each inspector is made on first need and kept.
    ReportInspectorLabelGeneral* inspectorLabelGeneral();
    ReportInspectorChartGeneral* inspectorChartGeneral();
    ReportInspectorImageGeneral* inspectorImageGeneral();
    ReportInspectorVariableSelectorGeneral* inspectorVariableSelectorGeneral();
    // Opens a collapsed block pane (below 66 points) to half the height, or collapses an open one to a strip.
    void toggleProgrammingScrollView();
    // The add-block action of the kind ("addHighlights" ... "addNumber"), or null.
    QAction* addButton(VPType type) const;

    const std::shared_ptr<ReportTimeline>& timeline() const { return m_timeline; }
    void setTimeline(std::shared_ptr<ReportTimeline> timeline) { m_timeline = std::move(timeline); }
    // The data set becomes the report's, whose results are computed again; the canvases follow.
    void applyTimeline();

    // The selection changed or an undo asks: the block canvas, the inspector of the selection's one kind, and a
    // refresh of that inspector after the current event.
    void updateInspector();
    // Hides the inspector shown, shows this one with the report.
    void setVisibleInspector(ReportInspector* inspector);

protected:
    void showEvent(QShowEvent* event) override;
    // The data set goes back: the report computes without one.
    void hideEvent(QHideEvent* event) override;

private:
    void buildBlockBar(QToolBar& bar);
    // The block canvas shows the one selected item, none for zero or several.
    void selectionChanged();
    void showInspector(std::optional<ReportItemType> type);
    void placeInspector(ReportInspector* inspector);
    void panesResized();
    void updateProgrammingScrollers();
    void observeWhileShown();
    void stopObservingWhileShown();

    QPointer<ReportDocument> m_document;
    std::shared_ptr<ReportTimeline> m_timeline;
    QSplitter* m_splitView = nullptr;
    QSplitter* m_canvasSplit = nullptr;
    QScrollArea* m_scrollView = nullptr;
    ReportView* m_reportView = nullptr;
    QScrollArea* m_programmingScrollView = nullptr;
    ReportProgrammingView* m_programmingView = nullptr;
    QWidget* m_bottomView = nullptr;
    QScrollArea* m_inspector = nullptr;
    QWidget* m_inspectorView = nullptr;
    ReportInspector* m_currentVisibleInspector = nullptr;
    ReportInspectorLabelGeneral* m_inspectorLabelGeneral = nullptr;
    ReportInspectorChartGeneral* m_inspectorChartGeneral = nullptr;
    ReportInspectorImageGeneral* m_inspectorImageGeneral = nullptr;
    ReportInspectorVariableSelectorGeneral* m_inspectorVariableSelectorGeneral = nullptr;
    ObserverToken m_suggestionsObserver;
    ObserverToken m_redrawObserver;
    bool m_observing = false;
    std::vector<std::pair<VPType, QAction*>> m_addButtons;
    ObserverToken m_inspectorObserver;
    int m_changeObserver = 0;
};
