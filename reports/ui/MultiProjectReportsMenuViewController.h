#pragma once

#include "widgets/QorlViewController.h"

#include "project/MultiProjectReportDocument.h"

#include <QPointer>
#include <QSet>
#include <QStringList>

#include <memory>

class CoalescedRun;
class MultiProject;
class MultiProjectReportDocument;
class MultiProjectReportsInspectorViewController;
class MultiProjectReportsMainViewController;
class MultiProjectReportsMenuView;
class QTreeWidget;
class QTreeWidgetItem;
class QToolButton;

// The project list of a multi-project report: one row per project of the document (its file name and state),
// its timelines beneath it (the current one marked), or one placeholder row while there are none. Projects are
// added with the add panel or by dropping packages, removed with the remove button or Delete, hidden from the
// reports and shown again, and switched to another timeline by a double click. The list keeps nothing of its own:
// it is read afresh from the document. Main thread only.
class MultiProjectReportsMenuViewController : public QorlViewController {
    Q_OBJECT
public:
    // The roles of a row's item: the project it stands for (a pointer value), or its timeline's name.
    static constexpr int projectRole = Qt::UserRole + 1;
    static constexpr int timelineRole = Qt::UserRole + 2;

    explicit MultiProjectReportsMenuViewController(QWidget* parent = nullptr);
    ~MultiProjectReportsMenuViewController() override;

    void setDocument(MultiProjectReportDocument* document);
    MultiProjectReportDocument* reportDocument() const { return m_document.data(); }
    void setMainViewController(MultiProjectReportsMainViewController* main) { m_main = main; }
    void setInspectorViewController(MultiProjectReportsInspectorViewController* inspector) { m_inspector = inspector; }

    QTreeWidget* outlineView() const { return m_outlineView; }
    MultiProjectReportsMenuView* dropView() const { return m_dropView; }

    // The rows again from the document (the selection and the open rows kept).
    void reloadData();
    // The project's row again, with its timelines; while its loads follow closely on each other, at most once a
    // frame.
    void reloadItem(const MultiProject* project);

    // The add panel: several project packages; the chosen ones go to addProjectFiles.
    void addButton();
    // Each package not listed yet becomes a project, loading at once, in order.
    void addProjectFiles(const QStringList& paths);
    // The selected project (a timeline row stands for its project) leaves the list, with every other of its file.
    void removeProject();
    // The selected project rows leave the list (Delete).
    void removeSelectedProjectRows();
    // The selected project is hidden from the reports, or shown again.
    void useHideProject();
    // A double click on a timeline row makes it its project's current timeline.
    void doubleClick(QTreeWidgetItem* item);

    // The project of a row (a timeline row's parent's), or null.
    std::shared_ptr<MultiProject> projectOf(const QTreeWidgetItem* item) const;
    std::shared_ptr<MultiProject> selectedProject() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fillProjectItem(QTreeWidgetItem& item, const MultiProject& project) const;
    void fillPendingItems();
    void selectionDidChange();
    void reloadSelectedReport();
    void showLoading();

    QPointer<MultiProjectReportDocument> m_document;
    QPointer<MultiProjectReportsMainViewController> m_main;
    QPointer<MultiProjectReportsInspectorViewController> m_inspector;
    MultiProjectReportsMenuView* m_dropView = nullptr;
    QTreeWidget* m_outlineView = nullptr;
    QToolButton* m_addButton = nullptr;
    QToolButton* m_removeButton = nullptr;
    QToolButton* m_hideButton = nullptr;
    // Rows to fill again at the end of the frame.
    QSet<quintptr> m_pendingItems;
    std::unique_ptr<CoalescedRun> m_fill;
};
