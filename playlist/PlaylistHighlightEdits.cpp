/*
 * Edits a playlist item's name, colour, comment, range, events and place in the tree. The undoable
 * edits first register an inverse holding the old state, then change the item, then update or
 * save. An inverse calls the same public methods, so running it registers its own inverse in turn.
 * insertChild and removeChild mirror each other, and move combines them into one undo step.
 * addEventNamed, addEventAtTime and addProjectEvents only pass a new list to setEventList: they
 * register no undo and don't call postUpdateAndSave.
 */
#include "playlist/PlaylistHighlight.h"

#include "platform/UndoManager.h"
#include "playlist/Playlist.h"
#include "playlist/PlaylistItemTree.h"
#include "remote/RemoteDispatch.h"
#include "timeline/Event.h"
#include "video/Angles.h"

#include <QFileInfo>

#include <algorithm>

namespace {
// Registers `inverse` with the item's undo manager under `actionName`; nothing without one.
void registerPlaylistUndo(UndoManager* manager, const void* target, const QString& actionName,
    std::function<void()> inverse)
{
    if (!manager)
        return;
    manager->registerUndo(target, std::move(inverse));
    manager->setActionName(actionName);
}

} // namespace

void PlaylistHighlight::rename(const QString& name)
{
    // Registered before the change, while m_name is still the old name. Renaming "A" to "B"
    // captures "A"; undoing calls rename("A"), which captures "B". The strong pointer keeps the
    // item alive for as long as the manager holds the closure.
    registerPlaylistUndo(undoManager(), this, QStringLiteral("Change highlight name"),
        [item = shared_from_this(), old = m_name] { item->rename(old); });
    setName(name);
    postUpdateAndSave();
}

void PlaylistHighlight::setColor(const QColor& color)
{
    registerPlaylistUndo(undoManager(), this, QStringLiteral("Change highlight colour"),
        [item = shared_from_this(), old = m_color] { item->setColor(old); });
    m_color = color;
    // The field is written directly, with no setter in between, so the remote notice is sent from
    // here before saving.
    notifyRemoteEdit();
    postUpdateAndSave();
}

void PlaylistHighlight::setComment(const std::optional<QString>& comment)
{
    registerPlaylistUndo(undoManager(), this, QStringLiteral("Change highlight comment"),
        [item = shared_from_this(), old = m_comment] { item->setComment(old); });
    m_comment = comment;
    notifyRemoteEdit();
    postUpdateAndSave();
}

void PlaylistHighlight::addEvent(const std::shared_ptr<PlaylistEvent>& event)
{
    registerPlaylistUndo(undoManager(), this, QStringLiteral("Add event"),
        [item = shared_from_this(), event] { item->removeEvent(event); });
    // The change is made on a copy and handed over whole, so setEventList still finds the previous
    // list in m_events.
    EventList events = m_events;
    events.push_back(event);
    setEventList(std::move(events));
    postUpdateAndSave();
}

void PlaylistHighlight::removeEvent(const std::shared_ptr<PlaylistEvent>& event)
{
    // Events are matched by pointer, not by name and time, and only the first match goes.
    const auto found = std::find(m_events.begin(), m_events.end(), event);
    if (found != m_events.end()) {
        registerPlaylistUndo(undoManager(), this, QStringLiteral("Remove event"),
            [item = shared_from_this(), event] { item->addEvent(event); });
        EventList events = m_events;
        // `found` belongs to m_events and can't be used on the copy, so its position is carried
        // over instead.
        events.erase(events.begin() + (found - m_events.begin()));
        setEventList(std::move(events));
    }
    // Runs even when the event wasn't in the list.
    postUpdateAndSave();
}

void PlaylistHighlight::setEvents(EventList events)
{
    // Captures the list of pointers, so undo brings back the same event objects rather than copies
    // of them.
    registerPlaylistUndo(undoManager(), this, QStringLiteral("update events"),
        [item = shared_from_this(), old = m_events] { item->setEvents(old); });
    setEventList(std::move(events));
    postUpdateAndSave();
}

// The two ends may come in either order: resize(12, 5) sets start 5 and end 12. Both old ends sit
// in one inverse, so undo restores them together.
void PlaylistHighlight::resize(double a, double b)
{
    registerPlaylistUndo(undoManager(), this, QStringLiteral("Resize highlight"),
        [item = shared_from_this(), oldStart = m_start, oldEnd = m_end] { item->resize(oldStart, oldEnd); });
    setStartValue(std::min(a, b));
    setEndValue(std::max(a, b));
    postUpdateAndSave();
}

// Reports what lies below this item, not the item itself; insertChild and removeChild report that
// just before calling this.
void PlaylistHighlight::announceDescendants(bool added) const
{
    std::vector<std::shared_ptr<PlaylistHighlight>> descendants;
    flattenPlaylistItems(m_children, true, descendants);
    for (const auto& descendant : descendants) {
        // Each descendant is judged on its own flags, so skipping one doesn't skip those below it.
        if (!descendant->remoteDispatchEnabled || !descendant->sharedOnRemote())
            continue;
        const auto& dispatch = descendant->document()->remoteDispatch();
        if (added)
            dispatch->playlistHighlightAdded(descendant);
        else
            dispatch->playlistHighlightDeleted(descendant);
    }
}

// Doesn't detach the item from an earlier parent: one that still sits elsewhere must be taken out
// first, as move does.
void PlaylistHighlight::insertChild(const std::shared_ptr<PlaylistHighlight>& item, int index)
{
    if (!item)
        return;
    auto* manager = undoManager();
    registerPlaylistUndo(manager, this, QStringLiteral("Add highlight"),
        [header = shared_from_this(), item] { header->removeChild(item); });
    item->m_parent = weak_from_this();
    // With three children, 0 to 3 insert at that place, while -1 or 4 append. The check keeps the
    // insert position within the vector.
    if (index < 0 || index > int(m_children.size()))
        m_children.push_back(item);
    else
        m_children.insert(m_children.begin() + index, item);
    if (auto list = playlist())
        list->updateReport();
    if (item->remoteDispatchEnabled && item->sharedOnRemote())
        item->document()->remoteDispatch()->playlistHighlightAdded(item);
    // Undo and redo can put back a header with its whole subtree in one call, so the descendants
    // are announced too. A plain insertion announces just the item.
    if (manager && (manager->isUndoing() || manager->isRedoing()))
        item->announceDescendants(true);
}

void PlaylistHighlight::removeChild(const std::shared_ptr<PlaylistHighlight>& item)
{
    const auto found = std::find(m_children.begin(), m_children.end(), item);
    if (found == m_children.end())
        return;
    // Taken before the erase, because the inverse needs the old position to put the item back in
    // the same place.
    const int index = int(found - m_children.begin());
    // The stand-alone package may drop the files of the item and its descendants once nothing brings them back.
    if (auto* standalone = playlistDocument())
        standalone->confirmDeletedFiles(playlistPackageFileNames({ item }));
    auto* manager = undoManager();
    registerPlaylistUndo(manager, this, QStringLiteral("Remove highlight"),
        [header = shared_from_this(), item, index] { header->insertChild(item, index); });
    item->m_parent.reset();
    // `item` is still used after this line, so it must not be a reference to the vector's own
    // element; move and removeFromParent pass a local copy.
    m_children.erase(m_children.begin() + index);
    if (auto list = playlist())
        list->updateReport();
    if (item->remoteDispatchEnabled && item->sharedOnRemote())
        item->document()->remoteDispatch()->playlistHighlightDeleted(item);
    if (manager && (manager->isUndoing() || manager->isRedoing()))
        item->announceDescendants(false);
}

// A null newParent means the top level of the playlist. The index counts positions after the item
// has been taken out: moving A to 2 in A, B, C, D gives B, C, A, D, and undoing with the old index
// 0 restores A, B, C, D.
void PlaylistHighlight::move(const std::shared_ptr<PlaylistHighlight>& newParent, std::optional<int> index)
{
    const auto self = shared_from_this(); // the list may hold the only other reference
    const auto oldParent = parent();
    // Parent and index must be read before the removal below, which clears them.
    const int oldIndex = indexInParent();
    auto* manager = undoManager();
    if (manager) {
        manager->registerUndo(this, [item = shared_from_this(), oldParent, oldIndex] {
            item->move(oldParent, oldIndex);
        });
        manager->setActionName(QStringLiteral("Move highlight"));
        // Keeps the removal and insertion below from registering inverses of their own, so the
        // move undoes as one step. Every path from here must reach enableUndoRegistration.
        manager->disableUndoRegistration();
    }
    const auto list = playlist();
    if (oldParent)
        oldParent->removeChild(self);
    else if (list)
        list->removeHighlights(self);
    if (newParent)
        newParent->insertChild(self, index.value_or(-1));
    else if (list)
        list->addHighlights(self, index);
    if (manager)
        manager->enableUndoRegistration();
}

void PlaylistHighlight::removeFromParent()
{
    // Holds the item while its parent or the playlist lets go of it.
    const auto self = shared_from_this();
    if (auto header = parent())
        header->removeChild(self);
    else if (auto list = playlist())
        list->removeHighlights(self);
}

// Tells whether anything was removed. With a length of 100, a highlight from 90 to 105 goes and
// one from 90 to 100 stays. A header is never removed itself, even when it ends up empty.
bool PlaylistHighlight::removeIfOutsideVideo(double length)
{
    switch (type) {
    case PlaylistHighlightItemType::Highlight:
        if (m_start < 0 || m_start > length || m_end > length) {
            removeFromParent();
            return true;
        }
        return false;
    case PlaylistHighlightItemType::Header: {
        bool removed = false;
        // Removing a child erases it from m_children, so the loop walks a copy.
        const ItemList children = m_children;
        // The call stands left of the || so that it runs for every child, even after one was
        // removed.
        for (const auto& child : children)
            removed = child->removeIfOutsideVideo(length) || removed;
        return removed;
    }
    case PlaylistHighlightItemType::Image:
    case PlaylistHighlightItemType::TitleSlide:
        break;
    }
    return false;
}

void PlaylistHighlight::addEventNamed(const QString& name)
{
    // Only an untimed event of the same name counts as a duplicate; a timed one doesn't stop the
    // addition.
    for (const auto& each : m_events) {
        if (each->name == name && !each->time)
            return;
    }
    EventList events = m_events;
    events.push_back(std::make_shared<PlaylistEvent>(name, std::nullopt, weak_from_this()));
    setEventList(std::move(events));
}

// Same duplicate test as addEventNamed, but adding goes through addEvent, so it can be undone and
// is saved.
void PlaylistHighlight::addClipEvent(const QString& name)
{
    for (const auto& each : m_events) {
        if (each->name == name && !each->time)
            return;
    }
    addEvent(std::make_shared<PlaylistEvent>(name, std::nullopt, weak_from_this()));
}

void PlaylistHighlight::addClipTimedEvent(const QString& name, double relativeTime)
{
    // Events carry times on the same scale as m_start: in a clip starting at 30, a relative time
    // of 4.5 is stored as 34.5. The duplicate test below compares exactly, without tolerance.
    const double time = m_start + relativeTime;
    for (const auto& each : m_events) {
        if (each->name == name && each->time && *each->time == time)
            return;
    }
    addEvent(std::make_shared<PlaylistEvent>(name, time, weak_from_this()));
}

void PlaylistHighlight::addEventAtTime(const QString& name, double time)
{
    for (const auto& each : m_events) {
        if (each->name == name && each->time && *each->time == time)
            return;
    }
    EventList events = m_events;
    events.push_back(std::make_shared<PlaylistEvent>(name, time, weak_from_this()));
    setEventList(std::move(events));
}

// Makes a new playlist event from each project event. Null entries are skipped, and duplicates are
// not looked for.
void PlaylistHighlight::addProjectEvents(const std::vector<std::shared_ptr<Event>>& events)
{
    for (const auto& each : events) {
        if (!each)
            continue;
        // Read again on each pass so that it includes the event added just before.
        EventList list = m_events;
        list.push_back(std::make_shared<PlaylistEvent>(each->name(), each->time(), weak_from_this()));
        setEventList(std::move(list));
    }
}
