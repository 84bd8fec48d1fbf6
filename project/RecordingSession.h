#pragma once

#include "capture/CameraEngineError.h"
#include "capture/CaptureHandOver.h"
#include "media/MediaTime.h"

#include <QObject>
#include <QString>
#include <QUuid>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class Angle;
class CameraEngine;
class ProjectDocument;
class QTimer;
class RecordingSessionAdapter;
class fMP4SegmentationData;
struct CaptureVideoSample;

// One change of a recording session, as its views see it. `engine` is the camera's index; `frame` (for `frame`)
// is its newest picture, valid while the signal runs; `meter` and `level` (for `audioLevel`) are the level meter's
// index over every camera's channels and its value; `cleanup` (for `captureEnded`) says that the project closes.
struct RecordingSessionChange {
    enum class Kind {
        engines, // the cameras were handed over: their previews are built anew
        captureShown, // capture mode with cameras: their angles exist
        sourcesWanted, // capture mode without cameras: the user is to choose some
        captureMode, // capture mode turned on or off
        captureEnded, // the engines have stopped and capture mode is left
        recordingStarted,
        recordingStopped,
        duration, // the recording clock moved
        frame,
        audioLevel,
        camera, // a camera's state, rate or offset changed
        droppedFrames,
    };
    Kind kind = Kind::engines;
    int engine = -1;
    const CaptureVideoSample* frame = nullptr;
    int meter = -1;
    float level = 0;
    bool cleanup = false;
};

// The recording of a project: its camera engines, one angle each, from the capture setup's hand-over until capture
// ends. It names each round's files, starts and stops every angle's recording, keeps the recording clock that
// drives the project time, the cameras' offsets, and the live output (the engines' live feeds, the remote server
// and the web hook the capture asks for); what the engines record goes into the project's angles and live streams.
// It needs no window: the video pane observes it through `changed` and sends the user's commands. Main thread.
class RecordingSession : public QObject {
    Q_OBJECT
public:
    explicit RecordingSession(ProjectDocument& document);
    ~RecordingSession() override;

    // --- the cameras
    const std::vector<std::shared_ptr<CameraEngine>>& engines() const { return m_engines; }
    // -1 for an engine not of this session.
    int engineIndex(const CameraEngine& engine) const;
    // Takes the engines over (stopping those before), starts or stops the remote server and the web hook as the
    // hand-over asks, and enters capture mode on a later turn of the main loop; `completion` runs then.
    void takeOver(CaptureHandOver handOver, std::function<void(bool)> completion = {});

    // --- capture mode
    bool captureMode() const { return m_captureMode; }
    // Switches the project with it; capture clears the window's video state.
    void setCaptureMode(bool on);
    // Enters capture mode: with cameras, each gets its angle; without, the views are asked to let the user choose.
    void startCapture();
    // Stops the recording and the engines, then leaves capture mode; `cleanup` skips rebuilding the angles (the
    // project is closing).
    void stopCapture(bool cleanup);
    // The preview layout shown: the project's layout of the same identity becomes its current one at once, so that
    // a project closed while it captures opens in it again, and leaving capture goes on in it.
    void setShownLayout(std::optional<QUuid> layout);

    // --- recording rounds
    // Every camera records into a file of its own in the videos folder; the round has started when the first does.
    void startRecording();
    // A second stop while the cameras finish their files stops nothing more.
    void stopRecording();
    // Stops the round and calls `stopped` once every file is finished and its length stored, or after
    // `stopTimeoutMs` when a camera does not finish; at once when nothing records.
    void stopRecording(std::function<void()> stopped);
    // How long a close or quit waits for the recordings to finish before it goes on anyway.
    static constexpr int stopTimeoutMs = 30000;
    bool isRecordingClockRunning() const;
    // The recorded length of the running round.
    MediaTime recordedDuration() const { return m_recordedDuration; }
    // The running round's pictures dropped and refused by the busy encoder, over every camera, as the recording
    // logs count them ("Pictures dropped", "Pictures refused by the busy encoder").
    std::int32_t droppedFrames() const;
    std::int32_t refusedPictures() const;

    // --- capture offsets: a camera's delay, stored for its device and trimmed off its running recording
    double storedOffset(int index) const;
    void storeOffset(double seconds, int index);

    // --- live output
    // Whether the hand-over asked for live output, and whether the live stream is produced now.
    bool shouldStartSegmentWriter() const { return m_shouldStartSegmentWriter; }
    bool hasLiveStream() const { return m_hasLiveStream; }
    bool startsRemoteServer() const { return m_startRemoteServer; }
    bool startsWebHook() const { return m_startWebHook; }
    // The remote server started or stopped during a recording: every engine's live feed follows, when the capture
    // asked for live output.
    void startLiveSegmentWriters();
    void stopLiveSegmentWriters();

    // --- what the engines report, on the main thread (RecordingSessionAdapter)
    void engineDidUpdateCaptureDuration(CameraEngine& engine, MediaTime duration);
    void engineDidOutputVideo(CameraEngine& engine, const CaptureVideoSample& sample);
    void engineAudioLevel(CameraEngine& engine, int channel, float level);
    void engineDidFail(
        CameraEngine& engine, CameraEngineError error, const std::optional<QString>& underlying, bool isError);
    void engineDroppedFrames(CameraEngine& engine);
    void engineDidStartRecording(CameraEngine& engine, const std::optional<QString>& path);
    void engineDidDiscardRecording(CameraEngine& engine, const QString& path);
    void engineDidChangeFrameRate(CameraEngine& engine);
    void engineDidCreateSegmentationData(
        CameraEngine& engine, const std::shared_ptr<fMP4SegmentationData>& store, const QString& path);
    void engineFileTimeOffset(CameraEngine& engine, std::optional<double> seconds);

signals:
    void changed(const RecordingSessionChange& change);

private:
    // Stops the engines and leaves capture mode, whatever they still record.
    void endCapture(bool cleanup);
    void announce(RecordingSessionChange::Kind kind, int engine = -1);
    void enterCapture();
    void captureStopped(bool cleanup, std::optional<QUuid> shownLayout);
    // The project's name as the remote server and the web hook announce it.
    QString serverName() const;
    void updateRemoteServer();
    void updateWebHook();
    void recordingDidStart();
    void recordingClockTick();
    void captureDidFinish(int engineIndex);
    // The recording's file could not be added to its angle.
    void recordingNotAdded(int engineIndex, const QString& path, const QString& message);
    void showUnloadedTime();
    // Where the round's file of `engine`, whose time 0 lies at `clockStart` on the media clock, goes on the time
    // line: the round's start plus how long after the round's earliest file it began.
    double roundPosition(double clockStart) const;
    // At the round's end: every file where its first picture belongs, and the cameras that sent no picture told.
    void placeRoundFiles();
    void tellCamerasWithoutPictures();
    void stopEngines();
    // A capture error in the project window, once for its kind in a recording round.
    void showError(CameraEngineError error, const QString& text);

    ProjectDocument& m_document;
    std::shared_ptr<RecordingSessionAdapter> m_adapter;
    std::vector<std::shared_ptr<CameraEngine>> m_engines;
    bool m_captureMode = false;
    std::optional<QUuid> m_shownLayout;
    std::unique_ptr<QTimer> m_recordingClock;
    MediaTime m_recordedDuration = MediaTime::zero();
    // Engines of the current stop still finishing their files: the round has stopped when the last is done.
    int m_enginesStopping = 0;
    // Recordings whose file was gone when their append came during the stop: told at their engine's finish, unless
    // their discard came first.
    struct UnaddedRecording {
        int engine = -1;
        QString path;
        QString message;
    };
    std::vector<UnaddedRecording> m_unaddedRecordings;
    std::vector<CameraEngineError> m_shownErrors; // the kinds of capture error told in this round
    // The round's files as their writers started, by engine, and where the round starts on the time line. A
    // camera away at the round's start begins its file later: it lies that much later, on the clock.
    struct RoundFile {
        int engine = -1;
        QString path;
    };
    std::vector<RoundFile> m_roundFiles;
    double m_roundStart = 0;
    bool m_roundRunning = false;
    // Engines whose recording failed this round: they told their own error.
    std::vector<int> m_roundFailures;
    std::weak_ptr<Angle> m_currentFakeAngle;
    std::vector<std::optional<double>> m_unloadedTime;
    bool m_shouldStartSegmentWriter = false;
    bool m_hasLiveStream = false;
    bool m_startRemoteServer = false;
    bool m_startWebHook = false;
    bool m_holdsSleep = false;
};
