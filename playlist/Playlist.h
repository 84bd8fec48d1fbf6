#pragma once

#include "platform/WeakHost.h"
#include "playlist/PlaylistDocumentHost.h"
#include "playlist/PlaylistProjectHost.h"
#include "playlist/SyncedPlaylist.h"
#include "timeline/SearchReplaceDelegate.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <atomic>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

class GlobalMarker;
class Highlight;
class PlaylistHighlight;
class PlaylistSearchReplace;
struct RemotePlaylistHighlight;

// What changed in a playlist, as its one change signal tells observers (the views, a stand-alone document).
enum class PlaylistChange {
    name,
    highlights,
    // A search started, changed or ended: views reload and show the search state.
    searchState,
    // A save asked for a reload of the views.
    reload,
};

// A named, ordered tree of playlist items, owned by a project or by a stand-alone playlist document (held weakly).
//
// Contract (main thread, except the stop flag `cleanupCalled`, which item loaders read on their thread):
// - It saves only through its owner: `scheduleSave` queues one save per call on the main queue, none while
//   read-only, cleaned up, switched off or while the stand-alone document closes. Edits never save by themselves.
// - The top-level list changes only through `setHighlights`, which tells the observers; headers hold their own
//   children. While a search runs, reading `highlights()` marks the matching items visible and the others hidden.
// - The clean-up (`cleanupImages`) runs once: at the owner's close or when the playlist goes. Afterwards nothing
//   is saved and no observer is told. Still-frame files are never removed here: project highlights share them.
class Playlist : public SearchReplaceDelegate, public std::enable_shared_from_this<Playlist> {
public:
    using ItemList = std::vector<std::shared_ptr<PlaylistHighlight>>;
    using ChangeObserver = std::function<void(PlaylistChange)>;

    static std::shared_ptr<Playlist> initWithDocument(QString filename, QString name, PlaylistProjectHost* document);
    static std::shared_ptr<Playlist> initWithPlaylistDocument(
        QString filename, QString name, PlaylistDocumentHost* playlistDocument);
    // Same owner, name and file; the items deep-copied through their records; a sharing state of its own ("none").
    static std::shared_ptr<Playlist> initCopying(const Playlist& source);
    // "Global Search": read-only, never saved, no search engine.
    static std::shared_ptr<Playlist> initGlobalSearch(PlaylistProjectHost* document);
    ~Playlist() override;
    Playlist(const Playlist&) = delete;
    Playlist& operator=(const Playlist&) = delete;

    // Project playlist: its file in "playlists", also the name of its folder in "images"; stand-alone: the package.
    QString filename;
    SyncedPlaylist synchedPlaylist;
    bool shouldUpdate = false;
    bool shouldSave = true;
    // Files of the images folder that no item uses may go at the clean-up.
    bool shouldCleanup = false;
    bool readOnly = false;
    bool presentationMode = false;
    std::atomic<bool> cleanupCalled = false;

    const QString& name() const { return m_name; }
    void setName(const QString& name);

    PlaylistProjectHost* document() const { return m_document.get(); }
    PlaylistDocumentHost* playlistDocument() const { return m_playlistDocument.get(); }
    // The project's undo manager, else the stand-alone document's; none without an owner.
    UndoManager* undoManager() const;
    bool isShared() const { return synchedPlaylist.isShared(); }
    const std::shared_ptr<PlaylistSearchReplace>& searchReplace() const { return m_searchReplace; }

    // The top-level items (marked for a running search); headers hold their children.
    const ItemList& highlights() const;
    // The top-level items as stored, the search's marks left as they are.
    const ItemList& storedHighlights() const { return m_highlights; }
    void setHighlights(ItemList items);

    // The one change signal: synchronous, on the main thread.
    int addChangeObserver(ChangeObserver observer);
    void removeChangeObserver(int token);

    void searchReplaceDidChange(SearchReplace& searchReplace) override;

    void scheduleSave(bool reload);
    // Runs the edits of many items with saving paused, then saves once and reloads the views: each item's own
    // "updateAndSavePlaylist" would otherwise queue a save of the whole playlist. With `undoable` the pause is
    // registered with the undo manager as well, so that undoing and redoing the edits save once too.
    void changeWithOneSave(const std::function<void()>& edits, bool undoable = true);
    // A save queued and not run yet is made now (the owner closes).
    void saveIfQueued();
    // Waits (bounded) for the pictures being written into the package, then saves through the owner.
    void save(bool reload);
    void updateReport();

    // --- item edits (callers follow them with scheduleSave)
    // "Add highlight": at `index` unless `append`, a negative index or one beyond the end appends.
    void addHighlights(const std::shared_ptr<PlaylistHighlight>& item, int index, bool append);
    void addHighlights(const std::shared_ptr<PlaylistHighlight>& item, std::optional<int> index = std::nullopt)
    {
        addHighlights(item, index.value_or(-1), !index.has_value());
    }
    // A new item from a project highlight (not inserted): the row's name and colour, the same still-frame objects,
    // the highlight's layout (else the project's), copies of its drawings. Posts "updateAndSavePlaylist".
    std::shared_ptr<PlaylistHighlight> makeItemFromHighlight(const Highlight& highlight);
    // A light-grey "Global Marker" item from max(0, time - before) to time + after (within a project's video), at
    // the end of `parent` or of the playlist. Nothing without an owner.
    std::shared_ptr<PlaylistHighlight> addGlobalMarker(const GlobalMarker& marker,
        const std::shared_ptr<PlaylistHighlight>& parent, double before, double after);
    // "Remove highlight"; nothing for an item that is not at the top level (found by identity).
    void removeHighlights(const std::shared_ptr<PlaylistHighlight>& item);
    // "Remove all highlights": one undo step; saves and refreshes shared clients.
    void removeAllHighlights();

    // --- sorting (not undoable): "name", "color" or "starttime"; order -1 ascending, 1 descending. With groups,
    // only their direct children; else every level. Saves and refreshes shared clients.
    void sortItems(const QString& key, int order, const std::optional<ItemList>& groups = std::nullopt);
    static ItemList sortedItems(ItemList items, const QString& key, int order);

    // --- the record {"name", "highlights", "version"}; with `embedImages` image items carry their pictures.
    QVariantMap dictionary(bool embedImages = false) const;
    QJsonObject jsonRecord(bool embedImages = false) const;

    // --- loading (the record parsed by the caller). Each returns at once; the items are built off the main thread
    // and the completion runs on the main thread, never after a close or clean-up. See PlaylistLoading.cpp.
    using LoadCompletion = std::function<void(bool ok)>;
    // The file a record was read from, as it was read: a record read in part keeps it beside the file before a
    // save rewrites that without what was left out. An empty path: nothing to keep.
    struct StoredFile {
        QString path;
        QByteArray bytes;
    };
    // A record read and the file it came from.
    struct ReadRecord {
        QJsonObject record;
        StoredFile stored;
    };
    static void loadForProjectOpen(const QJsonObject& record, const std::shared_ptr<Playlist>& playlist,
        LoadCompletion completion);
    static void loadForImport(const QJsonObject& record, const std::shared_ptr<Playlist>& playlist,
        LoadCompletion completion);
    static void loadForPlaylistDocument(const QJsonObject& record, const std::shared_ptr<Playlist>& playlist,
        LoadCompletion completion, StoredFile stored = {});
    static void loadForCombineProjects(const QJsonObject& record, const std::shared_ptr<Playlist>& playlist,
        LoadCompletion completion);
    // A project opening: the file is read and parsed off the main thread as well; one that does not read, is no
    // object or has no text "name" completes with false. Never asks about the version. A file written by a later
    // save than `packageGeneration` (the package's, when given: that save never wrote its timeline) is rolled back
    // to its kept copy, or, without a copy of that save, set aside as ".<name>.ahead" and not read.
    static void loadFileForProjectOpen(const QString& path, const std::shared_ptr<Playlist>& playlist,
        LoadCompletion completion, std::optional<qint64> packageGeneration = std::nullopt);
    // The key of a project playlist file's save generation, and where its copy from the last complete save is kept.
    static constexpr const char* generationKey = "fileVersion";
    static QString keptCopyPath(const QString& path);
    // Playlist files read from outside are refused beyond this size.
    static constexpr qint64 maximumFileSize = 512LL * 1024 * 1024;
    // A record with more items (groups and their children counted) or groups nested deeper is refused whole
    // before any item is built: far above any real playlist, below what would exhaust memory or the stack.
    static constexpr qsizetype maximumItemCount = 100'000;
    static constexpr int maximumGroupDepth = 64;
    // The message about a damaged record names at most this many of the items it left out.
    static constexpr int maximumNamesTold = 10;
    // Why the record is beyond those limits; none when it is within them.
    static std::optional<QString> countsBeyondLimits(const QJsonObject& record);

    // An entry of the record being loaded could not be read and is left out; `name` is its name where it has one.
    // Any thread (the load's builder).
    void noteEntryLeftOut(const QString& name);

    // Waits until the items' builder of a running load has stopped (a close, after the clean-up stopped it).
    void waitForLoad() const;
    // A load has started and its items are not in yet.
    bool isLoading() const { return m_loading; }
    // Runs `work` now, or, while a load runs, once its items are in (so that it edits the loaded items rather than
    // ones the load replaces); dropped when the load stops without items.
    void afterLoading(std::function<void()> work);

    // --- files
    // Has the project remove the record file and the images folder; still-frame files stay (shared).
    void deleteItemFiles();
    // The images folder of a project playlist ("images/<filename>"); empty without a saved project or file name.
    QString imagesFolder() const;
    // Once: stops saving and observing, releases the items' resources, and with `shouldCleanup` moves the files of
    // the images folder that no image item uses to the Trash.
    void cleanupImages();

    // Whether an identity is already used by an item of the tree.
    bool containsUuid(const QUuid& uuid) const;
    // The first item of the tree, depth first with groups before their children, with that identity.
    std::shared_ptr<PlaylistHighlight> itemWithUuid(const QUuid& uuid) const;

    // --- edits from companion apps (main thread). Each needs the playlist shared for writing and an item that
    // exists; otherwise it changes nothing and logs why. Each is one undo step, as the user's own edits are, and
    // the views hear of it through the save's reload.
    // Removes the item with the record's identity, with its children.
    void remoteRemoveItems(const RemotePlaylistHighlight& record);
    // A new item from the record at `index` of its parent group (none or not a group: the top level); an index out
    // of range appends. Project playlists only.
    void remoteInsertItems(const RemotePlaylistHighlight& record, int index);
    // The item (with its children) first at the top level without a target, first in a target group, or right
    // after a target item; false when nothing moved.
    bool remoteMoveItem(const RemotePlaylistHighlight& record, const std::optional<QUuid>& after);
    // The item's name, colour, times, comment and events from the record; false when not found.
    bool remoteUpdateItem(const RemotePlaylistHighlight& record);

private:
    Playlist() = default;
    void announce(PlaylistChange change);
    void observeOwnDocument();
    void sortLevel(const std::shared_ptr<PlaylistHighlight>& group, const QString& key, int order, bool recursive);
    void sendRefreshToCompanions();
    // Whether a companion app may edit the playlist; logs the refusal of `operation` otherwise.
    bool acceptsRemoteEdit(const char* operation) const;
    std::shared_ptr<PlaylistHighlight> remoteItem(const RemotePlaylistHighlight& record, const char* operation) const;
    // Gives the item the record's values, with the undo that gives back the ones it had.
    void applyRemoteRecord(const std::shared_ptr<PlaylistHighlight>& item, const RemotePlaylistHighlight& record);
    static void load(const QJsonObject& record, const std::shared_ptr<Playlist>& playlist, bool checkTimes,
        bool checkVersion, bool failureCompletes, LoadCompletion completion, StoredFile stored = {});
    static void startBuilding(const std::shared_ptr<Playlist>& playlist, bool checkTimes, LoadCompletion completion,
        std::function<std::optional<ReadRecord>()> readRecord);
    void finishLoading(ItemList items, const std::optional<QString>& name, bool interrupted, bool checkTimes,
        const LoadCompletion& completion, const StoredFile& stored);

    QString m_name;
    ItemList m_highlights;
    WeakHost<PlaylistProjectHost> m_document;
    WeakHost<PlaylistDocumentHost> m_playlistDocument;
    std::shared_ptr<PlaylistSearchReplace> m_searchReplace;
    std::vector<std::pair<int, ChangeObserver>> m_changeObservers;
    int m_nextObserver = 1;
    std::shared_future<void> m_load;
    int m_queuedSaves = 0;
    bool m_loading = false;
    std::vector<std::function<void()>> m_afterLoading;
    // The entries the running load left out, and their names; the builder notes them, the main thread takes them
    // once the items are in.
    std::mutex m_leftOutLock;
    int m_entriesLeftOut = 0;
    QStringList m_leftOutNames;
    // Tells what the load left out, keeping `stored` beside its file first.
    void tellEntriesLeftOut(const StoredFile& stored);
    // The stand-alone document's observation of name and items (saving on each change).
    int m_ownDocumentObserver = 0;
};
