/*
 * Carries one video export from the queue to its end. The enqueue functions build a row and start
 * it on a pool thread; run() moves to the main thread, where exportOnMain checks the row, creates
 * the exporter and connects its reports to handleReport. That method updates status and progress
 * and, at the end, tells onEnd. Options and quality are copied from the preferences at creation.
 * After a failure the media stay in the row, which is what lets retry() start it again.
 */
#include "export/QorlExportRow.h"

#include "export/AngleLayoutPlayerItem.h"
#include "export/VideoExporter.h"
#include "media/PlayerItem.h"
#include "platform/Dispatch.h"
#include "platform/DocumentError.h"
#include "platform/ThreadPoolWork.h"
#include "services/LocalizedString.h"
#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"
#include "services/UserNotifications.h"

#include <QFileInfo>

namespace {

QString rowStatus(const char* key)
{
    return localizedString(key, "Status for Qorl export row (progress)");
}

// A null error makes dynamic_cast return null and so counts as no cancellation, as does an error
// of another type.
bool isCancellation(const std::shared_ptr<const Error>& error)
{
    const auto* failure = dynamic_cast<const DocumentFailure*>(error.get());
    return failure && failure->code() == DocumentError::Cancelled;
}

} // namespace

std::shared_ptr<QorlExportRow> QorlExportRow::create(const QString& url, std::shared_ptr<PlayerItem> playerItem,
    std::shared_ptr<AngleLayoutPlayerItem> source, std::shared_ptr<Composition> composition)
{
    std::shared_ptr<QorlExportRow> row(new QorlExportRow);
    row->playerItem = std::move(playerItem);
    row->highlights = std::move(source);
    // A composition passed in wins over that of the highlight source. With neither it stays null,
    // and exportOnMain refuses the row. `source` has been moved from by now, hence the read
    // through row->highlights.
    row->composition = composition ? std::move(composition) : row->highlights ? row->highlights->composition : nullptr;
    row->exportWithOverlay = Preferences::getBool(QStringLiteral("exportWithOverlay"), false);
    row->exportWithDrawings = Preferences::getBool(QStringLiteral("exportWithDrawings"), false);
    row->exportWithAudio = Preferences::getBool(QStringLiteral("exportWithAudio"), false);
    row->givenPreset = Preferences::getString(
        QString::fromLatin1(PreferenceIdentifier::Export::exportQuality), QStringLiteral("HD 720"));
    row->url = url;
    row->canPause = true;
    if (ExportRowDisplay* display = ExportRowDisplay::shared())
        display->showAndAddRow(row);
    return row;
}

std::shared_ptr<QorlExportRow> QorlExportRow::enqueueAngleLayoutExport(
    const std::vector<std::shared_ptr<HighlightProtocol>>& highlights, const QString& url)
{
    auto source = std::make_shared<AngleLayoutPlayerItem>(highlights);
    std::shared_ptr<PlayerItem> item = source->makeComposition(false);
    auto row = create(url, std::move(item), source);
    // The copy of the pointer in the lambda keeps the row alive until start() has run, even if the
    // caller drops the returned one.
    startOnThreadPool([row] { row->start(); });
    return row;
}

std::shared_ptr<QorlExportRow> QorlExportRow::enqueueRowExport(
    std::shared_ptr<PlayerItem> playerItem, std::shared_ptr<Composition> composition, const QString& url)
{
    auto row = create(url, std::move(playerItem), nullptr, std::move(composition));
    startOnThreadPool([row] { row->start(); });
    return row;
}

QString QorlExportRow::name() const
{
    if (!url)
        return localizedString("Unknown", "unknown file");
    // Only the last suffix goes: "match.part1.mov" is shown as "match.part1".
    return QFileInfo(*url).completeBaseName();
}

QString QorlExportRow::kindTitle() const
{
    return ExportRow::kindTitle() + QStringLiteral(" · ") + givenPreset;
}

QString QorlExportRow::icon() const
{
    return QStringLiteral("film");
}

// Drops the media along with the exporter; after this retry() does nothing, since it needs the
// player item and the composition.
void QorlExportRow::releaseExporter()
{
    ExportRow::releaseExporter();
    playerItem.reset();
    highlights.reset();
    composition.reset();
}

void QorlExportRow::run()
{
    // The checks, the exporter and the media it reads belong to the main thread, where the window reads the row.
    runOnMain([row = std::static_pointer_cast<QorlExportRow>(shared_from_this())] { row->exportOnMain(); });
}

void QorlExportRow::exportOnMain()
{
    // onEnd is emptied before it is called, so it is told once at most, and a handler set during
    // the call is not wiped out afterwards.
    const auto refuse = [this](const QString& reason) {
        if (auto told = std::exchange(onEnd, {}))
            told(reason);
    };
    // The row may be cancelled while this call waits for its turn on the main thread.
    if (isCancelled) {
        refuse(rowStatus("Cancelled"));
        return;
    }
    if (!url) {
        error = true;
        reload(QStringLiteral("button"));
        setStatus(rowStatus("No url set"));
        refuse(status());
        return;
    }
    // Has to come before the exporter is made, because playerItem is dereferenced there.
    if (!playerItem || !composition) {
        error = true;
        reload(QStringLiteral("button"));
        setStatus(rowStatus("No player item"));
        refuse(status());
        return;
    }
    error = false;
    reload(QStringLiteral("button"));
    setStatus(isPaused ? rowStatus("Paused") : rowStatus("Waiting to export"));
    std::shared_ptr<VideoExporter> exporter = highlights
        ? VideoExporter::initWithPlayerItem(playerItem, *highlights)
        : VideoExporter::initWithVideoComposition(composition, playerItem->videoComposition());
    auto self = std::static_pointer_cast<QorlExportRow>(shared_from_this());
    // The handler holds the row and the row holds the exporter, so both live while the export
    // runs. Resetting videoExporter breaks this ring.
    exporter->progressHandler = [self](const VideoExporter::ErrorPointer& error, float progress) {
        self->handleReport(error, progress);
    };
    videoExporter = exporter;
    exporter->exportWithDrawings = exportWithDrawings;
    exporter->exportWithOverlay = exportWithOverlay;
    exporter->exportWithAudio = exportWithAudio;
    // Paused before its exporter existed: it starts paused.
    exporter->setPaused(isPaused);
    // Comes last: the handler, the three options and the paused state have to be in place when the
    // export begins.
    exporter->exportTo(*url, true, givenPreset);
}

// Sorts a report into cancelled, failed, running or complete. Cancellation also arrives as an
// error, so it is tested first; otherwise it would be announced as a failed export. Without an
// error, exactly 1 means complete, while 0.99 just moves the progress.
void QorlExportRow::handleReport(const std::shared_ptr<const Error>& failure, float value)
{
    if (isCancellation(failure)) {
        setStatus(rowStatus("Cancelled"));
        if (auto told = std::exchange(onEnd, {}))
            told(rowStatus("Cancelled"));
        return;
    }
    if (failure) {
        error = true;
        reload(QStringLiteral("button"));
        setStatus(failure->localizedDescription());
        UserNotifications::post(localizedString("Error exporting", "Notification during video export"),
            localizedString("Could not export: %@", "error text on notification during video export with name",
                FormatArgument(name())));
        // Done before onEnd is told, so the callback finds the sleep hold given back and the
        // exporter gone.
        cleanUp(Media::keepForRetry);
        if (auto told = std::exchange(onEnd, {}))
            told(failure->localizedDescription());
        return;
    }
    if (value != 1) {
        setStatus(isPaused ? rowStatus("Paused") : rowStatus("Exporting"));
        setProgress(value);
        return;
    }
    done = true;
    reload(QStringLiteral("button"));
    setStatus(rowStatus("Done"));
    setProgress(1);
    // The url is set here, since exportOnMain starts no exporter without one.
    UserNotifications::postOpenURL(localizedString("Finished exporting", "Notification during video export"), *url);
    cleanUp(Media::release);
    if (auto told = std::exchange(onEnd, {}))
        told(std::nullopt);
}

// Called when an export completes or fails. The three media pointers are released only on
// completion, because retry() checks for the player item and the composition.
void QorlExportRow::cleanUp(Media media)
{
    giveBackSleepHold();
    videoExporter.reset();
    if (media == Media::keepForRetry)
        return;
    playerItem.reset();
    highlights.reset();
    composition.reset();
}

void QorlExportRow::pause()
{
    if (done || error)
        return;
    // Paused before its exporter exists, the row says so; the exporter starts paused.
    if (videoExporter)
        videoExporter->setPaused(true);
    setStatus(rowStatus("Paused"));
    // A paused export keeps nobody's machine awake.
    giveBackSleepHold();
}

void QorlExportRow::resume()
{
    if (done || error)
        return;
    // Taken even when there is no exporter yet, to match pause(), which gives the hold back in
    // that case too.
    takeSleepHold();
    if (!videoExporter) {
        setStatus(rowStatus("Waiting to export"));
        return;
    }
    videoExporter->setPaused(false);
    setStatus(rowStatus("Exporting"));
}

void QorlExportRow::retry()
{
    // Only a failed row that still has its media passes. A second call right after the first stops
    // here, because `error` has been cleared by then.
    if (!error || done || isCancelled || !playerItem || !composition)
        return;
    error = false;
    isPaused = false;
    setProgress(0);
    start();
}
