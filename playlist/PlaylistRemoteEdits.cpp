/*
 * Applies edits sent by companion devices to a playlist: removing, inserting, moving and updating
 * items. Each entry point first checks that the playlist may be written, then resolves the
 * record's UUID to an item or builds a new one, and edits inside one undo group before scheduling
 * a save. Moves and updates switch off the dispatch of the items they touch while they work, and
 * report the result to companions themselves. A refusal found here is logged and leaves the tree
 * as it was.
 */
#include "playlist/Playlist.h"

#include "playlist/PlaylistEvent.h"
#include "playlist/PlaylistHighlight.h"
#include "playlist/PlaylistItemTree.h"
#include "playlist/RemotePlaylistRecords.h"
#include "platform/UndoManager.h"
#include "remote/RemoteDispatch.h"
#include "remote/RemotePlaylistHighlight.h"
#include "services/Logging.h"

#include <algorithm>
#include <cmath>

namespace {

QString remoteUuidText(const QUuid& uuid)
{
    return uuid.toString(QUuid::WithoutBraces).toUpper();
}

void logRemoteRefusal(const char* operation, const QString& why)
{
    logInternal(QStringLiteral("Playlist"), QString::fromLatin1(operation) + QStringLiteral(": ") + why);
}

// Takes the item out of its group or the top level, as the user's own edits do.
void detachItem(Playlist& playlist, const std::shared_ptr<PlaylistHighlight>& item)
{
    if (auto group = item->parent())
        group->removeChild(item);
    else
        playlist.removeHighlights(item);
}

// A device's edit is one step of the project's undo, whatever the edits it is made of.
class RemoteUndoStep {
public:
    // A null manager is allowed; the step then does nothing at either end.
    RemoteUndoStep(UndoManager* manager, QString name)
        : m_manager(manager)
        , m_name(std::move(name))
    {
        if (m_manager)
            m_manager->beginUndoGrouping();
    }
    // Closing in the destructor ends the group on every way out of the scope. The name is set
    // while the group is still open.
    ~RemoteUndoStep()
    {
        if (!m_manager)
            return;
        m_manager->setActionName(m_name);
        m_manager->endUndoGrouping();
    }
    RemoteUndoStep(const RemoteUndoStep&) = delete;
    RemoteUndoStep& operator=(const RemoteUndoStep&) = delete;

private:
    UndoManager* m_manager;
    QString m_name;
};

} // namespace

// Searches the whole tree with headers included, so groups can be found, moved and removed like
// clips. Gives null when no item has the UUID.
std::shared_ptr<PlaylistHighlight> Playlist::itemWithUuid(const QUuid& uuid) const
{
    ItemList all;
    flattenPlaylistItems(m_highlights, true, all);
    const auto found = std::find_if(all.begin(), all.end(), [&](const auto& item) { return item->uuid == uuid; });
    return found == all.end() ? nullptr : *found;
}

bool Playlist::acceptsRemoteEdit(const char* operation) const
{
    if (synchedPlaylist.accessLevel == SyncedPlaylist::AccessLevel::readwrite)
        return true;
    logRemoteRefusal(operation,
        QStringLiteral("playlist %1 is shared as \"%2\", not for writing")
            .arg(m_name, SyncedPlaylist::text(synchedPlaylist.accessLevel)));
    return false;
}

std::shared_ptr<PlaylistHighlight> Playlist::remoteItem(
    const RemotePlaylistHighlight& record, const char* operation) const
{
    auto item = itemWithUuid(record.uuid);
    if (!item)
        logRemoteRefusal(operation, QStringLiteral("no item %1 in playlist %2").arg(remoteUuidText(record.uuid), m_name));
    return item;
}

void Playlist::remoteRemoveItems(const RemotePlaylistHighlight& record)
{
    if (!acceptsRemoteEdit("remove"))
        return;
    auto item = remoteItem(record, "remove");
    if (!item)
        return;
    // Opened before the removal, so that the undo it registers falls inside the group.
    RemoteUndoStep step(undoManager(), QStringLiteral("Remove highlight"));
    item->removeFromParent();
    scheduleSave(true);
}

void Playlist::remoteInsertItems(const RemotePlaylistHighlight& record, int index)
{
    if (!acceptsRemoteEdit("insert"))
        return;
    if (!document()) {
        logRemoteRefusal("insert", QStringLiteral("playlist %1 belongs to no project").arg(m_name));
        return;
    }
    // The item builder refuses unknown kinds, impossible times and identities already in the tree.
    auto item = PlaylistHighlight::initFromRemote(record, document(), shared_from_this());
    if (!item)
        return;
    // Only a header can become the parent. When the record names no parent, or one that is not a
    // header of this tree, the group stays null and the item goes to the top level at the same
    // index.
    std::shared_ptr<PlaylistHighlight> group;
    if (record.parent) {
        ItemList all;
        flattenPlaylistItems(m_highlights, true, all);
        const auto found = std::find_if(all.begin(), all.end(), [&](const auto& candidate) {
            return candidate->type == PlaylistHighlightItemType::Header && candidate->uuid == *record.parent;
        });
        if (found != all.end())
            group = *found;
    }
    RemoteUndoStep step(undoManager(), QStringLiteral("Add highlight"));
    if (group)
        group->insertChild(item, index);
    else
        addHighlights(item, index, false);
    scheduleSave(true);
}

// Without `after` the item becomes the first of the top level. After a header it becomes that
// group's first child; after another item it lands right behind it, in the same group or at the
// top level. Returns false when refused, before anything has changed.
bool Playlist::remoteMoveItem(const RemotePlaylistHighlight& record, const std::optional<QUuid>& after)
{
    if (!acceptsRemoteEdit("move"))
        return false;
    auto moved = remoteItem(record, "move");
    if (!moved)
        return false;
    // The item and all its descendants: they leave and return together, so companions have to hear
    // of each one.
    ItemList movedSet { moved };
    flattenPlaylistItems(moved->children(), true, movedSet);

    std::shared_ptr<PlaylistHighlight> target;
    if (after) {
        target = itemWithUuid(*after);
        // A target inside the moved subtree would leave the tree along with it at the detach, and
        // no place to insert would remain.
        if (!target || target == moved || moved->containsDescendant(target)) {
            logRemoteRefusal("move",
                QStringLiteral("target %1 of item %2 is missing or inside it")
                    .arg(remoteUuidText(*after), remoteUuidText(record.uuid)));
            return false;
        }
    }

    auto* project = document();
    const auto dispatch = project ? project->remoteDispatch() : nullptr;
    // The item's own flag is part of the test, so the result depends on when it is called: before
    // the flag is cleared in the first loop, and after it is set again in the last.
    const auto tellsCompanions = [&](const PlaylistHighlight& item) {
        return item.remoteDispatchEnabled && dispatch && isShared() && dispatch->hasReceivers();
    };
    RemoteUndoStep step(undoManager(), QStringLiteral("Move highlight"));
    // Companions see the move as the items leaving and coming back; the edits in between stay silent.
    for (const auto& item : movedSet) {
        if (tellsCompanions(*item))
            dispatch->playlistHighlightDeleted(item);
        item->remoteDispatchEnabled = false;
    }
    // The detach has to come before indexInParent() is read. Moving A behind C in [A, B, C] leaves
    // [B, C], where C has index 1, so A is inserted at 2 and the result is [B, C, A]; the index
    // from before the detach would be one too high.
    detachItem(*this, moved);
    if (!target) {
        addHighlights(moved, 0, false);
    } else if (target->type == PlaylistHighlightItemType::Header) {
        target->insertChild(moved, 0);
    } else if (auto group = target->parent()) {
        group->insertChild(moved, target->indexInParent() + 1);
    } else {
        addHighlights(moved, target->indexInParent() + 1, false);
    }
    // The tree after the move gives the order in which companions get the items back.
    ItemList all;
    flattenPlaylistItems(m_highlights, true, all);
    for (const auto& item : all) {
        if (std::find(movedSet.begin(), movedSet.end(), item) == movedSet.end())
            continue;
        item->remoteDispatchEnabled = true;
        if (tellsCompanions(*item))
            dispatch->playlistHighlightAdded(item);
    }
    scheduleSave(true);
    return true;
}

bool Playlist::remoteUpdateItem(const RemotePlaylistHighlight& record)
{
    if (!acceptsRemoteEdit("update"))
        return false;
    auto item = remoteItem(record, "update");
    if (!item)
        return false;
    // Outside input: times that are no numbers would break playback and exports.
    if (!std::isfinite(record.start) || !std::isfinite(record.end)) {
        logRemoteRefusal("update", QStringLiteral("item %1 has times that are no numbers").arg(remoteUuidText(record.uuid)));
        return false;
    }
    {
        // The block closes the undo group before the save is scheduled.
        RemoteUndoStep step(undoManager(), QStringLiteral("Edit highlight"));
        applyRemoteRecord(item, record);
    }
    scheduleSave(true);
    return true;
}

// Overwrites the item's fields with those of the record. Undo runs this same method with the
// previous record, which registers the opposite change in turn and so provides redo.
void Playlist::applyRemoteRecord(const std::shared_ptr<PlaylistHighlight>& item, const RemotePlaylistHighlight& record)
{
    if (auto* manager = undoManager()) {
        // The previous state is captured here, before the setters below change the item. The
        // closure owns the item but holds the playlist weakly, so a waiting undo does not keep the
        // playlist alive. It schedules its own save because it does not pass through
        // remoteUpdateItem.
        manager->registerUndo(item.get(), [weak = weak_from_this(), item, previous = remotePlaylistHighlightOf(*item)] {
            if (const auto playlist = weak.lock()) {
                playlist->applyRemoteRecord(item, previous);
                playlist->scheduleSave(true);
            }
        });
    }
    // Silences the item while its fields change one by one; companions then get a single edit
    // message at the end.
    item->remoteDispatchEnabled = false;
    item->setName(record.name);
    item->storeColor(record.color);
    item->setStartValue(record.start);
    item->setEndValue(record.end);
    item->setCommentValue(record.comment);
    PlaylistHighlight::EventList events;
    for (const auto& remote : record.events) {
        // Drops events repeated in the record. "Goal" at 12.0 sent twice gives one event, while
        // "Goal" at 12.0 and at 15.0 stay two.
        const bool known = std::any_of(events.begin(), events.end(), [&](const auto& event) {
            return event->name == remote.name && event->time == remote.time;
        });
        if (!known)
            events.push_back(std::make_shared<PlaylistEvent>(remote.name, remote.time, item));
    }
    item->setEventList(std::move(events));
    item->remoteDispatchEnabled = true;
    if (auto* project = document(); project && project->remoteDispatch() && isShared())
        project->remoteDispatch()->playlistHighlightEdited(item);
}
