#include "project/ProjectWindows.h"

namespace {

std::unique_ptr<ProjectWindows>& installedWindows()
{
    static std::unique_ptr<ProjectWindows> windows;
    return windows;
}

} // namespace

ProjectWindows::~ProjectWindows() = default;

ProjectWindows::EventEditSheet::~EventEditSheet() = default;

ProjectWindows::ProgressWindow::~ProgressWindow() = default;

ProjectWindows* ProjectWindows::shared()
{
    return installedWindows().get();
}

void ProjectWindows::install(std::unique_ptr<ProjectWindows> windows)
{
    installedWindows() = std::move(windows);
}
