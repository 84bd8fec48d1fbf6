/*
 * Gives the windows interface its fallback answers and holds the one installed implementation.
 * Viewers, reports and progress sheets come back null, and the save panels report no path, so a
 * windows layer that overrides none of these still leaves its callers with a defined result.
 */
#include "project/ProjectWindows.h"

#include "platform/ApplicationScoped.h"
#include "platform/Localized.h"
#include "project/ProjectDocument.h"

ProjectWindows::~ProjectWindows() = default;

ProjectWindows::EventEditSheet::~EventEditSheet() = default;

ProjectWindows::ProgressWindow::~ProgressWindow() = default;

ProjectWindows::KeptWindow::~KeptWindow() = default;

// The callback is dropped without being run, so a caller that gets null must not wait for it.
std::shared_ptr<ProjectWindows::KeptWindow> ProjectWindows::showEventViewer(ProjectDocument&, std::function<void()>)
{
    return nullptr;
}

std::shared_ptr<ProjectWindows::KeptWindow> ProjectWindows::showEventViewer(PlaylistDocument&, std::function<void()>)
{
    return nullptr;
}

std::shared_ptr<ProjectWindows::SimpleReportWindow> ProjectWindows::showSimpleReport(
    ProjectDocument&, std::function<void()>)
{
    return nullptr;
}

void ProjectWindows::runCSVSavePanel(
    const QString&, const QString&, std::function<void(std::optional<QString> path)> completion)
{
    // Answers before the function returns, just as a cancelled panel would; a caller must be ready
    // for its completion to run during the call.
    if (completion)
        completion(std::nullopt);
}

ProjectWindows::ProgressSheet::~ProgressSheet() = default;

std::shared_ptr<ProjectWindows::ProgressSheet> ProjectWindows::showProgressSheet(
    QWidget*, const QString&, const QString&, std::function<void()>)
{
    return nullptr;
}

void ProjectWindows::runPlaylistSavePanel(
    const QString&, const QString&, const QString&, std::function<void(std::optional<QString> path)> completion)
{
    if (completion)
        completion(std::nullopt);
}

void ProjectWindows::runZipSavePanel(
    const QString&, const QString&, std::function<void(std::optional<QString> path)> completion)
{
    if (completion)
        completion(std::nullopt);
}

std::optional<QString> ProjectWindows::runProjectSavePanel(const QString& suggestedPath, const QString& message)
{
    // Not virtual: it only fixes the type label and extension, and the implementation's
    // runSavePanel does the asking.
    return runSavePanel(suggestedPath, message, localized("Projects (%@)", "save panel file type"),
        QString::fromLatin1(ProjectDocument::packageExtension));
}

ProjectWindows* ProjectWindows::shared()
{
    return ApplicationScoped<ProjectWindows>::get();
}

void ProjectWindows::install(std::unique_ptr<ProjectWindows> windows)
{
    // Ownership passes to the application-wide holder, so pointers from shared() are borrowed.
    ApplicationScoped<ProjectWindows>::install(std::move(windows));
}
