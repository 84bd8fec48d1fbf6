/*
 * Opens a freshly built menu of playlists on a right click, a left press on the arrow or a direct
 * call. All three go through showPlaylistMenu(), which gets the menu from the factory and takes
 * ownership of it. menuOf() and addEntries() turn a list of entries into such a menu, whose items
 * hand their entry to the callback.
 */
#include "app/ui/PlaylistButton.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionToolButton>

#include <algorithm>

PlaylistButton::PlaylistButton(QWidget* parent)
    : QToolButton(parent)
{
}

void PlaylistButton::setShowsMenuArrow(bool shows)
{
    if (shows && !m_arrowMenu)
        m_arrowMenu = new QMenu(this);
    setMenu(shows ? m_arrowMenu : nullptr);
    // onArrow() reads this mode to tell whether there is an arrow to hit.
    setPopupMode(shows ? QToolButton::MenuButtonPopup : QToolButton::DelayedPopup);
}

bool PlaylistButton::showPlaylistMenu(std::optional<QPoint> globalPosition)
{
    std::unique_ptr<QMenu> built = m_factory ? m_factory() : nullptr;
    if (!built)
        return false;
    if (m_shown)
        m_shown->close();
    QMenu* menu = built.release();
    // The window flags are passed along because setParent() without them would turn the popup into
    // a plain child widget inside the button.
    menu->setParent(this, menu->windowFlags());
    menu->setAttribute(Qt::WA_DeleteOnClose);
    m_shown = menu;
    menu->popup(globalPosition.value_or(mapToGlobal(rect().bottomLeft())));
    return true;
}

bool PlaylistButton::onArrow(const QPoint& position) const
{
    if (popupMode() != QToolButton::MenuButtonPopup)
        return false;
    QStyleOptionToolButton option;
    initStyleOption(&option);
    return style()->subControlRect(QStyle::CC_ToolButton, &option, QStyle::SC_ToolButtonMenu, this).contains(position);
}

void PlaylistButton::contextMenuEvent(QContextMenuEvent* event)
{
    showPlaylistMenu(event->globalPos());
    event->accept();
}

void PlaylistButton::mousePressEvent(QMouseEvent* event)
{
    // Caught before the base class, which would open the empty m_arrowMenu instead.
    if (event->button() == Qt::LeftButton && onArrow(event->position().toPoint())) {
        showPlaylistMenu();
        event->accept();
        return;
    }
    QToolButton::mousePressEvent(event);
}

void PlaylistButton::addEntries(QMenu& menu, const PlaylistMenu& entries, const Chosen& chosen)
{
    for (const PlaylistMenuEntry& entry : entries) {
        if (entry.separator) {
            if (!menu.actions().isEmpty() && !menu.actions().back()->isSeparator())
                menu.addSeparator();
            continue;
        }
        QAction* item = menu.addAction(entry.title);
        // The handler keeps its own copies, as `entries` need not outlive this call.
        QObject::connect(item, &QAction::triggered, &menu, [chosen, entry] { chosen(entry); });
        if (!entry.submenu.empty()) {
            // The playlist or group itself, then its groups.
            auto* groups = new QMenu(entry.title, &menu);
            QAction* itself = groups->addAction(entry.title);
            QObject::connect(itself, &QAction::triggered, groups, [chosen, entry] { chosen(entry); });
            groups->addSeparator();
            addEntries(*groups, entry.submenu, chosen);
            // An item with a submenu opens it when clicked, so the playlist is chosen through
            // `itself` inside.
            item->setMenu(groups);
        }
    }
}

std::unique_ptr<QMenu> PlaylistButton::menuOf(const PlaylistMenu& entries, const Chosen& chosen)
{
    if (std::none_of(entries.begin(), entries.end(), [](const auto& entry) { return !entry.separator; }))
        return nullptr;
    auto menu = std::make_unique<QMenu>();
    addEntries(*menu, entries, chosen);
    return menu;
}
