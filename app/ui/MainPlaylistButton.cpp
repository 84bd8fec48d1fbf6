/*
 * Makes the button's menu from the project's playlists on demand and sends the timeline's
 * selection to the entry chosen in it.
 */
#include "app/ui/MainPlaylistButton.h"

#include "platform/Localized.h"
#include "project/ProjectDocument.h"

#include <QMenu>

MainPlaylistButton::MainPlaylistButton(ProjectDocument* project, QWidget* parent)
    : PlaylistButton(parent)
    , m_project(project)
{
    setShowsMenuArrow(true);
    setMenuFactory([this] { return buildMenu(); });
}

std::unique_ptr<QMenu> MainPlaylistButton::buildMenu() const
{
    if (!m_project)
        return nullptr;
    // The handler captures this guarded copy rather than the button, so it depends on neither the
    // button nor a project that has since closed.
    QPointer<ProjectDocument> project = m_project;
    auto menu = menuOf(project->playlistsMenu(std::nullopt, nullptr), [project](const PlaylistMenuEntry& entry) {
        // A playlist closed since the menu was built takes nothing.
        const auto target = entry.playlist.lock();
        if (project && target)
            project->addSelectedToPlaylist(target, std::nullopt, std::nullopt, entry.header.lock());
    });
    if (menu)
        menu->setObjectName(QStringLiteral("mainPlaylistMenu"));
    return menu;
}
