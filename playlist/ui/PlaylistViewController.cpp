/*
 * Shows a playlist in the outline and serves its keys, clipboard and drops. When the playlist
 * changes, its observer calls update(), which has reloadNow() run on the main thread and rebuild
 * the model from displayedItems(). A filter turns the tree into a flat list and blocks drops.
 * writeItems() keeps the dragged items in m_reorderItems, where acceptItemDrop() and moveItems()
 * find them, so a drag within the outline works on the objects themselves. Edits of several items
 * hold shouldSave at false until all are done.
 */
#include "playlist/ui/PlaylistViewController.h"

#include "platform/AlertStyle.h"
#include "platform/CanonicalPath.h"
#include "platform/Dispatch.h"
#include "platform/DocumentController.h"
#include "platform/DragType.h"
#include "platform/Localized.h"
#include "platform/NotificationName.h"
#include "platform/UndoManager.h"
#include "platform/UserDefaults.h"
#include "playlist/Playlist.h"
#include "playlist/PlaylistHighlight.h"
#include "playlist/PlaylistItemTree.h"
#include "playlist/PlaylistItemsRecord.h"
#include "playlist/ui/PlaylistItemCells.h"
#include "playlist/ui/PlaylistOutlineModel.h"
#include "playlist/ui/PlaylistOutlineView.h"
#include "playlist/ui/PlaylistQuickView.h"
#include "project/ProjectDocument.h"
#include "project/SubVideoOwner.h"
#include "remote/RemoteDispatch.h"
#include "services/Functions.h"
#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"
#include "timeline/Timeline.h"
#include "timeline/ui/GlobalSearchWindow.h"
#include "timeline/ui/TimelineView.h"

#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QHeaderView>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPointer>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <unordered_set>

namespace {

using ItemList = PlaylistViewController::ItemList;

bool isGroup(const std::shared_ptr<PlaylistHighlight>& item)
{
    return item && item->type == PlaylistHighlightItemType::Header;
}

// `lowered` has to be in lower case already, since only the item's texts are lowered here: "goal"
// finds "Late Goal", while "Goal" would find nothing. One hit in the name, slide title, comment or
// an event name is enough.
bool matchesQuickFilter(const PlaylistHighlight& item, const QString& lowered)
{
    if (item.name().toLower().contains(lowered))
        return true;
    if (item.type == PlaylistHighlightItemType::TitleSlide && item.titleSlideData
        && item.titleSlideData->title.toLower().contains(lowered))
        return true;
    if (item.comment() && item.comment()->toLower().contains(lowered))
        return true;
    return std::any_of(item.events().begin(), item.events().end(),
        [&](const auto& event) { return event && event->name.toLower().contains(lowered); });
}

// An item's place in its parent's list, or in the playlist's top level; 0 when it is in neither.
int treePosition(const PlaylistHighlight& item)
{
    return item.indexInParent();
}

// True also guarantees that document() and its remoteDispatch() are not null; acceptItemDrop()
// calls through both after this check without testing them again.
bool itemIsShared(const PlaylistHighlight& item)
{
    auto* project = item.document();
    const auto playlist = item.playlist();
    return project && playlist && playlist->isShared() && project->remoteDispatch()
        && project->remoteDispatch()->hasReceivers();
}

} // namespace

// The outline and the model are children of this controller, so Qt deletes them with it.
// m_defaultDragType is the type under which writeItems() stores the items record;
// setDefaultDragType() replaces it.
PlaylistViewController::PlaylistViewController(QWidget* parent)
    : QorlViewController(parent)
    , m_registeredDragTypes { QString::fromLatin1(DragType::playlistItem), QString::fromLatin1(DragType::timelineHighlight),
        QString::fromLatin1(DragType::fileURL), QString::fromLatin1(DragType::playlistReorder) }
    , m_defaultDragType(QString::fromLatin1(DragType::playlistItem))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_outline = new PlaylistOutlineView(this);
    m_model = new PlaylistOutlineModel(this);
    m_outline->setModel(m_model);
    m_outline->setItemDelegate(new PlaylistItemDelegate(m_outline));
    m_outline->setController(this);
    layout->addWidget(m_outline);
}

// The notification center, the settings and the playlist can outlive this controller, so each
// registration is taken back here. An m_playlistObserver of 0 means that none is registered.
PlaylistViewController::~PlaylistViewController()
{
    for (const ObserverToken& token : m_notificationTokens)
        NotificationCenter::defaultCenter().removeObserver(token);
    for (const auto& token : m_settingsTokens)
        UserDefaults::standard().removeObserver(token);
    if (m_playlist && m_playlistObserver)
        m_playlist->removeChangeObserver(m_playlistObserver);
}

// Call it once: a second call would connect the signals and add the observers again, and each
// event would then be handled twice.
void PlaylistViewController::viewDidLoad()
{
    // A group's expansion is part of the saved playlist.
    connect(m_outline, &QTreeView::expanded, this, [this](const QModelIndex& index) { storeGroupState(index, 1); });
    connect(m_outline, &QTreeView::collapsed, this, [this](const QModelIndex& index) { storeGroupState(index, 0); });
    connect(m_outline, &QTreeView::doubleClicked, this, [this] { playItems(); });

    // The callbacks capture a QPointer rather than `this`, so one that runs after the controller
    // is gone finds null and does nothing.
    QPointer<PlaylistViewController> self(this);
    auto& center = NotificationCenter::defaultCenter();
    m_notificationTokens.push_back(center.addObserver(
        QString::fromLatin1(NotificationName::updateAndSavePlaylist), nullptr, [self](const Notification& note) {
            // The cast is unchecked, so the poster of this notification has to pass a
            // PlaylistHighlight or null as its object.
            if (self)
                self->saveAfterOutsideEdit(static_cast<const PlaylistHighlight*>(note.object));
        }));
    for (const QString& name : { UndoManager::didUndoChangeNotification, UndoManager::didRedoChangeNotification }) {
        m_notificationTokens.push_back(center.addObserver(name, nullptr, [self](const Notification& note) {
            // Undo managers of other playlists and documents post the same notifications; only the
            // one of the shown playlist counts. An undo may touch many items, so the null below
            // asks for a full reload.
            if (!self || !self->m_playlist || !note.object || note.object != self->m_playlist->undoManager())
                return;
            self->saveAfterOutsideEdit(nullptr);
        }));
    }
    // These settings change how rows are drawn and not which rows exist, so a repaint is enough
    // and the model stays.
    for (const char* key : { PreferenceIdentifier::General::playlistDisplayIndex,
             PreferenceIdentifier::General::playlistDisplayTimes, PreferenceIdentifier::General::playlistDisplayComment,
             PreferenceIdentifier::General::playlistDisplayEvents }) {
        m_settingsTokens.push_back(UserDefaults::standard().observe(QString::fromLatin1(key), [self](const QVariant&) {
            if (self)
                self->m_outline->viewport()->update();
        }));
    }
}

void PlaylistViewController::storeGroupState(const QModelIndex& index, int state)
{
    PlaylistHighlight* item = PlaylistOutlineModel::itemAt(index);
    // m_expanding is set while reloadItems() opens groups from their stored state. Those signals
    // are no action of the user and must not lead to a save. The same holds when the state is
    // already the stored one.
    if (m_expanding || !item || item->type != PlaylistHighlightItemType::Header || item->state == state)
        return;
    item->state = state;
    if (auto list = item->playlist()) {
        list->shouldSave = true;
        list->scheduleSave(false);
    }
}

void PlaylistViewController::saveAfterOutsideEdit(const PlaylistHighlight* item)
{
    // shouldSave is false while paste(), dropImages(), moveItems() and acceptItemDrop() are at
    // work. Notifications that arrive in that time end here, so a half-finished edit is neither
    // shown nor saved by them.
    if (!m_playlist || !m_playlist->shouldSave)
        return;
    update(item);
    m_playlist->scheduleSave(false);
}

void PlaylistViewController::setPlaylist(const std::shared_ptr<Playlist>& playlist)
{
    // The observer's number belongs to the old playlist, so it is removed before m_playlist is
    // replaced.
    if (m_playlist && m_playlistObserver)
        m_playlist->removeChangeObserver(m_playlistObserver);
    m_playlistObserver = 0;
    m_playlist = playlist;
    m_outline->setPlaylist(playlist);
    observePlaylist();
    update();
}

void PlaylistViewController::observePlaylist()
{
    if (!m_playlist)
        return;
    QPointer<PlaylistViewController> self(this);
    m_playlistObserver = m_playlist->addChangeObserver([self](PlaylistChange change) {
        // A new name of the playlist alters no row, so it causes no reload.
        if (self && change != PlaylistChange::name)
            self->update();
    });
}

// Null when there is no playlist, when it has no project host, or when the host is not a
// ProjectDocument. Callers have to handle that case, which includes the stand-alone playlist.
ProjectDocument* PlaylistViewController::documentOfView() const
{
    PlaylistProjectHost* host = m_playlist ? m_playlist->document() : nullptr;
    return host ? qobject_cast<ProjectDocument*>(host->hostObject()) : nullptr;
}

// --- shown items

ItemList PlaylistViewController::displayedItems() const
{
    if (!m_playlist)
        return {};
    // Without a filter the top-level items are returned and the model shows their children below
    // them. With one, the tree is flattened first, so that a match inside a group is found, and an
    // item has to pass both the predicate and the quick filter.
    if (!filterActive())
        return m_playlist->highlights();
    ItemList items;
    flattenPlaylistItems(m_playlist->highlights(), false, items);
    if (m_predicate)
        std::erase_if(items, [&](const auto& item) { return !m_predicate->evaluate(*item); });
    if (m_quickFilter) {
        const QString lowered = m_quickFilter->toLower();
        std::erase_if(items, [&](const auto& item) { return !matchesQuickFilter(*item, lowered); });
    }
    return items;
}

// The selection, or all displayed items when nothing is selected, flattened. Since
// displayedItems() respects the filters, an empty selection under a filter stands for the matches
// alone.
ItemList PlaylistViewController::selectedItems() const
{
    std::optional<ItemList> chosen = m_outline->selectedItems();
    const ItemList source = chosen && !chosen->empty() ? *chosen : displayedItems();
    ItemList items;
    flattenPlaylistItems(source, false, items);
    return items;
}

void PlaylistViewController::setQuickFilter(const std::optional<QString>& text)
{
    // An empty text counts as no filter, so clearing the search field and passing nullopt have the
    // same effect.
    const std::optional<QString> next = text && !text->isEmpty() ? text : std::nullopt;
    const std::optional<QString> old = m_quickFilter;
    // Set before the field is cleared below. Should clearing the field lead back into this method
    // with an empty text, that call finds old and new both unset and does nothing.
    m_quickFilter = next;
    if (!next && old) {
        // The search field shows that the filter is gone.
        if (m_quickFilterField && !m_quickFilterField->text().isEmpty())
            m_quickFilterField->clear();
        update();
        runOnMain([self = QPointer<PlaylistViewController>(this)] {
            if (self)
                self->reloadItems();
        });
    } else if (next != old) {
        update();
    }
}

void PlaylistViewController::setPredicate(const std::optional<PlaylistPredicate>& predicate)
{
    const std::optional<PlaylistPredicate> old = m_predicate;
    m_predicate = predicate;
    // Setting an equal predicate again reloads nothing. Going from one predicate to a different
    // one runs filterActivated() again, without filterDeactivated() in between.
    if (old && predicate && *old == *predicate)
        return;
    if (predicate) {
        filterActivated();
        update();
    } else if (old) {
        filterDeactivated();
        update();
        runOnMain([self = QPointer<PlaylistViewController>(this)] {
            if (self)
                self->reloadItems();
        });
    }
}

// --- reloading

void PlaylistViewController::update(const PlaylistHighlight* item)
{
    // Held by identity: a reload for an item gone by then reloads everything.
    std::weak_ptr<const PlaylistHighlight> weak;
    if (item)
        weak = item->weak_from_this();
    runOnMain([self = QPointer<PlaylistViewController>(this), weak, hadItem = item != nullptr] {
        if (!self)
            return;
        // The lock keeps the item alive until reloadNow() returns, so the raw pointer passed on
        // stays valid.
        const auto held = weak.lock();
        self->reloadNow(hadItem && held ? held.get() : nullptr);
    });
}

// Refreshes the one row for `item`, or rebuilds the whole model for null. The single-row path
// leaves the selection, m_reloadCount and the playlist's report as they are.
void PlaylistViewController::reloadNow(const PlaylistHighlight* item)
{
    m_outline->setFiltered(filterActive());
    if (item) {
        m_model->itemChanged(item);
        return;
    }
    // The selection is kept by item, not by row: rows move when a group opens or items arrive.
    const std::optional<ItemList> selected = m_outline->selectedItems();
    rebuildModel();
    if (selected) {
        QItemSelection selection;
        for (const auto& each : *selected) {
            // An item that was removed or that the filter now hides has no valid index here and
            // drops out of the selection.
            const QModelIndex index = m_model->indexOf(each.get());
            if (index.isValid())
                selection.select(index, index);
        }
        // All rows are selected in one call, so the view handles one change of selection instead
        // of one for each item.
        m_outline->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    }
    ++m_reloadCount;
    if (m_playlist)
        m_playlist->updateReport();
}

void PlaylistViewController::rebuildModel()
{
    m_model->setItems(displayedItems(), filterActive());
    reloadItems();
}

void PlaylistViewController::reloadItems()
{
    // A filtered list is flat, so there is nothing to expand.
    if (!m_playlist || filterActive())
        return;
    // Makes storeGroupState() ignore the expanded signals that the loop sets off.
    m_expanding = true;
    // Depth first; a collapsed group's children stay as they are.
    std::vector<std::pair<QModelIndex, PlaylistHighlight*>> pending;
    for (int row = 0; row < m_model->rowCount(); ++row) {
        const QModelIndex index = m_model->index(row, 0);
        pending.emplace_back(index, PlaylistOutlineModel::itemAt(index));
    }
    while (!pending.empty()) {
        auto [index, item] = pending.back();
        pending.pop_back();
        if (!item || item->type != PlaylistHighlightItemType::Header || item->state != 1)
            continue;
        // The model is not changed during the loop, so the indexes waiting in `pending` stay
        // valid. Children are added only below an open group: with A open and its subgroup B
        // closed, B is looked at and skipped, and B's children are never visited.
        m_outline->expand(index);
        for (int row = 0; row < m_model->rowCount(index); ++row) {
            const QModelIndex child = m_model->index(row, 0, index);
            pending.emplace_back(child, PlaylistOutlineModel::itemAt(child));
        }
    }
    m_expanding = false;
}

void PlaylistViewController::toggleColumn(const QString& key, bool currentlyOn)
{
    Preferences::set(key, !currentlyOn);
    m_outline->viewport()->update();
}

// Items switched off for presentation are left out only when nothing is selected and the whole
// list plays. Selecting such an item is an explicit wish, and it plays.
ItemList PlaylistViewController::itemsToPlay() const
{
    if (!m_outline->selectedItems()) {
        ItemList items = selectedItems();
        std::erase_if(items, [](const auto& item) { return !item->presentationEnabled; });
        return items;
    }
    return selectedItems();
}

void PlaylistViewController::playItems()
{
    SubVideoOwner* owner = m_playlist ? SubVideoOwner::of(*m_playlist) : nullptr;
    const ItemList items = itemsToPlay();
    if (!owner || items.empty())
        return;
    owner->openSubVideo(std::vector<std::shared_ptr<HighlightProtocol>>(items.begin(), items.end()), false);
}

namespace {

// One opener serves all controllers. As a static inside the function it is constructed at the
// first call, so installQuickView() can run at any time, even during static initialization.
std::function<PlaylistQuickView*()>& playlistQuickViewOpener()
{
    static std::function<PlaylistQuickView*()> opener;
    return opener;
}

} // namespace

void PlaylistViewController::installQuickView(std::function<PlaylistQuickView*()> opener)
{
    playlistQuickViewOpener() = std::move(opener);
}

// Returns whether a preview was opened. It needs a selection that counts as exactly one row, an
// item of a kind that can be shown and an installed opener that returns a window; otherwise the
// key is reported as unused.
bool PlaylistViewController::previewSelection()
{
    const std::optional<ItemList> selected = m_outline->selectedItems();
    if (!selected || selected->empty() || countPlaylistRows(*selected, true, true) != 1)
        return false;
    const auto& item = selected->front();
    const bool previewable = item->type == PlaylistHighlightItemType::Highlight
        || item->type == PlaylistHighlightItemType::TitleSlide
        || (item->type == PlaylistHighlightItemType::Image && item->image && !item->image->isNull());
    // The window is made on the first preview, not for a key it would not take.
    PlaylistQuickView* view = previewable && playlistQuickViewOpener() ? playlistQuickViewOpener()() : nullptr;
    if (!view)
        return false;
    switch (item->type) {
    case PlaylistHighlightItemType::Highlight:
        view->play(item);
        break;
    case PlaylistHighlightItemType::TitleSlide:
        view->showTitleSlide(item);
        break;
    // Only images reach this case, since other kinds were turned away as not previewable.
    // item->image was checked above and holds a picture.
    default:
        view->showImage(*item->image);
        break;
    }
    return true;
}

bool PlaylistViewController::removeSelectedItems()
{
    // The items are copied out first, because clearing the selection would otherwise leave nothing
    // to remove.
    const std::optional<ItemList> items = m_outline->selectedItems();
    if (!items)
        return false;
    m_outline->clearSelection();
    m_outline->removeItems(*items);
    return true;
}

// Returns whether the key was used. Return and Escape count as used even if nothing plays or
// nothing was selected, while Space and Delete report what they achieved.
bool PlaylistViewController::handleKey(QKeyEvent& event)
{
    if (event.matches(QKeySequence::SelectAll)) {
        m_outline->selectAll();
        return true;
    }
    switch (event.key()) {
    case Qt::Key_Space:
        return previewSelection();
    case Qt::Key_Return:
    case Qt::Key_Enter:
        playItems();
        return true;
    case Qt::Key_Delete:
    case Qt::Key_Backspace:
        return removeSelectedItems();
    case Qt::Key_Escape:
        m_outline->clearSelection();
        return true;
    default:
        return false;
    }
}

// --- drag and drop

bool PlaylistViewController::writeItems(const ItemList& items, QMimeData& data)
{
    if (std::any_of(items.begin(), items.end(), [](const auto& item) { return !item; }))
        return false;
    // A child selected together with its group travels inside the group. Listed on its own as
    // well, it would be moved or copied twice.
    const ItemList topmost = topmostPlaylistItems(items);
    m_reorderItems = topmost;
    // The marker only tells that the drag began in a playlist outline; the items themselves wait
    // in m_reorderItems. Without a package path, as in a project that was never saved, the marker
    // is all that is written.
    data.setData(QString::fromLatin1(DragType::playlistReorder), QByteArray(reorderMarker));
    // The record names the package the items' files are in: the project's, or the stand-alone playlist's.
    ProjectDocument* project = documentOfView();
    QString package = project ? project->fileUrl() : QString();
    if (!project && m_playlist && m_playlist->playlistDocument())
        package = m_playlist->playlistDocument()->fileUrl();
    if (!package.isEmpty())
        data.setData(m_defaultDragType, PlaylistItemsRecord::archive(topmost, package).value_or(QByteArray()));
    return true;
}

QStringList PlaylistViewController::acceptedFileSuffixes() const
{
    return { "png", "tif", "tiff", "gif", "jpg", "jpeg" };
}

void PlaylistViewController::setDefaultDragType(const QString& type)
{
    if (!m_registeredDragTypes.contains(type))
        m_registeredDragTypes.append(type);
    m_defaultDragType = type;
}

// The order of the tests decides, since a drag can offer several formats: a drag from this outline
// comes first, then timeline highlights, then files, then item records. Nothing is changed here,
// so it can run on each move of the mouse.
Qt::DropAction PlaylistViewController::validateDrop(const QMimeData& data, QObject* source,
    const std::shared_ptr<PlaylistHighlight>& parent, bool parentIsItem, bool alt) const
{
    if (filterActive())
        return Qt::IgnoreAction;
    if (parentIsItem && !isGroup(parent))
        return Qt::IgnoreAction;
    const bool fromHere = source && source == m_outline;
    if (fromHere) {
        if (!data.hasFormat(QString::fromLatin1(DragType::playlistReorder)))
            return Qt::IgnoreAction;
        if (parent && m_reorderItems) {
            for (const auto& dragged : *m_reorderItems) {
                // A group dropped on itself or into one of its own descendants would become its
                // own ancestor, and the tree would lose its root.
                if (dragged == parent || dragged->containsDescendant(parent))
                    return Qt::IgnoreAction;
            }
        }
        return alt ? Qt::CopyAction : Qt::MoveAction;
    }
    if (data.hasFormat(QString::fromLatin1(DragType::timelineHighlight))) {
        // Highlights of another project's timeline stay there.
        ProjectDocument* mine = documentOfView();
        if (data.hasFormat(QString::fromLatin1(GlobalSearchWindow::highlightProjectDragType))) {
            // Found in a package by the search across projects: their times are that project's video's.
            const QString from = QString::fromUtf8(data.data(QString::fromLatin1(GlobalSearchWindow::highlightProjectDragType)));
            const QString canonical = QFileInfo(from).canonicalFilePath();
            // canonicalFilePath() resolves links and is empty for a path that does not exist.
            // Without the isEmpty() test, two missing packages would compare as equal.
            if (!mine || canonical.isEmpty() || QFileInfo(mine->fileUrl()).canonicalFilePath() != canonical)
                return Qt::IgnoreAction;
            return Qt::CopyAction;
        }
        const auto* timelineView = qobject_cast<const TimelineView*>(source);
        ProjectDocument* theirs = timelineView ? timelineView->document() : nullptr;
        // Refused only when both projects are known and differ. A source that is not a
        // TimelineView gives no project and is accepted.
        if (mine && theirs && theirs != mine)
            return Qt::IgnoreAction;
        return Qt::CopyAction;
    }
    if (data.hasUrls()) {
        for (const QUrl& url : data.urls()) {
            const QString suffix = QFileInfo(url.toLocalFile()).suffix().toLower();
            // One fitting file is enough to accept the whole drop; dropImages() skips the files it
            // cannot load. Suffixes are compared in lower case, so "Photo.PNG" passes.
            if (url.isLocalFile() && acceptedFileSuffixes().contains(suffix))
                return Qt::CopyAction;
        }
        return Qt::IgnoreAction;
    }
    if (data.hasFormat(QString::fromLatin1(DragType::playlistItem))) {
        // A project's items record goes only to a stand-alone playlist.
        const auto list = m_outline->playlist();
        if (!list || !list->playlistDocument())
            return Qt::IgnoreAction;
        return Qt::CopyAction;
    }
    if (data.hasFormat(QString::fromLatin1(DragType::standalonePlaylistItem)))
        return Qt::CopyAction;
    return Qt::IgnoreAction;
}

// Inserts nothing itself: true merely lets the drop go on, and with a filter active the user is
// told why it cannot.
bool PlaylistViewController::acceptDrop(
    const QMimeData&, QObject*, const std::shared_ptr<PlaylistHighlight>&, int, bool)
{
    if (!filterActive())
        return true;
    Functions::runModalAlert(localized("You can't add highlights to the playlist while using a filter, please disable "
                                       "filter and try again!",
                                 "user tried adding a highlight while filtering the playlist."),
        { localized("Ok", "default ok button") }, AlertStyle::warning);
    return false;
}

void PlaylistViewController::copy()
{
    const std::optional<ItemList> items = m_outline->selectedItems();
    if (!items || items->empty())
        return;
    auto* data = new QMimeData;
    writeItems(*items, *data);
    QApplication::clipboard()->setMimeData(data);
}

void PlaylistViewController::paste()
{
    if (!m_playlist)
        return;
    const QMimeData* data = QApplication::clipboard()->mimeData();
    if (!data)
        return;
    // A picture wins over a record when the clipboard offers both. Of the records, the stand-alone
    // playlist's is tried before the project's.
    if (!data->hasImage()) {
        if (data->hasFormat(QString::fromLatin1(DragType::standalonePlaylistItem)))
            acceptItemsRecord(data->data(QString::fromLatin1(DragType::standalonePlaylistItem)));
        else if (data->hasFormat(QString::fromLatin1(DragType::playlistItem)))
            insertItemsRecord(data->data(QString::fromLatin1(DragType::playlistItem)));
        return;
    }
    const QImage image = qvariant_cast<QImage>(data->imageData());
    if (image.isNull())
        return;
    m_playlist->shouldSave = false;
    // Selected image items get the picture; rows map to their items, whatever groups are open.
    const std::optional<ItemList> selected = m_outline->selectedItems();
    bool replaced = false;
    if (selected) {
        for (const auto& item : *selected) {
            if (item->type != PlaylistHighlightItemType::Image)
                continue;
            item->image = image;
            item->writeImageFile();
            replaced = true;
        }
    }
    if (!replaced) {
        std::shared_ptr<PlaylistHighlight> parent;
        int index = -1;
        if (selected && !selected->empty()) {
            const auto& first = selected->front();
            parent = first->parent();
            // The new image goes right behind the first selected item, in the same parent: an item
            // at index 2 gives index 3. With no selection, -1 appends at the top level.
            index = first->indexInParent() + 1;
        }
        insertImages({ image }, parent, index);
    }
    m_playlist->shouldSave = true;
    m_playlist->scheduleSave(true);
}

// Returns false, with the playlist untouched, when no picture could be read. The data may hold a
// picture directly, as local files, or both.
bool PlaylistViewController::dropImages(
    const QMimeData& data, const std::shared_ptr<PlaylistHighlight>& parent, int index)
{
    QList<QImage> images;
    if (data.hasImage())
        images.append(qvariant_cast<QImage>(data.imageData()));
    for (const QUrl& url : data.urls()) {
        if (!url.isLocalFile())
            continue;
        QString error;
        if (auto image = readImageFile(url.toLocalFile(), &error))
            images.append(*image);
    }
    if (images.isEmpty() || !m_playlist)
        return false;
    m_playlist->shouldSave = false;
    insertImages(images, parent, index);
    m_playlist->shouldSave = true;
    m_playlist->scheduleSave(true);
    return true;
}

void PlaylistViewController::insertImages(
    const QList<QImage>& images, const std::shared_ptr<PlaylistHighlight>& parent, int index)
{
    if (!m_playlist)
        return;
    const double duration = Preferences::getDouble(
        QString::fromLatin1(PreferenceIdentifier::Overlay::playlistHighlightImageDuration), 0);
    int offset = 0;
    for (const QImage& image : images) {
        auto item = PlaylistHighlight::initImage(image, std::nullopt, QStringLiteral("Image"), QColor(Qt::red), m_playlist, duration);
        if (!item)
            continue;
        // The offset grows only for items that were made, so a failed image leaves no gap: for
        // index 2 and three images of which the second fails, the others go to 2 and 3. A negative
        // index appends each one, which keeps their order too.
        const int at = index < 0 ? -1 : index + offset++;
        if (parent)
            parent->insertChild(item, at);
        else
            m_playlist->addHighlights(item, at, at < 0);
    }
}

ProjectDocument* PlaylistViewController::findDocument(const QString& path)
{
    // Both sides are compared as canonical paths, so two spellings of one location match. Projects
    // without a path cannot match and are skipped.
    const QString wanted = canonicalPath(path);
    if (wanted.isEmpty())
        return nullptr;
    for (const auto& document : DocumentController::shared().documents()) {
        auto* project = qobject_cast<ProjectDocument*>(document.get());
        if (project && !project->fileUrl().isEmpty() && canonicalPath(project->fileUrl()) == wanted)
            return project;
    }
    return nullptr;
}

void PlaylistViewController::insertItemsRecord(const QByteArray& data)
{
    const std::optional<PlaylistItemsRecord> record = PlaylistItemsRecord::read(data);
    ProjectDocument* project = documentOfView();
    // Only this project's own records: another process may have put anything on the clipboard.
    if (!record || !project || project->fileUrl().isEmpty() || canonicalPath(project->fileUrl()) != record->documentPath
        || findDocument(record->documentPath) != project)
        return;
    const ItemList items = importDroppedItems(record->highlights, project);
    std::shared_ptr<PlaylistHighlight> parent;
    // With a group selected first, the items go into it; with another item first, into that item's
    // parent. Without a selection they go to the top level.
    if (const std::optional<ItemList> selected = m_outline->selectedItems(); selected && !selected->empty())
        parent = isGroup(selected->front()) ? selected->front() : selected->front()->parent();
    if (moveItems(items, parent, -1))
        update();
}

// Builds items from the dictionaries but does not insert them; the caller does. Entries that are
// no map or fail to import are skipped, so the result can be shorter than the input. With a null
// `source`, the playlist's own project is used, else its stand-alone document.
ItemList PlaylistViewController::importDroppedItems(const QVariantList& dictionaries, ProjectDocument* source)
{
    ItemList items;
    if (!m_playlist)
        return items;
    PlaylistProjectHost* project = source ? source : m_playlist->document();
    for (const QVariant& entry : dictionaries) {
        if (entry.typeId() != QMetaType::QVariantMap)
            continue;
        std::shared_ptr<PlaylistHighlight> item;
        QString from;
        QString to;
        if (project) {
            // Records are checked before they come here: their pictures lie in the source package.
            item = PlaylistHighlight::importJSON(entry.toMap(), nullptr, project, m_playlist, {}, true);
            from = project->fileUrl();
            to = m_playlist->document() ? m_playlist->document()->fileUrl()
                : m_playlist->playlistDocument() ? m_playlist->playlistDocument()->fileUrl()
                                                 : QString();
        } else if (auto* standalone = m_playlist->playlistDocument()) {
            item = PlaylistHighlight::importJSON(entry.toMap(), standalone, nullptr, m_playlist, {}, true);
            from = standalone->fileUrl();
            to = from;
        }
        if (!item)
            continue;
        // Still frames and slide images are files in the source package. An item that goes to
        // another package needs copies there; within one package the files are already in place.
        if (!from.isEmpty() && !to.isEmpty() && from != to) {
            item->copyStillFrames(from, to);
            item->copyTitleSlideImages(from, to);
        }
        items.push_back(item);
    }
    return items;
}

// Inserts duplicates and leaves the source items where they are. Without `items` it takes those
// that writeItems() remembered. True means that the pass ran, even if no item could be duplicated.
bool PlaylistViewController::moveItems(
    const std::optional<ItemList>& items, const std::shared_ptr<PlaylistHighlight>& parent, int index)
{
    if (!m_playlist)
        return false;
    const std::optional<ItemList>& source = items ? items : m_reorderItems;
    if (!source)
        return false;
    m_playlist->shouldSave = false;
    int offset = 0;
    for (const auto& item : *source) {
        const auto copy = item ? item->duplicate(true) : nullptr;
        if (!copy)
            continue;
        // Copies inserted together keep their order.
        const int at = index < 0 ? -1 : index + offset++;
        if (parent)
            parent->insertChild(copy, at);
        else
            m_playlist->addHighlights(copy, at, at < 0);
    }
    m_playlist->shouldSave = true;
    m_playlist->scheduleSave(false);
    return true;
}

bool PlaylistViewController::acceptItemDrop(const std::shared_ptr<PlaylistHighlight>& parent, int index)
{
    if (!m_playlist || !m_reorderItems)
        return false;
    const ItemList dragged = *m_reorderItems;
    // A drag is used up by its drop: a second call without a new writeItems() finds nothing and
    // returns false.
    m_reorderItems.reset();
    m_playlist->shouldSave = false;
    ItemList flat;
    flattenPlaylistItems(dragged, true, flat);
    // For a shared playlist the move is announced as a deletion followed by an addition. The
    // deletion goes out while the items are still in their old places; then their own dispatch is
    // switched off until the move is done.
    for (const auto& item : flat) {
        if (item->remoteDispatchEnabled && itemIsShared(*item))
            item->document()->remoteDispatch()->playlistHighlightDeleted(item);
        item->remoteDispatchEnabled = false;
    }
    if (index < 0) {
        for (const auto& item : dragged)
            item->move(parent, std::nullopt);
    } else {
        int n = index;
        // Going backwards, each item is put before the one placed last, which keeps the dragged
        // order. An item that leaves a place before n in the same parent shifts the target down by
        // one. Moving A and B to index 3 in A B C D: B sits at 1, so n becomes 2 and gives A C B
        // D; A sits at 0, so n becomes 1 and gives C A B D.
        for (auto it = dragged.rbegin(); it != dragged.rend(); ++it) {
            const auto& item = *it;
            if (item->parent() == parent && item->indexInParent() < n)
                n -= 1;
            item->move(parent, n);
        }
    }
    std::stable_sort(flat.begin(), flat.end(),
        [](const auto& a, const auto& b) { return treePosition(*a) < treePosition(*b); });
    // Runs after all moves, so each addition is announced with the item already in its final
    // place.
    for (const auto& item : flat) {
        item->remoteDispatchEnabled = true;
        if (itemIsShared(*item))
            item->document()->remoteDispatch()->playlistHighlightAdded(item);
    }
    m_playlist->shouldSave = true;
    if (!m_playlist->playlistDocument())
        m_playlist->scheduleSave(false);
    return true;
}
