/*
 * Keeps one maker for the whole process: `install` replaces it, and `make` calls it for each new
 * window or returns null.
 */
#include "project/SubVideoWindow.h"

namespace {

SubVideoWindow::Maker& installedSubVideoMaker()
{
    static SubVideoWindow::Maker maker;
    return maker;
}

} // namespace

SubVideoWindow::~SubVideoWindow() = default;

void SubVideoWindow::install(Maker maker)
{
    installedSubVideoMaker() = std::move(maker);
}

std::unique_ptr<SubVideoWindow> SubVideoWindow::make()
{
    return installedSubVideoMaker() ? installedSubVideoMaker()() : nullptr;
}
