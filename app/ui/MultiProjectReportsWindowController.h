#pragma once

#include "platform/NotificationCenter.h"
#include "project/MultiProjectReportWindow.h"
#include "widgets/SkinnedWindowController.h"

#include "project/MultiProjectReportDocument.h"

#include <QPointer>
#include <QString>

#include <memory>
#include <vector>

class CoalescedRun;
class MultiProjectReportsInspectorViewController;
class MultiProjectReportsMainViewController;
class MultiProjectReportsMenuViewController;
class QAction;
class QSplitter;

// The window of a multi-project report: the project list, the report panel and the project inspector side by
// side. It follows the loads of its own projects: while they load the subtitle and the panel's overlay count them
// ("Loading 1/3"); once all are done the overlay goes, the shown report is computed again, and when some package
// was not found it offers to look for it in a folder. Closing the window closes the document. Main thread only.
class MultiProjectReportsWindowController : public SkinnedWindowController, public MultiProjectReportWindow {
    Q_OBJECT
public:
    explicit MultiProjectReportsWindowController(QObject* parent = nullptr);
    ~MultiProjectReportsWindowController() override;

    MultiProjectReportsMenuViewController* menuViewController() const { return m_menu; }
    MultiProjectReportsMainViewController* mainViewController() const { return m_main; }
    MultiProjectReportsInspectorViewController* inspectorViewController() const { return m_inspector; }
    QSplitter* splitViewController() const { return m_split; }
    // The window's subtitle, shown after its title.
    const QString& subtitle() const { return m_subtitle; }

    // --- MultiProjectReportWindow
    void setDocument(MultiProjectReportDocument* document) override;
    void showWindow() override;
    void hideWindow() override;
    QWidget* windowForSheet() const override { return window(); }
    ReportPane* reportPane() const override;
    void selectReport(const std::optional<QString>& path) override;
    void reloadSelectedReport() override;
    void reloadProjects() override;
    void showLoading() override;
    void hideLoading() override;
    void askToSaveUntitled(std::function<void(bool shouldClose)> completion) override;
    void documentWillClose() override;

    // --- commands
    void toggleSidebar();
    void toggleInspector();
    void showReportMenu();
    // One load of a project of this window's document ended.
    void projectFinishedLoading(const void* project);
    // The packages not found are looked for under their own names in `folder`.
    void searchFolder(const QString& folder);

protected:
    void windowDidLoad() override;
    bool windowShouldClose() override;

private:
    // The save panel for a document without a file; `saved` gets whether it was written.
    void saveAsPanel(std::function<void(bool saved)> saved);
    void setSubtitle(const QString& subtitle);
    // The inspector and, while loads remain, their count.
    void showProgress();
    void askForMissingProjects();

    QPointer<MultiProjectReportDocument> m_document;
    QSplitter* m_split = nullptr;
    MultiProjectReportsMenuViewController* m_menu = nullptr;
    MultiProjectReportsMainViewController* m_main = nullptr;
    MultiProjectReportsInspectorViewController* m_inspector = nullptr;
    QString m_subtitle;
    ObserverToken m_loadObserver;
    // The projects a folder search looks for: when one is found there the document is edited.
    std::vector<std::weak_ptr<MultiProject>> m_searched;
    // The count of loads that end in quick succession (a report's projects, a few milliseconds apart) is shown at
    // most ten times a second, the last at once.
    std::unique_ptr<CoalescedRun> m_progress;
    bool m_questionOpen = false;
    bool m_closing = false;
};
