/*
 * Keeps a single maker for the whole process, which install() replaces and make() calls; until one
 * is installed make() returns null, so callers must check.
 */
#include "project/MultiProjectReportWindow.h"

namespace {

MultiProjectReportWindow::Maker& multiProjectWindowMaker()
{
    static MultiProjectReportWindow::Maker maker;
    return maker;
}

} // namespace

MultiProjectReportWindow::~MultiProjectReportWindow() = default;

void MultiProjectReportWindow::install(Maker maker)
{
    multiProjectWindowMaker() = std::move(maker);
}

std::unique_ptr<MultiProjectReportWindow> MultiProjectReportWindow::make()
{
    return multiProjectWindowMaker() ? multiProjectWindowMaker()() : nullptr;
}
