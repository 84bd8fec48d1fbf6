/*
 * Ties the parts of one open project together and carries it from construction to close. The
 * constructor builds the timeline, the main video, the angles and the recording session, then
 * wires timers and observers that lead to refreshes and saves. Persistent state sits in one
 * settings map behind a lock: methods change it there and mostly ask for a save afterwards, while
 * storeSettings() adds the values kept in members. A change of the package's location flows
 * through fileLocationChanged() to the angles and the video pane. close() takes everything down in
 * a fixed order, with pending writes settled before unused files are cleaned away.
 */
#include "project/ProjectDocument.h"

#include "platform/AlertStyle.h"
#include "platform/CanonicalPath.h"
#include "platform/Dispatch.h"
#include "platform/KeyedArchiver.h"
#include "platform/KeyedUnarchiver.h"
#include "platform/Localized.h"
#include "platform/NotificationCenter.h"
#include "platform/NotificationName.h"
#include "platform/PackageMoveWatcher.h"
#include "platform/SerialQueue.h"
#include "platform/UndoManager.h"
#include "playlist/PlaylistPictureWrites.h"
#include "project/ProjectAngles.h"
#include "project/ProjectPackageWriter.h"
#include "project/RecordingSession.h"
#include "project/ReportPane.h"
#include "project/TimelineFiles.h"
#include "remote/RemoteClient.h"
#include "remote/RemoteDispatch.h"
#include "remote/RemoteEndpoint.h"
#include "scheme/HighlightVariable.h"
#include "scheme/PressClock.h"
#include "services/Functions.h"
#include "services/Logging.h"
#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"
#include "services/SystemInformation.h"
#include "services/TrashFiles.h"
#include "services/UserNotifications.h"
#include "timeline/SearchReplace.h"
#include "timeline/Timeline.h"
#include "timeline/TimelineJsonFile.h"
#include "timeline/TimelineLoadingState.h"
#include "timeline/TimelineSearchReplace.h"
#include "timeline/TimelineSnapshotCache.h"
#include "video/AngleLayouts.h"
#include "video/Angles.h"
#include "video/MainVideo.h"
#include "video/VideoPane.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include <algorithm>

namespace {

const QString className = QStringLiteral("ProjectDocument");

void logLine(const QString& message, const QString& function)
{
    logInternalParts({ className, message }, function);
}

// Makes the path absolute and tidies it as text only, so symbolic links are not followed. An empty
// path stays empty.
QString cleanPath(const QString& path)
{
    return path.isEmpty() ? QString() : QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

} // namespace

// The angles and the recording session receive a reference to this half-built document, and
// MainVideo a pointer, so the order of creation matters: while MainVideo is being constructed,
// m_projectAngles is still null.
ProjectDocument::ProjectDocument(QObject* parent)
    : Document(parent)
    , m_uuid(QUuid::createUuid())
    , m_mode(static_cast<TimelineMode>(0)) // the highlight mode
    , m_allowedVideoTypes { QStringLiteral("video/quicktime"), QStringLiteral("video/mp4"), QStringLiteral("video/*") }
    , m_remoteDispatch(RemoteDispatch::create())
    , m_writeQueue(std::make_unique<SerialQueue>("com.Quorlane.writeProject"))
{
    setFileType(QString::fromLatin1(typeName));
    HighlightVariable::registerKeyedClass();
    m_timelineLoadingState = std::make_unique<TimelineLoadingState>();
    m_timeline = Timeline::create(this);
    // The observer holds the document weakly, so a change told after the document is gone does
    // nothing. The returned token is kept because the destructor needs it to unregister.
    m_timelineObserver
        = m_timeline->addChangeObserver([document = QPointer<ProjectDocument>(this)](const TimelineChange& change) {
              if (document)
                  document->timelineDidChange(change);
          });
    m_mainVideo = std::make_unique<MainVideo>(this);
    m_projectAngles = std::make_shared<ProjectAngles>(*this);
    m_recordingSession = std::make_unique<RecordingSession>(*this);

    connect(this, &Document::fileUrlChanged, this, &ProjectDocument::fileLocationChanged);
    // A package renamed or moved while open is followed there, so that saves and videos do not go to the old place.
    m_moveWatcher = new PackageMoveWatcher(this);
    // Once closing has begun a move is ignored; close() also tells the watcher to watch nothing.
    connect(m_moveWatcher, &PackageMoveWatcher::moved, this, [this](const QString& path) {
        if (!m_isClosing)
            presentedItemDidMoveToUrl(path);
    });
    connect(this, &Document::fileUrlChanged, m_moveWatcher, &PackageMoveWatcher::watch);
    // Delivery happens on whichever thread posts, so the work hops to the main thread and looks at
    // the weak pointer only there. The document may have gone between the post and that turn.
    m_observers.push_back(NotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(NotificationName::angleLayoutPresetUpdatePresets), nullptr,
        NotificationCenter::Delivery::PostingThread, [document = QPointer<ProjectDocument>(this)](const Notification&) {
            runOnMain([document] {
                if (!document)
                    return;
                document->refreshCurrentAngleLayout();
                document->refreshSubVideoAngleLayout();
            });
        }));
    m_hasObservers = true;
    // Repeats for as long as the project is open and saves edits that are still pending. close()
    // and loading for external use stop it.
    m_changeCheckTimer = new QTimer(this);
    m_changeCheckTimer->setInterval(changeCheckIntervalMs);
    connect(m_changeCheckTimer, &QTimer::timeout, this, &ProjectDocument::changeCheck);
    m_changeCheckTimer->start();
    // Runs once per start, and starting it again while it is active restarts the wait. Several
    // quick changes therefore end in one save, after the last of them.
    m_settingsSaveTimer = new QTimer(this);
    m_settingsSaveTimer->setSingleShot(true);
    m_settingsSaveTimer->setInterval(lastReportSaveMs);
    connect(m_settingsSaveTimer, &QTimer::timeout, this, qOverload<>(&ProjectDocument::saveDocument));
}

ProjectDocument::~ProjectDocument()
{
    // Its engines stop and drop their reports before anything they report to goes.
    m_recordingSession.reset();
    stopPlaylistLoads();
    // Writes already queued finish before the queue goes; their completions find the document gone.
    m_writeQueue.reset();
    m_timeline->removeChangeObserver(m_timelineObserver);
    // After close() this list is already empty, so nothing is removed twice. It still matters for
    // a document destroyed without having been closed.
    for (const auto& observer : m_observers)
        NotificationCenter::defaultCenter().removeObserver(observer);
    logLine(QStringLiteral("deinit"), QStringLiteral("deinit"));
}

// Accepts the one type name this class stands for; any other gives an UnknownFileType failure and
// no document.
Expected<std::shared_ptr<ProjectDocument>, DocumentFailure> ProjectDocument::create(const QString& type)
{
    if (type != QLatin1String(typeName))
        return DocumentFailure(DocumentError::UnknownFileType);
    return std::make_shared<ProjectDocument>();
}

// Empty while the document has no location. Otherwise the path is only put together, with no check
// that the entry exists.
QString ProjectDocument::packageEntryPath(const QString& entryName) const
{
    const QString package = fileUrl();
    return package.isEmpty() ? QString() : package + '/' + entryName;
}

QString ProjectDocument::stillFramesFolder() const
{
    return packageEntryPath(QString::fromLatin1(stillFramesFolderName));
}

QString ProjectDocument::videosFolder() const
{
    return packageEntryPath(QString::fromLatin1(videosFolderName));
}

const std::shared_ptr<Angles>& ProjectDocument::angles() const
{
    return m_projectAngles->angles();
}

const std::shared_ptr<AngleLayouts>& ProjectDocument::angleLayouts() const
{
    return m_projectAngles->angles()->layouts();
}

void ProjectDocument::fileLocationChanged(const QString& path)
{
    // The new path is stored before anything is notified, and the old one is kept for the
    // comparisons below. For example, going from no path to "/a/X" only announces the name, while
    // "/a/X" to "/b/X" also relocates the videos.
    const QString previous = std::exchange(m_observedFileUrl, path);
    // The display name follows the file: the companion apps see the new one.
    if (previous != path)
        m_remoteDispatch->documentNameChanged();
    // A package that moved (or was saved as another): its videos are now in the new package's folder. A first
    // location, or none, changes nothing.
    if (previous.isEmpty() || path.isEmpty() || previous == path)
        return;
    // If the package has moved again before this runs, the paths differ and this turn does
    // nothing; the later change has queued its own.
    runOnMain([document = QPointer<ProjectDocument>(this), path] {
        if (!document || document->fileUrl() != path)
            return;
        // Relocation comes before the reload, since the new player item has to be made from the
        // new paths.
        document->angles()->relocateVideos(path);
        // The picture shown still reads the old files: it plays from the new ones from here on.
        if (VideoPane* pane = document->videoPane())
            pane->reloadPlayerItemAsync();
    });
    // Asked for now, so that it runs after the videos moved, and so that the item shown, which reads the old files
    // until then, is known to be on its way out and its failure is not told.
    if (VideoPane* pane = videoPane())
        pane->reloadPlayerItemAsync();
}

bool ProjectDocument::timelineIsLoading() const
{
    return m_timelineLoadingState->timelineIsLoading();
}

// --- settings

QVariantMap ProjectDocument::settings() const
{
    std::lock_guard lock(m_settingsLock);
    return m_settings;
}

QVariant ProjectDocument::setting(const QString& key) const
{
    // Returns a copy taken under the lock. A key that is not stored gives an invalid QVariant.
    std::lock_guard lock(m_settingsLock);
    return m_settings.value(key);
}

void ProjectDocument::setSetting(const QString& key, const QVariant& value)
{
    std::lock_guard lock(m_settingsLock);
    // An invalid value means "remove the key", so setting() afterwards reports it as absent.
    if (value.isValid())
        m_settings.insert(key, value);
    else
        m_settings.remove(key);
}

// Runs the callback with the lock held, which makes a read followed by a write one step, as
// addReport() needs for its list. The callback must not call settings(), setting(), setSetting()
// or changeSettings(), since each of them takes the same lock.
void ProjectDocument::changeSettings(const std::function<void(QVariantMap& settings)>& change)
{
    std::lock_guard lock(m_settingsLock);
    change(m_settings);
}

void ProjectDocument::storeSettings()
{
    // Everything is gathered before the lock is taken: nothing below may reach for the lock again.
    const bool wasSaving = shouldSave();
    // Saving is switched off while the values are gathered and written, and the earlier state is
    // put back at the end. That earlier state is read first because it also decides whether the
    // playback time is stored.
    setShouldSave(false);
    const QString version = appVersionString();
    const QString sortingText = timelineSortingText(m_sorting);
    // A flag and a plain value: GCC's Release build cannot follow an optional through the lock below.
    const bool storesCurrentTime = wasSaving && m_mainVideo;
    const double currentTime = storesCurrentTime ? m_mainVideo->currentTime() : 0.0;
    QVariantList archives;
    archives.reserve(static_cast<qsizetype>(m_variables.size()));
    for (const auto& variable : m_variables) {
        // A variable that cannot be archived leaves an empty entry instead of being skipped, so
        // the list keeps one entry per variable in the same order.
        auto archived = KeyedArchiver::archivedData(variable);
        archives.append(archived ? *archived : QByteArray());
    }
    {
        std::lock_guard lock(m_settingsLock);
        m_settings.insert(QStringLiteral("applicationVersion"), version);
        const QVariant fileVersion = m_settings.value(QStringLiteral("fileVersion"));
        // The version counts up with each call: a stored 7 becomes 8. A missing value, or one of
        // another type such as a string or a double, starts again at 1.
        const bool isInteger = fileVersion.typeId() == QMetaType::LongLong || fileVersion.typeId() == QMetaType::Int;
        m_settings.insert(QStringLiteral("fileVersion"), isInteger ? fileVersion.toLongLong() + 1 : qint64(1));
        m_settings.insert(QStringLiteral("sorting"), sortingText);
        if (storesCurrentTime)
            m_settings.insert(QStringLiteral("currentTime"), currentTime);
        m_settings.insert(QStringLiteral("variables"), archives);
        // With no current timeline the key is removed, so that an earlier name does not linger in
        // the settings.
        if (m_currentTimeline)
            m_settings.insert(QStringLiteral("lastLoadedTimeline"), *m_currentTimeline);
        else
            m_settings.remove(QStringLiteral("lastLoadedTimeline"));
        insertSportSettings(m_settings);
    }
    setShouldSave(wasSaving);
}

// Takes no lock itself: both callers, storeSettings() and storeSportSettings(), already hold it
// around the call. Taking it here would lock twice.
void ProjectDocument::insertSportSettings(QVariantMap& settings) const
{
    settings.insert(QStringLiteral("detectedSport"), rawValue(m_detectedSport));
    settings.insert(QStringLiteral("detectedSportVersion"), qint64(m_detectedSportVersion));
    settings.insert(QStringLiteral("detectedSportConfidence"), m_detectedSportConfidence);
}

// Writes just the sport values into the map, without the version count and the other work of
// storeSettings(). It asks for no save.
void ProjectDocument::storeSportSettings()
{
    std::lock_guard lock(m_settingsLock);
    insertSportSettings(m_settings);
}

void ProjectDocument::setCurrentSubVideoAngleLayout(std::shared_ptr<AngleLayout> layout)
{
    // A layout with the same uuid counts as no change: the object already held stays, and nothing
    // is written or saved. A null layout passes this test and clears the member, leaving the
    // stored identity as it was.
    if (layout && m_currentSubVideoAngleLayout && layout->uuid == m_currentSubVideoAngleLayout->uuid)
        return;
    m_currentSubVideoAngleLayout = std::move(layout);
    if (!m_currentSubVideoAngleLayout)
        return;
    // The identity is stored in upper case without braces, the same form storeCurrentAngleLayout()
    // writes.
    const QString identity = m_currentSubVideoAngleLayout->uuid.toString(QUuid::WithoutBraces).toUpper();
    changeSettings(
        [&](QVariantMap& settings) { settings.insert(QStringLiteral("currentSubVideoAngleLayout"), identity); });
    saveDocument();
}

void ProjectDocument::storeCurrentAngleLayout()
{
    if (m_currentAngleLayout) {
        // With no layout of their own the sub-videos take the main one. This also guarantees that
        // the pointer read for subVideoIdentity below is not null.
        if (!m_currentSubVideoAngleLayout)
            m_currentSubVideoAngleLayout = m_currentAngleLayout;
        const QString identity = m_currentAngleLayout->uuid.toString(QUuid::WithoutBraces).toUpper();
        const QString subVideoIdentity = m_currentSubVideoAngleLayout->uuid.toString(QUuid::WithoutBraces).toUpper();
        changeSettings([&](QVariantMap& settings) {
            settings.insert(QStringLiteral("currentAngleLayout"), identity);
            settings.insert(QStringLiteral("currentSubVideoAngleLayout"), subVideoIdentity);
        });
        saveDocument();
    }
    // The reload is asked for even when there was no layout to store.
    if (VideoPane* pane = videoPane())
        pane->reloadPlayerItemAsync();
}

void ProjectDocument::mergeVariables(const VariableList& variables)
{
    for (const auto& given : variables) {
        // Entries without a replacement name are skipped, so merging cannot erase a replacement
        // that is already set.
        if (!given || !given->replacementName())
            continue;
        // Variables are matched by name. A match only has its replacement name overwritten;
        // otherwise the given object itself is added and is then shared with the caller's list. If
        // one name occurs twice in the given list, the later replacement wins, because the second
        // finds the first already added.
        const auto found = std::find_if(m_variables.begin(), m_variables.end(),
            [&](const std::shared_ptr<HighlightVariable>& own) { return own && own->name() == given->name(); });
        if (found != m_variables.end())
            (*found)->setReplacementName(given->replacementName());
        else
            m_variables.push_back(given);
    }
    saveDocument();
}

// Sets the members only. They reach the settings through storeSportSettings() or the next
// storeSettings().
void ProjectDocument::setDetectedSport(SportDetectorType sport, qint64 version, double confidence)
{
    m_detectedSport = sport;
    m_detectedSportVersion = version;
    m_detectedSportConfidence = confidence;
}

// --- refresh and sorting

PressClock* ProjectDocument::pressClock()
{
    // A clock set in m_pressClock takes precedence. Otherwise one over the main video is made on
    // first use and kept, so later calls return the same clock; the document owns it and the
    // caller must not delete it.
    if (m_pressClock)
        return m_pressClock;
    if (!m_mainVideoClock)
        m_mainVideoClock = PressClock::overMainVideo(*m_mainVideo);
    return m_mainVideoClock.get();
}

// Unlike angles(), this may be called before the constructor has created m_projectAngles, and then
// gives null.
std::shared_ptr<Angles> ProjectDocument::mainVideoAngles() const
{
    return m_projectAngles ? m_projectAngles->angles() : nullptr;
}

double ProjectDocument::latestHighlightEnd() const
{
    // A timeline being read is measured once it is in (the pane's reload): walking the highlights it is about to
    // replace took milliseconds for nothing in a large project.
    return m_timeline && !m_timeline->isImporting() ? m_timeline->latestHighlightEnd() : 0;
}

void ProjectDocument::applySorting()
{
    switch (m_sorting) {
    // Manual order leaves the rows as they are and skips the refresh below too.
    case TimelineSorting::manual:
        return;
    case TimelineSorting::nameAsc:
        m_timeline->sortRows(QStringLiteral("name"), true);
        break;
    case TimelineSorting::nameDesc:
        m_timeline->sortRows(QStringLiteral("name"), false);
        break;
    case TimelineSorting::colorAsc:
        m_timeline->sortRows(QStringLiteral("colour"), true);
        break;
    case TimelineSorting::colorDesc:
        m_timeline->sortRows(QStringLiteral("colour"), false);
        break;
    }
    refreshTimeline(false);
}

// Once the user has moved rows, a sorted mode no longer describes them. Switching to manual keeps
// a later applySorting() from undoing the order made by hand.
void ProjectDocument::rowsOrderedByHand()
{
    if (m_sorting == TimelineSorting::manual)
        return;
    m_sorting = TimelineSorting::manual;
    refreshOnMainQueue();
}

void ProjectDocument::deselectAll()
{
    m_timeline->deselectAll();
    refreshTimeline(false);
}

// --- saving triggers

void ProjectDocument::changeCheck()
{
    // While the user is being asked about closing, the timer must not save, or the changes would
    // be written before the answer is given.
    if (isDocumentEdited() && !m_closeQuestionOpen)
        saveDocument();
}

void ProjectDocument::setLoadingForExternalUse(bool external)
{
    m_isLoadingForExternalUse = external;
    // External use stops the periodic save, and scheduleAutosaving() refuses as well while the
    // flag is set. Turning it off restarts the timer, except in a document that is already
    // closing.
    if (external)
        m_changeCheckTimer->stop();
    else if (!m_isClosing)
        m_changeCheckTimer->start();
}

void ProjectDocument::scheduleAutosaving()
{
    if (m_isClosing || m_isLoadingForExternalUse)
        return;
    Document::scheduleAutosaving();
}

// --- closing

void ProjectDocument::setCloseQuestionOpen(bool open)
{
    m_closeQuestionOpen = open;
    // Changes that are still not autosaved when the question goes away get their autosave
    // scheduled now.
    if (!open && hasUnautosavedChanges())
        scheduleAutosaving();
}

void ProjectDocument::close()
{
    // Closing happens once: a second call, including one caused by the teardown below, returns
    // here.
    if (m_isClosing)
        return;
    // A change of the settings waiting for its save is saved now, with the package settled below.
    if (m_settingsSaveTimer->isActive()) {
        m_settingsSaveTimer->stop();
        saveDocument();
    }
    // From here on the flag blocks new autosaves, package moves and a restart of the check timer.
    // The settings save above comes before it.
    m_isClosing = true;
    const QString function = QStringLiteral("close()");
    if (!fileUrl().isEmpty() && !PlaylistPictureWrites::shared().waitForPending(fileUrl()))
        logLine(QStringLiteral("Closing while playlist pictures are still written"), function);
    logLine(QStringLiteral("Document will close"), function);
    m_changeCheckTimer->stop();
    m_moveWatcher->watch({});
    // Missing files, loading for external use and a read-only document each turn the clean-up off,
    // and nothing later in close() turns it on again.
    if (m_projectAngles->missingFilesCount() > 0) {
        logLine(QStringLiteral("Document has missing files. Make sure we don't clean up!"), function);
        m_shouldCleanupOnClose = false;
    }
    if (m_isLoadingForExternalUse || isReadOnly())
        m_shouldCleanupOnClose = false;
    if (m_hasObservers) {
        for (const auto& observer : m_observers)
            NotificationCenter::defaultCenter().removeObserver(observer);
        m_observers.clear();
        m_hasObservers = false;
    }

    // Windows and panes tear themselves down on this.
    emit willClose();
    m_recordingSession->stopCapture(true);
    // The sub-video windows go with their project.
    m_subVideos.closeAll();
    m_eventViewers.closeAll();
    // The member is emptied before the report closes, so code run by that close finds no report
    // here. The same is done with the remote client below.
    if (const auto report = std::exchange(m_simpleReport, nullptr))
        report->close();
    if (m_eventEditWindow) {
        m_eventEditWindow->close();
        m_eventEditWindow.reset();
    }

    m_timeline->subscriptions().clear();

    // Both endpoints are stopped before the dispatcher lets go of them, and the notification that
    // follows is posted after they and the client are gone.
    for (const auto& endpoint : { m_remoteDispatch->remoteServer(), m_remoteDispatch->webHook() }) {
        if (endpoint)
            endpoint->stop();
    }
    m_remoteDispatch->setRemoteServer(nullptr);
    m_remoteDispatch->setWebHook(nullptr);
    if (const auto client = std::exchange(m_remoteClient, nullptr))
        client->disconnect();
    NotificationCenter::defaultCenter().post(QString::fromLatin1(NotificationName::remoteUpdateRemoteClients));

    // The package is settled before anything is cleaned or the document goes.
    waitForPendingWrites();
    closePlaylists();

    const bool cleaned = m_shouldCleanupOnClose;
    if (cleaned)
        cleanup();
    // Skipped when the application itself is ending. The timer belongs to the application and its
    // function captures nothing, so it can fire after this document has been destroyed.
    if (!QCoreApplication::closingDown()) {
        QTimer::singleShot(1000, QCoreApplication::instance(), [] {
            NotificationCenter::defaultCenter().post(QString::fromLatin1(NotificationName::openDocumentsChanges));
        });
    }
    Document::close();
    logLine(cleaned ? QStringLiteral("Document did close") : QStringLiteral("Document did close without cleanup"),
        function);
}

// Removes the segmentation data, trashes unused still frames, then trashes each listed entry of
// the videos folder that no angle refers to. It relies on the angles' list being complete, which
// is why close() skips it when files are missing. Without a package there is nothing to do.
void ProjectDocument::cleanup()
{
    const QString package = fileUrl();
    if (package.isEmpty())
        return;
    const QString function = QStringLiteral("cleanup()");
    const QString segmentation = packageEntryPath(QString::fromLatin1(segmentationDataFolderName));
    // A folder that does not exist is logged in the same way as one that could not be removed, and
    // the clean-up goes on either way.
    if (!QFileInfo(segmentation).isDir() || !QDir(segmentation).removeRecursively())
        logLine(QStringLiteral("Unable to remove segmentation data"), function);
    logLine(QStringLiteral("Starting cleanup..."), function);
    trashUnusedStillFrames();

    // Angle paths are put into canonical form so that two spellings of one file compare as equal;
    // without that, a video in use could look unused.
    QStringList referenced;
    for (const QString& path : angles()->videoURLs())
        referenced << canonicalPath(path);

    const QDir videos(videosFolder());
    if (!videos.exists()) {
        logLine(QStringLiteral("Issue cleaning files from video folder"), function);
        return;
    }
    // Folders are listed as well as files, so an unreferenced subfolder is also moved to the
    // Trash. Hidden entries are not asked for and therefore stay.
    const QFileInfoList entries = videos.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
    int kept = 0;
    for (const QFileInfo& entry : entries) {
        const QString path
            = entry.isSymLink() ? cleanPath(entry.absoluteFilePath()) : canonicalPath(entry.absoluteFilePath());
        if (referenced.contains(path))
            continue;
        // Moved to the Trash only; without one (shared and removable folders often have none) the file stays.
        if (moveToTrash(entry.absoluteFilePath())) {
            logLine(QStringLiteral("Trashed file"), function);
        } else {
            logLine(QStringLiteral("Issue moving file to trash; the file stays: %1").arg(entry.absoluteFilePath()),
                function);
            ++kept;
        }
    }
    // Counts just the entries the Trash refused. With five entries, three in use, one trashed and
    // one refused, kept is 1 and the banner is posted; if all unused ones were trashed there is no
    // banner.
    if (kept > 0 && QCoreApplication::instance()) {
        UserNotifications::post(localized("Unused videos were kept", "banner title of the close clean-up"),
            localized("%@ videos that no angle uses could not be moved to the Trash. They stay in %@.",
                "banner of the close clean-up, args = count, folder", QString::number(kept), videos.absolutePath()));
    }
}

void ProjectDocument::deleteFileAndClose()
{
    // A package that cannot be moved to the Trash is logged and stays on disk, but the document is
    // closed all the same.
    const QString package = fileUrl();
    if (!package.isEmpty() && QFileInfo::exists(package) && !moveToTrash(package))
        logLine(QStringLiteral("Issue moving the package to the trash; it stays: %1").arg(package),
            QStringLiteral("deleteFileAndClose()"));
    runOnMain([document = QPointer<ProjectDocument>(this)] {
        if (document)
            document->close();
    });
}

// --- report-source requirements

void ProjectDocument::addReport(const QString& path)
{
    // A path already in the list is neither opened nor added again.
    if (setting(QStringLiteral("reports")).toStringList().contains(path))
        return;
    auto* pane = dynamic_cast<ReportPane*>(reportPane());
    // The path is recorded only after the pane has opened the report, so one that fails to open
    // does not enter the settings.
    if (!pane || !pane->openReport(path))
        return;
    pane->appendReport(path);
    // The list is read again under the lock and not reused from the test above, so that a change
    // made in between is not overwritten.
    changeSettings([&](QVariantMap& settings) {
        QStringList reports = settings.value(QStringLiteral("reports")).toStringList();
        reports.append(path);
        settings.insert(QStringLiteral("reports"), reports);
    });
    saveDocument();
}

void ProjectDocument::removeReport(const QString& path)
{
    const QString key = QStringLiteral("reports");
    const QVariant stored = setting(key);
    // A string list and a general list are both accepted; with anything else, or nothing stored,
    // there is no list to change and no save is made.
    if (stored.typeId() != QMetaType::QStringList && stored.typeId() != QMetaType::QVariantList)
        return;
    changeSettings([&](QVariantMap& settings) {
        QStringList reports = settings.value(key).toStringList();
        // Removes the first match only. A path that is not in the list leaves it as it was, though
        // the save still follows.
        reports.removeOne(path);
        settings.insert(key, reports);
    });
    saveDocument();
}

void ProjectDocument::forgetReports()
{
    // Both keys go in one change under the lock, so no reader sees a last report without the list
    // it belongs to.
    changeSettings([](QVariantMap& settings) {
        settings.remove(QStringLiteral("reports"));
        settings.remove(QStringLiteral("lastReport"));
    });
    saveDocument();
}

void ProjectDocument::setLastReport(const QString& path)
{
    const QString key = QStringLiteral("lastReport");
    const QVariant stored = setting(key);
    // The type is tested as well because an absent value also converts to an empty string, and
    // would otherwise equal an empty path.
    if (stored.typeId() == QMetaType::QString && stored.toString() == path)
        return;
    changeSettings([&](QVariantMap& settings) { settings.insert(key, path); });
    // A tab switch must not wait for a save of the whole project.
    m_settingsSaveTimer->start();
}
