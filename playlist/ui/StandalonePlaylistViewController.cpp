/*
 * Brings items into a stand-alone playlist's outline by drop, paste and direct import, and runs
 * its sorting, title slides and exports. Incoming data is decoded into a record, a list of
 * dictionaries or file paths, and its source then picks the route. Project items are rebuilt by
 * importDroppedItems and go with their project to createStandalonePlaylist, items of another
 * package go to copyStandaloneItems, and the package's own go to moveItems. A null target stands
 * for the top level and an index of -1 for the end. The boolean results say whether data was
 * taken, and the paste methods refresh the outline only then.
 */
#include "playlist/ui/StandalonePlaylistViewController.h"

#include "export/ui/ExportPanels.h"
#include "platform/AlertStyle.h"
#include "platform/CanonicalPath.h"
#include "platform/DragType.h"
#include "platform/Localized.h"
#include "playlist/Playlist.h"
#include "playlist/PlaylistHighlight.h"
#include "playlist/PlaylistItemsRecord.h"
#include "playlist/ui/PlaylistOutlineView.h"
#include "project/PlaylistDocument.h"
#include "project/ProjectDocument.h"
#include "services/Functions.h"
#include "timeline/Highlight.h"
#include "timeline/Row.h"
#include "timeline/Timeline.h"
#include "timeline/TimelineHighlightDrag.h"

#include <QBoxLayout>
#include <QFileInfo>
#include <QImageReader>
#include <QMimeData>
#include <QProgressBar>
#include <QUrl>

namespace {

// A null item is no group, so a caller for whom null means the top level has to test for that
// itself, as acceptDrop does.
bool standaloneIsGroup(const std::shared_ptr<PlaylistHighlight>& item)
{
    return item && item->type == PlaylistHighlightItemType::Header;
}

} // namespace

StandalonePlaylistViewController::StandalonePlaylistViewController(QWidget* parent)
    : PlaylistViewController(parent)
{
    setObjectName(QStringLiteral("StandalonePlaylistViewController"));
    setDefaultDragType(QString::fromLatin1(DragType::standalonePlaylistItem));
    m_loadingProgress = new QProgressBar(this);
    m_loadingProgress->setObjectName(QStringLiteral("loadingProgress"));
    m_loadingProgress->setRange(0, 100);
    m_loadingProgress->hide();
    // The base class must have set a box layout by now, because the cast is unchecked. Index 0
    // puts the bar before everything the base laid out.
    static_cast<QBoxLayout*>(layout())->insertWidget(0, m_loadingProgress);
}

StandalonePlaylistViewController::~StandalonePlaylistViewController()
{
    // A copy still running in the background stops before its next item; its result finds no view.
    cancelCopying();
}

void StandalonePlaylistViewController::showLoading(bool loading, double percent)
{
    // The scale is 0 to 100 and the fraction is cut off, so 99.9 shows as 99. The value is set
    // before the bar appears, so it never comes up with the figure of an earlier load.
    m_loadingProgress->setValue(int(percent));
    m_loadingProgress->setVisible(loading);
}

PlaylistDocument* StandalonePlaylistViewController::playlistDocument() const
{
    // Null without a playlist, without a host, or when the host object is another kind of
    // document.
    const auto list = playlist();
    PlaylistDocumentHost* host = list ? list->playlistDocument() : nullptr;
    return host ? qobject_cast<PlaylistDocument*>(host->hostObject()) : nullptr;
}

void StandalonePlaylistViewController::sortPlaylist(const QString& key, int order)
{
    const auto playlist = this->playlist();
    if (!playlist)
        return;
    // Only groups are collected. With one group and two loose clips selected, just that group's
    // items are sorted; with only clips selected the list stays empty and nullopt asks for the
    // whole playlist.
    ItemList groups;
    if (const auto selected = m_outline->selectedItems()) {
        for (const auto& item : *selected) {
            if (item->type == PlaylistHighlightItemType::Header)
                groups.push_back(item);
        }
    }
    playlist->sortItems(key, order, groups.empty() ? std::nullopt : std::optional<ItemList>(groups));
}

std::shared_ptr<PlaylistHighlight> StandalonePlaylistViewController::addTitleSlide(
    const std::shared_ptr<PlaylistTitleSlideLayout>& layout, const PlaylistTitleSlideData& data, double duration)
{
    const auto playlist = this->playlist();
    if (!playlist || !layout)
        return nullptr;
    // Tested before the item is made, so a refusal leaves the playlist untouched.
    if (filterActive()) {
        Functions::runModalAlert(localized("You can't add a title to the playlist while using a filter, please disable "
                                           "filter and try again!",
                                     "user tried adding a title slide while filtering the playlist."),
            { localized("Ok", "default ok button") }, AlertStyle::warning);
        return nullptr;
    }
    auto item = PlaylistHighlight::initTitleSlide(
        QStringLiteral("Title slide"), layout, data, QColor(Qt::black), playlist, duration);
    if (!item)
        return nullptr;
    playlist->addHighlights(item, -1, true);
    playlist->shouldSave = true;
    playlist->scheduleSave(true);
    return item;
}

void StandalonePlaylistViewController::filterActivated()
{
    // Calling an empty std::function throws, so a view without a listener has to be caught here.
    if (filterChanged)
        filterChanged(true);
}

void StandalonePlaylistViewController::filterDeactivated()
{
    if (filterChanged)
        filterChanged(false);
}

QStringList StandalonePlaylistViewController::acceptedFileSuffixes() const
{
    // The base call must stay qualified or it would recurse into this override. The suffixes are
    // in lower case because dropMovieFiles lowers a file's suffix before it looks it up here.
    return PlaylistViewController::acceptedFileSuffixes()
        + QStringList { "mov", "mp4", "m4v", "qt", "avi", "mkv", "mts", "m2ts", "ts", "mpg", "mpeg", "webm" };
}

// --- drops and pastes

void StandalonePlaylistViewController::showMissingDocumentAlert() const
{
    Functions::runModalAlert(localized("Error finding the original document to extract the video part!",
                                 "on sending video to standalone playlist, the original document was lost."),
        { localized("Ok", "default ok button") }, AlertStyle::critical);
}

std::shared_ptr<PlaylistHighlight> StandalonePlaylistViewController::pasteTarget() const
{
    // Only the front of the selection counts: with a clip of group G first and group H second, the
    // paste goes to G.
    const std::optional<ItemList> selected = m_outline->selectedItems();
    if (!selected || selected->empty())
        return nullptr;
    return standaloneIsGroup(selected->front()) ? selected->front() : selected->front()->parent();
}

// The first format that matches decides and the later ones are not tried, so the order of the
// tests is part of the behaviour. The base class is asked first and can refuse the drop outright.
bool StandalonePlaylistViewController::acceptDrop(const QMimeData& data, QObject* source,
    const std::shared_ptr<PlaylistHighlight>& parent, int index, bool copyOnly)
{
    if (!PlaylistViewController::acceptDrop(data, source, parent, index, copyOnly))
        return false;
    // Only a group takes items; none is the top level.
    if (parent && !standaloneIsGroup(parent))
        return false;
    if (dropMovieFiles(data, parent, index))
        return true;
    if (dropImages(data, parent, index))
        return true;
    if (data.hasFormat(QString::fromLatin1(DragType::timelineHighlight))) {
        const bool taken = dropTimelineHighlights(data.data(QString::fromLatin1(DragType::timelineHighlight)), parent, index);
        if (taken)
            update();
        return taken;
    }
    // A drag from this outline ends in this block whether it moved anything or not, so the
    // package's own items never reach the copying branch below.
    if (source == m_outline) {
        if (!data.hasFormat(QString::fromLatin1(DragType::playlistReorder)))
            return false;
        const bool moved = copyOnly ? moveItems(std::nullopt, parent, index) : acceptItemDrop(parent, index);
        if (moved) {
            if (const auto list = playlist())
                list->scheduleSave(true);
            update();
        }
        return moved;
    }
    if (data.hasFormat(QString::fromLatin1(DragType::playlistItem))) {
        const auto record = PlaylistItemsRecord::read(data.data(QString::fromLatin1(DragType::playlistItem)));
        // An unreadable record holds no value, and the short circuit keeps it from being
        // dereferenced; the drop is then refused.
        const bool taken = record && insertProjectItemsRecord(*record, parent, index);
        if (taken)
            update();
        return taken;
    }
    if (data.hasFormat(QString::fromLatin1(DragType::standalonePlaylistItem))) {
        const auto record = PlaylistItemsRecord::read(data.data(QString::fromLatin1(DragType::standalonePlaylistItem)));
        const bool taken = record && copyStandaloneItems(*record, parent, index);
        if (taken)
            update();
        return taken;
    }
    return false;
}

void StandalonePlaylistViewController::acceptItemsRecord(const QByteArray& data)
{
    const std::optional<PlaylistItemsRecord> record = PlaylistItemsRecord::read(data);
    PlaylistDocument* document = playlistDocument();
    if (!record || !document)
        return;
    const auto target = pasteTarget();
    // Only the document's own path is passed through canonicalPath. The record must already carry
    // its path in that form, or the package's own items would be taken for another package's and
    // copied.
    if (canonicalPath(document->fileUrl()) == record->documentPath) {
        // This package's own items: their files are here already.
        if (moveItems(importDroppedItems(record->highlights, nullptr), target, -1))
            update();
        return;
    }
    if (copyStandaloneItems(*record, target, -1))
        update();
}

void StandalonePlaylistViewController::insertItemsRecord(const QByteArray& data)
{
    const std::optional<PlaylistItemsRecord> record = PlaylistItemsRecord::read(data);
    if (record && insertProjectItemsRecord(*record, pasteTarget(), -1))
        update();
}

bool StandalonePlaylistViewController::insertProjectItemsRecord(
    const PlaylistItemsRecord& record, const std::shared_ptr<PlaylistHighlight>& target, int index)
{
    ProjectDocument* project = findDocument(record.documentPath);
    // A record without highlights gets the same alert as one whose project is not found.
    if (!project || record.highlights.isEmpty()) {
        showMissingDocumentAlert();
        return false;
    }
    // True says that the creation has started, not that the footage has been cut.
    return createStandalonePlaylist(importDroppedItems(record.highlights, project), project, target, index);
}

bool StandalonePlaylistViewController::dropMovieFiles(
    const QMimeData& data, const std::shared_ptr<PlaylistHighlight>& target, int index)
{
    // The base class's suffixes serve as the list of pictures. Taking them out of the full list
    // leaves the movies, and files with those suffixes are left to dropImages.
    const QStringList pictures = PlaylistViewController::acceptedFileSuffixes();
    QStringList movies;
    for (const QUrl& url : data.urls()) {
        const QString suffix = QFileInfo(url.toLocalFile()).suffix().toLower();
        if (url.isLocalFile() && acceptedFileSuffixes().contains(suffix) && !pictures.contains(suffix))
            movies << url.toLocalFile();
    }
    if (movies.isEmpty())
        return false;
    const auto list = playlist();
    // Both are checked before saving is switched off, since no return may lie between that and
    // switching it on again.
    if (!list || !playlistDocument())
        return false;
    // One save for all of them.
    list->shouldSave = false;
    int offset = 0;
    for (const QString& movie : movies) {
        // The offset grows only for files that went in, so no gap arises: three files dropped at
        // 2, the second failing, land at 2 and 3. An index of -1 is passed on unchanged and each
        // file is appended.
        if (addMovieFile(movie, target, index < 0 ? -1 : index + offset))
            ++offset;
    }
    list->shouldSave = true;
    list->scheduleSave(true);
    // Also true when a file failed, as addMovieFile has shown its own alert for it.
    return true;
}

bool StandalonePlaylistViewController::dropTimelineHighlights(
    const QByteArray& data, const std::shared_ptr<PlaylistHighlight>& target, int index)
{
    const std::optional<QVariantList> dictionaries = TimelineHighlightDrag::dictionaries(data);
    ProjectDocument* project = nullptr;
    if (dictionaries && !dictionaries->isEmpty()) {
        // Only the first dictionary is asked for its project, and all highlights of the drag are
        // imported with that one. A value that is no local file URL leaves the project null.
        const QVariant document = dictionaries->front().toMap().value(QStringLiteral("document"));
        if (document.typeId() == QMetaType::QUrl && document.toUrl().isLocalFile())
            project = findDocument(document.toUrl().toLocalFile());
    }
    if (!project) {
        showMissingDocumentAlert();
        return false;
    }
    // A project can only have come from a dictionary, so the optional holds a value here.
    return createStandalonePlaylist(importDroppedItems(*dictionaries, project), project, target, index);
}

bool StandalonePlaylistViewController::importHighlights(const std::vector<std::shared_ptr<Highlight>>& highlights,
    const std::shared_ptr<PlaylistHighlight>& target, int index)
{
    // The project is found through the first highlight, so that one may not be null; later null
    // entries are merely skipped.
    if (highlights.empty() || !highlights.front())
        return false;
    const auto row = highlights.front()->row();
    // The row holds its timeline weakly. The locked pointer keeps the timeline alive while its
    // document is looked up.
    const auto timeline = row ? row->timeline().lock() : nullptr;
    TimelineHost* host = timeline ? timeline->document() : nullptr;
    auto* project = host ? qobject_cast<ProjectDocument*>(host->hostObject()) : nullptr;
    if (!project)
        return false;
    ItemList items;
    for (const auto& highlight : highlights) {
        if (!highlight)
            continue;
        QVariantMap dictionary = highlight->toDictionary();
        dictionary.remove(QStringLiteral("imagePath"));
        // Each highlight is imported alone and at most one item is taken from it. One that yields
        // nothing drops out, and the rest keep their order.
        const ItemList made = importDroppedItems({ dictionary }, project);
        if (!made.empty())
            items.push_back(made.front());
    }
    return createStandalonePlaylist(items, project, target, index);
}

// --- commands

void StandalonePlaylistViewController::playSelectedHighlights()
{
    playItems();
}

void StandalonePlaylistViewController::exportVideo()
{
    const ItemList items = selectedItems();
    if (!items.empty())
        ExportPanels::exportHighlightsAsVideo(
            std::vector<std::shared_ptr<HighlightProtocol>>(items.begin(), items.end()), std::nullopt, window());
}

void StandalonePlaylistViewController::exportVideoParts()
{
    const ItemList items = selectedItems();
    if (!items.empty())
        ExportPanels::exportHighlightsAsVideoParts(
            std::vector<std::shared_ptr<HighlightProtocol>>(items.begin(), items.end()), window());
}
