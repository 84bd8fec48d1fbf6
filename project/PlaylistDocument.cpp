/*
 * Carries a stand-alone playlist document from the end of its load, through saves and moves of its
 * package, to an ordered close. The package path, settings and confirmed deletions sit in m_shared
 * behind a lock each, beside the flag that permits saving. didFinishLoading clears the edited mark
 * before it sets that flag, and writeDocument does nothing while the flag is off. close() first
 * shuts the windows that can still edit, then saves and waits for the writes, and only then cleans
 * up and ends the playlist.
 */
#include "project/PlaylistDocument.h"

#include "platform/AlertStyle.h"
#include "platform/ApplicationTermination.h"
#include "platform/Dispatch.h"
#include "platform/DocumentController.h"
#include "platform/DocumentError.h"
#include "platform/Localized.h"
#include "platform/NotificationCenter.h"
#include "platform/NotificationName.h"
#include "platform/PackageMoveWatcher.h"
#include "platform/SerialQueue.h"
#include "platform/UndoManager.h"
#include "playlist/Playlist.h"
#include "playlist/PlaylistHighlight.h"
#include "playlist/PlaylistItemTree.h"
#include "playlist/StoredAngleLayoutPreset.h"
#include "project/PlaylistDocumentState.h"
#include "project/PlaylistDocumentWindow.h"
#include "project/ReportPane.h"
#include "project/ProjectWindows.h"
#include "timeline/EventViewerCache.h"
#include "services/Functions.h"
#include "services/Logging.h"
#include "video/AngleLayout.h"
#include "video/Angles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QSet>
#include <QTimer>

namespace {

const QString documentClassName = QStringLiteral("PlaylistDocument");

void postOpenDocumentsChanged()
{
    NotificationCenter::defaultCenter().post(QString::fromLatin1(NotificationName::openDocumentsChanges));
}

// The items' angle models ask the document for its stored layouts, also on the loading thread, where the list does
// not change: the items are not shown before they are all in.
class StoredLayoutsDelegate : public AnglesDelegate {
public:
    explicit StoredLayoutsDelegate(PlaylistDocument* document)
        : m_document(document)
    {
    }
    std::vector<std::shared_ptr<AngleLayout>> extraLayouts(const Angles& angles) override
    {
        // Read once into a local, so the null test and the call use the same value even if
        // detach() runs between them.
        PlaylistDocument* document = m_document;
        return document ? document->notImportedAngleLayouts(angles) : std::vector<std::shared_ptr<AngleLayout>> {};
    }
    void detach() { m_document = nullptr; }

private:
    // Atomic because the loading thread may read it while another thread clears it.
    std::atomic<PlaylistDocument*> m_document;
};

// A save's failure, unless the writer told it already.
void alert(const std::optional<Error>& error)
{
    if (error && !error->wasShown())
        Functions::runModalAlert(
            error->localizedDescription(), { localized("Ok", "default ok button") }, AlertStyle::critical);
}

} // namespace

PlaylistDocument::PlaylistDocument(QObject* parent)
    : Document(parent)
    , m_shared(std::make_shared<Shared>())
    , m_anglesDelegate(std::make_shared<StoredLayoutsDelegate>(this))
    , m_writes(std::make_unique<SerialQueue>("com.Quorlane.PlaylistDocumentWrites"))
{
    setFileType(QString::fromLatin1(typeName));
    m_moveWatcher = new PackageMoveWatcher(this);
    connect(m_moveWatcher, &PackageMoveWatcher::moved, this, [this](const QString& path) {
        if (!m_isClosing)
            packageDidMove(path);
    });
    // The package path is updated before the watcher turns to the new place. An empty path still
    // reaches the watcher, though the package path keeps its old value.
    connect(this, &Document::fileUrlChanged, this, [this](const QString& path) {
        // An untitled copy keeps reading its items from the package it was read from.
        if (!path.isEmpty())
            setPackagePath(path);
        m_moveWatcher->watch(path);
    });
}

PlaylistDocument::~PlaylistDocument()
{
    // Comes first: a holder that outlives the document then gets an empty list instead of a call
    // into a destroyed object.
    std::static_pointer_cast<StoredLayoutsDelegate>(m_anglesDelegate)->detach();
    // Writes queued before the end run to their end first.
    m_writes.reset();
    logInternalParts({ documentClassName, QStringLiteral("deinit") }, QStringLiteral("deinit"));
}

// The package the items are read from, which can differ from Document::fileUrl(). For an untitled
// copy the base path is empty while this one still names the source package, so test the base path
// to learn whether the document has a file of its own.
QString PlaylistDocument::fileUrl() const
{
    std::lock_guard lock(m_shared->pathLock);
    return m_shared->packagePath;
}

void PlaylistDocument::setPackagePath(const QString& path)
{
    std::lock_guard lock(m_shared->pathLock);
    m_shared->packagePath = path;
}

void PlaylistDocument::setPlaylist(std::shared_ptr<Playlist> playlist)
{
    m_playlist = std::move(playlist);
    if (m_window)
        m_window->setDocument(this);
}

bool PlaylistDocument::shouldSave() const
{
    return m_shared->shouldSave;
}

void PlaylistDocument::setShouldSave(bool on)
{
    m_shared->shouldSave = on;
}

QVariantMap PlaylistDocument::settings() const
{
    std::lock_guard lock(m_shared->settingsLock);
    return m_shared->settings;
}

// `change` edits the live map under the lock, so settings() returns the map from before or after
// the whole change, never a half-made one. Keep it short, as readers wait meanwhile.
void PlaylistDocument::changeSettings(const std::function<void(QVariantMap&)>& change)
{
    std::lock_guard lock(m_shared->settingsLock);
    change(m_shared->settings);
}

QStringList PlaylistDocument::confirmedDeletedFiles() const
{
    std::lock_guard lock(m_shared->deletedFilesLock);
    return m_shared->confirmedDeletedFiles;
}

// Adds to the earlier confirmations and keeps the first of each name: [a, b] and then [b, c] gives
// [a, b, c].
void PlaylistDocument::confirmDeletedFiles(const QStringList& fileNames)
{
    std::lock_guard lock(m_shared->deletedFilesLock);
    m_shared->confirmedDeletedFiles << fileNames;
    m_shared->confirmedDeletedFiles.removeDuplicates();
}

void PlaylistDocument::saveDocument()
{
    // The save may end after the document has gone; the QPointer is then null and the result is
    // dropped.
    writeDocument([self = QPointer<PlaylistDocument>(this)](const std::optional<Error>& error) {
        if (self)
            self->tellUnaskedSaveResult(error);
    });
}

// The completion is not called when saving is off, when no project windows are installed or when
// the user cancels the panel, so no caller may wait for it.
void PlaylistDocument::writeDocument(SaveCompletion completion)
{
    if (!shouldSave())
        return;
    // Asks the base class on purpose: fileUrl() of an untitled copy still names its source, and
    // saving there would overwrite that package.
    if (!Document::fileUrl().isEmpty()) {
        saveTo(Document::fileUrl(), QString::fromLatin1(typeName), SaveOperation::save, std::move(completion));
        return;
    }
    // Untitled (a duplicate): the user chooses where the package goes.
    auto* windows = ProjectWindows::shared();
    // Proposed in the user's documents, not wherever the application was started from.
    const QString proposed = QDir(Functions::userDocumentsFolder())
                                 .filePath(displayName() + QLatin1Char('.') + packageExtension);
    const auto path = windows ? windows->runSavePanel(proposed, QString(),
                                    localized("Standalone playlists (%@)", "save panel file type"),
                                    QString::fromLatin1(packageExtension))
                              : std::nullopt;
    if (path)
        saveTo(*path, QString::fromLatin1(typeName), SaveOperation::saveAs, std::move(completion));
}

// For a save the user asked for: a read-only refusal is told and ends it before any write, and a
// later failure goes straight to alert() rather than through tellUnaskedSaveResult().
void PlaylistDocument::saveDocumentAsked()
{
    tellReadOnlyRefusalAgain();
    if (std::optional<Error> refusal = readOnlyRefusal(Document::fileUrl(), SaveOperation::save)) {
        alert(refusal);
        return;
    }
    writeDocument(alert);
}

void PlaylistDocument::scheduleAutosaving()
{
    if (m_isClosing)
        return;
    Document::scheduleAutosaving();
}

void PlaylistDocument::startLoadingUI()
{
    // Remembered as well as shown, so that a window made during the load can put up the overlay in
    // makeWindowControllers().
    m_playlistIsLoading = true;
    if (m_window)
        m_window->showLoading(true, 0);
}

void PlaylistDocument::setLoadingProgress(double percent)
{
    if (m_window)
        m_window->showLoading(true, percent);
}

void PlaylistDocument::finishLoadingUI()
{
    m_playlistIsLoading = false;
    if (m_window)
        m_window->showLoading(false, 100);
}

void PlaylistDocument::makeWindowControllers()
{
    if (!m_window)
        m_window = PlaylistDocumentWindow::make();
    if (!m_window)
        return;
    m_window->setDocument(this);
    // A load that began before the window existed starts its overlay at 0; the next
    // setLoadingProgress() corrects it.
    if (m_playlistIsLoading)
        m_window->showLoading(true, 0);
    restoreReports();
    postOpenDocumentsChanged();
}

void PlaylistDocument::showWindows()
{
    if (m_window)
        m_window->showWindow();
}

void PlaylistDocument::reloadAsync()
{
    if (m_isReloading)
        return;
    QPointer<PlaylistDocument> self(this);
    runOnMain([self] {
        if (!self)
            return;
        // Up only while reloadPlaylist() runs, so a reload requested from within it is dropped
        // instead of recursing.
        self->m_isReloading = true;
        if (self->m_window)
            self->m_window->reloadPlaylist();
        self->m_isReloading = false;
    });
}

void PlaylistDocument::didFinishLoading(bool ok)
{
    // Done before the result is looked at, so a failed load also leaves undo registration enabled.
    undoManager()->enableUndoRegistration();
    if (!ok) {
        // Refused by the loader: a record without a name, or a newer version the user did not want to open.
        Error error = m_recordHadName ? Error(DocumentFailure(DocumentError::Cancelled))
                                      : Error(DocumentFailure(DocumentError::PlaylistFileNotFound));
        // Marked as shown because the user made this choice and alert() would otherwise repeat it;
        // the missing-playlist error stays unmarked and can still be told.
        if (m_recordHadName)
            error.markShown();
        failRead(error);
        return;
    }
    reloadAsync();
    // Follows the load, so that filling the playlist does not leave the document edited, and
    // precedes setShouldSave(true).
    updateChangeCount(ChangeType::changeCleared);
    // close() runs cleanup() only with this set; a failed load returns above without setting it.
    m_shouldCleanupOnClose = true;
    setShouldSave(true);
    if (m_playlist) {
        m_playlist->shouldUpdate = true;
        m_playlist->updateReport();
    }
    removeUnusedStoredAngleLayouts();
    // Emptied before the call, so the reader hears once: if the completion closes the document,
    // close() finds nothing left to call.
    if (auto completion = std::exchange(m_readCompletion, nullptr))
        completion(std::nullopt);
}

void PlaylistDocument::close()
{
    // Lets only the first call through. From here on autosaving, imports and package moves are
    // also turned away, as they test the same flag.
    if (m_isClosing.exchange(true))
        return;
    if (m_window)
        m_window->hideWindow();
    if (auto* pane = dynamic_cast<ReportPane*>(m_reportViewController.data()))
        pane->documentWillClose();
    m_reportViewController.clear();
    // What was drawn in them is on disk before the playlist stops saving and is torn down.
    m_subVideos.closeAll();
    m_eventViewers.closeAll();
    if (m_playlist) {
        // The order matters: a queued save has to run while saving is still allowed, and its write
        // must end before cleanup() below.
        m_playlist->saveIfQueued();
        m_playlist->shouldSave = false;
        waitForWrites();
    }

    QString message = QStringLiteral("Playlist document did close without cleanup");
    if (m_shouldCleanupOnClose && !isReadOnly()) {
        cleanup();
        message = QStringLiteral("Playlist document did close");
    }
    if (m_playlist) {
        m_playlist->cleanupImages();
        m_shared->playlistTornDown = true;
        // A builder of items still running asks this document whether it closes: it stops before the document goes.
        m_playlist->waitForLoad();
    }
    // Bound to the application object, not to this document, which may be gone a second later.
    if (!ApplicationTermination::isTerminating())
        QTimer::singleShot(1000, QCoreApplication::instance(), &postOpenDocumentsChanged);

    // A read still running ends here; whoever opened the document hears of it once.
    if (auto completion = std::exchange(m_readCompletion, nullptr)) {
        DocumentFailure cancelled(DocumentError::Cancelled);
        cancelled.markShown();
        completion(cancelled);
    }
    // The empty path ends the watching before the base class closes the document.
    m_moveWatcher->watch({});
    Document::close();
    m_window.reset();
    logInternalParts({ documentClassName, message }, QStringLiteral("close()"));
}

// The window does the import, so without one, or during the close, the answer is false and nothing
// is imported.
bool PlaylistDocument::importHighlights(const std::vector<std::shared_ptr<Highlight>>& highlights,
    const std::shared_ptr<PlaylistHighlight>& group, int index)
{
    return m_window && !m_isClosing && m_window->importHighlights(highlights, group, index);
}

void PlaylistDocument::packageDidMove(const QString& path)
{
    setFileUrl(path);
    setPackagePath(Document::fileUrl());
    if (!m_playlist)
        return;
    // The angles keep video locations of their own, so each item that has them is pointed at the
    // new package path.
    ItemList items;
    flattenPlaylistItems(m_playlist->highlights(), false, items);
    for (const auto& item : items) {
        if (item->standaloneAngles)
            item->standaloneAngles->relocateVideos(Document::fileUrl());
    }
}

Expected<std::shared_ptr<Document>> PlaylistDocument::duplicate()
{
    // The copy is made from the file, so an untitled document has nothing to offer and gets the
    // error.
    if (Document::fileUrl().isEmpty())
        return Error(DocumentFailure(DocumentError::FileDoesNotExists));
    return DocumentController::shared().duplicateDocument(Document::fileUrl(), displayName());
}

// Drops stored layouts that no highlight item uses. It must run once all items are in, as in
// didFinishLoading(); earlier it would discard layouts of items still to come.
void PlaylistDocument::removeUnusedStoredAngleLayouts()
{
    if (!m_playlist)
        return;
    ItemList items;
    flattenPlaylistItems(m_playlist->highlights(), false, items);
    QSet<QString> used;
    for (const auto& item : items) {
        if (item->type == PlaylistHighlightItemType::Highlight && item->standaloneAngles && item->angleLayout())
            used.insert(item->angleLayout()->uuid.toString(QUuid::WithoutBraces).toUpper());
    }
    std::erase_if(m_storedAngleLayouts, [&](const AngleLayoutPreset& preset) {
        // Both sides are brought to one spelling, so "{ab…}" and "AB…" match. Text that is no UUID
        // turns into the null UUID and is dropped unless a layout in use has that one.
        return !used.contains(QUuid::fromString(preset.uuid).toString(QUuid::WithoutBraces).toUpper());
    });
}

std::vector<std::shared_ptr<AngleLayout>> PlaylistDocument::notImportedAngleLayouts(const Angles& angles) const
{
    // The `::` is needed: inside the class the plain name finds this one-argument member, which
    // hides the free function.
    return ::notImportedAngleLayouts(m_storedAngleLayouts, angles);
}
