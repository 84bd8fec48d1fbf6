#pragma once

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class Highlightscheme;
class Playlist;
class PlaylistHighlight;
class QKeyEvent;

// What the project document asks of the tool panel of its window (the tabs of highlight schemes and
// playlists). Main thread only.
class ToolPane {
public:
    virtual ~ToolPane() = default;

    // Opens the scheme file as a tab; `initialLoad` while the project window is being restored.
    virtual void addHighlightschemeTab(const QString& path, bool initialLoad) = 0;
    virtual void activateHighlightscheme(const QString& path, bool initialLoad) = 0;
    // Later on the main queue: a new tab for the playlist (not selected, no check for one showing it already).
    virtual void addPlaylistTab(const std::shared_ptr<Playlist>& playlist) = 0;
    // Later on the main queue: selects the playlist's tab, which becomes the current playlist and "lastplaylist".
    virtual void activatePlaylist(const std::shared_ptr<Playlist>& playlist) = 0;
    // Closes every tab that shows the playlist; the current playlist follows the tab selected then.
    virtual void removePlaylistTab(const std::shared_ptr<Playlist>& playlist) = 0;
    // The playlist of the playlist tab chosen last; none before one was chosen.
    virtual std::shared_ptr<Playlist> currentSelectedPlaylist() const = 0;
    // The scheme of the scheme tab shown now, else of the one shown last; none without one.
    virtual std::shared_ptr<Highlightscheme> selectedHighlightscheme() const = 0;
    // The playlist of the playlist tab shown now and the items selected in its outline, in outline order; empty
    // when another tab is shown or nothing is selected there.
    struct PlaylistSelection {
        std::shared_ptr<Playlist> playlist;
        std::vector<std::shared_ptr<PlaylistHighlight>> items;
    };
    virtual PlaylistSelection selectedPlaylistItems() const = 0;
    // Plays the items selected in the shown playlist tab as its double click does; false when another tab is
    // shown or nothing is selected there.
    virtual bool playSelectedPlaylistItems() = 0;
    // The project closes: the panel drops its schemes and playlists and removes its tabs.
    virtual void documentWillClose() = 0;
    // A key the project did not take: the hot keys of the shown board; true when a button took it.
    virtual bool handleKeyDown(QKeyEvent& event) = 0;
    // The names of the event buttons of every open scheme, in tab and board order, repeats kept.
    virtual QStringList eventButtonNames() const = 0;
    // The main video paused: the shown board's buttons counting down an after-click time stop without a highlight.
    virtual void cancelAfterClickButtons() = 0;
    // A recording ended: the shown board's running buttons end their highlights.
    virtual void endActiveHighlights() = 0;
};
