#pragma once

#include "platform/Document.h"
#include "platform/Expected.h"
#include "playlist/PlaylistDocumentHost.h"
#include "project/KeptWindowList.h"
#include "project/SubVideoOwner.h"
#include "reports/ReportDocumentProtocol.h"

#include <QJsonObject>
#include <QPointer>
#include <QStringList>
#include <QVariantMap>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class AngleLayout;
class EventViewerCache;
class Highlight;
class HighlightProtocol;
class PackageMoveWatcher;
class Angles;
class Playlist;
class PlaylistDocumentWindow;
class PlaylistHighlight;
class SerialQueue;
class SiblingTemporary;

// A stand-alone playlist: a package folder ("Qorlstandaloneplaylist") holding "playlist.json" (the playlist record,
// compact), "playlist.plist" (the settings, every key kept), the media folders "videos" and "images" (each may get
// a "deleted" folder at the close), and where items need them "fieldColors", "titleSlides" and "stillFrames".
//
// Contract:
// - Main thread, except where a member says otherwise. Opening parses the package off the main thread, then
//   the playlist's items load in the background with progress; until they are in nothing is saved.
// - Every write ends in saveTo: the record and the settings are taken on the main thread and written, one write
//   after another, on the document's own queue; the write looks again at `shouldSave` and at whether the playlist
//   was torn down when it runs. The completion runs on the main thread.
// - The close runs once. With `shouldCleanupOnClose` it takes the media that no item refers to out of "videos" and
//   "images": the files of items the user removed go to the Trash, others into "deleted"; whenever what is in use
//   is not fully known it removes nothing and logs why. A failed read never cleans up.
// - `settingsLock` and `deletedFilesLock` are never held together.
// - Sub-video windows opened on its items stay in `subVideos` until they close; the close of the document closes
//   them.
class PlaylistDocument : public Document,
                         public PlaylistDocumentHost,
                         public SubVideoOwner,
                         public ReportDocumentProtocol {
    Q_OBJECT
public:
    using ItemList = std::vector<std::shared_ptr<PlaylistHighlight>>;

    static constexpr const char* typeName = "Qorl Standalone Playlist";
    static constexpr const char* packageExtension = "Qorlstandaloneplaylist";
    // Entries of the package.
    static constexpr const char* recordFileName = "playlist.json";
    static constexpr const char* videosFolderName = "videos";
    static constexpr const char* imagesFolderName = "images";
    static constexpr const char* deletedFolderName = "deleted";
    static constexpr const char* fieldColorsFolderName = "fieldColors";

    explicit PlaylistDocument(QObject* parent = nullptr);
    ~PlaylistDocument() override;

    // --- what the playlist and its items need of their document
    QObject* hostObject() override { return this; }
    UndoManager* undoManager() const override { return Document::undoManager(); }
    // Any thread: the package the items read their files from (also while the platform has no location for an
    // untitled copy that still reads from its package).
    QString fileUrl() const override;
    bool isClosing() const override { return m_isClosing; }
    // The event viewer's counts are due again.
    void dropEventViewerCache() override;
    std::vector<AngleLayoutPreset>& storedAngleLayouts() override { return m_storedAngleLayouts; }
    // The save a change of the playlist makes: nothing while `shouldSave` is off; without a location the save
    // panel asks for one. A failure is told as the autosave's is, once until a save succeeds.
    void saveDocument() override;
    // File > Save of its window: a read-only playlist says so every time, also while it is still read.
    void saveDocumentAsked();
    void confirmDeletedFiles(const QStringList& fileNames) override;
    void startLoadingUI() override;
    void setLoadingProgress(double percent) override;
    void finishLoadingUI() override;
    std::shared_ptr<AnglesDelegate> anglesDelegate() const override { return m_anglesDelegate; }
    QStringList eventNames(bool timed) const override;
    // Whether the menu command named by its action (objectName) applies: never one without an action, never
    // "revertDocumentToSaved" (the package saves as it goes, there is no earlier state to go back to).
    static bool validateMenuItem(const QString& action);

    // --- state
    const std::shared_ptr<Playlist>& playlist() const { return m_playlist; }
    // A creator's new playlist for the package (the one a read makes is set by the read).
    void setPlaylist(std::shared_ptr<Playlist> playlist);
    bool shouldSave() const;
    void setShouldSave(bool on);
    bool shouldCleanupOnClose() const { return m_shouldCleanupOnClose; }
    void setShouldCleanupOnClose(bool on) { m_shouldCleanupOnClose = on; }
    bool playlistIsLoading() const { return m_playlistIsLoading; }
    // A copy of the settings, under the settings lock.
    QVariantMap settings() const;
    // Changes the settings under the settings lock; `change` must not call back into the document.
    void changeSettings(const std::function<void(QVariantMap&)>& change);
    QStringList confirmedDeletedFiles() const;
    PlaylistDocumentWindow* window() const { return m_window.get(); }
    // Project highlights into the playlist through its window (their footage is cut into the package); false
    // without a window or when nothing was started.
    bool importHighlights(const std::vector<std::shared_ptr<Highlight>>& highlights,
        const std::shared_ptr<PlaylistHighlight>& group, int index);

    // --- the package
    std::optional<Error> readFromUrl(const QString& path, const QString& typeName) override;
    void readFromUrlInBackground(const QString& path, const QString& typeName, ReadCompletion completion) override;
    // The writer (main thread): writes nothing and succeeds for another type or while `shouldSave` is off. Save as to
    // another place replaces what is there; media files are not carried over.
    void saveTo(
        const QString& path, const QString& typeName, SaveOperation operation, SaveCompletion completion) override;
    bool autosavesInPlace() const override { return true; }
    void scheduleAutosaving() override;
    // Waits until every write queued so far is on disk (tests, the close of the application).
    void waitForWrites();

    // --- life
    void makeWindowControllers() override;
    void showWindows() override;
    void reloadAsync();
    // The items of a successful read are in: saving and the clean-up on close are on from now.
    void didFinishLoading(bool ok);
    void close() override;
    // The package folder now lies at `path` (the document hears of moves of its package itself): the items' videos
    // are read from its "videos" folder.
    void packageDidMove(const QString& path);
    // A copy of the package as a new document, added to the controller; FileDoesNotExists without a location.
    Expected<std::shared_ptr<Document>> duplicate();

    // --- sub-video windows (PlaylistSubVideos.cpp)
    const std::vector<std::shared_ptr<SubVideo>>& subVideos() const { return m_subVideos.items(); }
    // A window playing `items` without their headers, kept in `subVideos`; nothing when no item remains.
    void subVideoHighlights(const ItemList& items, bool resizing);
    QObject* subVideoOwnerObject() override { return this; }
    // The items among `highlights` (other kinds are not in a stand-alone playlist), as subVideoHighlights.
    void openSubVideo(std::vector<std::shared_ptr<HighlightProtocol>> highlights, bool resizing) override;
    void removeSubVideos(const SubVideoWindow* window) override { m_subVideos.remove(window); }
    // The items' one group, else their one name, else the document's name.
    QString subVideoTitle(const std::vector<std::shared_ptr<HighlightProtocol>>& highlights) const override;
    std::optional<QString> subVideoHighlightschemeURL() const override;
    void setSubVideoHighlightscheme(const std::optional<QString>& path) override;

    // --- the reports pane (PlaylistReports.cpp): its files are listed under "reports", the shown one under
    // "lastReport". A stand-alone playlist has no timeline: its reports compute over its items, and a click on a
    // result has nothing to select or play.
    const std::shared_ptr<Timeline>& timeline() const override;
    void clearSelection() override { }
    void playSelectedHighlights(bool) override { }
    void storeReportVariables(const VariableList&) override { }
    // Opens the report in the pane and lists it, unless it is listed already or does not open; saves.
    void addReport(const QString& path) override;
    // Removes the path from "reports" (when that is a list) and saves, listed or not.
    void removeReport(const QString& path) override;
    // Stores the path under "lastReport" and saves.
    void setLastReport(const QString& path) override;
    // Every report of the pane was closed: both keys go; saves.
    void forgetReports() override;
    void refreshReport() override;
    // The reports pane of the window (a ReportPane), found once; null without a window.
    QObject* reportPane();

    // --- event viewers (PlaylistEventViewers.cpp)
    // The counts of the playlist's items, made on first use.
    EventViewerCache& eventViewerCache();
    // A new event viewer window of the playlist, kept in `eventViewers` until it closes.
    void displayEventViewerWindow();
    const KeptWindowList& eventViewers() const { return m_eventViewers; }
    // Writes the event viewer's table of the playlist as it is now; false when nothing was written.
    bool exportEventViewerCSV(const QString& path);
    // A save panel for that CSV file, named after the playlist; writes it at the chosen path.
    void exportCSVSavePanel();

    // --- files no item refers to (PlaylistPackageCleanup.cpp)
    // Lists "videos" and "images" and runs the guarded removal.
    void cleanup();
    void cleanup(const ItemList& highlights, const QStringList& foundVideoFiles, const QStringList& foundImageFiles);

    // --- stored angle layouts
    // Keeps only the presets that an item's layout uses.
    void removeUnusedStoredAngleLayouts();
    std::vector<std::shared_ptr<AngleLayout>> notImportedAngleLayouts(const Angles& angles) const;

private:
    // The save itself, ended by `completion`.
    void writeDocument(SaveCompletion completion);
    struct Shared;
    struct Snapshot;
    struct ReadResult;
    void setPackagePath(const QString& path);
    static Expected<ReadResult> readPackageFiles(const QString& path);
    std::optional<Error> installPackage(const QString& path, const QString& typeName, Expected<ReadResult> read);
    static std::optional<Error> writePackage(Shared& shared, const Snapshot& snapshot);
    // A Save As to a place that is not the package yet: the package is built beside it and takes its place whole;
    // what stood there goes to the Trash (kept under a hidden name beside it, and logged, when there is no Trash).
    static std::optional<Error> writeNewPackage(Shared& shared, const Snapshot& snapshot, bool replacing);
    // The settings, the record and the folders, written into `folder` (the descriptor path of `building`, when the
    // package is being built).
    static std::optional<Error> writePackageFiles(
        Shared& shared, const Snapshot& snapshot, const QString& folder, const SiblingTemporary* building);
    void failRead(const Error& error);
    // Once the window is made and the settings are read: the stored reports whose files are still there open
    // again, and the last one shown.
    void restoreReports();

    std::shared_ptr<Shared> m_shared;
    std::shared_ptr<Playlist> m_playlist;
    std::vector<AngleLayoutPreset> m_storedAngleLayouts;
    std::shared_ptr<AnglesDelegate> m_anglesDelegate;
    std::unique_ptr<PlaylistDocumentWindow> m_window;
    SubVideoList m_subVideos;
    QPointer<QObject> m_reportViewController;
    bool m_settingsRead = false;
    bool m_reportsRestored = false;
    std::unique_ptr<EventViewerCache> m_eventViewerCache;
    KeptWindowList m_eventViewers;
    std::unique_ptr<SerialQueue> m_writes;
    PackageMoveWatcher* m_moveWatcher = nullptr;
    ReadCompletion m_readCompletion;
    bool m_recordHadName = false;
    std::atomic<bool> m_isClosing = false;
    std::atomic<bool> m_isReloading = false;
    bool m_shouldCleanupOnClose = false;
    bool m_playlistIsLoading = false;
};
