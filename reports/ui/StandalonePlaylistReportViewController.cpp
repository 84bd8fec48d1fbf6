/*
 * Computes a report over a stand-alone playlist and keeps it current while the playlist changes.
 * Loading a report starts observing the document's playlist; each change then queues a computation
 * that updates the report on the canvas and schedules a redraw. The observer is taken off when the
 * document closes or the controller is destroyed.
 */
#include "reports/ui/StandalonePlaylistReportViewController.h"

#include "platform/ApplicationTermination.h"
#include "playlist/Playlist.h"
#include "project/PlaylistDocument.h"
#include "reports/Report.h"
#include "reports/ReportTimeline.h"
#include "reports/ui/ReportAnalyserView.h"

#include <QSplitter>
#include <QTimer>

StandalonePlaylistReportViewController::StandalonePlaylistReportViewController(
    PlaylistDocument* document, QWidget* parent)
    : DefaultReportViewController(parent)
    , m_document(document)
{
    setObjectName(QStringLiteral("StandalonePlaylistReportViewController"));
}

StandalonePlaylistReportViewController::~StandalonePlaylistReportViewController()
{
    observe(nullptr);
}

void StandalonePlaylistReportViewController::observe(const std::shared_ptr<Playlist>& playlist)
{
    // The playlist is held weakly, so observing does not keep it alive; one that is already gone
    // needs no removal.
    const auto observed = m_observed.lock();
    if (observed == playlist)
        return;
    if (observed)
        observed->removeChangeObserver(m_observer);
    m_observed = playlist;
    m_observer = 0;
    if (!playlist)
        return;
    QPointer<StandalonePlaylistReportViewController> self(this);
    m_observer = playlist->addChangeObserver([self](PlaylistChange) {
        if (self)
            self->reloadResults();
    });
}

ReportDocumentProtocol* StandalonePlaylistReportViewController::reportDocument() const
{
    return m_document.data();
}

bool StandalonePlaylistReportViewController::loadReport(const QString& path)
{
    if (ApplicationTermination::isTerminating())
        return false;
    auto report = readReportFile(path);
    if (!report)
        return false;
    // Results are generated before the canvas gets the report. Without a playlist the report is
    // shown as it was read.
    if (m_document && m_document->playlist()) {
        observe(m_document->playlist());
        report->setTimeline(ReportTimeline::withPlaylist(m_document->playlist()));
        report->generateResults();
    }
    if (ReportAnalyserView* canvas = reportView())
        canvas->setReport(std::move(report));
    return true;
}

void StandalonePlaylistReportViewController::reloadResults()
{
    if (m_computeQueued)
        return;
    m_computeQueued = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before computing, so that a change arriving during the computation queues
        // another one. Five changes in one turn of the event loop cost a single computation.
        m_computeQueued = false;
        computeAgain();
    });
}

void StandalonePlaylistReportViewController::computeAgain()
{
    if (ApplicationTermination::isTerminating())
        return;
    ReportAnalyserView* canvas = reportView();
    const auto report = canvas ? canvas->report() : nullptr;
    if (!report)
        return;
    if (m_document && m_document->playlist()) {
        // The document may hold another playlist by now; observe() moves the observer in that case
        // and otherwise returns at once.
        observe(m_document->playlist());
        report->setTimeline(ReportTimeline::withPlaylist(m_document->playlist()));
    }
    report->generateResults();
    canvas->scheduleRefresh();
}

void StandalonePlaylistReportViewController::documentWillClose()
{
    observe(nullptr);
    dropCanvas();
}

void StandalonePlaylistReportViewController::revealPanel()
{
    auto* split = qobject_cast<QSplitter*>(parentWidget());
    const int index = split ? split->indexOf(this) : -1;
    // A panel that already has some width is left as the user sized it.
    if (index < 0 || split->sizes().value(index) > 0)
        return;
    QList<int> sizes = split->sizes();
    const int width = 150;
    // The width comes out of the first pane: sizes of 600 and 0 become 450 and 150.
    sizes[0] = std::max(0, sizes[0] - width);
    sizes[index] = width;
    split->setSizes(sizes);
}
