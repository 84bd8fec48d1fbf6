/*
 * Carries out the outline's commands for adding groups, pictures and title slides, for sorting and
 * for filtering. Menus and panels gather a choice and hand it to a second method that changes the
 * playlist: addImageItem leads to addImageFile, editNewTitleSlide to addTitleSlide, a sort entry
 * to sortPlaylist. Pictures and slides take their place from insertionTarget, so they land inside
 * or after the first selected row. The adding methods turn the playlist's shouldSave off, make the
 * change, reload the outline, then turn it on again and schedule a save. Panels answer later, so
 * their callbacks hold the controller through a QPointer.
 */
#include "playlist/ui/PlaylistViewController.h"

#include "platform/AlertStyle.h"
#include "platform/Localized.h"
#include "platform/UndoManager.h"
#include "playlist/Playlist.h"
#include "playlist/PlaylistHighlight.h"
#include "playlist/PlaylistTitleSlidePreset.h"
#include "playlist/ui/PlaylistOutlineView.h"
#include "playlist/ui/StandalonePlaylistFilterWindowController.h"
#include "playlist/ui/TitleSlideViewController.h"
#include "services/Functions.h"
#include "services/PanelFolderKeys.h"
#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"
#include "widgets/PanelFolder.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QImageReader>
#include <QMenu>

#include <map>

namespace {

// Pictures of image items are kept whole in the package; beyond this many pixels (a 64 MiB decode) the file is
// refused rather than read.
constexpr qint64 maximumImageItemPixels = 16'000'000;
// Matches the pixel limit at four bytes a pixel: 16,000,000 x 4 = 64,000,000 bytes, just under 64
// MiB (67,108,864). Change both together, or the reader's allocation limit refuses pictures that
// the pixel check lets through.
constexpr int maximumImageItemMiB = 64;

// One function shared by every controller, held in a function-local static. The reference lets
// installPresetManager assign to it; until then it is empty and has to be tested before it is
// called.
std::function<void()>& presetManagerOpener()
{
    static std::function<void()> open;
    return open;
}

double defaultDuration(const char* key)
{
    return Preferences::getDouble(QString::fromLatin1(key), 0);
}

// The items' undo manager opens one step around `change`; without one the change simply runs.
void asOneUndoStep(const std::shared_ptr<Playlist>& playlist, const std::function<void()>& change)
{
    // A null playlist is treated like one without an undo manager: `change` still runs, just
    // ungrouped.
    UndoManager* manager = playlist ? playlist->undoManager() : nullptr;
    if (manager)
        manager->beginUndoGrouping();
    change();
    if (manager)
        manager->endUndoGrouping();
}

} // namespace

StandalonePlaylistFilterWindowController* PlaylistViewController::filterWindow() const
{
    return m_filterWindow;
}

TitleSlideViewController* PlaylistViewController::titleSlideEditorWindow() const
{
    return m_titleSlideEditor;
}

// Takes effect for all controllers, because the stored function is shared. Passing an empty
// function makes the edit entry disappear from the title slide menu at its next opening.
void PlaylistViewController::installPresetManager(std::function<void()> open)
{
    presetManagerOpener() = std::move(open);
}

// Gives the parent and index for a new item; a null parent means the top level and -1 no
// particular position. Of several selected rows just the first counts. A selected group takes the
// item inside itself; behind any other row the item becomes the next sibling, so with the third
// child of a group selected (index 2) the result is that group and index 3.
std::pair<std::shared_ptr<PlaylistHighlight>, int> PlaylistViewController::insertionTarget() const
{
    const std::optional<ItemList> selected = m_outline->selectedItems();
    if (!selected || selected->empty())
        return { nullptr, -1 };
    const auto& first = selected->front();
    if (first->type == PlaylistHighlightItemType::Header)
        return { first, -1 };
    return { first->parent(), first->indexInParent() + 1 };
}

void PlaylistViewController::addGroup()
{
    // The answer can arrive after this controller is gone. An answer without text adds nothing,
    // while a missing colour falls back to the light grey that was offered.
    QPointer<PlaylistViewController> self(this);
    Functions::askTextAndColor(localized("Fill in the name and colour for the group", "add group in playlist"),
        localized("Group", "default name for a group in a playlist"), QColor::fromRgbF(0.9f, 0.9f, 0.9f), window(),
        [self](std::optional<QString> text, std::optional<QColor> color) {
            if (self && text)
                self->addGroupNamed(*text, color.value_or(QColor::fromRgbF(0.9f, 0.9f, 0.9f)));
        });
}

void PlaylistViewController::addGroupNamed(const QString& name, const QColor& color)
{
    const auto list = playlist();
    if (!list)
        return;
    // Read before the filters are dropped, so that the items to be grouped are the ones the user
    // had selected, whatever the outline shows afterwards.
    const ItemList selected = m_outline->selectedItems().value_or(ItemList {});
    setPredicate(std::nullopt);
    setQuickFilter(std::nullopt);
    auto group = PlaylistHighlight::initHeader(name, 1, color.isValid() ? color : QColor::fromRgbF(0.9f, 0.9f, 0.9f), list);
    // The new group goes where the selected items are, provided they all share one parent. Two
    // items from group A and one from the top level have no common parent, so the group is created
    // at the top level. Once `parent` is null it stays null for the rest of the loop.
    std::shared_ptr<PlaylistHighlight> parent = selected.empty() ? nullptr : selected.front()->parent();
    for (const auto& item : selected) {
        if (item->parent() != parent)
            parent = nullptr;
    }
    list->shouldSave = false;
    // Creating the group and moving the items into it undo together. The group joins the tree
    // first, so the items move into a parent that already has its place.
    asOneUndoStep(list, [&] {
        if (parent)
            parent->appendChild(group);
        else
            list->addHighlights(group);
        for (const auto& item : selected)
            item->move(group, std::nullopt);
    });
    reloadNow();
    list->shouldSave = true;
    list->scheduleSave(true);
}

// Reads a picture within the size limits, or returns nothing and writes a message for the user to
// `error` when that is given. The declared size is checked before decoding, so an oversized file
// is refused without its pixels being read.
std::optional<QImage> PlaylistViewController::readImageFile(const QString& path, QString* error)
{
    QImageReader reader(path);
    // Qt takes this limit in mebibytes and fails the read when a decode needs more, which also
    // covers files whose declared size is unknown.
    reader.setAllocationLimit(maximumImageItemMiB);
    const QSize size = reader.size();
    const auto fail = [&](const QString& why) -> std::optional<QImage> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    // A format that cannot tell its size up front gives an invalid one and passes here. The
    // product is taken in 64 bits because 50,000 x 50,000 overflows an int. A picture of 4000 x
    // 4000 is exactly at the limit and is accepted; 5000 x 4000 is refused.
    if (size.isValid() && qint64(size.width()) * size.height() > maximumImageItemPixels)
        return fail(localized("The picture \"%1\" is too large for a playlist (at most %2 megapixels).",
            "an image file too large for a playlist item")
                .arg(QFileInfo(path).fileName())
                .arg(maximumImageItemPixels / 1'000'000));
    QImage image = reader.read();
    if (image.isNull())
        return fail(localized("The file \"%1\" could not be read as a picture: %2", "an unreadable image file")
                        .arg(QFileInfo(path).fileName(), reader.errorString()));
    // Tested again on the decoded picture, since the first check is skipped when the size was not
    // known and the decoded size is what the playlist would hold.
    if (qint64(image.width()) * image.height() > maximumImageItemPixels)
        return fail(localized("The picture \"%1\" is too large for a playlist (at most %2 megapixels).",
            "an image file too large for a playlist item")
                .arg(QFileInfo(path).fileName())
                .arg(maximumImageItemPixels / 1'000'000));
    return image;
}

void PlaylistViewController::addImageItem()
{
    // Stops before a panel is opened. addImageFile repeats the filter test without a message when
    // the path arrives.
    if (filterActive()) {
        Functions::showMessage(localized("You can't add an image to the playlist while using a filter, please disable "
                                         "filter and try again!",
                                   "user tried to add a new image, during filtering the playlist."),
            AlertStyle::warning, window());
        return;
    }
    if (!playlist())
        return;
    // Builds the name filter from the formats this Qt installation can read, for example "*.png
    // *.jpg", so it follows the installed image plugins.
    QStringList patterns;
    for (const QByteArray& format : QImageReader::supportedImageFormats())
        patterns << "*." + QString::fromLatin1(format);
    auto* panel = new QFileDialog(window(), localized("Choose an image file.", "load image"));
    panel->setObjectName(QStringLiteral("addImagePanel"));
    panel->setOption(QFileDialog::DontUseNativeDialog);
    panel->setFileMode(QFileDialog::ExistingFile);
    PanelFolder::follow(panel, QString::fromLatin1(PanelFolderKeys::images));
    panel->setNameFilter(localized("Images", "file type of the image panel") + " (" + patterns.join(' ') + ")");
    // The panel is opened without blocking and frees itself on closing, so nothing here may keep
    // using the pointer after open().
    panel->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<PlaylistViewController> self(this);
    connect(panel, &QFileDialog::fileSelected, this, [self](const QString& path) {
        if (self && !path.isEmpty())
            self->addImageFile(path);
    });
    panel->open();
}

// Returns true once the item is in the playlist. Without a playlist, or under a filter, it returns
// false silently; an unreadable or oversized file is reported to the user first.
bool PlaylistViewController::addImageFile(const QString& path)
{
    const auto list = playlist();
    if (!list || filterActive())
        return false;
    QString error;
    const std::optional<QImage> image = readImageFile(path, &error);
    if (!image) {
        Functions::showMessage(error, AlertStyle::warning, window());
        return false;
    }
    // Worked out after the picture has been read, so a failed read leaves the playlist and its
    // shouldSave flag untouched.
    const auto [parent, index] = insertionTarget();
    list->shouldSave = false;
    // The item is named after the file without its last suffix: "match.final.png" becomes
    // "match.final".
    auto item = PlaylistHighlight::initImage(*image, std::nullopt, QFileInfo(path).completeBaseName(), QColor(Qt::red),
        list, defaultDuration(PreferenceIdentifier::Overlay::playlistHighlightImageDuration));
    // insertChild belongs to a group, so the top level needs the playlist's own call. Its last
    // argument is true when insertionTarget gave no position.
    if (parent)
        parent->insertChild(item, index);
    else
        list->addHighlights(item, index, index < 0);
    reloadNow();
    list->shouldSave = true;
    list->scheduleSave(false);
    return true;
}

// Inserts a finished slide beside or inside the selection, as addImageFile does for pictures. A
// null layout or a missing playlist is ignored without a message.
void PlaylistViewController::addTitleSlide(
    const std::shared_ptr<PlaylistTitleSlideLayout>& layout, const PlaylistTitleSlideData& data, double duration)
{
    if (filterActive()) {
        Functions::showMessage(localized("You can't add a title to the playlist while using a filter, please disable "
                                         "filter and try again!",
                                   "user tried to add a new title, during filtering the playlist."),
            AlertStyle::warning, window());
        return;
    }
    const auto list = playlist();
    if (!list || !layout)
        return;
    const auto [parent, index] = insertionTarget();
    list->shouldSave = false;
    // The slide keeps the style it was made with; later edits of the preset do not reach it.
    auto own = std::make_shared<PlaylistTitleSlideLayout>(layout->name(), layout->items(),
        std::make_shared<PlaylistTitleSlideConfiguration>(*layout->config()));
    auto item = PlaylistHighlight::initTitleSlide(localized("Title slide", "Title for a title slide in the playlist"),
        own, data, QColor(Qt::yellow), list, duration);
    // The slide's files are stored before it joins the playlist, and so before the save below is
    // scheduled.
    item->storeTitleSlideFiles();
    if (parent)
        parent->insertChild(item, index);
    else
        list->addHighlights(item, index, index < 0);
    reloadNow();
    list->shouldSave = true;
    list->scheduleSave(false);
}

// Creates the menu at the first call and returns the same one afterwards; it belongs to the
// controller, so callers must not delete it. The entries appear when it is about to show.
QMenu* PlaylistViewController::titleSlideMenu()
{
    if (!m_titleSlideMenu) {
        m_titleSlideMenu = new QMenu(this);
        m_titleSlideMenu->setObjectName(QStringLiteral("titleSlideMenu"));
        // Rebuilt at each opening: presets made in the manager show at once.
        connect(m_titleSlideMenu, &QMenu::aboutToShow, this, [this] {
            m_titleSlideMenu->clear();
            // Tested at each opening, so an opener installed after the menu was created still gets
            // its entry.
            if (presetManagerOpener()) {
                m_titleSlideMenu->addAction(localized("Edit title slides…", "opens the title-slide presets"),
                    [] { presetManagerOpener()(); });
                m_titleSlideMenu->addSeparator();
            }
            const auto& placeholder = PlaylistTitleSlideData::makePlaceholder();
            for (const auto& preset : PlaylistTitleSlidePreset::fetchAll()) {
                const QString title = preset->name.isEmpty()
                    ? localized("Default", "Default name for a playlist title slide")
                    : preset->name;
                QMenu* layouts = m_titleSlideMenu->addMenu(title);
                for (const auto& layout : preset->layouts) {
                    QAction* entry = layouts->addAction(layout->name());
                    if (auto thumbnail = layout->cachedThumbnail(placeholder))
                        entry->setIcon(QIcon(QPixmap::fromImage(*thumbnail)));
                    // The entry keeps its own shared pointer to the layout, so the layout outlives
                    // the fetched preset list, which is gone when this handler returns.
                    connect(entry, &QAction::triggered, this, [this, layout] { editNewTitleSlide(layout); });
                }
            }
        });
    }
    return m_titleSlideMenu;
}

void PlaylistViewController::editNewTitleSlide(const std::shared_ptr<PlaylistTitleSlideLayout>& layout)
{
    if (!layout)
        return;
    QPointer<PlaylistViewController> self(this);
    // Both the data and the duration must be present; an editor that answers without either one
    // adds no slide. The layout is held by the callback until then.
    auto callback = [self, layout](std::optional<PlaylistTitleSlideData> data, std::optional<double> duration) {
        if (self && data && duration)
            self->addTitleSlide(layout, *data, *duration);
    };
    // The previous editor is passed in and the returned one stored in its place, so the member
    // follows whatever presentTitleSlideEditor decides to show.
    m_titleSlideEditor = presentTitleSlideEditor(m_titleSlideEditor, this, layout, std::nullopt, std::move(callback));
}

QMenu* PlaylistViewController::sortMenu()
{
    if (!m_sortMenu) {
        m_sortMenu = new QMenu(this);
        m_sortMenu->setObjectName(QStringLiteral("sortMenu"));
        // Each identifier serves as the action's object name and as the key that sortPlaylist
        // looks up, so a new order has to be added to both tables. The titles are marked for
        // translation here and translated in the loop.
        const std::pair<const char*, const char*> orders[] = {
            { "nameAsc", QT_TRANSLATE_NOOP("sort", "Name (A-Z)") },
            { "nameDesc", QT_TRANSLATE_NOOP("sort", "Name (Z-A)") },
            { "colorAsc", QT_TRANSLATE_NOOP("sort", "Colour (ascending)") },
            { "colorDesc", QT_TRANSLATE_NOOP("sort", "Colour (descending)") },
            { "startAsc", QT_TRANSLATE_NOOP("sort", "Start (earliest first)") },
            { "startDesc", QT_TRANSLATE_NOOP("sort", "Start (latest first)") },
        };
        for (const auto& [identifier, title] : orders) {
            QAction* entry = m_sortMenu->addAction(localized(title, "sort order of a playlist"));
            entry->setObjectName(QString::fromLatin1(identifier));
            const QString key = QString::fromLatin1(identifier);
            connect(entry, &QAction::triggered, this, [this, key] { sortPlaylist(key); });
        }
    }
    return m_sortMenu;
}

// Sorts the selected groups, or the whole playlist when no group is selected. Other selected items
// are disregarded: with one clip and one group selected, just the group is passed on. An unknown
// identifier does nothing.
void PlaylistViewController::sortPlaylist(const QString& identifier)
{
    // The sort key and direction for sortItems: -1 goes with the ascending entries and 1 with the
    // descending ones.
    static const std::map<QString, std::pair<const char*, int>> orders {
        { "nameAsc", { "name", -1 } },
        { "nameDesc", { "name", 1 } },
        { "colorAsc", { "color", -1 } },
        { "colorDesc", { "color", 1 } },
        { "startAsc", { "starttime", -1 } },
        { "startDesc", { "starttime", 1 } },
    };
    const auto order = orders.find(identifier);
    const auto list = playlist();
    if (order == orders.end() || !list)
        return;
    ItemList groups;
    for (const auto& item : m_outline->selectedItems().value_or(ItemList {})) {
        if (item->type == PlaylistHighlightItemType::Header)
            groups.push_back(item);
    }
    list->sortItems(QString::fromLatin1(order->second.first), order->second.second,
        groups.empty() ? std::nullopt : std::optional<ItemList>(groups));
    reloadNow();
}

// Opens a new sheet that starts from the current predicate, replacing any earlier one. Clear
// removes the predicate, save takes over the sheet's, and any other response leaves the filter as
// it was.
void PlaylistViewController::showFilterSheet()
{
    if (m_filterWindow)
        m_filterWindow->deleteLater();
    m_filterWindow = new StandalonePlaylistFilterWindowController(m_predicate, window());
    QPointer<PlaylistViewController> self(this);
    // The handler keeps a pointer to this very sheet, because m_filterWindow may refer to a newer
    // one by the time this one finishes.
    QPointer<StandalonePlaylistFilterWindowController> sheet = m_filterWindow;
    connect(m_filterWindow, &QDialog::finished, this, [self, sheet] {
        if (!self || !sheet)
            return;
        switch (sheet->response()) {
        case StandalonePlaylistFilterWindowController::clear:
            self->setPredicate(std::nullopt);
            break;
        case StandalonePlaylistFilterWindowController::save:
            self->setPredicate(sheet->predicate());
            break;
        default:
            break;
        }
        sheet->deleteLater();
    });
    m_filterWindow->open();
}
