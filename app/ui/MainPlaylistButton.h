#pragma once

#include "app/ui/PlaylistButton.h"

#include <QPointer>

class ProjectDocument;

// The project window's "Add to playlist": a click sends the timeline's selection to the playlist selected in the
// tool pane; its menu lists the project's playlists (groups as submenus), then the open stand-alone playlists,
// and sends the selection to the one chosen.
class MainPlaylistButton : public PlaylistButton {
    Q_OBJECT
public:
    explicit MainPlaylistButton(ProjectDocument* project, QWidget* parent = nullptr);

    // The menu of the project's playlists and the open stand-alone ones; none when there is no playlist at all.
    std::unique_ptr<QMenu> buildMenu() const;

private:
    QPointer<ProjectDocument> m_project;
};
