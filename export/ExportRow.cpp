/*
 * Carries an export job's row from waiting through running to its end, passing changes on to the
 * shared display and to the progress on the application icon. start() takes the sleep hold before
 * run(), and stop() gives it back, with an atomic flag keeping the two balanced. Progress is
 * filtered twice, so that small steps cause neither a cell reload nor an icon redraw.
 */
#include "export/ExportRow.h"

#include "export/DockProgress.h"
#include "export/VideoExporter.h"
#include "platform/DocumentError.h"
#include "services/LocalizedString.h"
#include "services/PowerManager.h"

#include <QRandomGenerator>

#include <cmath>

namespace {

// Not owned here and null until set; whoever registers a display must clear it before destroying
// it.
ExportRowDisplay* sharedDisplay = nullptr;

// References into the DockProgress values, so rows of the same kind write to the same pair.
struct DockKind {
    std::atomic<double>& current;
    std::atomic<double>& lastDrawn;
};

// The kind is recognised by the localized status text, so a status worded differently, such as the
// initial waiting one, has no share in the icon's bar.
std::optional<DockKind> dockKindFor(const QString& status)
{
    if (status == localizedString("Uploading", "Status for export row (progress)"))
        return DockKind { DockProgress::uploadProgress, DockProgress::lastUploadProgress };
    if (status == localizedString("Downloading", "Status for export row (progress)"))
        return DockKind { DockProgress::downloadProgress, DockProgress::lastDownloadProgress };
    if (status == localizedString("Exporting", "Status for export row (progress)"))
        return DockKind { DockProgress::exportProgress, DockProgress::lastExportProgress };
    return std::nullopt;
}

} // namespace

ExportRowDisplay* ExportRowDisplay::shared()
{
    return sharedDisplay;
}

void ExportRowDisplay::setShared(ExportRowDisplay* display)
{
    sharedDisplay = display;
}

ExportRow::ExportRow()
    : id(QRandomGenerator::global()->generate())
    , m_status(localizedString("Waiting to export", "Export row status"))
{
}

ExportRow::~ExportRow() = default;

QString ExportRow::name() const
{
    return QStringLiteral("Unknown");
}

QString ExportRow::kindTitle() const
{
    return QStringLiteral("Export");
}

QString ExportRow::icon() const
{
    return QStringLiteral("clock");
}

QString ExportRow::status() const
{
    return m_status;
}

void ExportRow::setStatus(const QString& status)
{
    if (status == m_status)
        return;
    m_status = status;
    reload(QStringLiteral("status"));
}

void ExportRow::setProgress(float progress)
{
    m_progress = progress;
    progressDidChange();
}

void ExportRow::progressDidChange()
{
    if (done) {
        // A late report never moves a finished row off 100 %.
        if (m_progress != 1) {
            m_progress = 1;
            return;
        }
    }
    // Converting NaN or infinity to int is undefined, so such values stop here.
    if (!std::isfinite(m_progress))
        return;
    // 0.421 and 0.429 both give 42, so the second causes no reload.
    const int percentage = int(std::floor(double(m_progress) * 100));
    if (percentage != m_progressPercentage) {
        m_progressPercentage = percentage;
        reload(QStringLiteral("progress"));
    }
    const std::optional<DockKind> kind = dockKindFor(m_status);
    if (!kind)
        return;
    const double value = m_progress;
    kind->current = value;
    const double last = kind->lastDrawn;
    // Redraws on the first value, on completion, or after a move of more than 0.01: from 0.50,
    // 0.505 is skipped and 0.52 drawn.
    if (!(last == 0 || (value == 1 && last < 1) || std::abs(value - last) > 0.01))
        return;
    // Zeroing both values empties the bar and lets the next job's first report draw at once.
    if (value == 1) {
        kind->lastDrawn = 0;
        kind->current = 0;
    } else {
        kind->lastDrawn = value;
    }
    DockProgress::redraw();
}

void ExportRow::cancel()
{
    // Set before stop(), so that a pause() override called from there can already see the
    // cancellation.
    isCancelled = true;
    stop();
}

void ExportRow::start()
{
    takeSleepHold();
    run();
}

void ExportRow::takeSleepHold()
{
    // Only the call that flips the flag asks for the hold, so repeated starts cannot stack holds.
    if (!m_holdsSleep.exchange(true))
        PowerManager::preventSleep();
}

void ExportRow::stop()
{
    if (!done && !isPaused) {
        if (videoExporter)
            videoExporter->cancel();
        // Flipped before pause(), which expects the new state.
        isPaused = true;
        pause();
        reload(QStringLiteral("button"));
        giveBackSleepHold();
    } else if (!done && videoExporter) {
        // A paused export still holds its place in the queue: it ends too.
        videoExporter->cancel();
        giveBackSleepHold();
    }
    if (ExportRowDisplay* display = ExportRowDisplay::shared(); display && display->removeRow(this))
        releaseExporter();
    releaseExporter();
}

void ExportRow::releaseExporter()
{
    videoExporter.reset();
}

void ExportRow::reload(const QString& column)
{
    if (ExportRowDisplay* display = ExportRowDisplay::shared())
        display->reloadRow(this, column);
}

void ExportRow::giveBackSleepHold()
{
    // The exchange lets just one of several ends release the hold.
    if (m_holdsSleep.exchange(false))
        PowerManager::allowSleep();
}
