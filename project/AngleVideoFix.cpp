/*
 * Repairs an angle's video by exporting it to a new file beside the old one, checking the result
 * and then swapping the files. start builds a composition and enters the exporter and a FixRun in
 * two tables keyed by the video's address; progress reports drive the run on to verify and then
 * replace. A report counts only while its run is still the one in the table, which is how a
 * restarted repair shuts out the earlier one. The row reads its state from the video's
 * tryingToFix, fixProgress and fixError, and the changed callback tells it when to look again.
 */
#include "project/AngleVideoFix.h"

#include "export/VideoExporter.h"
#include "media/AssetInspection.h"
#include "media/Composition.h"
#include "media/ExportSession.h"
#include "media/MediaAsset.h"
#include "media/RecordingContainer.h"
#include "platform/AlertStyle.h"
#include "platform/Dispatch.h"
#include "platform/Error.h"
#include "platform/Localized.h"
#include "project/ProjectAngles.h"
#include "project/ProjectDocument.h"
#include "services/Functions.h"
#include "services/Logging.h"
#include "services/TrashFiles.h"
#include "video/AngleVideo.h"
#include "video/AssetChecks.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QPointer>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace {

const QString fixCategory = QStringLiteral("AngleVideoFix");

// The export job of each running repair, so that the row, fix-all and a second start find it.
QHash<const AngleVideo*, std::shared_ptr<VideoExporter>>& fixExporters()
{
    // This table keeps the exporter after start has returned. The keys are bare addresses that
    // keep no video alive, so an entry must be removed when its job ends.
    static QHash<const AngleVideo*, std::shared_ptr<VideoExporter>> exporters;
    return exporters;
}

AngleVideoFix::FileOperations& fixFileOperations()
{
    // One shared set for all repairs, filled with the defaults on first use. It is returned by
    // reference so that setFileOperations can assign a new one.
    static AngleVideoFix::FileOperations operations = AngleVideoFix::defaultFileOperations();
    return operations;
}

bool fixHasIssue(const std::vector<AssetError>& issues, AssetError issue)
{
    return std::find(issues.begin(), issues.end(), issue) != issues.end();
}

// One description per line, as the confirm dialog in replace shows them.
QString fixIssueList(const std::vector<AssetError>& issues)
{
    QStringList texts;
    for (AssetError issue : issues)
        texts << localizedDescription(issue);
    return texts.join(QLatin1Char('\n'));
}

void fixShowPermissionAlert()
{
    Functions::runModalAlert(localized("We are unable to edit the project file. Please make sure you have "
                                       "permissions on the drive and to the project file.",
                                 "error implementing video fix"),
        { localized("Ok", "default ok button") }, AlertStyle::critical);
}

// The first video track and every audio track of the file, whole, from time zero. Every audio track is kept: the
// original goes to the Trash, so a sound left out would be lost.
std::shared_ptr<Composition> fixComposition(const MediaAsset& asset, const std::shared_ptr<const MediaAsset>& shared,
    std::optional<QString>& error)
{
    // Null comes back only when there is no video track to copy or none could be created. A failed
    // insert sets the error but still returns the composition, so callers must look at both.
    auto composition = std::make_shared<Composition>();
    const MediaTrack* video = asset.preferredTrack(MediaTrack::Kind::Video);
    auto videoTrack = composition->addTrack(MediaTrack::Kind::Video);
    if (!video || !videoTrack) {
        error = localized("Can't create new video track", "error create new video on fix issues");
        return nullptr;
    }
    const auto wholeOf = [&asset](const MediaTrack& track) {
        // Only the length of the track's range is used: a range lasting 10 s gives 0 to 10 s,
        // wherever it starts. An invalid range falls back to the length of the whole asset.
        return track.timeRange.isValid() ? TimeRange(MediaTime::zero(), track.timeRange.duration())
                                         : TimeRange(MediaTime::zero(), asset.duration());
    };
    // insertTimeRange returns something on failure and nothing on success, so a true condition
    // here is the error case.
    if (videoTrack->insertTimeRange(wholeOf(*video), shared, video->trackID, MediaTime::zero()))
        error = localized("Can't insert new video track", "error insert new video on fix issues");
    for (const MediaTrack& audio : asset.tracks(MediaTrack::Kind::Audio)) {
        auto audioTrack = composition->addTrack(MediaTrack::Kind::Audio);
        if (!audioTrack || audioTrack->insertTimeRange(wholeOf(audio), shared, audio.trackID, MediaTime::zero()))
            error = localized("Can't insert new audio track", "error insert new audio on fix issues");
    }
    composition->setNaturalSize(asset.naturalSize());
    return composition;
}

// Declared ahead because the table below stores pointers to it, while the methods of FixRun look
// themselves up in that table.
struct FixRun;

// The state of each video's current repair; a run no longer here was replaced or has ended.
QHash<const AngleVideo*, std::shared_ptr<FixRun>>& fixRuns()
{
    static QHash<const AngleVideo*, std::shared_ptr<FixRun>> runs;
    return runs;
}

// One attempt at repairing one video. The table owns it while the export runs and the exporter's
// handler refers to it weakly; afterwards only the callbacks of the check keep it alive, through
// the self pointer handed from progress to verify.
struct FixRun {
    QPointer<ProjectDocument> document;
    std::weak_ptr<AngleVideo> video;
    // The key of the video in the tables of running repairs, which must not outlive the video's run.
    const AngleVideo* key = nullptr;
    // The video's path when the repair began. replace compares it with the current path to notice
    // that the video was pointed at another file.
    QString source;
    QString output;
    AngleVideoFix::Changed changed;
    // Set by cancel, so that the error report which follows does not write over the "Cancelled"
    // text.
    bool cancelledByRow = false;

    void notify() const
    {
        if (changed)
            changed();
    }

    // Prefers the Trash and deletes only when that fails. This is acceptable for the exported
    // copy, whereas the user's original is never deleted this way.
    void discardOutput() const
    {
        if (!QFileInfo::exists(output))
            return;
        if (!moveToTrashInside(output, QFileInfo(output).absolutePath(), fixCategory))
            QFile::remove(output);
    }

    // Compares the run itself and not just the presence of an entry, since a newer run uses the
    // same key. A missing entry gives a null pointer, which matches no run.
    bool isCurrent(const AngleVideo& owner) const { return fixRuns().value(&owner).get() == this; }

    // Handles each report of the exporter: an error ends the run, a value of 1 or more means the
    // file is written, and anything below is a fraction. The error is tested first, so it wins
    // whatever the value is.
    void progress(const std::shared_ptr<FixRun>& self, const VideoExporter::ErrorPointer& error, float value)
    {
        auto strong = video.lock();
        if (!strong) {
            // The video went while its file was written: the run ends with it, and takes the partial file along.
            if (error || value >= 1) {
                // The address may by now belong to another video with a repair of its own, so the
                // entries are removed only if they are still this run's.
                if (fixRuns().value(key).get() == this) {
                    fixRuns().remove(key);
                    fixExporters().remove(key);
                }
                discardOutput();
            }
            return;
        }
        // A run replaced by a newer one of the same video leaves the video to it.
        if (!isCurrent(*strong))
            return;
        if (error) {
            if (!cancelledByRow)
                strong->fixError = error->localizedDescription();
            strong->tryingToFix = false;
            strong->fixProgress = 0;
            discardOutput();
            fixExporters().remove(strong.get());
            fixRuns().remove(strong.get());
        } else if (value >= 1) {
            // Both entries must be gone before verify starts: replace takes any run it finds under
            // this key for a newer repair and would otherwise refuse its own result.
            strong->tryingToFix = false;
            strong->fixProgress = 0;
            fixExporters().remove(strong.get());
            fixRuns().remove(strong.get());
            verify(self, *strong);
        } else {
            // The exporter counts from 0 to 1 and the row shows percent, so 0.25 becomes 25.
            strong->fixProgress = value * 100;
        }
        // After a finished export this shows the end of the progress, or an early failure in
        // verify. The outcome of the check comes later with a notify of its own.
        notify();
    }

    // A written file of the right length is checked; what remains decides whether it replaces the old one.
    void verify(const std::shared_ptr<FixRun>& self, AngleVideo& owner) const
    {
        // Each failure in here leaves the old file in use and puts the reason in fixError; the
        // caller's notify brings it to the row.
        auto loaded = MediaAsset::load(output);
        if (!loaded) {
            owner.fixError = localized("Unable to fix video", "Fixing is not possible for this video");
            return;
        }
        std::shared_ptr<const MediaAsset> asset = *loaded;
        const MediaTrack* track = asset->preferredTrack(MediaTrack::Kind::Video);
        // Measured on the video track where its range is valid, because a longer sound track could
        // stretch the length of the whole asset.
        const double length = track && track->timeRange.isValid() ? track->timeRange.duration().seconds()
                                                                  : asset->duration().seconds();
        // A file that is too long is refused just like one that is too short, as either would no
        // longer fit the times set on the old video.
        if (std::abs(length - owner.originalDuration) > AngleVideoFix::lengthTolerance) {
            owner.fixError = localized("New video incorrect length", "The new video has incorrect lenght after fixing");
            return;
        }
        // The callback holds the asset so that it outlives the check, and holds the run because
        // the table has already let go of it.
        AssetChecks::checkIssues(asset, [self, asset](std::optional<std::vector<AssetError>> issues) {
            if (!QCoreApplication::instance())
                return;
            // The swap asks the user and changes the project, so it is moved to the main thread.
            runOnMain([self, issues] {
                self->replace(issues);
                self->notify();
            });
        });
    }

    // Puts the checked file in the old one's place.
    void replace(const std::optional<std::vector<AssetError>>& issues) const
    {
        auto strong = video.lock();
        // A repair started again meanwhile, or a file that changed, is not replaced under the newer state.
        if (!strong || fixRuns().contains(key) || strong->url != source)
            return;
        // No list means the check gave no result, which is different from an empty list. An empty
        // list means no issues, and the swap goes ahead without a question.
        if (!issues) {
            strong->fixError = localized("Unable to fix video", "Fixing is not possible for this video");
            return;
        }
        if (!issues->empty()
            && !Functions::confirm(localized("The video we created still has %@ issues.\n\n%@\n\nDo you want to use "
                                             "the new video in your project?",
                "fixing video, first argument count, second argument list of issues", qlonglong(issues->size()),
                fixIssueList(*issues)))) {
            strong->fixError = localized("User cancelled fixing", "The user stopped fixing before it was finished");
            return;
        }
        // Copied because the video's path changes below while the old one is still needed for the
        // new name.
        const QString old = strong->url;
        const AngleVideoFix::FileOperations& files = fixFileOperations();
        // Where the Trash does not take the old file (shared and removable folders often have none), it is kept
        // beside the new one under a name of its own, never deleted.
        std::optional<QString> kept;
        // The old file has to leave first, since the repaired one may take exactly its name. If it
        // can be neither discarded nor renamed, the method stops with the video still pointing at
        // it.
        if (!files.discard(old)) {
            kept = AngleVideoFix::keptOriginalPath(old);
            if (kept->isEmpty() || !files.rename(old, *kept)) {
                fixShowPermissionAlert();
                strong->fixError = localized("No edit permissions", "No permissions to fix the issue with the video");
                return;
            }
        }
        // The old file is out of the way: from here on the video names the new one, under its final name when it
        // can take it.
        QString placed = AngleVideoFix::replacementPath(old);
        // If the final name can't be had, the repaired file stays under its temporary name and the
        // video points there. Going back to the old path would name a file that has just been
        // moved away.
        if (!files.rename(output, placed)) {
            fixShowPermissionAlert();
            strong->fixError = localized("No edit permissions", "No permissions to fix the issue with the video");
            placed = output;
        } else if (kept) {
            strong->fixError = localized("Fix implemented. The Trash did not take the old video; it is kept as %@.",
                "Fix was successful and implemented, the old file could not be moved to the Trash, arg = its path",
                *kept);
        } else {
            // fixError carries the success message as well, so a text in it does not by itself
            // mean that the repair failed.
            strong->fixError = localized("Fix implemented", "Fix was successful and implemented");
        }
        // The path is set and the findings about the old file are cleared before the reload, so
        // the new asset does not start with its predecessor's issues.
        strong->url = placed;
        strong->needsConversion = false;
        strong->foundIssues.clear();
        strong->videoSuccessfullyChecked.reset();
        strong->reloadAsset();
        // The project may have closed during the export. If it is still open, its layouts settle
        // before the angles are stored with the new path.
        if (document) {
            ProjectAngles& angles = document->projectAngles();
            angles.settleLayouts();
            angles.storeAngles();
            angles.updateVideoStateIcon();
        }
    }
};

} // namespace

// Picks the mildest export that cures the issues, and the order of the tests matters. An unknown
// container alone is cured by passing the streams through unchanged; together with
// videoLowFrameRate, for example, it needs the FixAngleVideo preset instead.
AngleVideoFix::ExportChoice AngleVideoFix::exportChoice(const std::vector<AssetError>& issues, const QString& videoFormat)
{
    if (issues.size() == 1 && issues.front() == AssetError::unknownContainer)
        return { QString::fromLatin1(ExportSession::presetPassthrough), std::nullopt };
    for (AssetError timing :
        { AssetError::noPreciseDurationAndTiming, AssetError::videoKeyFrameIssue, AssetError::videoLowFrameRate })
        if (fixHasIssue(issues, timing))
            return { QStringLiteral("FixAngleVideo"), QStringLiteral("FixAngleVideo") };
    // HEVC material stays HEVC when it has to be encoded again. Other formats, and an empty text
    // when there is no track, take the general preset.
    if (videoFormat == QLatin1String("vide/hvc1"))
        return { QString::fromLatin1(ExportSession::presetHEVCHighestQuality), std::nullopt };
    return { QString::fromLatin1(ExportSession::presetHighestQuality), std::nullopt };
}

// For "game.mov" the base name becomes "game.tmp", to which the standard container adds its own
// ending. The name is made unique, so leftovers of an earlier attempt are not overwritten.
QString AngleVideoFix::outputPath(const QString& path)
{
    const QFileInfo file(path);
    return Functions::uniqueFileURL(
        file.absolutePath(), RecordingContainer::standard().fileName(file.completeBaseName() + QStringLiteral(".tmp")));
}

// Keeps the base name and takes the standard container's ending. The name is not made unique,
// because replace moves the old file away first and handles a refused rename.
QString AngleVideoFix::replacementPath(const QString& path)
{
    const QFileInfo file(path);
    return file.absoluteDir().filePath(RecordingContainer::standard().fileName(file.completeBaseName()));
}

// "game.mov" becomes "game (before repair).mov", and a name without a suffix gets none. The result
// is empty when no free name is found, which replace checks before renaming.
QString AngleVideoFix::keptOriginalPath(const QString& path)
{
    const QFileInfo file(path);
    const QString suffix = file.suffix().isEmpty() ? QString() : QLatin1Char('.') + file.suffix();
    return Functions::uniqueFileURL(
        file.absolutePath(), file.completeBaseName() + QStringLiteral(" (before repair)") + suffix, 99);
}

void AngleVideoFix::start(ProjectDocument& document, const std::shared_ptr<AngleVideo>& video, Changed changed)
{
    if (!video)
        return;
    // A job of an earlier attempt stops; its late reports find its run replaced and leave the video alone.
    cancel(*video);
    // cancel leaves the run in the table to await its last report. Removing it here makes that
    // report stale, so it can't disturb the new attempt.
    fixRuns().remove(video.get());
    // Reset after the cancel above, which has just written its own text and state to the video.
    video->tryingToFix = true;
    video->fixProgress = 0;
    video->fixError.reset();

    auto run = std::make_shared<FixRun>();
    run->document = &document;
    run->video = video;
    run->key = video.get();
    run->changed = std::move(changed);

    std::optional<QString> problem;
    // A video without an asset and a fake one both give no composition and no reason, so the
    // general text below fills in.
    std::shared_ptr<Composition> composition
        = video->asset && !video->fakeVideo ? fixComposition(*video->asset, video->asset, problem) : nullptr;
    if (!composition && !problem)
        problem = localized("Can't create new video track", "error create new video on fix issues");
    // An empty composition would export nothing, so it is treated like a missing one.
    if (composition && composition->duration() <= MediaTime::zero()) {
        composition.reset();
        problem = localized("Unable to fix video", "Fixing is not possible for this video");
    }
    // Only a missing composition stops the repair. An insert problem is shown in the row while the
    // export goes on, until a later result replaces the text.
    video->fixError = problem;
    if (!composition) {
        // Nothing was started: the row shows why and offers the repair again.
        video->tryingToFix = false;
        run->notify();
        return;
    }

    run->source = video->url;
    run->output = outputPath(video->url);
    auto exporter = VideoExporter::initWithComposition(composition);
    exporter->exportWithAudio = true;
    exporter->exportWithOverlay = false;
    exporter->exportWithDrawings = false;
    exporter->title = QFileInfo(video->url).fileName();
    // The handler must not own the run: once the table drops it, late reports find nothing to lock
    // and end here.
    std::weak_ptr<FixRun> weakRun = run;
    exporter->progressHandler = [weakRun](const VideoExporter::ErrorPointer& error, float value) {
        if (auto self = weakRun.lock())
            self->progress(self, error, value);
    };
    // Both entries are made before the export starts, because a report that finds no matching run
    // in the table is ignored.
    fixExporters().insert(video.get(), exporter);
    fixRuns().insert(video.get(), run);
    const MediaTrack* track = video->asset->preferredTrack(MediaTrack::Kind::Video);
    const ExportChoice choice = exportChoice(video->foundIssues, track ? formatDescriptionText(*track) : QString());
    logInternal(fixCategory, QStringLiteral("Fixing ") + video->fileName() + QStringLiteral(" with ") + choice.preset);
    exporter->exportTo(run->output, true, choice.preset, choice.basedOn, true);
    run->notify();
}

bool AngleVideoFix::hasExporter(const AngleVideo& video)
{
    return fixExporters().contains(&video);
}

bool AngleVideoFix::cancel(AngleVideo& video)
{
    // Taking the exporter out makes a second call return false and change nothing, and it lets
    // hasExporter answer no at once.
    const std::shared_ptr<VideoExporter> exporter = fixExporters().take(&video);
    if (!exporter)
        return false;
    // Marked before the exporter is told to stop, so that the flag is already in place if the
    // error report arrives during that call.
    if (const auto run = fixRuns().value(&video))
        run->cancelledByRow = true;
    exporter->cancel();
    // The row is put back right away without waiting for the exporter's last report, which then
    // only cleans up the partial file and the tables.
    video.tryingToFix = false;
    video.fixError = localized("Cancelled", "cancel fixing video");
    video.fixProgress = 0;
    return true;
}

AngleVideoFix::FileOperations AngleVideoFix::defaultFileOperations()
{
    return {
        [](const QString& path) {
            // A file that is no longer there counts as discarded even if the Trash call failed, so
            // replace does not try to keep something that is gone.
            return moveToTrashInside(path, QFileInfo(path).absolutePath(), fixCategory) || !QFileInfo::exists(path);
        },
        [](const QString& from, const QString& to) { return QFile::rename(from, to); },
    };
}

void AngleVideoFix::setFileOperations(FileOperations operations)
{
    // Both operations are needed; a set lacking either one is dropped as a whole and the defaults
    // return. Passing an empty set is therefore the way to restore them.
    fixFileOperations() = operations.discard && operations.rename ? std::move(operations) : defaultFileOperations();
}
