#pragma once

#include "platform/WeakHost.h"
#include "playlist/PlaylistDocumentHost.h"
#include "playlist/PlaylistProjectHost.h"
#include "playlist/SyncedPlaylist.h"

#include <QJsonObject>
#include <QString>
#include <QVariantMap>

#include <atomic>
#include <memory>
#include <optional>
#include <vector>

class PlaylistHighlight;

// A named, ordered tree of playlist items, owned by a project or by a stand-alone playlist document (held weakly).
// It saves only through its owner, one queued save per request. Main thread, except the stop flag
// `cleanupCalled`, which item imports read on their loading thread.
class Playlist : public std::enable_shared_from_this<Playlist> {
public:
    using ItemList = std::vector<std::shared_ptr<PlaylistHighlight>>;

    static std::shared_ptr<Playlist> initWithDocument(QString filename, QString name, PlaylistProjectHost* document);
    static std::shared_ptr<Playlist> initWithPlaylistDocument(
        QString filename, QString name, PlaylistDocumentHost* playlistDocument);

    // Project playlist: its file in "playlists", also the name of its folder in "images".
    QString filename;
    QString name;
    SyncedPlaylist synchedPlaylist;
    bool shouldUpdate = false;
    bool shouldSave = true;
    bool readOnly = false;
    std::atomic<bool> cleanupCalled = false;

    PlaylistProjectHost* document() const { return m_document.get(); }
    PlaylistDocumentHost* playlistDocument() const { return m_playlistDocument.get(); }
    // The project's undo manager, else the stand-alone document's; none without an owner.
    UndoManager* undoManager() const;
    bool isShared() const { return synchedPlaylist.isShared(); }

    // The top-level items; headers hold their children.
    const ItemList& highlights() const { return m_highlights; }
    void setHighlights(ItemList items);

    // Queues one save on the main queue; nothing after clean-up, when read-only, while the stand-alone document
    // closes or while `shouldSave` is off.
    void scheduleSave(bool reload);
    // Waits (bounded) for the pictures being written into the package, then saves through the owner.
    void save(bool reload);
    void updateReport();

    // "Add highlight": at `index` (appended when absent or out of range); the item's links are the caller's.
    void addHighlights(const std::shared_ptr<PlaylistHighlight>& item, std::optional<int> index = std::nullopt);
    // "Remove highlight"; nothing for an item that is not at the top level.
    void removeHighlights(const std::shared_ptr<PlaylistHighlight>& item);

    // The record {"name", "highlights", "version"}; with `embedImages` image items carry their pictures.
    QVariantMap dictionary(bool embedImages = false) const;
    QJsonObject jsonRecord(bool embedImages = false) const;

    // Whether an identity is already used by an item of the tree.
    bool containsUuid(const QUuid& uuid) const;

private:
    Playlist() = default;

    ItemList m_highlights;
    WeakHost<PlaylistProjectHost> m_document;
    WeakHost<PlaylistDocumentHost> m_playlistDocument;
};
