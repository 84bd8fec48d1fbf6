#pragma once

#include "platform/Document.h"
#include "platform/Expected.h"
#include "project/SubVideoOwner.h"
#include "reports/ReportDocumentProtocol.h"

#include <QHash>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class MultiProject;
class MultiProjectReportWindow;

// A multi-project report: a small file ("QorlmultiProjectReport") listing report files and project packages, so
// that the same reports count the highlights of many projects at once. The projects load in the background as
// `MultiProject` sources; the report panel of its window computes the selected report over the enabled, loaded
// ones. It plays their highlights in sub-video windows of its own.
//
// Contract:
// - Main thread. Every change of `reports`, of `projects` or of a project's settings marks the document edited,
//   so autosave in place writes it; a change of `projects` or of a project's settings also computes the shown
//   report again. A read changes both lists without marking the document edited and saves nothing meanwhile.
// - A failed save leaves the document edited. A close is refused while a project loads; an edited document with
//   a file is saved before it closes. A project's background copy is written back at the close only when a
//   sub-video window edited it.
class MultiProjectReportDocument : public Document, public ReportDocumentProtocol, public SubVideoOwner {
    Q_OBJECT
public:
    using Projects = std::vector<std::shared_ptr<MultiProject>>;

    static constexpr const char* typeName = "Qorl Multi Project Report";
    static constexpr const char* fileExtension = "QorlmultiProjectReport";

    explicit MultiProjectReportDocument(QObject* parent = nullptr);
    ~MultiProjectReportDocument() override;

    // --- the report files, in tab order
    const QStringList& reports() const { return m_reports; }
    // Lists the file (again, when it is listed already) at the end.
    void appendReport(const QString& path);
    // The entry at `index` only; false outside the list.
    bool removeReportAt(int index);
    const std::optional<QString>& lastLoadedReport() const { return m_lastLoadedReport; }
    void setLastLoadedReport(std::optional<QString> path) { m_lastLoadedReport = std::move(path); }

    // --- the projects, in list order
    const Projects& projects() const { return m_projects; }
    void setProjects(Projects projects);
    void appendProject(std::shared_ptr<MultiProject> project);
    // Removes every project of that package; false when none was listed.
    bool removeProjects(const QString& url);
    // Whether a project of that package is listed.
    bool holdsProject(const QString& url) const;
    // A project was relocated, switched to another timeline, hidden or shown, or given other values: the shown
    // report follows and the document is edited.
    void projectSettingsChanged();
    // Every project has ended its load (also with no projects).
    bool allProjectsLoaded() const;

    // The values chosen in the reports' variable selectors, shared by its reports.
    const std::shared_ptr<QHash<QString, QString>>& globalVariables() const { return m_globalVariables; }
    bool shouldSave() const { return m_shouldSave; }
    MultiProjectReportWindow* window() const { return m_window.get(); }

    // --- the file
    std::optional<Error> readFromUrl(const QString& path, const QString& typeName) override;
    std::optional<Error> readFile(const QByteArray& data, const QString& typeName, const QString& path);
    Expected<QByteArray> dataOfType(const QString& typeName) override;
    Expected<QByteArray> fileData(const QString& typeName) const;
    // Writes nothing and succeeds while a file is read.
    void saveTo(
        const QString& path, const QString& typeName, SaveOperation operation, SaveCompletion completion) override;
    bool autosavesInPlace() const override { return true; }
    void scheduleAutosaving() override;
    // Saves to the file, or asks for a place when there is none; a failure is said in an alert.
    void saveDocument();
    // Reads the file again into this document.
    std::optional<Error> revert();
    // A new untitled copy of the file, opened by the shared controller; FileDoesNotExists without one.
    Expected<std::shared_ptr<Document>> duplicate();

    // --- life
    void makeWindowControllers() override;
    void showWindows() override;
    // Refused with a message while a project loads; an edited document with a file is saved first.
    void canClose(std::function<void(bool shouldClose)> completion) override;
    void close() override;
    bool isClosing() const { return m_isClosing; }

    // --- what the report panel and its canvas ask
    const std::shared_ptr<Timeline>& timeline() const override;
    void clearSelection() override;
    void playSelectedHighlights(bool fromReport) override;
    void storeReportVariables(const VariableList& variables) override;
    void addReport(const QString& path) override;
    void removeReport(const QString& path) override;
    void setLastReport(const QString& path) override;
    void forgetReports() override;

    // --- sub-video windows: the highlights of several projects, each over its own project's layout
    const std::vector<std::shared_ptr<SubVideo>>& subVideos() const { return m_subVideos.items(); }
    QObject* subVideoOwnerObject() override { return this; }
    void openSubVideo(Highlights highlights, bool resizing) override;
    void removeSubVideos(const SubVideoWindow* window) override { m_subVideos.remove(window); }
    bool playsHighlightsOfSeveralProjects() const override { return true; }

private:
    void projectsDidChange();

    QStringList m_reports;
    std::optional<QString> m_lastLoadedReport;
    Projects m_projects;
    std::shared_ptr<QHash<QString, QString>> m_globalVariables = std::make_shared<QHash<QString, QString>>();
    std::unique_ptr<MultiProjectReportWindow> m_window;
    SubVideoList m_subVideos;
    bool m_shouldSave = true;
    bool m_isClosing = false;
};
