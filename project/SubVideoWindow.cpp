#include "project/SubVideoWindow.h"

namespace {

SubVideoWindow::Maker& installedMaker()
{
    static SubVideoWindow::Maker maker;
    return maker;
}

} // namespace

SubVideoWindow::~SubVideoWindow() = default;

void SubVideoWindow::install(Maker maker)
{
    installedMaker() = std::move(maker);
}

std::unique_ptr<SubVideoWindow> SubVideoWindow::make()
{
    return installedMaker() ? installedMaker()() : nullptr;
}
