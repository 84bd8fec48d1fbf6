#pragma once

#include "project/ProjectWindows.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class ProjectDocument;
class QStandardItemModel;
class QTableView;

// The fixed statistics of a project's current timeline: per visible row its colour and name, how many highlights
// it has, their average and total length (counting only those that start before the video's end), and a command
// that saves the same figures as CSV. One per project; it does not follow edits by itself, only when reloaded.
class SimpleReportWindowController : public QWidget {
    Q_OBJECT
public:
    explicit SimpleReportWindowController(QWidget* parent = nullptr);
    ~SimpleReportWindowController() override;

    // Titles the window after the project and shows its table; `closed` runs once when it closes.
    static std::shared_ptr<ProjectWindows::SimpleReportWindow> showTimelineReport(
        ProjectDocument& project, std::function<void()> closed);

    ProjectDocument* theDocument() const { return m_document.data(); }
    void setTheDocument(ProjectDocument* document) { m_document = document; }
    QTableView* reportTable() const { return m_reportTable; }
    // The table from the timeline as it is now.
    void reloadTable();
    // The save panel, then the timeline's CSV summary.
    void csvExport();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    friend class SimpleReportWindowHandle;

    QPointer<ProjectDocument> m_document;
    QTableView* m_reportTable = nullptr;
    QStandardItemModel* m_model = nullptr;
    std::function<void()> m_closed;
};
