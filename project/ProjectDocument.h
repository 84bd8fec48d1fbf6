#pragma once

#include "capture/CaptureHandOver.h"

#include "webserver/RemoteProjectHost.h"
#include "webserver/StreamStores.h"
#include "detection/SportDetectorType.h"
#include "platform/Document.h"
#include "platform/DocumentController.h"
#include "platform/DocumentError.h"
#include "platform/Expected.h"
#include "playlist/PlaylistProjectHost.h"
#include "project/KeptWindowList.h"
#include "project/ProjectMode.h"
#include "project/ProjectPackageFiles.h"
#include "project/PlaylistsMenu.h"
#include "project/ProjectWindows.h"
#include "project/SubVideoOwner.h"
#include "project/TimelineSorting.h"
#include "project/ToolPane.h"
#include "remote/RemoteClientViewDelegate.h"
#include "reports/ReportDocumentProtocol.h"
#include "scheme/HighlightschemeHost.h"
#include "timeline/TimelineHost.h"
#include "video/AngleLayouts.h"
#include "video/MainVideoHost.h"

#include <QDateTime>
#include <QJsonObject>
#include <QPointer>
#include <QStringList>
#include <QUuid>
#include <QVariantMap>

#include <atomic>
#include <deque>
#include <map>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

class CSV;
class CameraEngine;
class fMP4SegmentationData;
class HLSLive;
class GlobalMarker;
class Highlight;
class HighlightProtocol;
class PlaylistHighlight;
class HighlightVariable;
class Highlightscheme;
class MainVideo;
class PackageMoveWatcher;
class Angles;
class PressClock;
class ProjectAngles;
class RecordingSession;
struct ProjectPlaylistGenerations;
struct TimelineJsonContents;
class QKeyEvent;
class QTimer;
class QWidget;
class RemoteClient;
class RemoteDispatch;
class SerialQueue;
class SportDetector;
class SubVideo;
class SubVideoWindow;
class Timeline;
struct TimelineChange;
class TimelineLoadingState;
class TimelineSnapshotCache;
class TimelineRunTexts;
class TimelinePane;
class VideoPane;
enum class TimelineMode : int;

// The analysis project: a package folder ("Qorlproject") holding "project.plist" (the settings dictionary), one
// JSON file per timeline, and the folders "videos", "images", "titleSlides", "stillFrames" and "playlists".
//
// Contract:
// - Main thread only, except where a member says otherwise. The model (timeline, variables, sorting) changes on
//   the main thread; background work hands its results back there.
// - `settings` is read and changed only under the settings lock, which is not re-entrant: code holding it
//   (inside changeSettings) must not call anything that takes it again, saving included.
// - Every save (the save action, the 10-second change check, autosave, save-as) ends in saveTo. It takes a
//   snapshot of the model on the main thread, then encodes and writes on a background queue; each file is
//   replaced atomically, so a crash leaves the old or the new file, never a torn one. The completion runs on
//   the main thread once the files are on disk; only the changes that the snapshot held count as saved.
// - Nothing is written while `shouldSave` is false (reading, loading a timeline, refreshing the settings) or
//   while the timeline imports; such saves complete at once without error.
class ProjectDocument : public Document,
                        public TimelineHost,
                        public HighlightschemeHost,
                        public MainVideoHost,
                        public PlaylistProjectHost,
                        public ReportDocumentProtocol,
                        public SubVideoOwner,
                        public RemoteProjectHost,
                        public RemoteClientViewDelegate {
    Q_OBJECT
public:
    static constexpr const char* typeName = "Qorl Project";
    static constexpr const char* packageExtension = "Qorlproject";
    // Entries of the package.
    static constexpr const char* settingsFileName = "project.plist";
    static constexpr const char* timelineExtension = ".json";
    static constexpr const char* defaultTimelineName = "timeline";
    static constexpr const char* videosFolderName = "videos";
    static constexpr const char* imagesFolderName = "images";
    static constexpr const char* titleSlidesFolderName = "titleSlides";
    static constexpr const char* stillFramesFolderName = "stillFrames";
    static constexpr const char* playlistsFolderName = "playlists";
    // The key of the saved package's path in the user info of "DocumentDidSave".
    static constexpr const char* didSaveFileKey = "fileUrl";
    static constexpr const char* segmentationDataFolderName = "segmentationData";
    // Seconds between two looks of the change check.
    static constexpr int changeCheckIntervalMs = 10000;

    explicit ProjectDocument(QObject* parent = nullptr);
    ~ProjectDocument() override;

    // --- what the timeline, the schemes, the main video and the playlists need of their project (the rest of their
    // host interfaces is declared below)
    QObject* hostObject() override { return this; }
    UndoManager* undoManager() const override { return Document::undoManager(); }
    QString fileUrl() const override { return Document::fileUrl(); }
    std::shared_ptr<Angles> mainVideoAngles() const override;
    // What the remote server tells its companion apps (ProjectRemoteFigures.cpp).
    RemoteProjectFigures remoteProjectFigures() const override;
    std::shared_ptr<Angle> remoteProjectAngle(const QUuid& uuid) const override;
    bool remoteProjectIsRecording() const override;
    std::vector<std::shared_ptr<Playlist>> remotePlaylists() const override { return m_playlists; }
    std::shared_ptr<Highlightscheme> remoteHighlightscheme() const override;
    double latestHighlightEnd() const override;

    // A new untitled project of that type; UnknownFileType for any type but "Qorl Project".
    static Expected<std::shared_ptr<ProjectDocument>, DocumentFailure> create(const QString& type);

    // --- identity and kind
    // New for every opening; never stored.
    const QUuid& uuid() const { return m_uuid; }
    // Opened only to read its data for another part of the application: no windows, no clean-up at close, no
    // autosave or change check, no questions or alerts while reading, no checks of its videos; reading ends once
    // the timeline is loaded.
    bool isLoadingForExternalUse() const { return m_isLoadingForExternalUse; }
    void setLoadingForExternalUse(bool external);

    // --- paths inside the package (empty while the project has no file)
    QString packageEntryPath(const QString& entryName) const;
    QString stillFramesFolder() const override;
    // A frame held by an item of one of the project's playlists (by identity of object or file).
    bool stillFrameIsShared(const StillFrameTimeRange& frame) const override;
    QString videosFolder() const;

    // --- model owned by the project
    // Always present while the document exists.
    const std::shared_ptr<Timeline>& timeline() const override { return m_timeline; }
    const std::shared_ptr<RemoteDispatch>& remoteDispatch() const override { return m_remoteDispatch; }
    // The transport state of the main player; always present.
    MainVideo* mainVideo() const override { return m_mainVideo.get(); }
    PressClock* pressClock() override;
    void setPressClock(PressClock* clock) override { m_pressClock = clock; }

    TimelineMode mode() const override { return m_mode; }
    void setMode(TimelineMode mode) { m_mode = mode; }
    TimelineSorting sorting() const { return m_sorting; }
    void setSorting(TimelineSorting sorting) { m_sorting = sorting; }
    // Horizontal zoom of the timeline pane; 1 for a new project.
    double zoom() const { return m_zoom; }
    void setZoom(double zoom) { m_zoom = zoom; }
    bool captureMode() const override { return m_captureMode; }
    // Switches the project between capture and playback; capture clears the window's video state.
    void setCaptureMode(bool on);
    ProjectMode projectMode() const;

    // --- following another Mac's web hook (ProjectRemoteClient.cpp): its times land on this timeline shifted by
    // the offset of the two capture starts, counted from where this project's current capture run begins.
    const std::shared_ptr<RemoteClient>& remoteClient() const { return m_remoteClient; }
    // The old client's link closes; this project becomes the new one's delegate.
    void setRemoteClient(std::shared_ptr<RemoteClient> client);
    // The sender's capture start minus this recording's start plus its previous duration; none without a client,
    // the sender's capture start or a recording. Cached in the client for this recording's start.
    std::optional<double> remoteCaptureTimeOffset();
    // A received highlight shifted into this run; none when it starts before the run or the timeline's origin.
    std::optional<RemoteHighlight> shiftedRemoteHighlight(RemoteHighlight record);
    void applyRemoteHighlights(std::vector<RemoteHighlight> records);
    void applyRemoteHighlightAdd(RemoteHighlight record);
    void applyRemoteHighlightEdit(RemoteHighlight before, RemoteHighlight after);
    void applyRemoteHighlightDelete(RemoteHighlight record);
    void applyRemoteRowEdit(const QString& oldName, const QString& newName, const QColor& color) override;
    void applyRemoteStartCapture();
    void applyRemotePauseCapture(RemoteClient& client);
    // RemoteClientViewDelegate
    void startRemoteCapture() override { applyRemoteStartCapture(); }
    void pauseRemoteCapture(RemoteClient& client) override { applyRemotePauseCapture(client); }
    void addRemoteHighlight(RemoteHighlight highlight) override { applyRemoteHighlightAdd(std::move(highlight)); }
    void editRemoteHighlight(RemoteHighlight before, RemoteHighlight after) override
    {
        applyRemoteHighlightEdit(std::move(before), std::move(after));
    }
    void deleteRemoteHighlight(RemoteHighlight highlight) override { applyRemoteHighlightDelete(std::move(highlight)); }
    void deleteRemoteRow(const QString& name) override;
    void addRemoteHighlights(std::vector<RemoteHighlight> highlights) override
    {
        applyRemoteHighlights(std::move(highlights));
    }
    const std::optional<QString>& captureName() const { return m_captureName; }
    void setCaptureName(std::optional<QString> name) { m_captureName = std::move(name); }
    const std::optional<QString>& lastLoadedReport() const { return m_lastLoadedReport; }
    void setLastLoadedReport(std::optional<QString> path) { m_lastLoadedReport = std::move(path); }
    // MIME types of the videos a project takes.
    const QStringList& allowedVideoTypes() const { return m_allowedVideoTypes; }
    const std::optional<double>& timelineReportStartTime() const { return m_timelineReportStartTime; }
    void setTimelineReportStartTime(std::optional<double> time) { m_timelineReportStartTime = time; }
    const std::optional<double>& timelineReportEndTime() const { return m_timelineReportEndTime; }
    void setTimelineReportEndTime(std::optional<double> time) { m_timelineReportEndTime = time; }

    // The layouts of the project's angles; never null.
    const std::shared_ptr<AngleLayouts>& angleLayouts() const override;
    const std::shared_ptr<AngleLayout>& currentAngleLayout() const override { return m_currentAngleLayout; }
    void setCurrentAngleLayout(std::shared_ptr<AngleLayout> layout) { m_currentAngleLayout = std::move(layout); }
    // Stores the current layout's identity under "currentAngleLayout" (and as the sub-video layout when there is
    // none) and saves; then has the video pane rebuild its player item.
    void storeCurrentAngleLayout() override;
    const std::shared_ptr<AngleLayout>& currentSubVideoAngleLayout() const override
    {
        return m_currentSubVideoAngleLayout;
    }
    // Keeps the current one when the new one has the same identity; otherwise stores its identity under
    // "currentSubVideoAngleLayout" and saves.
    void setCurrentSubVideoAngleLayout(std::shared_ptr<AngleLayout> layout) override;

    using VariableList = ReportDocumentProtocol::VariableList;
    const VariableList& variables() const { return m_variables; }
    void setVariables(VariableList variables) { m_variables = std::move(variables); }
    // Variables handed over from a report: one with a replacement name replaces the replacement of the
    // project's variable of that name, or is appended when there is none; then the project saves.
    void mergeVariables(const VariableList& variables);

    // --- sport detection
    SportDetectorType detectedSport() const override { return m_detectedSport; }
    qint64 detectedSportVersion() const override { return m_detectedSportVersion; }
    double detectedSportConfidence() const override { return m_detectedSportConfidence; }
    void setDetectedSport(SportDetectorType sport, qint64 version, double confidence);
    // The detector of the project's latest run: a new run replaces it, which cancels the one before, and the
    // project's end cancels it (ProjectSportDetection).
    std::shared_ptr<SportDetector>& sportDetector() { return m_sportDetector; }
    // The three sport keys of the settings from the fields, so that the next save writes them; unlike
    // storeSettings it leaves the save generation alone.
    void storeSportSettings();

    // --- timeline files (kept by the timeline-file operations)
    // Names without ".json", sorted by plain comparison.
    const QStringList& timelineFiles() const { return m_timelineFiles; }
    void setTimelineFiles(QStringList names) { m_timelineFiles = std::move(names); }
    const std::optional<QString>& currentTimeline() const { return m_currentTimeline; }
    void setCurrentTimeline(std::optional<QString> name) { m_currentTimeline = std::move(name); }
    // Why the last timeline file read for a switch could not be read ("its timeline file “B.json” could not be
    // read. …"); empty when it was read or failed otherwise.
    const QString& timelineReadFailure() const { return m_timelineReadFailure; }
    void setTimelineReadFailure(const QString& failure) { m_timelineReadFailure = failure; }
    bool timelineIsLoading() const;
    TimelineLoadingState& timelineLoadingState() const override { return *m_timelineLoadingState; }
    // Refused attempts to remove the last timeline.
    int insane() const { return m_insane; }
    void setInsane(int count) { m_insane = count; }

    // --- settings ("project.plist"); any thread
    QVariantMap settings() const;
    QVariant setting(const QString& key) const;
    // An invalid value removes the key.
    void setSetting(const QString& key, const QVariant& value);
    // Runs `change` on the dictionary under the settings lock. It must not take the lock again (no saving,
    // no settings reads inside).
    void changeSettings(const std::function<void(QVariantMap& settings)>& change);
    // Refreshes the keys derived from the document's state ("applicationVersion", "fileVersion", "sorting",
    // "currentTime" while saving is allowed, "variables", "lastLoadedTimeline", "detectedSport",
    // "detectedSportVersion", "detectedSportConfidence"). Main thread.
    void storeSettings();

    // --- videos and angles (the angles model and its bookkeeping live in ProjectAngles)
    ProjectAngles& projectAngles() const { return *m_projectAngles; }
    const std::shared_ptr<Angles>& angles() const override;

    // --- work and state flags
    // Saving and writing are allowed. Any thread.
    bool shouldSave() const { return m_shouldSave.load(); }
    void setShouldSave(bool allowed) { m_shouldSave.store(allowed); }
    // --- capture commands and the live output of a capture (ProjectLiveOutput.cpp)
    // The project's cameras and their recording; always present.
    RecordingSession& recordingSession() const { return *m_recordingSession; }
    // MainVideoHost: the recording session's rounds.
    void startRecordingRound() override;
    void stopRecordingRound() override;
    // The capture command of the project: outside a recording it enters or leaves capture mode at once; while
    // recording it asks first and stops on Yes.
    void startCapture();
    void toggleCapture();
    void toggleFullscreen();
    // The remote server started or stopped during a recording: the live feed of every engine follows, when the
    // capture asked for live output.
    void startLiveSegmentWriters();
    void stopLiveSegmentWriters();
    // Hands a capture to the recording session, which records it; `completion` runs once it is in capture mode.
    void beginCapture(CaptureHandOver handOver, std::function<void(bool)> completion);
    // A recording's new part store: the video of that file keeps it and, while a remote server runs, the angle's
    // live stream is made in `stores` (none: the live table of the web server the remote server serves on).
    // `completion` gets that stream (none without one).
    void segmentationDataCreated(const std::shared_ptr<fMP4SegmentationData>& store, const QString& path,
        std::function<void(std::shared_ptr<HLSLive>)> completion = {}, std::shared_ptr<StreamStores> stores = {});
    // The next recording starts: the live streams of the recordings before it, ended but still served, go with
    // their parts.
    void dropEndedLiveStreams();

    bool shouldCleanupOnClose() const { return m_shouldCleanupOnClose; }
    void setShouldCleanupOnClose(bool cleanup) { m_shouldCleanupOnClose = cleanup; }
    // Any thread: playlist imports read it on their loading thread.
    bool isClosing() const override { return m_isClosing.load(); }
    // While the window asks whether to save before closing or quitting, neither autosave nor the change check
    // writes; an answer that keeps the project open lets them run again.
    void setCloseQuestionOpen(bool open);
    bool closeQuestionOpen() const { return m_closeQuestionOpen; }
    // Called once with the success of the first timeline load after reading, then cleared.
    void setTimelineLoaded(std::function<void(bool ok)> loaded) { m_timelineLoaded = std::move(loaded); }
    // The package's first timeline is being read or loaded (timelineLoadFinished ends it; a damaged one closes the
    // project): questions of the panes wait for it, so that a damaged timeline is reported first.
    bool firstTimelineLoading() const { return m_firstTimelineLoading; }
    // Play position to restore when the window opens ("currentTime" of the package read).
    const std::optional<double>& startTime() const { return m_startTime; }
    void setStartTime(std::optional<double> time) { m_startTime = time; }
    void clearStartTime() { m_startTime.reset(); }

    // --- panes that register themselves while they exist (null otherwise); they unregister with null
    VideoPane* videoPane() const override { return m_videoPane; }
    void setVideoPane(VideoPane* pane) { m_videoPane = pane; }
    TimelinePane* timelinePane() const override { return m_timelinePane; }
    void setTimelinePane(TimelinePane* pane) { m_timelinePane = pane; }
    // The window's look-ups, cached here by the windows' layer.
    ProjectWindows::Cache& windowCache() { return m_windowCache; }

    // --- the project window and its panes, through the installed ProjectWindows (absent without windows)
    // The first descendant of the main window's content with that class name ("Quorlane.X" or "X").
    QObject* viewController(const QString& className);
    QWidget* toolView();
    // The report pane (ReportPane), or null.
    QObject* reportPane();
    // Null for a project read for external use or without a window.
    QWidget* windowForSheet() const override;
    // Later on the main thread, the project's window shows the sorting, mode and sport in its menus.
    void refreshOnMainQueue();
    // The body of refreshTimeline on the main thread: posts "timelineChanged" and redraws the timeline pane.
    void refreshTimelineNow(bool redraw);
    // The creation date: the stored one, else the package's, which is then stored, else now.
    QDateTime creationDate() override;
    // Stores "creationDate" unless a date is stored already; does not save.
    void storeCreationDate(const QDateTime& date);
    void showReportRange();
    void selectAngleLayout(int index);
    void refreshSubVideoAngleLayout();
    // After the layouts were rebuilt: the current layout by its identity, else the first (stored then).
    void refreshCurrentAngleLayout();
    void showTopRightView();
    void presentedItemDidMoveToUrl(const QString& path);
    // Follows a move of the package that happened but was not yet heard of, before a missing file is blamed on it.
    void followPackageMoveNow();
    // The project window: made from the document's settings, shown, and asked before the document closes.
    void makeWindowControllers() override;
    void showWindows() override;
    void canClose(std::function<void(bool shouldClose)> completion) override;

    // Turns the one angle of the current layout by half a turn, or back; a layout of several angles is refused
    // with a message (ProjectAngleFlip.cpp).
    void flipAngleHorizontal();

    // --- report-source requirements
    // Clears the selection of the timeline and refreshes.
    void deselectAll();
    void clearSelection() override { deselectAll(); }
    // Opens the report in the report pane and lists it under "reports" when it is not listed yet; saves.
    void addReport(const QString& path) override;
    // Removes the path from "reports" (when it is a list) and saves, listed or not.
    void removeReport(const QString& path) override;
    // Stores the path under "lastReport" unless it is stored already. The save follows within lastReportSaveMs,
    // one for any number of tab switches; any save before (autosave included) and closing write it too.
    void setLastReport(const QString& path) override;
    static constexpr int lastReportSaveMs = 1000;
    // Every report of the pane was closed: "reports" and "lastReport" go; saves.
    void forgetReports() override;
    void storeReportVariables(const VariableList& variables) override { mergeVariables(variables); }

    // --- playlists (ProjectPlaylistFiles.cpp): one compact JSON file each in "playlists", in the order added
    using PlaylistList = std::vector<std::shared_ptr<Playlist>>;
    const PlaylistList& playlists() const { return m_playlists; }
    // Playlist files of the package read when it opened whose items are not in yet.
    bool playlistsAreLoading() const { return !m_openingPlaylists.empty(); }
    static constexpr const char* playlistExtension = "Qorlplaylist";
    // A new file {"name": name} under the preferred name, else "playlist-<seconds since 1970>.Qorlplaylist", made
    // unique in the folder; its file name, or none (no saved project, no folder, no write).
    std::optional<QString> createPlaylistFile(
        const QString& name, const std::optional<QString>& preferredFileName = std::nullopt);
    // A new, empty playlist with its file, appended; none without a saved project.
    std::shared_ptr<Playlist> createPlaylist(const QString& name);
    // "New Playlist…": asks for the name, makes the playlist at the front of the list and shows it in its own tab.
    void newPlaylist();
    // The playlist named by "lastplaylist" gets its tab selected when it has loaded.
    void showPlaylistTab(const std::shared_ptr<Playlist>& playlist, bool activate);
    // The record, serialised here, is written by the package's writer queue, atomically; a missing file is made
    // first. Failures are shown.
    void savePlaylist(const std::shared_ptr<Playlist>& playlist) override;
    // The record file and the images folder go to the Trash; the playlist leaves the project; a shared one is
    // reported to the remote server.
    void deletePlaylistFile(const std::shared_ptr<Playlist>& playlist) override;
    // Reads a playlist file (chosen or dropped) into a new playlist under a new file name, named after the file;
    // an unreadable one is refused with a message and changes nothing.
    void readPlaylistFile(const QString& path);
    // The end of an import: the playlist is saved and appended, or the failure is shown.
    void importPlaylist(bool ok, const std::shared_ptr<Playlist>& playlist);
    // "Choose the playlist to import." through the window's open panel.
    void importPlaylistMenu();

    // --- playlist commands of the tool pane (ProjectPlaylistCommands.cpp)
    // The new name, saved with a reload of its views; a shared playlist's new name goes to the companion apps.
    void renamePlaylist(const std::shared_ptr<Playlist>& playlist, const QString& name);
    // Its tab closes, its record and images folder go to the Trash and it leaves the list: one undo step, whose
    // undo brings the files, the playlist and its tab back.
    void removePlaylist(const std::shared_ptr<Playlist>& playlist);
    // "Export playlist": a save panel for a playlist file, then writePlaylistExport; failures are shown.
    void exportPlaylist(const std::shared_ptr<Playlist>& playlist);
    // The record with its images embedded, as JSON at `path`, atomically; the message to show when it failed.
    static std::optional<QString> writePlaylistExport(const Playlist& playlist, const QString& path);
    // The playlist selected in the tool pane exported as a file, or as a stand-alone package; without one a message.
    void exportPlaylistMenu();
    void exportStandalonePlaylistMenu();
    // The stand-alone playlist package of the playlist (StandalonePlaylistExport.cpp) at `location`, else at a place
    // chosen in a save panel; its progress sheet goes on `window` (null: the project's). `completion` gets true
    // with the number of failed part exports once the package is complete, false and none when it was given up
    // (cancelled, failed, no window).
    using StandaloneCompletion = std::function<void(bool success, std::optional<int> failures)>;
    void exportStandalonePlaylist(const std::shared_ptr<Playlist>& playlist, const std::optional<QString>& location,
        QWidget* window = nullptr, StandaloneCompletion completion = {});
    void createStandalonePlaylist(const QString& target, const std::shared_ptr<Playlist>& playlist, QWidget* window,
        StandaloneCompletion completion);

    // --- editing commands of the current timeline and its selection (defined in HighlightEditingCommands.cpp)
    // Asks for a text and adds a global marker at the play-head time of the command; an empty text adds nothing.
    void addGlobalMarker();
    // Asks for a name and a colour and adds an empty row; a name in use is refused with a message.
    void addEmptyRow();
    // Asks once for a comment (confirming a multiple selection first) and gives it to every selected highlight
    // and, as name, to every selected global marker.
    void editComment();
    // Counts the selection (markers too unless `highlightsOnly`), asks before editing more than one item, then
    // runs `operation`; `ran` learns whether it did.
    void editMultipleHighlights(
        bool highlightsOnly, std::function<void()> operation, std::function<void(bool ran)> ran = {});
    void askComment(bool wasPlaying);
    // The events of the selected highlights in the event editing sheet: pauses, asks before editing several,
    // and plays on once the sheet ends (or at once when nothing is selected or the answer is No). Nothing
    // without a window for sheets.
    void addRemoveEvents();
    // Opens the sheet for the selected highlights and keeps it in `eventEditWindow`, replacing the last one; when
    // it ends the timeline refreshes and playback resumes when `wasPlaying`.
    void showEditEvents(QWidget* window, bool wasPlaying);
    // The sheet opened last (holding nothing once it has ended); null before the first and after closing.
    ProjectWindows::EventEditSheet* eventEditWindow() const { return m_eventEditWindow.get(); }
    // Changing the start and end of the one selected highlight; says so when not exactly one is selected.
    void resizeSelectedHighlight();
    // Selects every row, global marker and event row and the events of the event rows; no undo step.
    void selectAll();
    // "remove selected items" without rows, as one undo step.
    void deleteSelection();
    // The project's keys: Space, the arrows (not in capture mode), Delete and Backspace, the global-marker hot key,
    // then the board's hot keys. True when the key was taken.
    bool handleKeyDown(QKeyEvent& event);

    // --- event viewers, the simple report and the CSV reports of the current timeline (ProjectReports.cpp)
    // A new event viewer window of the current timeline, kept in `eventViewers` until it closes; an open one is
    // never reused.
    void displayEventViewerWindow();
    const KeptWindowList& eventViewers() const { return m_eventViewers; }
    // The simple report window, made once and kept until it closes; asked for again, its table is shown anew and
    // the window comes to the front.
    void showSimpleReport();
    ProjectWindows::SimpleReportWindow* simpleReport() const { return m_simpleReport.get(); }
    // The save panel, then the file: a line per row, a line per highlight, the event viewer's table.
    void csvTimelineReport();
    void csvHighlightReport();
    void csvEventViewerReport();
    // What those files hold.
    CSV timelineReportCSV();
    CSV highlightReportCSV();
    // Writes the event viewer's table of the timeline as it is now; false when nothing was written.
    bool eventViewerCSV(const QString& path);
    // A save panel for a CSV file named after the project; `writer` runs with the chosen path.
    void saveCSV(std::function<void(const QString& path)> writer);
    // Opens (closes) every row's events at once.
    void expandAllRows();
    void collapseAllRows();

    // --- the Timeline menu's commands on the whole timeline (TimelineCommands.cpp). Each edit is one undo step.
    // The removals ask once before they act; with nothing to remove they do nothing.
    void cleanTimeline();
    void removeAllEvents();
    void removeAllGlobals();
    void removeAllRows();
    void removeEmptyRows();
    // Asks for a new row's name and adds copies of the selected highlights to that new grey row; a name in use is
    // refused and asked again. Nothing without a selection.
    void combineHighlightsToNewRow();
    // Asks for the start and end amounts and grows (shrinks) the selected highlights, else every highlight.
    void growShrinkHighlights();
    // By the "timelineMoveHighlightsSeconds" step.
    void moveHighlightsLeft();
    void moveHighlightsRight();
    // The move dialog: each "Adjust" moves by the typed amount (a number in the C form), "Close" ends it.
    void moveHighlightsDialog();
    // The dialog's "Adjust" with the field's text; false (nothing moved) for a text that is no number.
    bool moveHighlightsAdjust(const QString& text);
    // Asks, then moves so that the earliest highlight starts at the play head.
    void moveToPlayhead();
    // Moves the selection (or everything) by `offset`, held back so that no start, timed event or marker goes below
    // 0 and no end beyond the main video's end; the offset moved by (0: nothing moved, no undo step).
    double moveHighlightsWithinVideo(double offset);

    // The playlists to send something to (ProjectPlaylistsMenu.cpp): the project's by name, the one selected in
    // the tool pane first (none is current when `leaveOut` is given), then the open stand-alone playlists.
    PlaylistMenu playlistsMenu(std::optional<int> tag, const std::shared_ptr<Playlist>& leaveOut);

    // --- adding to playlists (AddToPlaylist.cpp)
    // The selected highlights (copies with the project's current layout) and global markers into `target` (else
    // the playlist selected in the tool pane) under `parent` (else the top level); markers need the seconds before
    // and after them, which are asked for; a project without playlists first asks for a new one's name. A
    // playlist still loading takes them once its items are in.
    void addSelectedToPlaylist(std::shared_ptr<Playlist> target = nullptr, std::optional<double> before = std::nullopt,
        std::optional<double> after = std::nullopt, std::shared_ptr<PlaylistHighlight> parent = nullptr);
    void addSelectedToNewPlaylist(const std::optional<QString>& name,
        const std::vector<std::shared_ptr<Highlight>>& highlights,
        const std::vector<std::shared_ptr<GlobalMarker>>& markers, std::optional<double> before,
        std::optional<double> after);
    // The highlights themselves into the playlist selected in the tool pane; nothing without one.
    void addHighlightsToSelectedPlaylist(const std::vector<std::shared_ptr<Highlight>>& highlights);
    // The playlist selected in the tool pane, or none.
    std::shared_ptr<Playlist> currentSelectedPlaylist();
    // The tool pane's shown playlist and the items selected in its outline (empty without).
    ToolPane::PlaylistSelection selectedPlaylistItems();

    // --- reading and writing
    // Reads the package: settings, timeline files, newer-version question, sorting, variables, play position,
    // sport; starts the load of the current timeline and returns before it ends.
    std::optional<Error> readFromUrl(const QString& path, const QString& typeName) override;
    // The same with the current timeline's file read and parsed on a worker: the project shows its loading state
    // meanwhile, and a file that does not parse closes it and fails the reading.
    void readFromUrlInBackground(const QString& path, const QString& typeName, ReadCompletion completion) override;
    // The same with the package's files already read (`ProjectPackageFiles::read`, which a worker can do).
    void readPackageFilesInBackground(
        const QString& path, const QString& typeName, ProjectPackageFiles files, ReadCompletion completion);
    // The one entry of every write (see the contract above). A save-as writes the whole package to the new
    // place first and switches the document to it only when it is complete; saving onto the package itself
    // as a new place is refused.
    void saveTo(
        const QString& path, const QString& typeName, SaveOperation operation, SaveCompletion completion) override;
    // The save action: nothing while saving is not allowed; a titled project writes its package and then
    // posts "DocumentDidSave"; an error is shown. An untitled one completes with an error (the caller asks
    // for a place and calls saveAs).
    void saveDocument() override;
    void saveDocument(SaveCompletion completion);
    // A save the analyst asked for (File > Save, the close question's Save): its failure is told even when the same
    // failure was told before, which the saves nobody asked for (the change check, settings, autosave) leave untold
    // until a write succeeds, so that a medium that cannot be written does not stack one alert per save attempt.
    void saveDocumentAsked(SaveCompletion completion = {});
    // The current timeline as its compact JSON file; CanNotCreateFile for another type.
    Expected<QByteArray, DocumentFailure> dataOfType(const QString& typeName) const;
    // Reads the package again, its timeline off the main thread as an open does, and refreshes the timeline views;
    // `completion` runs as readFromUrlInBackground's does.
    void revertToContentsOfUrl(const QString& path, const QString& typeName, ReadCompletion completion = {});
    // Saves, then hands `completion` an untitled copy made by the shared document controller, in a later turn of
    // the main loop (the package copied on a worker, its timeline read as an open reads); FileDoesNotExists (at
    // once) for a project that has no file.
    void duplicate(DocumentController::DuplicateCompletion completion);
    // Waits for the writes already queued (tests, closing, quitting).
    void waitForPendingWrites();

    bool autosavesInPlace() const override { return true; }
    // The session's end writes the project as its change check does, the settings waiting for their save too.
    bool hasChangesForSessionEnd() const override;
    void saveForSessionEnd(SaveCompletion completion) override;
    static constexpr bool preservesVersions = true;
    // Ignored once closing has begun.
    void scheduleAutosaving() override;

    // --- closing
    // Tears the project down once; cleans the package of unused videos when its timeline had loaded.
    void close() override;
    // Removes the package and closes the project later (a new project whose first video failed).
    void deleteFileAndClose();

    // Returns at once; on a later turn of the main loop, when the document still exists, posts "timelineChanged"
    // with the timeline as object and reloads the timeline pane (`redraw` asks for a full redraw first). Requests
    // and edits of one turn share one refresh.
    void refreshTimeline(bool redraw) override;
    // Sorts the rows by `sorting` and refreshes; does nothing at all for the manual order.
    void applySorting() override;
    // The order becomes manual, and the window's sort menu shows it.
    void rowsOrderedByHand() override;

    // --- sub-video windows (ProjectSubVideos.cpp)
    // The open sub-video windows of the project, kept until they close.
    const std::vector<std::shared_ptr<SubVideo>>& subVideos() const { return m_subVideos.items(); }
    QObject* subVideoOwnerObject() override { return this; }
    void openSubVideo(std::vector<std::shared_ptr<HighlightProtocol>> highlights, bool resizing) override
    {
        playHighlights(std::move(highlights), resizing);
    }
    void removeSubVideos(const SubVideoWindow* window) override { m_subVideos.remove(window); }
    ProjectDocument* subVideoProject() override { return this; }
    // A closing project saves (or asks) on its own.
    void saveSubVideoEdits() override;
    std::optional<QString> subVideoHighlightschemeURL() const override;
    void setSubVideoHighlightscheme(const std::optional<QString>& path) override;
    // "Play selected highlights": the selected highlights (rows, highlights, untimed events; in the event mode the
    // event rows' selection) in play order, in a sub-video window of their own.
    void playSelectedHighlights(bool fromReport) override;
    // A sub-video window for `highlights` (timeline highlights, or items of the project's playlists), kept in
    // `subVideos`; `resizing` opens the one highlight for editing its start and end. Nothing for an empty list.
    void playHighlights(std::vector<std::shared_ptr<HighlightProtocol>> highlights, bool resizing);

signals:
    // After the package has been read and the first timeline load has ended.
    void timelineLoadFinished(bool ok);
    // Closing has begun: windows and panes of the project let go of it now.
    void willClose();

private:
    void insertSportSettings(QVariantMap& settings) const;
    void changeCheck();
    // Pauses a playing main video; true when it was playing.
    bool pauseForQuestion();
    void resumeAfterQuestion(bool wasPlaying);
    // The timeline's change observer (defined in ProjectTimelineChanges.cpp): counts the edit, tells the companion
    // apps and posts "timelineChanged" once the current work is done.
    void timelineDidChange(const TimelineChange& change);
    void tellCompanions(const TimelineChange& change);
    // `pane` also reloads the timeline pane (which follows the edits itself).
    void scheduleTimelineRefresh(bool pane, bool redraw);
    void fileLocationChanged(const QString& path);
    void cleanup();
    // Package reading: every "Qorlplaylist" file of "playlists" loads into a playlist of its own, as the package's
    // save `generation` has it.
    void readPlaylists(qint64 generation);
    void showPlaylist(bool ok, const std::shared_ptr<Playlist>& playlist);
    // Closing: queued saves are written, loads stopped, every playlist cleaned up once.
    void closePlaylists();
    // The playlist's record and images folder moved to the Trash: each moved path with its place in the Trash.
    std::vector<std::pair<QString, QString>> trashPlaylistFiles(const Playlist& playlist);
    void stopPlaylistLoads();
    // Cleaning at close: still-frame pictures that no highlight, item, timeline or playlist file names any more.
    void trashUnusedStillFrames();
    void finishFirstTimelineLoad(bool ok);
    // Reads the package up to its current timeline's file, which is read and parsed off the main thread when
    // `inBackground`; `completion` gets the outcome once that file has parsed (or failed to). The package's files
    // are read here unless `files` holds them already.
    void readPackage(const QString& path, const QString& typeName, std::optional<ProjectPackageFiles> files,
        bool inBackground, ReadCompletion completion);
    struct TimelineFileCheck {
        QString packageName;
        qint64 settingsGeneration = 0;
        bool checkVersion = true;
    };
    std::optional<Error> readCurrentTimeline(
        const Expected<TimelineJsonContents>& timeline, const TimelineFileCheck& check);
    void closeLater();
    void reportFailedWrite(const Error& error);
    void takePendingSnapshot();
    void takeSnapshotAndWrite(
        const QString& destination, const QString& typeName, SaveOperation operation, const SaveCompletion& completion);

    QUuid m_uuid;
    bool m_isLoadingForExternalUse = false;
    std::unique_ptr<MainVideo> m_mainVideo;
    PressClock* m_pressClock = nullptr;
    std::unique_ptr<PressClock> m_mainVideoClock;
    TimelineSorting m_sorting = TimelineSorting::manual;
    std::shared_ptr<Timeline> m_timeline;
    int m_timelineObserver = 0;
    struct PendingRefresh {
        bool queued = false;
        bool pane = false;
        bool redraw = false;
    };
    PendingRefresh m_pendingRefresh;
    TimelineMode m_mode;
    double m_zoom = 1.0;
    bool m_captureMode = false;
    std::optional<QString> m_captureName;
    std::optional<QString> m_lastLoadedReport;
    QStringList m_allowedVideoTypes;
    std::optional<double> m_timelineReportStartTime;
    std::optional<double> m_timelineReportEndTime;
    std::shared_ptr<RemoteDispatch> m_remoteDispatch;
    std::shared_ptr<RemoteClient> m_remoteClient;
    std::shared_ptr<AngleLayout> m_currentAngleLayout;
    std::shared_ptr<AngleLayout> m_currentSubVideoAngleLayout;
    VariableList m_variables;
    SportDetectorType m_detectedSport = SportDetectorType::Default;
    qint64 m_detectedSportVersion = 0;
    std::shared_ptr<SportDetector> m_sportDetector;
    double m_detectedSportConfidence = 0;

    QStringList m_timelineFiles;
    std::optional<QString> m_currentTimeline;
    QString m_timelineReadFailure;
    std::unique_ptr<TimelineLoadingState> m_timelineLoadingState;
    int m_insane = 0;

    mutable std::mutex m_settingsLock;
    QVariantMap m_settings;

    PlaylistList m_playlists;
    // Records of playlists changed since the last save, by file name: the next save writes them with its generation.
    std::map<QString, QJsonObject> m_unsavedPlaylists;
    // Shared with the write queue, which alone touches it (ProjectPackageWriter::PlaylistGenerations).
    std::shared_ptr<ProjectPlaylistGenerations> m_playlistGenerations;
    // Read at opening and still loading, in the order of their files.
    PlaylistList m_openingPlaylists;
    // The stand-alone exports running, each kept until it has ended.
    std::vector<std::shared_ptr<void>> m_standaloneExports;
    QStringList m_playlistFileOrder;

    std::shared_ptr<ProjectAngles> m_projectAngles;
    std::unique_ptr<RecordingSession> m_recordingSession;
    SubVideoList m_subVideos;
    QString m_observedFileUrl;
    QString m_toldWriteFailure; // the write failure last told, until a write succeeds
    PackageMoveWatcher* m_moveWatcher = nullptr; // a child of the document: follows the package moved or renamed
    // The package last read; an untitled copy's first save carries its videos and other files from there.
    QString m_readFromUrl;
    bool m_hasObservers = false;
    std::atomic<bool> m_shouldSave { true };
    bool m_shouldCleanupOnClose = false;
    std::atomic<bool> m_isClosing = false;
    bool m_closeQuestionOpen = false;
    std::function<void(bool)> m_timelineLoaded;
    bool m_firstTimelineLoading = false;
    std::optional<double> m_startTime;

    VideoPane* m_videoPane = nullptr;
    TimelinePane* m_timelinePane = nullptr;
    ProjectWindows::Cache m_windowCache;
    std::shared_ptr<ProjectWindows::EventEditSheet> m_eventEditWindow;
    KeptWindowList m_eventViewers;
    std::shared_ptr<ProjectWindows::SimpleReportWindow> m_simpleReport;
    std::optional<QDateTime> m_creationDate;

    QTimer* m_changeCheckTimer = nullptr; // a child of the document
    // Runs while a settings change waits for its save; any snapshot of the settings stops it.
    QTimer* m_settingsSaveTimer = nullptr; // a child of the document
    std::vector<ObserverToken> m_observers;
    // Saves asked for whose snapshot is due on the next turn of the main loop, oldest first.
    std::deque<std::function<void()>> m_pendingSnapshots;
    // Encodes and writes packages, one save after the other.
    std::unique_ptr<SerialQueue> m_writeQueue;
    // The previous save's copy of the timeline, of which a save copies again only what changed.
    std::unique_ptr<TimelineSnapshotCache> m_snapshotCache;
    // The text of that copy's runs, kept by the write queue for the next save.
    std::shared_ptr<TimelineRunTexts> m_timelineTexts;
};
