#include "project/ProjectWindows.h"

#include "platform/ApplicationScoped.h"

ProjectWindows::~ProjectWindows() = default;

ProjectWindows::EventEditSheet::~EventEditSheet() = default;

ProjectWindows::ProgressWindow::~ProgressWindow() = default;

ProjectWindows::KeptWindow::~KeptWindow() = default;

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

ProjectWindows* ProjectWindows::shared()
{
    return ApplicationScoped<ProjectWindows>::get();
}

void ProjectWindows::install(std::unique_ptr<ProjectWindows> windows)
{
    ApplicationScoped<ProjectWindows>::install(std::move(windows));
}
