#pragma once

#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "playlist/PlaylistPredicate.h"
#include "widgets/QorlViewController.h"

#include <QPointer>
#include <QStringList>

#include <functional>

#include <memory>
#include <optional>
#include <vector>

class Playlist;
class PlaylistHighlight;
class PlaylistOutlineModel;
class PlaylistOutlineView;
class PlaylistQuickView;
class PlaylistTitleSlideLayout;
class StandalonePlaylistFilterWindowController;
struct PlaylistTitleSlideData;
class TitleSlideViewController;
class QMenu;
class ProjectDocument;
class QKeyEvent;
class QLineEdit;
class QMimeData;

// Shows one playlist as an outline: the tree of groups, highlights, images and title slides, or, while a quick
// filter or a predicate is set, a flat list of the matching non-group items. It keeps the display settings, answers
// the keys, moves and copies items in drags and on the clipboard, and saves after edits made through the outline,
// after "updateAndSavePlaylist" and after undo and redo. Subclasses take the drops (the tool-view tab). Main thread.
class PlaylistViewController : public QorlViewController {
    Q_OBJECT
public:
    using ItemList = std::vector<std::shared_ptr<PlaylistHighlight>>;
    static constexpr const char* reorderMarker = "PlaylistReorder";

    explicit PlaylistViewController(QWidget* parent = nullptr);
    ~PlaylistViewController() override;

    PlaylistOutlineView* outlineView() const { return m_outline; }
    virtual std::shared_ptr<Playlist> playlist() const { return m_playlist; }
    virtual void setPlaylist(const std::shared_ptr<Playlist>& playlist);
    // The project that owns the playlist; null for a stand-alone playlist or none.
    ProjectDocument* documentOfView() const;

    // --- shown items
    bool filterActive() const { return m_predicate.has_value() || m_quickFilter.has_value(); }
    ItemList displayedItems() const;
    // The selection's non-group items (a group gives everything inside it); with no selection, every shown one.
    ItemList selectedItems() const;
    const std::optional<QString>& quickFilter() const { return m_quickFilter; }
    // An empty text clears the filter; clearing it empties the search field that set it.
    void setQuickFilter(const std::optional<QString>& text);
    const std::optional<PlaylistPredicate>& predicate() const { return m_predicate; }
    void setPredicate(const std::optional<PlaylistPredicate>& predicate);
    // How many full reloads ran (to tell a reload from none).
    int reloadCount() const { return m_reloadCount; }

    // Later on the main queue: a full reload keeping the selected rows by item, or with `item` only its row.
    void update(const PlaylistHighlight* item = nullptr);
    // The reload itself, now.
    void reloadNow(const PlaylistHighlight* item = nullptr);
    // Expands every group stored as expanded.
    void reloadItems();
    // Stores the opposite of `currentlyOn` under the display setting and redraws the rows.
    void toggleColumn(const QString& key, bool currentlyOn);

    // The items a play command would hand to a sub-video window: the selection's, or with nothing selected the
    // shown ones enabled for presentation.
    ItemList itemsToPlay() const;
    // Plays them in a sub-video window of the project, or of the stand-alone playlist document.
    void playItems();

    // --- commands of the tab's buttons and menus (each saves the playlist)
    // Where an added picture or title slide goes: after the first selected item in its level, at the end of a
    // selected group, else at the end of the playlist (index -1: the end).
    std::pair<std::shared_ptr<PlaylistHighlight>, int> insertionTarget() const;
    // Asks for a name and a colour, then puts the selection into a new group (one undo step); clears the filters.
    void addGroup();
    void addGroupNamed(const QString& name, const QColor& color);
    // The open panel for a picture; refused while a filter is active.
    void addImageItem();
    // An image item from the file, read with a size limit; a message and nothing added when it does not read.
    bool addImageFile(const QString& path);
    // The picture of an image file within the size limit; none, with the reason in `error`, otherwise.
    static std::optional<QImage> readImageFile(const QString& path, QString* error);
    // A title slide of `layout` with `data` at the insertion target; refused while a filter is active.
    void addTitleSlide(const std::shared_ptr<PlaylistTitleSlideLayout>& layout, const PlaylistTitleSlideData& data,
        double duration);
    // The menu of the presets' layouts; choosing one opens the title-slide editor to add a slide.
    QMenu* titleSlideMenu();
    // The title-slide editor for a new slide of `layout` (its content starts as the placeholder's).
    void editNewTitleSlide(const std::shared_ptr<PlaylistTitleSlideLayout>& layout);
    // The menu of the six orders, each action named by its identifier.
    QMenu* sortMenu();
    // "nameAsc", "nameDesc", "colorAsc", "colorDesc", "startAsc", "startDesc": the selected groups' children, or
    // the whole playlist without a selected group.
    void sortPlaylist(const QString& identifier);
    // --- clearing (PlaylistItemClearing.cpp). Targets: for each selected item (a selected group's members left out)
    // a group's direct children, then the group; with nothing selected the top-level items only.
    ItemList clearingTargets() const;
    // Empties the targets' events and saves them; no undo step, nothing sent to companion apps.
    void removeEvents();
    // Removes the targets' comments as one undo step ("Change highlight comment").
    void removeComments();
    // The rule sheet over the current predicate: Save sets it, Clear removes it, Cancel leaves it.
    void showFilterSheet();
    StandalonePlaylistFilterWindowController* filterWindow() const;
    TitleSlideViewController* titleSlideEditorWindow() const;
    // The preset manager's window, which the application layer opens; none: no menu entry.
    static void installPresetManager(std::function<void()> open);

    // The quick view that Space uses, made on first use by the application layer; none: Space is not taken.
    static void installQuickView(std::function<PlaylistQuickView*()> opener);
    // Space: with one row selected (a collapsed group counts its members), previews a highlight, an image with a
    // picture or a title slide; true when taken.
    bool previewSelection();
    // Delete and Backspace: removes the selected rows' items, and nothing else; false when none is selected.
    bool removeSelectedItems();

    // Keys of the outline: Ctrl+A, Space (preview), Return (play), Delete, Backspace, Escape; true when taken.
    bool handleKey(QKeyEvent& event);

    // --- drag and drop, copy and paste
    QString defaultDragType() const { return m_defaultDragType; }
    const std::optional<ItemList>& reorderItems() const { return m_reorderItems; }
    // Writes the reorder marker and, for a saved project, the items record; remembers the items for reordering.
    bool writeItems(const ItemList& items, QMimeData& data);
    // The copy or move a drop would make (Qt::IgnoreAction: refused). `source` is the drag's source widget.
    Qt::DropAction validateDrop(const QMimeData& data, QObject* source,
        const std::shared_ptr<PlaylistHighlight>& parent, bool parentIsItem, bool alt) const;
    // The filter gate, then the subclass's handling; true when taken.
    virtual bool acceptDrop(const QMimeData& data, QObject* source, const std::shared_ptr<PlaylistHighlight>& parent,
        int index, bool copyOnly);
    void copy();
    void paste();
    virtual void acceptItemsRecord(const QByteArray&) { }
    virtual void insertItemsRecord(const QByteArray& data);
    // New items from item dictionaries (not inserted), their still-frame and title-slide files copied from `source`.
    ItemList importDroppedItems(const QVariantList& dictionaries, ProjectDocument* source);
    // Copies of the items (none: the dragged ones) under `parent` at `index` (-1: the end), in their order.
    bool moveItems(const std::optional<ItemList>& items, const std::shared_ptr<PlaylistHighlight>& parent, int index);
    // Moves the dragged items under `parent` at `index` (-1: on the group or at the end), in their order.
    bool acceptItemDrop(const std::shared_ptr<PlaylistHighlight>& parent, int index);
    // The drag's pictures and picture files as image items under `parent` at `index`, with one save; false without.
    bool dropImages(const QMimeData& data, const std::shared_ptr<PlaylistHighlight>& parent, int index);
    // Image items from pictures, under `parent` at `index` (-1: the end), in order.
    void insertImages(const QList<QImage>& images, const std::shared_ptr<PlaylistHighlight>& parent, int index);
    // An open project by its package path (canonical), else null.
    static ProjectDocument* findDocument(const QString& path);

protected:
    void viewDidLoad() override;
    virtual void filterActivated() { }
    virtual void filterDeactivated() { }
    // File name suffixes (lower case) that a drop of files may bring: pictures here.
    virtual QStringList acceptedFileSuffixes() const;
    // The type the items' record is written under (also registered for drops).
    void setDefaultDragType(const QString& type);
    // Rebuilds the model from the shown items, keeping the expansion as stored.
    void rebuildModel();

    PlaylistOutlineView* m_outline = nullptr;
    PlaylistOutlineModel* m_model = nullptr;
    QPointer<QLineEdit> m_quickFilterField;

private:
    void observePlaylist();
    void saveAfterOutsideEdit(const PlaylistHighlight* item);
    void storeGroupState(const QModelIndex& index, int state);

    std::shared_ptr<Playlist> m_playlist;
    std::optional<QString> m_quickFilter;
    std::optional<PlaylistPredicate> m_predicate;
    std::optional<ItemList> m_reorderItems;
    QStringList m_registeredDragTypes;
    QString m_defaultDragType;
    int m_playlistObserver = 0;
    std::vector<ObserverToken> m_notificationTokens;
    std::vector<UserDefaults::ObservationToken> m_settingsTokens;
    int m_reloadCount = 0;
    bool m_expanding = false;
    QPointer<StandalonePlaylistFilterWindowController> m_filterWindow;
    QPointer<TitleSlideViewController> m_titleSlideEditor;
    QMenu* m_titleSlideMenu = nullptr;
    QMenu* m_sortMenu = nullptr;
};
