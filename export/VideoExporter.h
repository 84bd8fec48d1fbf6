#pragma once

#include "media/ExportSession.h"
#include "media/MediaTime.h"
#include "platform/Error.h"
#include "platform/SiblingTemporary.h"
#include "services/SerialGroupElement.h"
#include "subvideo/SubVideoHighlight.h"

#include <QColor>
#include <QImage>
#include <QSize>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class AngleLayoutPlayerItem;
class AssetReader;
class AssetWriter;
class BasicAnimation;
class Composition;
class Layer;
class PauseGate;
class PlayerItem;
class QImage;
class QTimer;
class SerialGroup;
class VideoCompositionCoreAnimationTool;
struct VideoComposition;

// Which queue a job waits in (see ExportSerialGroups).
enum class SerialGroupType { normal, standalone };

// One export of a composition (with the video composition of a player item, when it has one) into a movie file.
// `exportTo` checks the job and queues it; when its turn comes it writes the file with the export session of its
// preset, or, for custom settings, repairs, uploads and after a failed session, through its own reader and writer.
// Progress and the one end report reach `progressHandler` on the main thread: while running no error and a progress
// below 1; at the end completed (1.0), cancelled (a `Cancelled` error and the last progress) or failed (the error and
// the last progress). Then the handler is released and the job leaves its queue, so the next one starts. A job is used
// once.
//
// Main thread, except `finish` and `cancel`, which any thread may call.
class VideoExporter : public SerialGroupElement, public std::enable_shared_from_this<VideoExporter> {
public:
    using Status = ExportSession::Status;
    using ErrorPointer = std::shared_ptr<const Error>;
    using ProgressHandler = std::function<void(const ErrorPointer& error, float progress)>;
    // Installs a repeating tick in place of the stuck check's ten-minute timer; tests tick it themselves.
    using StuckCheckScheduler = std::function<void(std::function<void()> tick)>;

    static constexpr int stuckCheckIntervalMs = 600 * 1000;

    static std::shared_ptr<VideoExporter> initWithComposition(std::shared_ptr<Composition> composition);
    // A player item's composition with its video composition (the compositor's layouts).
    static std::shared_ptr<VideoExporter> initWithVideoComposition(
        std::shared_ptr<Composition> composition, std::shared_ptr<const VideoComposition> videoComposition);
    // The player item of a highlight list, as `source` built it: its composition, the layouts' video composition,
    // and the entries whose overlays and drawings are laid over the video.
    static std::shared_ptr<VideoExporter> initWithPlayerItem(
        std::shared_ptr<PlayerItem> playerItem, const AngleLayoutPlayerItem& source);
    ~VideoExporter() override;

    // Options; unset ones read the preference of the same name.
    std::optional<bool> exportWithOverlay;
    std::optional<bool> exportWithDrawings;
    std::optional<bool> exportWithAudio;
    std::optional<QString> title;
    SerialGroupType serialGroupType = SerialGroupType::normal;
    ProgressHandler progressHandler;
    double timeInterval = 0.1;

    bool effectiveExportWithOverlay() const;
    bool effectiveExportWithDrawings() const;
    bool effectiveExportWithAudio() const;

    // Validates the job, prepares the target and queues it; every result arrives through `progressHandler`.
    void exportTo(const QString& path, bool overwrite, const std::optional<QString>& preset = std::nullopt,
        const std::optional<QString>& basedOn = std::nullopt, std::optional<bool> exportAudio = std::nullopt);
    // The same checks, then at once with the pass-through preset, outside the queues (an existing target goes).
    void exportForStreaming(const QString& path);

    // Any thread: stores the progress and hands the rest to the end handling on the main thread. Other code stops a
    // job with status cancelled, a `Cancelled` error and 1.0.
    void finish(ErrorPointer error, Status status, float progress);

    // Called by the queue.
    void start() override;
    void cancel() override;
    // Main thread: `done` runs on the main thread once the job has made its end report and its export session's
    // thread has ended (at once, queued, when both are so): after it nothing of the job writes into its files. A
    // cancelled session ends on its own thread a little after the cancel's report.
    void whenStopped(std::function<void()> done);

    // A paused job stops between two pictures and keeps its place (and its turn in the queue); the stuck check
    // leaves it alone. Any thread.
    void setPaused(bool paused);
    bool isPaused() const;
    // True while the writing thread waits at the pause.
    bool isHeldByPause() const;

    // The render size of the video composition, else the composition's natural size.
    QSize renderSize() const;
    bool hasHighlights() const { return !m_highlights.empty(); }
    const SubVideoHighlight::List& highlights() const { return m_highlights; }
    const std::shared_ptr<PlayerItem>& playerItem() const { return m_playerItem; }
    // The video composition written into the file; see the .cpp. `frameDuration` none keeps a player item's own.
    std::shared_ptr<VideoComposition> makeVideoComposition(const std::optional<MediaTime>& frameDuration) const;
    // The composition without its audio: every video track (and time code) kept with its track ID.
    void removeAudio();
    // The layer tree laid over each picture of the file (overlay boxes, image items, title slides, drawings), or
    // nothing when there is nothing to show: no highlights, the pass-through preset, or neither the overlay option
    // nor an image or title-slide item nor a drawing laid in. Switches the post-processing of `videoComposition`'s
    // layout instructions on where the tree needs it. Main thread (title slides render there). See
    // VideoExporterAnimationTool.cpp and ExportDrawingLayers.
    std::shared_ptr<VideoCompositionCoreAnimationTool> createAnimationTool(VideoComposition& videoComposition) const;
    // Keeps a layer invisible from `at` of its own time on.
    static std::shared_ptr<BasicAnimation> makeHideAnimation(double at);
    // One overlay box over the picture, `offset` above the lowest box place, shown from `begin` (composition time)
    // for `hideAt` seconds; with its height. In the render size's pixels, origin at the bottom left.
    std::pair<std::shared_ptr<Layer>, double> overlayTextLayer(const QString& text, const QColor& backgroundColor,
        const QColor& textColor, double offset, double begin, double hideAt) const;
    // The overlay text size, fixed at its first use for the exporter's lifetime.
    double fontSize() const;
    // The session preset the job exports with; set when its turn comes, from the preset it was given.
    void setPreset(const QString& preset) { m_preset = preset; }

    static void setStuckCheckSchedulerForTesting(StuckCheckScheduler scheduler);

    const std::shared_ptr<Composition>& composition() const { return m_composition; }
    const QString& url() const { return m_url; }
    // Where the file is written until it is complete; empty before the job's turn.
    const QString& temporaryPath() const { return m_temporaryPath; }
    const QString& preset() const { return m_preset; }
    bool isFinished() const { return m_finished; }
    float progress() const { return m_progress.load(); }
    const std::shared_ptr<ExportSession>& exportSession() const { return m_exportSession; }
    const std::shared_ptr<AssetWriter>& assetWriter() const { return m_assetWriter; }

    // The reader and writer road (VideoExporterPipeline.cpp): the composition drawn frame by frame through the
    // video composition and encoded with the settings of `basedOn` (none: the user's custom settings). Errors,
    // progress and the end go through `finish`; `completion` runs once the written file passed its checks.
    void compressFile(
        const QString& outputPath, const std::optional<QString>& basedOn, std::function<void()> completion);
    // A picture moved onto the output grid: presentation time `time`, a key frame on each second of output.
    struct RetimedPicture {
        QImage image;
        MediaTime presentationTime;
        MediaTime duration;
        bool forceKeyFrame = false;
    };
    static std::pair<RetimedPicture, MediaTime> retimedSample(
        const QImage& image, const MediaTime& time, const MediaTime& duration, std::int64_t index);

private:
    VideoExporter() = default;
    bool hasValidRenderSize() const;
    // Checks the render size and takes the target; false when the job ended at once.
    bool prepare(const QString& path);
    // False when what lies at the target is no file a movie may replace (the job ended).
    bool canReplaceTarget();
    // The hidden file written until it is complete, made by this job alone; stale ones of killed runs go first.
    // False when it could not be made (the job ended).
    bool takeTemporaryFile();
    // Moves the complete file onto the target and ends the job, completed or failed.
    void commitFile();
    void removeTemporaryFile();
    // A writer's error as the analyst sees it: naming the target, not the temporary file.
    ErrorPointer targetError(const MediaError& error) const;
    QString withTargetName(QString text) const;
    void startOnMain();
    void startPresetPath();
    void startProgressTimer();
    void reportSessionProgress();
    void sessionDidFinish();
    void handleExportStatus(ErrorPointer error, Status status, float progress);
    void leaveSerialGroup();
    void startStuckCheck();
    void checkStuck();
    void stopTimers();
    SerialGroup& group() const;
    QString className() const { return QStringLiteral("VideoExporter"); }

    std::shared_ptr<Composition> m_composition;
    std::shared_ptr<const VideoComposition> m_videoComposition;
    std::shared_ptr<PlayerItem> m_playerItem;
    SubVideoHighlight::List m_highlights;
    QString m_url;
    QString m_temporaryPath;
    std::unique_ptr<SiblingTemporary> m_temporary;
    QString m_preset = QString::fromLatin1(ExportSession::presetPassthrough);
    std::optional<QString> m_givenPreset;
    std::optional<QString> m_basedOn;
    bool m_finished = true;
    // Whether the session's thread still runs, and who waits for the job to stop; shared with that thread's end.
    struct Stopping {
        bool finished = true;
        bool sessionRunning = false;
        std::vector<std::function<void()>> waiting;
        void settle();
    };
    std::shared_ptr<Stopping> m_stopping = std::make_shared<Stopping>();
    std::atomic<float> m_progress { 0 };
    std::optional<float> m_lastProgress;
    std::shared_ptr<ExportSession> m_exportSession;
    std::unique_ptr<QTimer> m_progressTimer;
    std::unique_ptr<QTimer> m_stuckTimer;
    struct PipelineRun;
    void startPipeline(const std::optional<QString>& basedOn);
    void appendVideoSamples(const std::shared_ptr<PipelineRun>& run);
    void appendAudioSamples(const std::shared_ptr<PipelineRun>& run);
    void fillStepFailed(const std::shared_ptr<PipelineRun>& run, bool video, const QString& reason);
    void inputDone(const std::shared_ptr<PipelineRun>& run, bool video);
    void finishWritingIfDone(const std::shared_ptr<PipelineRun>& run);
    void checkWrittenFile(const std::shared_ptr<PipelineRun>& run);
    void reportPipelineProgress(const std::shared_ptr<PipelineRun>& run, const MediaTime& time);
    std::shared_ptr<AssetReader> m_assetReader;
    std::shared_ptr<AssetWriter> m_assetWriter;
    std::shared_ptr<PipelineRun> m_pipeline;
    std::shared_ptr<PauseGate> m_pauseGate;
    // Ticks of an earlier stuck check are ignored.
    int m_stuckCheckGeneration = 0;
    mutable std::optional<double> m_fontSize;
};
