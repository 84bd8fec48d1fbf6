// Clearing the events or the comments of many playlist items at once.
#include "playlist/ui/PlaylistViewController.h"

#include "platform/NotificationCenter.h"
#include "platform/NotificationName.h"
#include "playlist/Playlist.h"
#include "playlist/PlaylistHighlight.h"
#include "playlist/ui/PlaylistOutlineView.h"

PlaylistViewController::ItemList PlaylistViewController::clearingTargets() const
{
    ItemList targets;
    const auto list = playlist();
    if (!list)
        return targets;
    const std::optional<ItemList> selected = m_outline->selectedItems();
    if (!selected || selected->empty())
        return list->highlights();
    for (const auto& item : *selected) {
        if (item->type == PlaylistHighlightItemType::Header)
            targets.insert(targets.end(), item->children().begin(), item->children().end());
        targets.push_back(item);
    }
    return targets;
}

void PlaylistViewController::removeEvents()
{
    const auto list = playlist();
    if (!list)
        return;
    // Not undoable and not sent to companion apps (the item would pass its new events on by itself); saved once
    // afterwards, so that the change outlives the window.
    list->changeWithOneSave(
        [&] {
            for (const auto& item : clearingTargets()) {
                const bool dispatched = item->remoteDispatchEnabled;
                item->remoteDispatchEnabled = false;
                item->setEventList({});
                item->remoteDispatchEnabled = dispatched;
                NotificationCenter::defaultCenter().post(
                    QString::fromLatin1(NotificationName::updateAndSavePlaylist), item.get());
            }
        },
        false);
    update();
}

void PlaylistViewController::removeComments()
{
    const auto list = playlist();
    if (!list)
        return;
    // One step ("Change highlight comment", as each item names it): one Undo gives every comment back.
    list->changeWithOneSave([&] {
        for (const auto& item : clearingTargets())
            item->setComment(std::nullopt);
    });
    update();
}
