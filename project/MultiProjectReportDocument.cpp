/*
 * Holds a report document over several projects: a list of report files, the projects, and the
 * variables shared by the reports. Reading fills these members with saving switched off, and
 * writing gathers them again into the same file contents. Changes to the lists mark the document
 * edited, and changes to the projects also reload the shown report. m_shouldSave mutes saving and
 * project changes during a read, while m_isClosing stops new windows and autosaves once closing
 * has begun. The report window is optional, so the methods test for it.
 */
#include "project/MultiProjectReportDocument.h"

#include "platform/AlertStyle.h"
#include "platform/DocumentController.h"
#include "platform/DocumentError.h"
#include "platform/Localized.h"
#include "platform/UndoManager.h"
#include "project/MultiProjectReportWindow.h"
#include "project/ReportPane.h"
#include "project/SubVideo.h"
#include "reports/MultiProject.h"
#include "reports/MultiProjectReportFile.h"
#include "scheme/HighlightVariable.h"
#include "services/Functions.h"
#include "services/Logging.h"
#include "timeline/Highlight.h"
#include "timeline/Timeline.h"

#include <QJsonObject>
#include <QPointer>

#include <algorithm>

MultiProjectReportDocument::MultiProjectReportDocument(QObject* parent)
    : Document(parent)
{
    setFileType(QString::fromLatin1(typeName));
}

MultiProjectReportDocument::~MultiProjectReportDocument() = default;

// MARK: - Lists

void MultiProjectReportDocument::appendReport(const QString& path)
{
    // Appends without looking for duplicates; addReport makes that test before it calls this.
    m_reports.append(path);
    updateChangeCount(ChangeType::changeDone);
}

bool MultiProjectReportDocument::removeReportAt(int index)
{
    if (index < 0 || index >= m_reports.size())
        return false;
    m_reports.removeAt(index);
    updateChangeCount(ChangeType::changeDone);
    return true;
}

void MultiProjectReportDocument::setProjects(Projects projects)
{
    m_projects = std::move(projects);
    projectsDidChange();
}

void MultiProjectReportDocument::appendProject(std::shared_ptr<MultiProject> project)
{
    if (!project)
        return;
    m_projects.push_back(std::move(project));
    projectsDidChange();
}

bool MultiProjectReportDocument::removeProjects(const QString& url)
{
    const auto removed = std::remove_if(
        m_projects.begin(), m_projects.end(), [&](const auto& project) { return project->url() == url; });
    // remove_if returns the end when no project matched, so an unknown url neither reloads the
    // report nor marks the document edited.
    if (removed == m_projects.end())
        return false;
    m_projects.erase(removed, m_projects.end());
    projectsDidChange();
    return true;
}

bool MultiProjectReportDocument::holdsProject(const QString& url) const
{
    return std::any_of(
        m_projects.begin(), m_projects.end(), [&](const auto& project) { return project->url() == url; });
}

void MultiProjectReportDocument::projectSettingsChanged()
{
    projectsDidChange();
}

// The common end of every change to the projects. It does nothing while m_shouldSave is false, so
// a change reported during a read does not mark the document edited.
void MultiProjectReportDocument::projectsDidChange()
{
    if (!m_shouldSave)
        return;
    if (m_window)
        m_window->reloadSelectedReport();
    updateChangeCount(ChangeType::changeDone);
}

// True for an empty list as well, so a document without projects can be closed and shows no
// loading state.
bool MultiProjectReportDocument::allProjectsLoaded() const
{
    return std::all_of(
        m_projects.begin(), m_projects.end(), [](const auto& project) { return project->doneLoading(); });
}

// MARK: - File

std::optional<Error> MultiProjectReportDocument::readFromUrl(const QString& path, const QString& typeName)
{
    Expected<QByteArray> data = MultiProjectReportFile::readBytes(path);
    if (!data)
        return data.error();
    return readFile(*data, typeName, path);
}

std::optional<Error> MultiProjectReportDocument::readFile(
    const QByteArray& data, const QString& typeName, const QString& path)
{
    // Switched off for the whole read, so that saveTo writes nothing while the members are half
    // replaced. Each way out must set it back to true, or later saves would report success without
    // writing.
    m_shouldSave = false;
    // Closes the document while saving is still off, so the close cannot write over the refused
    // file, and only then switches saving on again.
    const auto refuse = [this](DocumentError error) {
        close();
        m_shouldSave = true;
        return std::optional<Error>(DocumentFailure(error));
    };
    if (data.isEmpty())
        return refuse(DocumentError::FileIsEmpty);
    if (typeName != QLatin1String(MultiProjectReportDocument::typeName))
        return refuse(DocumentError::UnknownFileType);
    Expected<MultiProjectReportFile::Contents> contents = MultiProjectReportFile::parse(data);
    // Nothing has been assigned yet, so a file that cannot be parsed leaves the present contents
    // in place. Unlike the two refusals above, this does not close the document.
    if (!contents) {
        m_shouldSave = true;
        return contents.error();
    }
    UndoManager* undo = undoManager();
    if (undo->isUndoRegistrationEnabled())
        undo->removeAllActions();
    // Paired with the enable further down. A return added between the two would leave undo
    // registration off.
    undo->disableUndoRegistration();
    *m_globalVariables = contents->globalVariables;
    m_reports = contents->reports;
    // A file that names no last report leaves the present one as it is, which can show when an
    // open document is reverted.
    if (contents->lastLoadedReport)
        m_lastLoadedReport = contents->lastLoadedReport;
    m_projects.clear();
    const std::optional<QString> reportPath = path.isEmpty() ? std::nullopt : std::optional<QString>(path);
    // Entries without a usable "url" are dropped; the next save writes the list without them.
    for (const QJsonObject& entry : contents->projects) {
        if (auto project = MultiProject::loadingEntry(entry, reportPath))
            m_projects.push_back(std::move(project));
    }
    m_shouldSave = true;
    undo->enableUndoRegistration();
    // What was just read counts as unedited, so canClose lets the document go without a save.
    updateChangeCount(ChangeType::changeCleared);
    return std::nullopt;
}

// Fails for any type but the document's own. The projects are written in list order, each with its
// url, variables and enabled state, so the order survives a save and a read.
Expected<QByteArray> MultiProjectReportDocument::fileData(const QString& typeName) const
{
    if (typeName != QLatin1String(MultiProjectReportDocument::typeName))
        return Error(DocumentFailure(DocumentError::CanNotCreateFile));
    MultiProjectReportFile::Contents contents;
    contents.reports = m_reports;
    contents.globalVariables = *m_globalVariables;
    contents.lastLoadedReport = m_lastLoadedReport;
    for (const auto& project : m_projects) {
        QJsonObject variables;
        const auto values = project->variables();
        for (auto it = values.begin(); it != values.end(); ++it)
            variables.insert(it.key(), it.value());
        contents.projects.push_back(QJsonObject { { QStringLiteral("url"), MultiProjectReportFile::urlText(project->url()) },
            { QStringLiteral("variables"), variables }, { QStringLiteral("isEnabled"), project->isEnabled() } });
    }
    return MultiProjectReportFile::write(contents);
}

Expected<QByteArray> MultiProjectReportDocument::dataOfType(const QString& typeName)
{
    return fileData(typeName);
}

void MultiProjectReportDocument::saveTo(
    const QString& path, const QString& typeName, SaveOperation operation, SaveCompletion completion)
{
    // Reports success without writing, so that a caller waiting for the completion is not left
    // hanging.
    if (!m_shouldSave) {
        if (completion)
            completion(std::nullopt);
        return;
    }
    // A failure keeps the document edited (the base changes nothing then), so the next close still saves.
    Document::saveTo(path, typeName, operation, std::move(completion));
}

void MultiProjectReportDocument::scheduleAutosaving()
{
    if (!m_isClosing)
        Document::scheduleAutosaving();
}

void MultiProjectReportDocument::saveDocument()
{
    // An untitled document has no file to write to, so nothing is saved and it stays edited.
    if (fileUrl().isEmpty())
        return;
    QPointer<MultiProjectReportDocument> self(this);
    save([self](const std::optional<Error>& error) {
        // An error already shown is not shown twice. The message appears even if the document is
        // gone by then, only without a window to attach to.
        if (error && !error->wasShown())
            Functions::showMessage(error->localizedDescription(), AlertStyle::critical,
                self && self->m_window ? self->m_window->windowForSheet() : nullptr);
    });
}

std::optional<Error> MultiProjectReportDocument::revert()
{
    if (fileUrl().isEmpty())
        return DocumentFailure(DocumentError::FileDoesNotExists);
    return readFromUrl(fileUrl(), fileType());
}

Expected<std::shared_ptr<Document>> MultiProjectReportDocument::duplicate()
{
    // The copy is requested by the file's path, so an untitled document has nothing to duplicate.
    if (fileUrl().isEmpty())
        return Error(DocumentFailure(DocumentError::FileDoesNotExists));
    return DocumentController::shared().duplicateDocument(fileUrl(), displayName());
}

// MARK: - Life

void MultiProjectReportDocument::makeWindowControllers()
{
    // Keeps a second call from replacing the window, and a closing document from getting a new
    // one.
    if (m_window || m_isClosing)
        return;
    m_window = MultiProjectReportWindow::make();
    if (!m_window)
        return;
    m_window->setDocument(this);
    // Picks the last loaded report, else the first in the list, else none. With reports a and b
    // and b loaded last, b is selected; with no last report it is a.
    std::optional<QString> first = m_lastLoadedReport;
    if (!first && !m_reports.isEmpty())
        first = m_reports.front();
    m_window->reloadProjects();
    m_window->selectReport(first);
    // Without reports nothing waits for the projects, so the loading state ends even while they
    // are still loading.
    if (m_reports.isEmpty() || allProjectsLoaded())
        m_window->hideLoading();
}

void MultiProjectReportDocument::showWindows()
{
    if (m_window)
        m_window->showWindow();
}

// Each path either calls `completion` once or hands it on to the window's save question. The
// loading test comes first, so even an unedited document stays open until its projects have
// loaded.
void MultiProjectReportDocument::canClose(std::function<void(bool shouldClose)> completion)
{
    if (!allProjectsLoaded()) {
        Functions::showMessage(localized("Wait for all projects to load before closing.",
                                   "Multi project when closed before everything is loaded"),
            AlertStyle::informational, m_window ? m_window->windowForSheet() : nullptr);
        completion(false);
        return;
    }
    if (!isDocumentEdited()) {
        completion(true);
        return;
    }
    if (fileUrl().isEmpty()) {
        // Without a window there is nowhere to ask for a file name, so the document closes
        // unsaved.
        if (m_window)
            m_window->askToSaveUntitled(std::move(completion));
        else
            completion(true);
        return;
    }
    QPointer<MultiProjectReportDocument> self(this);
    // A failed save keeps the document open. The completion is called even if the document has
    // been destroyed meanwhile, because the caller still waits for an answer.
    save([self, completion = std::move(completion)](const std::optional<Error>& error) {
        if (error && self)
            Functions::showMessage(error->localizedDescription(), AlertStyle::critical,
                self->m_window ? self->m_window->windowForSheet() : nullptr);
        completion(!error);
    });
}

void MultiProjectReportDocument::close()
{
    if (m_isClosing)
        return;
    // Set before anything is closed, so that a close triggered from within returns at once and no
    // sub-video, window or autosave is started along the way.
    m_isClosing = true;
    const QString category = QStringLiteral("close()");
    logInternalParts({ QStringLiteral("MultiProjectReportDocument"), QStringLiteral("Document will close") }, category);
    // The sub-videos go first because they play highlights that belong to the projects closed
    // next.
    m_subVideos.closeAll();
    for (const auto& project : m_projects)
        project->closeDocument();
    if (m_window) {
        m_window->documentWillClose();
        m_window->hideWindow();
        // Detached only after the window has been told of the close, so it can still reach the
        // document in documentWillClose.
        m_window->setDocument(nullptr);
    }
    Document::close();
    logInternalParts({ QStringLiteral("MultiProjectReportDocument"), QStringLiteral("Document did close") }, category);
}

// MARK: - Report source

const std::shared_ptr<Timeline>& MultiProjectReportDocument::timeline() const
{
    // The method returns a reference, so the null pointer needs a lifetime beyond the call.
    // Callers have to expect null: the timelines belong to the single projects.
    static const std::shared_ptr<Timeline> none;
    return none;
}

void MultiProjectReportDocument::clearSelection()
{
    for (const auto& project : m_projects) {
        // A project that is still loading has no timeline and is skipped.
        if (const auto timeline = project->loadedTimeline())
            timeline->deselectAll();
    }
}

void MultiProjectReportDocument::playSelectedHighlights(bool)
{
    Highlights highlights;
    for (const auto& project : m_projects) {
        const auto timeline = project->loadedTimeline();
        if (!timeline)
            continue;
        // Sorted by start within each project when "subVideoOrderPlay" asks so; the projects keep list order.
        for (const auto& highlight : timeline->collectSelectedHighlights(false, true))
            highlights.push_back(highlight);
    }
    // An empty list is passed on as it is; openSubVideo ignores it.
    openSubVideo(std::move(highlights), false);
}

void MultiProjectReportDocument::openSubVideo(Highlights highlights, bool)
{
    if (highlights.empty() || m_isClosing)
        return;
    // The list keeps the sub-video alive until it closes or the document does.
    m_subVideos.append(SubVideo::create(*this, std::move(highlights), false));
}

void MultiProjectReportDocument::storeReportVariables(const VariableList& variables)
{
    bool changed = false;
    for (const auto& variable : variables) {
        if (!variable)
            continue;
        const QString value = variable->replacementName().value_or(QString());
        const auto stored = m_globalVariables->constFind(variable->name());
        // Skips variables that would change nothing: an empty value for a name that is not stored,
        // or the value already stored. With "Team" stored as "A", another "A" is skipped, "B"
        // replaces it and an empty value removes it.
        if (value.isEmpty() ? stored == m_globalVariables->constEnd()
                            : stored != m_globalVariables->constEnd() && *stored == value)
            continue;
        if (value.isEmpty())
            m_globalVariables->remove(variable->name());
        else
            m_globalVariables->insert(variable->name(), value);
        changed = true;
    }
    // Marked once after the loop, and only for a real change, so storing the same variables again
    // leaves the document unedited.
    if (changed)
        updateChangeCount(ChangeType::changeDone);
}

void MultiProjectReportDocument::addReport(const QString& path)
{
    ReportPane* pane = m_window ? m_window->reportPane() : nullptr;
    // A report the pane cannot open is not added to the list.
    if (!pane || !pane->openReport(path))
        return;
    // A report already in the list is opened again but not listed twice.
    if (!m_reports.contains(path)) {
        appendReport(path);
        pane->appendReport(path);
    }
    // Does not mark the document edited by itself; the value goes into the file with the next
    // save.
    m_lastLoadedReport = path;
}

void MultiProjectReportDocument::removeReport(const QString& path)
{
    const qsizetype index = m_reports.indexOf(path);
    // indexOf gives -1 for an unknown path, which is then ignored; only the first match is
    // removed.
    if (index >= 0)
        removeReportAt(int(index));
}

void MultiProjectReportDocument::setLastReport(const QString& path)
{
    m_lastLoadedReport = path;
}

void MultiProjectReportDocument::forgetReports()
{
    m_reports.clear();
    m_lastLoadedReport.reset();
    updateChangeCount(ChangeType::changeDone);
    // Saved at once instead of waiting for an autosave. An untitled document is not written and
    // just stays edited.
    saveDocument();
}
