/*
 * Writes a composition to a movie file, either with an export session and a preset or with the
 * reader and writer pipeline, which also takes over when a session fails for a reason other than
 * writing. exportTo queues the job in a serial group, while exportForStreaming starts it directly.
 * Both fill a temporary file that commitFile probes and then moves to the target. Ends pass
 * through finish to handleExportStatus on the main thread, where m_finished lets the first end
 * win. Session and timer callbacks hold the exporter weakly; the Stopping state is shared so that
 * it can outlive it.
 */
#include "export/VideoExporter.h"

#include "export/AngleLayoutPlayerItem.h"
#include "export/DockProgress.h"
#include "export/ExportSerialGroups.h"
#include "export/ExportTemporaryFile.h"
#include "media/DescriptorOutput.h"
#include "export/VideoCompositionFrameTiming.h"
#include "export/VideoExportFormat.h"
#include "export/VideoExporterError.h"
#include "media/AssetReader.h"
#include "media/AssetWriter.h"
#include "media/Composition.h"
#include "media/MediaAsset.h"
#include "media/PauseGate.h"
#include "media/PlayerItem.h"
#include "media/TransformCompositionInstruction.h"
#include "media/TransformVideoCompositor.h"
#include "media/VideoComposition.h"
#include "media/VideoCompositionCoreAnimationTool.h"
#include "platform/Dispatch.h"
#include "platform/DocumentError.h"
#include "platform/Localized.h"
#include "services/Logging.h"
#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"
#include "services/SerialGroup.h"
#include "services/SoftwareMetadata.h"
#include "services/SystemInformation.h"
#include "video/AngleLayoutCompositionInstruction.h"

#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

// One scheduler for the whole process, empty unless a test sets it; startStuckCheck takes an empty
// one as the sign to use a QTimer.
VideoExporter::StuckCheckScheduler& stuckCheckScheduler()
{
    static VideoExporter::StuckCheckScheduler scheduler;
    return scheduler;
}

QString customPresetName()
{
    return VideoExportFormats::customTitle();
}

VideoExporter::ErrorPointer documentError(DocumentError code)
{
    return std::make_shared<DocumentFailure>(code);
}

// A descriptor closed with its last holder.
struct HeldDescriptor {
    explicit HeldDescriptor(int descriptor)
        : value(descriptor)
    {
    }
    ~HeldDescriptor() { ::close(value); }
    // A copy would close the same number twice, and by then the number may belong to another open
    // file.
    HeldDescriptor(const HeldDescriptor&) = delete;
    HeldDescriptor& operator=(const HeldDescriptor&) = delete;
    int value;
};

// Keeps 1.0 out of the progress reports, because the file still has to be probed and moved after
// the session has reached it. 0.5 passes unchanged, 1.0 becomes 0.999.
float reportedProgress(float progress)
{
    return progress == 1.0f ? 0.999f : progress;
}

// Log text: the number stays in front so that states without a name here can still be told apart.
QString statusText(ExportSession::Status status)
{
    const int value = int(status);
    switch (status) {
    case ExportSession::Status::Completed:
        return QStringLiteral("%1 Completed").arg(value);
    case ExportSession::Status::Cancelled:
        return QStringLiteral("%1 Cancelled").arg(value);
    case ExportSession::Status::Failed:
        return QStringLiteral("%1 Failed").arg(value);
    default:
        return QStringLiteral("%1 Unknown status").arg(value);
    }
}

// Searches the segments of all video tracks for the first whose source track can be found. Without
// one the result is a default QSize, -1 by -1, which hasValidRenderSize rejects.
QSize firstVideoSize(const Composition& composition)
{
    for (const auto& track : composition.tracks(MediaTrack::Kind::Video))
        for (const auto& segment : track->segments())
            if (segment.asset)
                if (const MediaTrack* source = segment.asset->track(segment.sourceTrackID))
                    return source->displaySize();
    return {};
}

void setAnimationTool(VideoComposition& videoComposition, std::shared_ptr<VideoCompositionCoreAnimationTool> tool)
{
    // Without a tool the composition keeps the animation tool it already has, which matters for
    // the copy of a player item's composition.
    if (!tool)
        return;
    videoComposition.animationTool = [tool](QImage& picture, const MediaTime& time) { tool->render(picture, time); };
}

} // namespace

std::shared_ptr<VideoExporter> VideoExporter::initWithComposition(std::shared_ptr<Composition> composition)
{
    // The exporter belongs to a shared_ptr from the start, because finish calls shared_from_this
    // and the callbacks use weak_from_this, and neither works on an object without such an owner.
    std::shared_ptr<VideoExporter> exporter(new VideoExporter);
    exporter->m_composition = std::move(composition);
    exporter->m_pauseGate = std::make_shared<PauseGate>();
    return exporter;
}

std::shared_ptr<VideoExporter> VideoExporter::initWithVideoComposition(
    std::shared_ptr<Composition> composition, std::shared_ptr<const VideoComposition> videoComposition)
{
    auto exporter = initWithComposition(std::move(composition));
    exporter->m_videoComposition = std::move(videoComposition);
    return exporter;
}

std::shared_ptr<VideoExporter> VideoExporter::initWithPlayerItem(
    std::shared_ptr<PlayerItem> playerItem, const AngleLayoutPlayerItem& source)
{
    auto exporter = initWithComposition(source.composition);
    // Has to come before the move below, which leaves playerItem null. Without a player item,
    // makeVideoComposition builds a video composition of its own.
    if (playerItem)
        exporter->m_videoComposition = playerItem->videoComposition();
    exporter->m_playerItem = std::move(playerItem);
    exporter->m_highlights = SubVideoHighlight::wrap(source.highlights);
    return exporter;
}

VideoExporter::~VideoExporter()
{
    // A job released elsewhere than on the main thread hands its timers back there.
    if (m_progressTimer)
        m_progressTimer.release()->deleteLater();
    if (m_stuckTimer)
        m_stuckTimer.release()->deleteLater();
}

// A value set on the job wins, also when it is false; the preference counts only while the job has
// none.
bool VideoExporter::effectiveExportWithOverlay() const
{
    return exportWithOverlay.value_or(Preferences::getBool(PreferenceIdentifier::Export::exportWithOverlay, false));
}

bool VideoExporter::effectiveExportWithDrawings() const
{
    return exportWithDrawings.value_or(Preferences::getBool(PreferenceIdentifier::Export::exportWithDrawings, false));
}

// startOnMain and startPresetPath ask for this when the job starts, so without a value of its own
// a queued job follows the preference as it is then, not as it was when the job was added.
bool VideoExporter::effectiveExportWithAudio() const
{
    return exportWithAudio.value_or(Preferences::getBool(PreferenceIdentifier::Export::exportWithAudio, false));
}

QSize VideoExporter::renderSize() const
{
    // The video composition's size comes first, then the composition's natural size, and only when
    // that is empty the size of the first video found.
    if (m_videoComposition)
        return m_videoComposition->renderSize;
    if (!m_composition)
        return {};
    const QSize natural = m_composition->naturalSize();
    return natural.isEmpty() ? firstVideoSize(*m_composition) : natural;
}

bool VideoExporter::hasValidRenderSize() const
{
    const QSize size = renderSize();
    return size.width() > 0 && size.height() > 0;
}

bool VideoExporter::prepare(const QString& path)
{
    // A refused job still ends through the end handling, so its handler hears of it.
    m_finished = false;
    // The two flags go back together: m_finished gates the end handling and this one gates settle.
    // A leftover true would release the waiters while the new run is still working.
    m_stopping->finished = false;
    if (!hasValidRenderSize()) {
        finish(documentError(DocumentError::VideoFileNotValid), Status::Failed, 0);
        return false;
    }
    m_url = path;
    return true;
}

bool VideoExporter::canReplaceTarget()
{
    const QFileInfo target(m_url);
    // Only a missing target or a regular file may be replaced. A folder of that name is refused
    // even when overwriting was asked for.
    if (!target.exists() || target.isFile())
        return true;
    finish(documentError(DocumentError::UnableToSaveBecauseFileExists), Status::Failed, 0);
    return false;
}

bool VideoExporter::takeTemporaryFile()
{
    ExportTemporaryFile::removeStale(QFileInfo(m_url).absolutePath());
    QString reason;
    m_temporary = ExportTemporaryFile::create(m_url, &reason);
    if (!m_temporary) {
        finish(std::make_shared<MediaError>(MediaErrorCode::WritingFailed, m_url, reason), Status::Failed, 0);
        return false;
    }
    // Kept as a string for the session, the pipeline and withTargetName, which swaps this name for
    // the chosen one in messages.
    m_temporaryPath = m_temporary->path();
    return true;
}

void VideoExporter::commitFile()
{
    // The job may have been cancelled between the last written frame and this call, and its
    // temporary file is discarded then.
    if (m_finished)
        return;
    // Only a file that opens as a movie takes the target's name. What is probed is the file this export wrote, read
    // through a copy of its descriptor, off the main thread: never its name, which another may have given to a link,
    // a FIFO or a device meanwhile.
    const int probed = ::fcntl(m_temporary->descriptor(), F_DUPFD_CLOEXEC, 0);
    if (probed < 0) {
        finish(std::make_shared<MediaError>(
                   MediaErrorCode::WritingFailed, m_url, QString::fromLocal8Bit(std::strerror(errno))),
            Status::Failed, 0);
        return;
    }
    // The path below names the descriptor by number, so the number has to stay open until loading
    // is done. The callback holds it for that long, even if the exporter is gone.
    const auto held = std::make_shared<const HeldDescriptor>(probed);
    std::weak_ptr<VideoExporter> weak = weak_from_this();
    MediaAsset::loadAsync(QStringLiteral("/proc/self/fd/%1").arg(probed), [weak, held](MediaAsset::Result written) {
        auto self = weak.lock();
        // Loading takes time, so a cancel can arrive meanwhile; moving the file now would put a
        // cancelled export in the target's place.
        if (!self || self->m_finished)
            return;
        if (!written) {
            self->finish(documentError(DocumentError::VideoFileNotValid), Status::Failed, 0);
            return;
        }
        if (auto reason = ExportTemporaryFile::commit(*self->m_temporary, self->m_url)) {
            self->finish(
                std::make_shared<MediaError>(MediaErrorCode::WritingFailed, self->m_url, *reason), Status::Failed, 0);
            return;
        }
        self->finish(nullptr, Status::Completed, 1.0f);
    });
}

// Only the text changes; the code stays, so a handler can still tell the kinds of error apart.
VideoExporter::ErrorPointer VideoExporter::targetError(const MediaError& error) const
{
    return std::make_shared<CodedError<MediaErrorCode>>(error.code(), withTargetName(error.localizedDescription()));
}

QString VideoExporter::withTargetName(QString text) const
{
    // The analyst knows the file by the name chosen, not by the one it is written under.
    if (!m_temporaryPath.isEmpty())
        text.replace(QFileInfo(m_temporaryPath).fileName(), QFileInfo(m_url).fileName());
    return text;
}

// Does nothing for a job that was refused before takeTemporaryFile, as there is no temporary file
// yet.
void VideoExporter::removeTemporaryFile()
{
    if (m_temporary)
        ExportTemporaryFile::discard(*m_temporary);
}

void VideoExporter::exportTo(const QString& path, bool overwrite, const std::optional<QString>& preset,
    const std::optional<QString>& basedOn, std::optional<bool> exportAudio)
{
    logInternalParts(
        { className(), preset, basedOn }, QStringLiteral("export(to:overwrite:preset:basedOn:exportAudio:)"));
    if (!prepare(path))
        return;
    m_givenPreset = preset;
    m_basedOn = basedOn;
    // Tests whether a value was given, not what it is: a given false also replaces the job's
    // setting, and an absent one leaves it alone.
    if (exportAudio)
        exportWithAudio = exportAudio;
    if (QFileInfo::exists(path) && !overwrite) {
        finish(documentError(DocumentError::UnableToSaveBecauseFileExists), Status::Failed, 0);
        return;
    }
    // An existing file stays until the new one replaces it: a failed export leaves it as it was.
    if (!canReplaceTarget())
        return;
    // The job starts when its group gets to it. Until then no temporary file exists, since
    // startOnMain takes it.
    group().add(shared_from_this());
}

// Goes past the serial group and has no overwrite question: an existing regular file is replaced
// once the new one is complete. The fixed pass-through preset keeps the stored export quality out
// of it.
void VideoExporter::exportForStreaming(const QString& path)
{
    if (!prepare(path))
        return;
    m_givenPreset = QString::fromLatin1(ExportSession::presetPassthrough);
    if (!canReplaceTarget())
        return;
    start();
}

SerialGroup& VideoExporter::group() const
{
    return serialGroupType == SerialGroupType::standalone ? standaloneExportSerialGroup() : exportSerialGroup();
}

void VideoExporter::start()
{
    // The queue starts jobs on its own thread; the composition and the timers live on the main thread.
    std::weak_ptr<VideoExporter> weak = weak_from_this();
    runOnMain([weak] {
        if (auto self = weak.lock())
            self->startOnMain();
    });
}

void VideoExporter::startOnMain()
{
    // A job cancelled while it waited in its queue has already ended and must not open a temporary
    // file now.
    if (m_url.isEmpty() || m_finished)
        return;
    if (!takeTemporaryFile())
        return;
    const QString presetName = m_givenPreset.value_or(
        Preferences::getString(PreferenceIdentifier::Export::exportQuality, QStringLiteral("HD 720")));
    logInternal(className(), QStringLiteral("Start export with ") + presetName);
    if (presetName == QLatin1String("FixAngleVideo") || presetName == customPresetName()) {
        m_preset = QString::fromLatin1(ExportSession::presetHighestQuality);
        // Only the custom settings follow the audio choice here; "FixAngleVideo" keeps its sound.
        // The preset path makes the same choice in startPresetPath.
        if (presetName == customPresetName() && !effectiveExportWithAudio())
            removeAudio();
        startPipeline(presetName == QLatin1String("FixAngleVideo") ? std::optional<QString>(presetName) : m_basedOn);
        return;
    }
    // A given preset may name a session preset or, like the setting, a format.
    if (m_givenPreset && ExportSession::isKnownPreset(*m_givenPreset)) {
        // A session preset is used as it stands. Other names go through the format table, where
        // "HD 720" gives the 1280x720 preset and an unknown name gives pass-through.
        m_preset = *m_givenPreset;
    } else {
        m_preset = VideoExportFormats::exported(presetName)->setting;
    }
    startPresetPath();
}

void VideoExporter::startPresetPath()
{
    // Must come before the session is created, because the session is made from m_composition and
    // removeAudio puts a new composition there.
    if (!effectiveExportWithAudio())
        removeAudio();
    m_exportSession = m_composition ? ExportSession::create(*m_composition, m_preset) : nullptr;
    if (!m_exportSession) {
        finish(documentError(DocumentError::CanNotCreateFile), Status::Failed, 0);
        return;
    }
    m_exportSession->setVideoComposition(makeVideoComposition(std::nullopt));
    m_exportSession->setPauseGate(m_pauseGate);
    m_exportSession->setOutputPath(m_temporaryPath);
    // commitFile needs the descriptor of m_temporary after the session is done, so the session
    // gets a duplicate and not that descriptor itself.
    m_exportSession->setOutputDescriptor(DescriptorOutput::duplicate(m_temporary->descriptor()));
    // The chosen name decides the container, not the temporary one: "Game.MP4" gives MPEG-4, while
    // "Game.mov" and other endings give a QuickTime movie.
    m_exportSession->setOutputFileType(QFileInfo(m_url).suffix().compare(QLatin1String("mp4"), Qt::CaseInsensitive) == 0
            ? ExportSession::FileType::Mpeg4
            : ExportSession::FileType::QuickTimeMovie);
    m_exportSession->setAudioMix({});
    m_exportSession->setShouldOptimizeForNetworkUse(true);
    if (progressHandler)
        startProgressTimer();
    if (!title)
        title = QFileInfo(m_url).completeBaseName();
    m_exportSession->setMetadata(softwareMetadataItems(title));
    startStuckCheck();
    std::weak_ptr<VideoExporter> weak = weak_from_this();
    // Set before the session starts, since its completion may come at once. Set afterwards, the
    // flag could stay true and whenStopped would never report.
    m_stopping->sessionRunning = true;
    m_exportSession->exportAsynchronously([weak, stopping = m_stopping] {
        if (auto self = weak.lock())
            self->sessionDidFinish();
        // After the end report that sessionDidFinish queues.
        runOnMain([stopping] {
            stopping->sessionRunning = false;
            stopping->settle();
        });
    });
}

void VideoExporter::startProgressTimer()
{
    m_progressTimer = std::make_unique<QTimer>();
    m_progressTimer->setInterval(int(std::lround(timeInterval * 1000)));
    // The exporter owns the timer, so a strong pointer in the timer's callback would keep both
    // alive for good.
    std::weak_ptr<VideoExporter> weak = weak_from_this();
    QObject::connect(m_progressTimer.get(), &QTimer::timeout, [weak] {
        if (auto self = weak.lock())
            self->reportSessionProgress();
    });
    m_progressTimer->start();
}

void VideoExporter::reportSessionProgress()
{
    if (m_givenPreset == customPresetName() || !m_exportSession || m_finished)
        return;
    // The end, and the file's move into place, are the session's completion's to report.
    if (m_exportSession->status() != Status::Exporting && m_exportSession->status() != Status::Waiting)
        return;
    ErrorPointer error;
    if (auto sessionError = m_exportSession->error())
        error = targetError(*sessionError);
    const float progress = m_exportSession->progress();
    // checkStuck compares this raw value; the handler gets the capped one.
    m_progress = progress;
    if (progressHandler)
        progressHandler(error, reportedProgress(progress));
}

void VideoExporter::sessionDidFinish()
{
    const Status status = m_exportSession->status();
    ErrorPointer error;
    if (auto sessionError = m_exportSession->error()) {
        error = targetError(*sessionError);
        logInternal(className(), sessionError->localizedDescription());
    }
    // Tells a target that cannot be written from a session that could not do its work; only the
    // latter is worth a second try.
    const bool writeFailed = status == Status::Failed && m_exportSession->error()
        && m_exportSession->error()->code() == MediaErrorCode::WritingFailed;
    if (status == Status::Failed && !writeFailed) {
        // A failed session gets a second try through the reader and writer, with its preset's fixed settings;
        // the job stays the active one of its group meanwhile.
        std::weak_ptr<VideoExporter> weak = weak_from_this();
        runOnMain([weak] {
            auto self = weak.lock();
            if (!self || self->m_finished)
                return;
            if (self->m_progressTimer) {
                self->m_progressTimer->stop();
                self->m_progressTimer.reset();
            }
            // Exporting is not an end, so this merely sets the reported progress back to 0 before
            // the second try begins.
            self->finish(nullptr, Status::Exporting, 0);
            self->startPipeline(self->m_preset);
        });
        return;
    }
    if (status == Status::Completed) {
        std::weak_ptr<VideoExporter> weak = weak_from_this();
        runOnMain([weak] {
            if (auto self = weak.lock())
                self->commitFile();
        });
        return;
    }
    // A file that cannot be written (full disk, read-only folder) will not be written by a second try either.
    finish(error, status, m_exportSession->progress());
}

void VideoExporter::startPipeline(const std::optional<QString>& basedOn)
{
    std::weak_ptr<VideoExporter> weak = weak_from_this();
    // The pipeline fills the same temporary file as a session would, so commitFile can probe and
    // move it in the same way.
    compressFile(m_temporaryPath, basedOn, [weak] {
        runOnMain([weak] {
            if (auto self = weak.lock())
                self->commitFile();
        });
    });
}

void VideoExporter::cancel()
{
    if (m_exportSession)
        m_exportSession->cancelExport();
    if (m_assetWriter)
        m_assetWriter->cancelWriting();
    if (m_assetReader)
        m_assetReader->cancelReading();
    // Ends the job at once, without waiting for the session to stop writing. Whoever needs that
    // moment uses whenStopped; an end the session reports later finds m_finished set and is
    // dropped.
    finish(documentError(DocumentError::Cancelled), Status::Cancelled, 1.0f);
}

void VideoExporter::whenStopped(std::function<void()> done)
{
    if (!done)
        return;
    m_stopping->waiting.push_back(std::move(done));
    // Queued also when stopped already, so that the caller's own state is settled first.
    runOnMain([stopping = m_stopping] { stopping->settle(); });
}

void VideoExporter::Stopping::settle()
{
    // Both conditions are needed. When a running session is cancelled, finished becomes true first
    // and this returns; the session's completion then clears sessionRunning and calls settle
    // again, which runs the waiters.
    if (!finished || sessionRunning)
        return;
    // The list is emptied before the callbacks run, so one that registers again or causes another
    // settle cannot be run twice.
    for (auto& done : std::exchange(waiting, {}))
        done();
}

void VideoExporter::finish(ErrorPointer error, Status status, float progress)
{
    m_progress = progress;
    // A strong pointer on purpose: the end has to be handled even if the caller lets go of the
    // exporter right after this call.
    auto self = shared_from_this();
    runOnMain(
        [self, error = std::move(error), status, progress] { self->handleExportStatus(error, status, progress); });
}

void VideoExporter::handleExportStatus(ErrorPointer error, Status status, float progress)
{
    if (m_finished)
        return;
    const bool ends = status == Status::Completed || status == Status::Failed || status == Status::Cancelled;
    // A status that is no end still ends the job when it comes with an error.
    if (!ends && !error) {
        if (progressHandler)
            progressHandler(nullptr, reportedProgress(progress));
        return;
    }
    logInternal(className(), error ? error->localizedDescription() : statusText(status));
    // Set before the handler runs, so a cancel from inside the handler cannot end the job a second
    // time.
    m_finished = true;
    m_stopping->finished = true;
    if (status != Status::Completed)
        removeTemporaryFile();
    leaveSerialGroup();
    if (m_progressTimer) {
        m_progressTimer->stop();
        m_progressTimer.reset();
    }
    // Taken out of the member first: the handler hears of the end once, and one it sets for a next
    // run is not wiped afterwards.
    auto handler = std::move(progressHandler);
    progressHandler = nullptr;
    if (handler) {
        if (status == Status::Completed)
            handler(error, 1.0f);
        else if (status == Status::Cancelled)
            handler(documentError(DocumentError::Cancelled), progress);
        else
            handler(error, progress);
    }
    // Stopping the QTimer does not reach a tick that a test scheduler still holds; the new number
    // makes such a tick do nothing.
    ++m_stuckCheckGeneration;
    if (m_stuckTimer) {
        m_stuckTimer->stop();
        m_stuckTimer.reset();
    }
    m_stopping->settle();
}

void VideoExporter::leaveSerialGroup()
{
    SerialGroup& queue = group();
    // Only the active job clears the Dock progress. A job cancelled while still waiting would
    // otherwise wipe the display of the one that is running.
    if (queue.activeElement().get() == this) {
        DockProgress::exportProgress = 0;
        const double last = DockProgress::lastExportProgress;
        if (last == 0 || std::abs(last) > 0.01) {
            DockProgress::lastExportProgress = 0;
            DockProgress::redraw();
        }
    }
    queue.finish(this);
}

void VideoExporter::startStuckCheck()
{
    m_lastProgress.reset();
    m_progress = 0;
    // Each check gets its own number, which its ticks carry along, so ticks of an earlier check no
    // longer reach checkStuck.
    const int generation = ++m_stuckCheckGeneration;
    std::weak_ptr<VideoExporter> weak = weak_from_this();
    auto tick = [weak, generation] {
        auto self = weak.lock();
        if (self && self->m_stuckCheckGeneration == generation)
            self->checkStuck();
    };
    if (m_stuckTimer) {
        m_stuckTimer->stop();
        m_stuckTimer.reset();
    }
    if (const auto& scheduler = stuckCheckScheduler()) {
        scheduler(tick);
        return;
    }
    m_stuckTimer = std::make_unique<QTimer>();
    m_stuckTimer->setInterval(stuckCheckIntervalMs);
    QObject::connect(m_stuckTimer.get(), &QTimer::timeout, tick);
    m_stuckTimer->start();
}

void VideoExporter::setPaused(bool paused)
{
    m_pauseGate->setPaused(paused);
}

bool VideoExporter::isPaused() const
{
    return m_pauseGate->isPaused();
}

bool VideoExporter::isHeldByPause() const
{
    return m_pauseGate->holdsWorker();
}

void VideoExporter::checkStuck()
{
    if (isPaused()) {
        // A pause is no standstill: the check starts over once the job goes on.
        m_lastProgress.reset();
        return;
    }
    const float progress = m_progress;
    // The first tick only records a value; it takes a second one with the same value to call the
    // job stuck. Ticks at 0.2, 0.4 and 0.4 end it on the third.
    if (!m_lastProgress) {
        m_lastProgress = progress;
        return;
    }
    if (*m_lastProgress != progress) {
        m_lastProgress = progress;
        return;
    }
    ++m_stuckCheckGeneration;
    if (m_stuckTimer) {
        m_stuckTimer->stop();
        m_stuckTimer.reset();
    }
    // A stuck session would go on writing beside the next job: it stops before the job leaves its queue.
    if (m_exportSession)
        m_exportSession->cancelExport();
    if (m_assetWriter)
        m_assetWriter->cancelWriting();
    finish(std::make_shared<VideoExporterFailure>(VideoExporterError::ExporterStuck), Status::Failed, 0);
}

void VideoExporter::setStuckCheckSchedulerForTesting(StuckCheckScheduler scheduler)
{
    stuckCheckScheduler() = std::move(scheduler);
}

std::shared_ptr<VideoComposition> VideoExporter::makeVideoComposition(
    const std::optional<MediaTime>& frameDuration) const
{
    if (m_videoComposition) {
        // The player item's layouts, drawn for the file: the rendering skips nothing it skips on screen.
        auto copy = std::make_shared<VideoComposition>(*m_videoComposition);
        // A file gets the whole render size, whatever size the player showed it at.
        copy->renderScale = 1.0;
        // Copying the composition copies only the pointers to its instructions. Each layout is
        // therefore copied before it is marked, or the player on screen would draw with the export
        // flag too.
        for (auto& instruction : copy->instructions) {
            if (const auto* layout = dynamic_cast<const AngleLayoutCompositionInstruction*>(instruction.get())) {
                auto marked = std::make_shared<AngleLayoutCompositionInstruction>(*layout);
                marked->renderForExport = true;
                instruction = marked;
            }
        }
        setAnimationTool(*copy, createAnimationTool(*copy));
        // Without a given duration the copy keeps the frame timing of the player item's
        // composition.
        if (frameDuration)
            applyFrameTiming(m_composition.get(), *frameDuration, false, *copy);
        return copy;
    }
    auto result = std::make_shared<VideoComposition>();
    if (!m_composition)
        return result;
    result->renderSize = renderSize();
    const auto videoTracks = m_composition->tracks(MediaTrack::Kind::Video);
    // Without a video track there is nothing to place, so the result has a size and timing but no
    // instruction and no compositor.
    if (!videoTracks.empty()) {
        const auto& track = videoTracks.front();
        result->instructions = { TransformCompositionInstruction::scalingSegments(
            TimeRange(MediaTime::zero(), m_composition->duration()), track->trackID(), track->segments(),
            result->renderSize) };
        result->makeCompositor = [] { return std::make_shared<TransformVideoCompositor>(); };
    }
    setAnimationTool(*result, createAnimationTool(*result));
    // With no duration given, the first video track's rate decides and the invalid time passed
    // here is not looked at.
    applyFrameTiming(m_composition.get(), frameDuration.value_or(MediaTime::invalid()), !frameDuration, *result);
    return result;
}

void VideoExporter::removeAudio()
{
    if (!m_composition)
        return;
    const auto videoTracks = m_composition->tracks(MediaTrack::Kind::Video);
    // A composition without video is left as it is, sound included.
    if (videoTracks.empty())
        return;
    // Builds a new composition and swaps it in at the end, so the one handed in, which others may
    // share, stays unchanged and a copy that breaks off halfway is dropped.
    auto silent = std::make_shared<Composition>();
    for (const auto& track : m_composition->tracks()) {
        // The time-code track stays as well, because applyFrameTiming looks for one to drive the
        // frames.
        if (track->kind() != MediaTrack::Kind::Video && track->kind() != MediaTrack::Kind::Timecode)
            continue;
        auto copy = silent->addTrack(track->kind(), track->trackID());
        // Track IDs must survive the copy: the instructions of an existing video composition may
        // refer to tracks by ID and would miss their pictures under new ones.
        if (!copy || copy->trackID() != track->trackID())
            return;
        const TimeRange whole(MediaTime::zero(), track->duration());
        // An empty track keeps its place and ID but has nothing to insert.
        if (whole.duration() > MediaTime::zero())
            if (copy->insertTimeRange(*track, whole, MediaTime::zero()))
                return;
    }
    // renderSize reads this first; without it the export could fall back to the size of the first
    // clip.
    silent->setNaturalSize(m_composition->naturalSize());
    m_composition = silent;
}
