#pragma once

#include "platform/NotificationCenter.h"
#include "platform/SerialQueue.h"
#include "project/StoredProjectAngles.h"
#include "video/Angle.h"

#include <QString>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class Angles;
class fMP4SegmentationData;
class ProjectAngleEditor;
class ProjectDocument;

// The videos and angles of a project: restoring them from the settings ("angles", or the older "videos" list
// of file names) when the package is read, storing them back, and the edits that recording drives.
//
// Threads: the angle list is changed on the main thread only. The recording's appends run on the queue
// "com.Quorlane.appendAngle" only to open their file there; each hands the opened video to the main thread,
// in the order the appends were asked for. So readers on the main thread never see a list mid-change.
class ProjectAngles : public std::enable_shared_from_this<ProjectAngles> {
public:
    explicit ProjectAngles(ProjectDocument& document);
    ~ProjectAngles();
    ProjectAngles(const ProjectAngles&) = delete;
    ProjectAngles& operator=(const ProjectAngles&) = delete;

    const std::shared_ptr<Angles>& angles() const { return m_angles; }
    // Angles restored with missing files (one per angle) or refused while reading; only grows.
    int missingFilesCount() const { return m_missingFilesCount; }
    bool cancelledLoadingDueToMissingFiles() const { return m_cancelledLoadingDueToMissingFiles; }
    bool angleVideoHasIssue() const { return m_angleVideoHasIssue; }
    // A file is being copied, moved or examined for the package; the window refuses to close meanwhile.
    bool isCopyingOrMoveing() const { return m_isCopyingOrMoveing; }
    void setCopyingOrMoveing(bool busy) { m_isCopyingOrMoveing = busy; }
    SerialQueue& appendAngleQueue() { return m_appendAngleQueue; }

    // Called by the package reader once the settings are loaded. `question` answers the missing-files
    // question (the modal alert when none is given).
    void loadAngles(const Angle::MissingVideosQuestion& question = {});
    // The same with the angles already read from the settings (on a worker, for a project read for a report).
    void loadAngles(StoredProjectAngles read);
    // Writes "angles" and "videos" (the first angle's file names by start) and saves.
    void storeAngles();
    // True shows the warning state, false the clear one, nothing recomputes it from the videos. Nothing
    // changes in capture mode.
    void updateVideoStateIcon(std::optional<bool> hasIssue = std::nullopt);

    // A recording has started writing `fileName` into the videos folder: it joins the angle of its engine, or
    // a new angle named after the camera ("Angle <index + 1>" without a name). Returns at once. In the angle of its
    // engine it lies at `start` on the project's time line (where its first picture belongs on the recording's
    // clock), at the angles' end when none is given. `failed` gets the message when the file is gone by then (the
    // alert when none is given).
    void appendAngleAsync(const QString& fileName, const std::optional<QString>& cameraName, int engineIndex,
        double captureOffset, std::optional<double> start = std::nullopt,
        std::function<void(const QString&)> failed = {});
    // The recording's file `path` in the angle of `engineIndex` lies at `start` on the time line; a file not
    // there (yet) is placed by its append. Main thread.
    void placeRecording(const QString& path, int engineIndex, double start);
    // A capture that writes no file: a placeholder after the longest angle, in the first angle (or a new
    // "Fake Angle"). `completion` gets the angle, or null on failure, on the main thread.
    void appendVideoAsync(std::function<void(std::shared_ptr<Angle>)> completion = {});
    // A recording whose file was not completed: every video of that file leaves its angle now and the angles are
    // stored; the appends of that file asked before it place nothing, whenever they come. Main thread.
    void removeAngleVideos(const QString& path);
    // A recording's live part store: kept by the video of that file, once the recording's own append has placed
    // it (the store may be reported before the append is queued: it then waits for it). `completion` gets the
    // video's angle on the main thread; none when the project goes first.
    void attachSegmentationData(std::shared_ptr<fMP4SegmentationData> store, const QString& path,
        std::function<void(std::shared_ptr<Angle>)> completion);

    // The angle editor's result: the angles become those of `entries` (their stored form), the layouts are
    // settled, the project is saved. One undo step, which puts the previous angles back the same way.
    void replaceAngles(const QVariantList& entries);

    // The angle editor open on the project, if any; it sets and clears itself.
    ProjectAngleEditor* angleEditor() const { return m_angleEditor; }
    void setAngleEditor(ProjectAngleEditor* editor) { m_angleEditor = editor; }

    // The package's "videos" folder; empty while the project has no file.
    QString videosFolder() const;
    static QString videosFolder(const QString& package);
    // After the videos changed: every angle drops its composition, the layouts are regenerated, the current
    // layout becomes its regenerated self (the first layout when there was none), so the video pane rebuilds
    // its item, and the main video's length follows.
    void settleLayouts();

private:
    // A recording's append on its way to the main thread; its recording's discard cancels it.
    struct PendingAppend {
        QString path; // clean
        std::atomic<bool> cancelled { false };
        // Main thread: where the file goes, as the recording last placed it.
        std::optional<double> start;
    };
    void appendOpenedVideo(const PendingAppend& pending, std::shared_ptr<AngleVideo> video,
        const std::optional<QString>& cameraName, int engineIndex, const std::function<void(const QString&)>& failed);
    void showError(const QString& message);
    void refreshStoredAngles();
    bool ownsVideo(const void* video) const;
    bool ownsAngle(const void* angle) const;
    static void showVideoState(ProjectDocument& document, bool hasIssue);

    ProjectDocument& m_document;
    std::shared_ptr<Angles> m_angles;
    ProjectAngleEditor* m_angleEditor = nullptr;
    int m_missingFilesCount = 0;
    bool m_cancelledLoadingDueToMissingFiles = false;
    bool m_angleVideoHasIssue = false;
    bool m_isCopyingOrMoveing = false;
    std::vector<ObserverToken> m_observers;
    // Main thread: the recordings' appends asked and not placed yet.
    std::vector<std::shared_ptr<PendingAppend>> m_pendingAppends;
    // Main thread: part stores whose recording's video is not appended yet, by its file's clean path.
    struct PendingStore {
        std::shared_ptr<fMP4SegmentationData> store;
        std::function<void(std::shared_ptr<Angle>)> completion;
    };
    std::map<QString, PendingStore> m_pendingStores;
    // Gives a pending store to `video` of `angle`, when one waits for its file.
    void attachPendingStore(const std::shared_ptr<Angle>& angle, AngleVideo& video);
    // Last member: destroyed first, so that no append outlives what it needs.
    SerialQueue m_appendAngleQueue { "com.Quorlane.appendAngle" };
};
