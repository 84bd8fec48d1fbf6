#pragma once

#include "project/PlaylistsMenu.h"

#include <QPointer>
#include <QToolButton>

#include <functional>
#include <memory>

class QMenu;

// A button that sends something to a playlist chosen from its menu: a right click, or a press on its arrow when
// it shows one, builds the menu afresh from the playlists open now; with no playlist to offer there is no menu.
class PlaylistButton : public QToolButton {
    Q_OBJECT
public:
    using MenuFactory = std::function<std::unique_ptr<QMenu>()>;
    using Chosen = std::function<void(const PlaylistMenuEntry&)>;

    explicit PlaylistButton(QWidget* parent = nullptr);

    void setMenuFactory(MenuFactory factory) { m_factory = std::move(factory); }
    // A menu arrow beside the title.
    void setShowsMenuArrow(bool shows);
    // Builds the menu and opens it at `globalPosition` (below the button when none); false when there is none.
    bool showPlaylistMenu(std::optional<QPoint> globalPosition = std::nullopt);
    // The menu while it is open.
    QMenu* shownMenu() const { return m_shown; }

    // The entries as menu items, a playlist with groups as a submenu holding the playlist itself and its groups;
    // separators never first nor doubled.
    static void addEntries(QMenu& menu, const PlaylistMenu& entries, const Chosen& chosen);
    // A menu of the entries, or none when they hold no playlist.
    static std::unique_ptr<QMenu> menuOf(const PlaylistMenu& entries, const Chosen& chosen);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    bool onArrow(const QPoint& position) const;

    MenuFactory m_factory;
    QPointer<QMenu> m_shown;
    // Set only so that the style draws the arrow; the menu shown is built at each press.
    QMenu* m_arrowMenu = nullptr;
};
