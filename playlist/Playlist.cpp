/*
 * Builds playlists, edits their top-level items and carries each change on to observers, undo,
 * companion apps and the owner's file. An edit works on a copy of the list and hands it to
 * setHighlights, which stores it and then announces it. For a stand-alone document an observer
 * answers by queueing a save; project playlists need scheduleSave from the caller. Queued saves
 * run later on the main queue and end in save, which goes to the project if there is one, else to
 * the stand-alone document. Adding and removing register each other as undo, so either can run as
 * a user edit, an undo or a redo.
 */
#include "playlist/Playlist.h"

#include "drawing/AnimatedDrawing.h"
#include "platform/Dispatch.h"
#include "platform/Localized.h"
#include "platform/UndoManager.h"
#include "playlist/PlaylistHighlight.h"
#include "playlist/PlaylistItemTree.h"
#include "playlist/PlaylistPictureWrites.h"
#include "playlist/PlaylistSearchReplace.h"
#include "remote/RemoteDispatch.h"
#include "services/FileVersionHeader.h"
#include "timeline/Event.h"
#include "timeline/GlobalMarker.h"
#include "timeline/Highlight.h"
#include "timeline/Row.h"
#include "video/AngleLayouts.h"
#include "video/MainVideo.h"

#include <QJsonArray>

#include <algorithm>

std::shared_ptr<Playlist> Playlist::initWithDocument(QString filename, QString name, PlaylistProjectHost* document)
{
    // The constructor is private, so std::make_shared cannot reach it. The playlist must be held
    // by a shared_ptr before the search engine is made, since that takes the pointer; a
    // constructor could not pass it on.
    std::shared_ptr<Playlist> playlist(new Playlist());
    playlist->filename = std::move(filename);
    playlist->m_name = std::move(name);
    playlist->m_document = document;
    playlist->m_searchReplace = std::make_shared<PlaylistSearchReplace>(playlist);
    playlist->observeOwnDocument();
    return playlist;
}

std::shared_ptr<Playlist> Playlist::initWithPlaylistDocument(
    QString filename, QString name, PlaylistDocumentHost* playlistDocument)
{
    std::shared_ptr<Playlist> playlist(new Playlist());
    playlist->filename = std::move(filename);
    playlist->m_name = std::move(name);
    playlist->m_playlistDocument = playlistDocument;
    playlist->m_searchReplace = std::make_shared<PlaylistSearchReplace>(playlist);
    playlist->observeOwnDocument();
    return playlist;
}

std::shared_ptr<Playlist> Playlist::initCopying(const Playlist& source)
{
    std::shared_ptr<Playlist> playlist(new Playlist());
    playlist->filename = source.filename;
    playlist->m_name = source.m_name;
    playlist->m_document = source.document();
    playlist->m_playlistDocument = source.playlistDocument();
    playlist->m_searchReplace = std::make_shared<PlaylistSearchReplace>(playlist);
    ItemList copies;
    copies.reserve(source.m_highlights.size());
    for (const auto& item : source.m_highlights) {
        auto* standalone = item->playlistDocument();
        auto* project = item->document();
        std::shared_ptr<PlaylistHighlight> copy;
        // The record is imported against the source item's own playlist and owner; the copies are
        // pointed at the new playlist only after the whole list is set.
        if (item->playlist() && (standalone || project))
            copy = PlaylistHighlight::importJSON(item->jsonObject(false, false), standalone, project, item->playlist());
        copies.push_back(copy ? copy : item);
    }
    playlist->setHighlights(std::move(copies));
    for (const auto& item : playlist->m_highlights)
        item->setPlaylist(playlist);
    return playlist;
}

std::shared_ptr<Playlist> Playlist::initGlobalSearch(PlaylistProjectHost* document)
{
    // m_searchReplace stays null here, which is why highlights() tests it before asking whether a
    // search runs.
    std::shared_ptr<Playlist> playlist(new Playlist());
    playlist->m_name = QStringLiteral("Global Search");
    playlist->readOnly = true;
    playlist->m_document = document;
    return playlist;
}

Playlist::~Playlist()
{
    // Saves still queued hold only weak references, so they find no playlist once this runs and do
    // nothing.
    cleanupImages();
}

void Playlist::observeOwnDocument()
{
    // A stand-alone document keeps its package saved; a project playlist's editors save it themselves.
    m_ownDocumentObserver = addChangeObserver([this](PlaylistChange change) {
        // The reload change must stay out: save(true) announces it, so answering it with
        // scheduleSave(true) would queue another save after every save, without end.
        if (change != PlaylistChange::name && change != PlaylistChange::highlights)
            return;
        if (auto* standalone = playlistDocument()) {
            standalone->dropEventViewerCache();
            scheduleSave(true);
        }
    });
}

void Playlist::setName(const QString& name)
{
    m_name = name;
    announce(PlaylistChange::name);
}

UndoManager* Playlist::undoManager() const
{
    if (auto* project = document()) {
        if (auto* manager = project->undoManager())
            return manager;
    }
    if (auto* standalone = playlistDocument())
        return standalone->undoManager();
    return nullptr;
}

const Playlist::ItemList& Playlist::highlights() const
{
    // Although const, this rewrites isVisible on the items while a search runs. All are hidden
    // first and the matches shown after, so an item that matched an earlier text does not stay
    // visible. Each call walks the tree again; use storedHighlights() where the marks do not
    // matter.
    if (m_searchReplace && m_searchReplace->searching()) {
        ItemList all;
        flattenPlaylistItems(m_highlights, true, all);
        for (const auto& item : all)
            item->isVisible = false;
        for (const auto& item : m_searchReplace->matchingItems(m_highlights))
            item->isVisible = true;
    }
    return m_highlights;
}

void Playlist::setHighlights(ItemList items)
{
    // The list is stored before the announcement, so an observer that reads it back gets the new
    // items.
    m_highlights = std::move(items);
    announce(PlaylistChange::highlights);
    updateReport();
}

int Playlist::addChangeObserver(ChangeObserver observer)
{
    // Tokens count up from 1 and are not handed out again, so removing with an old token cannot
    // hit a later observer.
    const int token = m_nextObserver++;
    m_changeObservers.emplace_back(token, std::move(observer));
    return token;
}

void Playlist::removeChangeObserver(int token)
{
    std::erase_if(m_changeObservers, [token](const auto& entry) { return entry.first == token; });
}

void Playlist::announce(PlaylistChange change)
{
    if (cleanupCalled)
        return;
    // A copy: an observer may remove itself.
    const auto observers = m_changeObservers;
    // An observer removed during this round is still called in it, because the round runs over the
    // copy.
    for (const auto& [token, observer] : observers)
        observer(change);
}

void Playlist::searchReplaceDidChange(SearchReplace&)
{
    // Everything is made visible first, because highlights() leaves the marks alone once no search
    // runs: without this, items hidden by the last search would stay hidden after it ends.
    ItemList all;
    flattenPlaylistItems(m_highlights, true, all);
    for (const auto& item : all)
        item->isVisible = true;
    // The views reload (reading `highlights` marks the matches again) and show whether a search runs.
    announce(PlaylistChange::searchState);
}

void Playlist::scheduleSave(bool reload)
{
    if (cleanupCalled || readOnly)
        return;
    if (auto* standalone = playlistDocument(); standalone && standalone->isClosing())
        return;
    // The pause is tested only when a save is requested. One queued before shouldSave went false
    // still runs, since neither the queued call nor save() looks at the flag.
    if (!shouldSave)
        return;
    // Three requests count up to 3 and run as three saves, each taking one off.
    ++m_queuedSaves;
    runOnMain([weak = weak_from_this(), reload] {
        auto playlist = weak.lock();
        if (!playlist)
            return;
        // saveIfQueued sets the count to 0 while the queued calls are still to come; the test
        // keeps them from taking it below 0.
        if (playlist->m_queuedSaves > 0)
            --playlist->m_queuedSaves;
        playlist->save(reload);
    });
}

namespace {

// Declared ahead because pausing and resuming each register the other as their inverse.
void playlistPauseSaving(const std::weak_ptr<Playlist>& weak, UndoManager* manager);

// Undone or redone last: saving goes on with one save; the step back pauses it again first.
void playlistResumeSaving(const std::weak_ptr<Playlist>& weak, UndoManager* manager)
{
    const auto playlist = weak.lock();
    if (!playlist)
        return;
    // Saving must be on again before the request, or scheduleSave returns without queueing
    // anything.
    playlist->shouldSave = true;
    playlist->scheduleSave(true);
    manager->registerUndo(playlist.get(), [weak, manager] { playlistPauseSaving(weak, manager); });
}

// Undone or redone first: the inverse edits save nothing by themselves.
void playlistPauseSaving(const std::weak_ptr<Playlist>& weak, UndoManager* manager)
{
    const auto playlist = weak.lock();
    if (!playlist)
        return;
    playlist->shouldSave = false;
    manager->registerUndo(playlist.get(), [weak, manager] { playlistResumeSaving(weak, manager); });
}

} // namespace

// Undo plays a group backwards, so the resume is registered before the edits and the pause after
// them. Undoing then runs pause, inverse edits, resume, and only the resume saves. Those steps
// register their own inverses in that order, so a redo again runs pause, edits, resume.
void Playlist::changeWithOneSave(const std::function<void()>& edits, bool undoable)
{
    UndoManager* manager = undoable ? undoManager() : nullptr;
    const std::weak_ptr<Playlist> weak = weak_from_this();
    if (manager) {
        manager->beginUndoGrouping();
        manager->registerUndo(this, [weak, manager] { playlistResumeSaving(weak, manager); });
    }
    // The earlier state is kept for nested calls: an inner call finds false, puts false back and
    // saves nothing, which leaves the one save to the outermost call.
    const bool saving = shouldSave;
    shouldSave = false;
    edits();
    if (manager) {
        manager->registerUndo(this, [weak, manager] { playlistPauseSaving(weak, manager); });
        manager->endUndoGrouping();
    }
    // Restored before scheduleSave, which would refuse while the flag is false.
    shouldSave = saving;
    if (saving)
        scheduleSave(true);
}

void Playlist::saveIfQueued()
{
    if (m_queuedSaves == 0)
        return;
    // Reset before saving; the views are not asked to reload.
    m_queuedSaves = 0;
    save(false);
}

void Playlist::save(bool reload)
{
    if (cleanupCalled)
        return;
    if (auto* project = document()) {
        // The wait comes before the owner writes, so that pictures still on their way into the
        // package are there when the record is saved.
        PlaylistPictureWrites::shared().waitForPending(project->fileUrl());
        project->savePlaylist(shared_from_this());
    } else if (auto* standalone = playlistDocument()) {
        PlaylistPictureWrites::shared().waitForPending(standalone->fileUrl());
        standalone->saveDocument();
    } else {
        // With the owner gone nothing was written, so no reload is announced either.
        return;
    }
    if (reload)
        announce(PlaylistChange::reload);
}

void Playlist::updateReport()
{
    // shouldUpdate starts out false: reports are refreshed only after someone has switched it on.
    if (!shouldUpdate)
        return;
    if (auto* standalone = playlistDocument())
        standalone->refreshReport();
}

namespace {
// Companion apps of a shared project playlist hear of an item and, when a group comes back on undo or redo, of
// everything inside it.
void announceTopLevel(const Playlist& playlist, const std::shared_ptr<PlaylistHighlight>& item, bool added)
{
    auto* project = playlist.document();
    if (!project || !playlist.isShared() || !item->remoteDispatchEnabled || !item->document())
        return;
    const auto& dispatch = project->remoteDispatch();
    if (!dispatch)
        return;
    if (added)
        dispatch->playlistHighlightAdded(item);
    else
        dispatch->playlistHighlightDeleted(item);
    auto* manager = playlist.undoManager();
    if (!manager || !(manager->isUndoing() || manager->isRedoing()))
        return;
    std::vector<std::shared_ptr<PlaylistHighlight>> descendants;
    flattenPlaylistItems(item->children(), true, descendants);
    for (const auto& descendant : descendants) {
        // Each descendant is judged by itself. The list is already flat, so skipping a group does
        // not skip its children.
        if (!descendant->remoteDispatchEnabled || !descendant->document())
            continue;
        if (added)
            dispatch->playlistHighlightAdded(descendant);
        else
            dispatch->playlistHighlightDeleted(descendant);
    }
}
} // namespace

void Playlist::addHighlights(const std::shared_ptr<PlaylistHighlight>& item, int index, bool append)
{
    if (!item)
        return;
    ItemList items = m_highlights;
    // With 3 items, index 3 inserts at the end, the same as appending; -1 and 4 append.
    if (append || index < 0 || index > int(items.size()))
        items.push_back(item);
    else
        items.insert(items.begin() + index, item);
    if (auto* manager = undoManager()) {
        // The closure holds the item strongly and the playlist weakly: the item lives as long as
        // its undo step, while the playlist may go first and the step then does nothing.
        manager->registerUndo(item.get(), [weak = weak_from_this(), item] {
            if (auto playlist = weak.lock())
                playlist->removeHighlights(item);
        });
        manager->setActionName(QStringLiteral("Add highlight"));
    }
    setHighlights(std::move(items));
    announceTopLevel(*this, item, true);
}

void Playlist::removeHighlights(const std::shared_ptr<PlaylistHighlight>& item)
{
    const auto found = std::find(m_highlights.begin(), m_highlights.end(), item);
    if (found == m_highlights.end())
        return;
    // Taken before the list changes, so undo restores the order: removing B from A, B, C notes 1,
    // and undo inserts B at 1 again.
    const int index = int(found - m_highlights.begin());
    // The stand-alone package may drop the item's files once nothing can bring them back.
    if (auto* standalone = playlistDocument())
        standalone->confirmDeletedFiles(playlistPackageFileNames({ item }));
    if (auto* manager = undoManager()) {
        manager->registerUndo(this, [weak = weak_from_this(), item, index] {
            if (auto playlist = weak.lock())
                playlist->addHighlights(item, index, false);
        });
        manager->setActionName(QStringLiteral("Remove highlight"));
    }
    ItemList items = m_highlights;
    items.erase(items.begin() + index);
    setHighlights(std::move(items));
    announceTopLevel(*this, item, false);
}

std::shared_ptr<PlaylistHighlight> Playlist::makeItemFromHighlight(const Highlight& highlight)
{
    const auto row = highlight.row();
    auto* project = document();
    // A highlight without a row gives an item with an empty name and black as its colour.
    auto item = PlaylistHighlight::initHighlight(row ? row->name() : QString(), row ? row->color() : QColor(Qt::black),
        highlight.comment(), &highlight.events(), highlight.start(), highlight.end(), project, playlistDocument(),
        shared_from_this());
    // The same frame objects: the highlight and the item share the pictures.
    item->setStillFramesInAngle(highlight.stillFramesInAngle());

    // The layout is looked for in order: the one pinned to the highlight, the project's current
    // one, then the first of the project's layouts. If none is found, a null layout is stored.
    std::shared_ptr<AngleLayout> layout = highlight.pinnedAngleLayout();
    if (!layout && project)
        layout = project->currentSubVideoAngleLayout();
    if (!layout && project && project->angleLayouts() && !project->angleLayouts()->items.empty())
        layout = project->angleLayouts()->items.front();
    item->storeAngleLayout(layout);

    if (const auto& drawings = highlight.animatedDrawingInAngle()) {
        item->modifyAnimatedDrawingInAngle([&](std::optional<AnimatedDrawingInAngle>& copies) {
            for (const auto& [angle, drawing] : *drawings) {
                // Drawings go through their stored dictionaries to become separate objects, so
                // drawing on the item leaves the highlight as it was. An angle with no drawing or
                // nothing to store is skipped.
                const auto stored = drawing ? drawing->dictionaries() : std::nullopt;
                if (!stored)
                    continue;
                if (!copies)
                    copies.emplace();
                // The map is created only for the first drawing that can be stored. One that does
                // not read back also clears what the item held for that angle.
                if (auto copy = AnimatedDrawing::fromDictionaries(*stored))
                    (*copies)[angle] = copy;
                else
                    copies->erase(angle);
            }
        });
    }
    return item;
}

std::shared_ptr<PlaylistHighlight> Playlist::addGlobalMarker(
    const GlobalMarker& marker, const std::shared_ptr<PlaylistHighlight>& parent, double before, double after)
{
    auto* project = document();
    auto* standalone = playlistDocument();
    if (!project && !standalone)
        return nullptr;
    // For a marker at 3 with 5 before and 4 after, the start is held at 0 and the end is 7; in a
    // project whose video lasts 6, the end becomes 6. A stand-alone document sets no upper limit.
    const double start = std::max(0.0, marker.time - before);
    double end = marker.time + after;
    if (project) {
        const double videoLength = project->mainVideo() ? project->mainVideo()->maxVideoTime() : 0;
        end = std::min(end, videoLength);
    }
    static const QColor lightGrey = QColor::fromRgbF(2.0 / 3.0, 2.0 / 3.0, 2.0 / 3.0);
    auto item = PlaylistHighlight::initHighlight(QStringLiteral("Global Marker"), lightGrey, marker.name, nullptr,
        start, end, project, standalone, shared_from_this());
    if (parent)
        parent->appendChild(item);
    else
        addHighlights(item, -1, true);
    return item;
}

void Playlist::removeAllHighlights()
{
    auto* manager = undoManager();
    if (manager)
        manager->beginUndoGrouping();
    // Still-frame files stay: project highlights share them, and undo brings the items back.
    const ItemList items = m_highlights;
    // The loop needs its own copy, since each removal replaces m_highlights. Every top-level
    // removal notes index 0; undo runs backwards, so for A, B it inserts B at 0 and then A at 0,
    // which gives the old order.
    for (const auto& item : items) {
        if (auto header = item->parent())
            header->removeChild(item);
        else if (auto list = item->playlist())
            list->removeHighlights(item);
    }
    if (manager) {
        // Named after the loop, because each removal has set its own action name, and before the
        // group closes.
        manager->setActionName(localized("Remove all highlights", "Remove all highlights from playlist"));
        manager->endUndoGrouping();
    }
    // Removals queue saves by themselves only for a stand-alone document, so a project playlist
    // depends on this call.
    scheduleSave(true);
    sendRefreshToCompanions();
    updateReport();
}

void Playlist::sendRefreshToCompanions()
{
    if (auto* project = document(); project && isShared() && project->remoteDispatch())
        project->remoteDispatch()->playlistRefreshed(shared_from_this());
}

bool Playlist::containsUuid(const QUuid& uuid) const
{
    std::vector<std::shared_ptr<PlaylistHighlight>> all;
    // Searches the stored list rather than highlights(), so a lookup does not touch the marks of a
    // running search.
    flattenPlaylistItems(m_highlights, true, all);
    return std::any_of(all.begin(), all.end(), [&](const auto& item) { return item->uuid == uuid; });
}

QVariantMap Playlist::dictionary(bool embedImages) const
{
    return jsonRecord(embedImages).toVariantMap();
}

QJsonObject Playlist::jsonRecord(bool embedImages) const
{
    QJsonArray items;
    // A search does not shorten the record: highlights() returns hidden items too, and only
    // refreshes their marks.
    for (const auto& item : highlights())
        items.append(item->jsonObject(false, embedImages));
    return { { "name", m_name }, { "highlights", items }, { "version", fileVersionHeader() } };
}
