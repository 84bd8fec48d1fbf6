/*
 * Keeps one maker for the whole process, which `make` calls for each new window; until `install`
 * has set one, `make` returns null.
 */
#include "project/PlaylistDocumentWindow.h"

namespace {

PlaylistDocumentWindow::Maker& installedMaker()
{
    static PlaylistDocumentWindow::Maker maker;
    return maker;
}

} // namespace

PlaylistDocumentWindow::~PlaylistDocumentWindow() = default;

void PlaylistDocumentWindow::install(Maker maker)
{
    installedMaker() = std::move(maker);
}

std::unique_ptr<PlaylistDocumentWindow> PlaylistDocumentWindow::make()
{
    return installedMaker() ? installedMaker()() : nullptr;
}
