// Items of another stand-alone package, and movie files, into this one: their videos are copied into "videos"
// (each under a hidden name first, renamed once complete, so no torn copy ever carries a video's name) and the
// items then point at the copies.
#include "playlist/ui/StandalonePlaylistViewController.h"

#include "media/MediaAsset.h"
#include "platform/AlertStyle.h"
#include "platform/CanonicalPath.h"
#include "platform/Dispatch.h"
#include "platform/DocumentController.h"
#include "platform/Localized.h"
#include "platform/ThreadPoolWork.h"
#include "playlist/Playlist.h"
#include "playlist/PlaylistDocumentHost.h"
#include "playlist/PlaylistHighlight.h"
#include "playlist/PlaylistItemTree.h"
#include "playlist/PlaylistItemsRecord.h"
#include "playlist/StoredAngleLayoutPreset.h"
#include "project/PlaylistDocument.h"
#include "project/ProjectWindows.h"
#include "project/StandaloneVideoCopies.h"
#include "services/Functions.h"
#include "video/AngleLayout.h"
#include "video/AngleVideo.h"
#include "video/Angles.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QTimer>

namespace {

void copyingAlert(const QString& message)
{
    Functions::runModalAlert(message, { localized("Ok", "default ok button") }, AlertStyle::critical);
}

// The package the items come from, read only for its items: their files are found in it, nothing is written
// there. It carries a copy of the stored layouts of an open package, so that the items find their layouts; any
// thread (the items are read off the main thread).
class StandaloneSourcePackage : public QObject,
                                public PlaylistDocumentHost,
                                public AnglesDelegate,
                                public std::enable_shared_from_this<StandaloneSourcePackage> {
public:
    StandaloneSourcePackage(QString path, std::vector<AngleLayoutPreset> layouts)
        : m_path(std::move(path))
        , m_layouts(std::move(layouts))
    {
    }
    QObject* hostObject() override { return this; }
    UndoManager* undoManager() const override { return nullptr; }
    QString fileUrl() const override { return m_path; }
    bool isClosing() const override { return false; }
    void dropEventViewerCache() override { }
    std::vector<AngleLayoutPreset>& storedAngleLayouts() override { return m_layouts; }
    void saveDocument() override { }
    void confirmDeletedFiles(const QStringList&) override { }
    // Itself, as the package's own host does: made on request, so that it holds no reference to itself.
    std::shared_ptr<AnglesDelegate> anglesDelegate() const override
    {
        return std::const_pointer_cast<StandaloneSourcePackage>(shared_from_this());
    }
    bool checksVideos() const override { return false; }
    std::vector<std::shared_ptr<AngleLayout>> extraLayouts(const Angles& angles) override
    {
        return notImportedAngleLayouts(m_layouts, angles);
    }

private:
    QString m_path;
    std::vector<AngleLayoutPreset> m_layouts;
};

// The open stand-alone document of the package at `path` (canonical), else null.
PlaylistDocument* openStandalonePackage(const QString& path)
{
    for (const auto& document : DocumentController::shared().documents()) {
        auto* standalone = qobject_cast<PlaylistDocument*>(document.get());
        if (standalone && !standalone->fileUrl().isEmpty() && canonicalPath(standalone->fileUrl()) == path)
            return standalone;
    }
    return nullptr;
}

} // namespace

// One background copy: the source package (held while its items are read), the items not inserted yet, the flag
// that Cancel clears and the sheet.
struct StandalonePlaylistViewController::Copy {
    std::atomic<bool> proceed = true;
    std::shared_ptr<StandaloneSourcePackage> source;
    ItemList items;
    std::shared_ptr<ProjectWindows::ProgressSheet> sheet;
};

bool StandalonePlaylistViewController::copyStandaloneItems(
    const PlaylistItemsRecord& record, const std::shared_ptr<PlaylistHighlight>& target, int index, bool)
{
    const auto list = playlist();
    PlaylistDocument* document = playlistDocument();
    if (!list || !document || document->fileUrl().isEmpty() || record.highlights.isEmpty() || m_copy)
        return false;
    auto copy = std::make_shared<Copy>();
    m_copy = copy;
    if (auto* windows = ProjectWindows::shared()) {
        QPointer<StandalonePlaylistViewController> self(this);
        const std::weak_ptr<Copy> weak = copy;
        copy->sheet = windows->showProgressSheet(window(), localized("Creating standalone playlist", "standalone playlist"),
            localized("Copying highlight(s), please wait.", "during copy of highlights"), [weak] {
                if (auto held = weak.lock())
                    held->proceed = false;
            });
    }
    const auto fail = [this, copy] {
        if (copy->sheet)
            copy->sheet->dismiss();
        m_copy.reset();
        return false;
    };
    // The source package, by its folder (its open document may close meanwhile); an open one lends its stored
    // layouts.
    if (!QFileInfo(QDir(record.documentPath).filePath(QString::fromLatin1(PlaylistDocument::recordFileName))).isFile())
        return fail();
    PlaylistDocument* open = openStandalonePackage(record.documentPath);
    copy->source = std::make_shared<StandaloneSourcePackage>(
        record.documentPath, open ? open->storedAngleLayouts() : std::vector<AngleLayoutPreset> {});
    const QString package = document->fileUrl();

    if (copy->sheet)
        copy->sheet->setProgress(0);
    list->shouldUpdate = false;
    list->shouldSave = false;
    QPointer<StandalonePlaylistViewController> self(this);
    const std::weak_ptr<Playlist> weakList = list;
    // The items are made, their pictures and videos copied off the main thread; nobody sees them until they go in.
    startOnThreadPool([self, copy, package, target, index, weakList, highlights = record.highlights] {
        const auto list = weakList.lock();
        for (const QVariant& entry : highlights) {
            auto item = list ? PlaylistHighlight::importJSON(entry.toMap(), copy->source.get(), nullptr, list, {}, true)
                             : nullptr;
            if (!item)
                continue;
            item->copyStillFrames(copy->source->fileUrl(), package);
            item->copyTitleSlideImages(copy->source->fileUrl(), package);
            copy->items.push_back(item);
        }
        const int rows = countPlaylistRows(copy->items, true, true);
        auto advanced = std::make_shared<std::atomic<int>>(0);
        StandaloneVideoCopies::Moves moved;
        const bool copied = !copy->items.empty()
            && StandaloneVideoCopies::copyItemVideos(copy->items, package, moved, copy->proceed, [copy, advanced, rows] {
                   const int now = ++*advanced;
                   runOnMain([copy, now, rows] {
                       if (copy->sheet && rows > 0)
                           copy->sheet->setProgress(double(now) / rows);
                   });
               });
        runOnMain([self, copy, copied, moved, target, index, weakList] {
            const auto list = weakList.lock();
            if (copy->sheet)
                copy->sheet->dismiss();
            if (!self || !list)
                return;
            PlaylistDocument* document = self->playlistDocument();
            if (copied && document) {
                for (const auto& item : copy->items)
                    StandaloneVideoCopies::adopt(item, moved, *document, list);
                self->insertItemsAt(copy->items, target, index);
            } else if (document) {
                // Copies of a run that did not finish belong to no item: the clean-up takes them.
                QStringList names;
                for (const auto& [from, to] : moved)
                    names << QFileInfo(to).fileName();
                document->confirmDeletedFiles(names);
            }
            self->m_copy.reset();
            for (const auto& item : copy->items)
                item->setPlaylistDocument(self->playlistDocument());
            list->shouldUpdate = true;
            list->shouldSave = true;
            list->updateReport();
            list->scheduleSave(true);
            self->update();
        });
    });
    return true;
}

void StandalonePlaylistViewController::cancelCopying()
{
    if (m_copy)
        m_copy->proceed = false;
}

bool StandalonePlaylistViewController::waitForCopy(int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    // Waits for events rather than spinning (the copy's own thread needs the processor); the tick bounds each wait.
    QTimer tick;
    tick.start(50);
    while (m_copy && timer.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return !m_copy;
}

bool StandalonePlaylistViewController::addMovieFile(
    const QString& path, const std::shared_ptr<PlaylistHighlight>& target, int index)
{
    const auto list = playlist();
    PlaylistDocument* document = playlistDocument();
    if (!list || !document || document->fileUrl().isEmpty())
        return false;
    const QString folder = QDir(document->fileUrl()).filePath(QString::fromLatin1(PlaylistDocument::videosFolderName));
    const auto failedItem = [] {
        copyingAlert(
            localized("Error creating the playlist item for this video", "error during creation of standalone playlist item"));
        return false;
    };
    // Only a file that plays becomes an item: nothing is copied for one that does not.
    const auto asset = MediaAsset::load(path);
    if (!asset || !(*asset)->duration().isNumeric() || (*asset)->duration().seconds() <= 0)
        return failedItem();
    if (!QDir().mkpath(folder))
        return false;
    const auto copied = StandaloneVideoCopies::copyFile(path, folder);
    if (!copied) {
        copyingAlert(localized("Error copying the original part %@ to the standalone playlist. Make sure you have write "
                               "access to the file.",
            "error during copy for a file. arg = file name", QFileInfo(path).fileName()));
        return false;
    }
    auto item = PlaylistHighlight::initStandaloneVideo(*copied, QFileInfo(path).completeBaseName(), list);
    if (!item) {
        QFile::remove(*copied);
        return failedItem();
    }
    if (target)
        target->insertChild(item, index);
    else
        list->addHighlights(item, index, false);
    return true;
}
