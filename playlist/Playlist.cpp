#include "playlist/Playlist.h"

#include "platform/Dispatch.h"
#include "platform/UndoManager.h"
#include "playlist/PlaylistHighlight.h"
#include "playlist/PlaylistItemTree.h"
#include "playlist/PlaylistPictureWrites.h"
#include "remote/RemoteDispatch.h"
#include "services/FileVersionHeader.h"

#include <QJsonArray>

#include <algorithm>

std::shared_ptr<Playlist> Playlist::initWithDocument(QString filename, QString name, PlaylistProjectHost* document)
{
    std::shared_ptr<Playlist> playlist(new Playlist());
    playlist->filename = std::move(filename);
    playlist->name = std::move(name);
    playlist->m_document = document;
    return playlist;
}

std::shared_ptr<Playlist> Playlist::initWithPlaylistDocument(
    QString filename, QString name, PlaylistDocumentHost* playlistDocument)
{
    std::shared_ptr<Playlist> playlist(new Playlist());
    playlist->filename = std::move(filename);
    playlist->name = std::move(name);
    playlist->m_playlistDocument = playlistDocument;
    return playlist;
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

void Playlist::setHighlights(ItemList items)
{
    m_highlights = std::move(items);
    updateReport();
}

void Playlist::scheduleSave(bool reload)
{
    if (cleanupCalled || readOnly)
        return;
    if (auto* standalone = playlistDocument(); standalone && standalone->isClosing())
        return;
    if (!shouldSave)
        return;
    runOnMain([weak = weak_from_this(), reload] {
        if (auto playlist = weak.lock())
            playlist->save(reload);
    });
}

void Playlist::save(bool reload)
{
    (void)reload; // the views reload on "updateAndSavePlaylist"
    if (cleanupCalled)
        return;
    if (auto* project = document()) {
        PlaylistPictureWrites::shared().waitForPending(project->fileUrl());
        project->savePlaylist(shared_from_this());
    } else if (auto* standalone = playlistDocument()) {
        PlaylistPictureWrites::shared().waitForPending(standalone->fileUrl());
        standalone->saveDocument();
    }
}

void Playlist::updateReport()
{
    // The report beside a stand-alone playlist belongs to its document's window; nothing to refresh here yet.
    if (!shouldUpdate || !playlistDocument())
        return;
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
        if (!descendant->remoteDispatchEnabled || !descendant->document())
            continue;
        if (added)
            dispatch->playlistHighlightAdded(descendant);
        else
            dispatch->playlistHighlightDeleted(descendant);
    }
}
} // namespace

void Playlist::addHighlights(const std::shared_ptr<PlaylistHighlight>& item, std::optional<int> index)
{
    if (!item)
        return;
    ItemList items = m_highlights;
    if (!index || *index < 0 || *index > int(items.size()))
        items.push_back(item);
    else
        items.insert(items.begin() + *index, item);
    if (auto* manager = undoManager()) {
        manager->registerUndo(this, [weak = weak_from_this(), item] {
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
    const int index = int(found - m_highlights.begin());
    if (auto* manager = undoManager()) {
        manager->registerUndo(this, [weak = weak_from_this(), item, index] {
            if (auto playlist = weak.lock())
                playlist->addHighlights(item, index);
        });
        manager->setActionName(QStringLiteral("Remove highlight"));
    }
    ItemList items = m_highlights;
    items.erase(items.begin() + index);
    setHighlights(std::move(items));
    announceTopLevel(*this, item, false);
    updateReport();
}

bool Playlist::containsUuid(const QUuid& uuid) const
{
    std::vector<std::shared_ptr<PlaylistHighlight>> all;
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
    for (const auto& item : m_highlights)
        items.append(item->jsonObject(false, embedImages));
    return { { "name", name }, { "highlights", items }, { "version", fileVersionHeader() } };
}
