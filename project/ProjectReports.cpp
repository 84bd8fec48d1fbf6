// The project's event viewers, simple report and CSV reports of its current timeline, and the opening and closing
// of every row at once.

#include "project/ProjectDocument.h"

#include "platform/Dispatch.h"
#include "platform/Localized.h"
#include "playlist/Playlist.h"
#include "project/ToolPane.h"
#include "services/CSV.h"
#include "services/ColorExtensions.h"
#include "services/EventNameList.h"
#include "services/Functions.h"
#include "services/StringExtensions.h"
#include "timeline/Event.h"
#include "timeline/EventViewerCache.h"
#include "timeline/Highlight.h"
#include "timeline/Row.h"
#include "timeline/Timeline.h"
#include "video/MainVideo.h"

#include <QPointer>
#include <QSet>

namespace {

QString reportCsvHeader(const char* text)
{
    return localized(text, "CSV headers");
}

QString reportColourField(const QColor& color)
{
    return QStringLiteral("#") + hexString(color);
}

QString reportTimeField(double seconds)
{
    return Functions::timeString(seconds);
}

} // namespace

void ProjectDocument::displayEventViewerWindow()
{
    ProjectWindows* windows = ProjectWindows::shared();
    if (!windows)
        return;
    // The window's close takes its entry out of the list; the list holds the one strong reference.
    auto closed = std::make_shared<const ProjectWindows::KeptWindow*>(nullptr);
    // The callback is made before the viewer exists, so it can't capture the viewer's address. It
    // captures a shared slot instead, filled once showEventViewer has returned; a close before
    // then finds null and removes nothing. The slot holds a plain pointer, so the callback doesn't
    // keep the window alive.
    auto viewer = windows->showEventViewer(*this, [guard = QPointer<ProjectDocument>(this), closed] {
        if (guard && *closed)
            guard->m_eventViewers.remove(*closed);
    });
    *closed = viewer.get();
    // The move empties viewer, so its address has to be read before this line.
    m_eventViewers.append(std::move(viewer));
}

void ProjectDocument::showSimpleReport()
{
    // One report is kept per project: while it exists, asking again reloads and shows it instead
    // of making a second.
    if (m_simpleReport) {
        m_simpleReport->reload();
        m_simpleReport->show();
        return;
    }
    ProjectWindows* windows = ProjectWindows::shared();
    if (!windows)
        return;
    // On closing, the member is cleared at once while the lambda handed to runOnMain takes over
    // the reference. A later request therefore makes a new report rather than reusing the closing
    // one.
    m_simpleReport = windows->showSimpleReport(*this, [guard = QPointer<ProjectDocument>(this)] {
        if (!guard || !guard->m_simpleReport)
            return;
        // Released later: its window is still closing.
        runOnMain([report = std::exchange(guard->m_simpleReport, nullptr)] {});
    });
}

// ---------------------------------------------------------------- CSV reports

void ProjectDocument::saveCSV(std::function<void(const QString& path)> writer)
{
    ProjectWindows* windows = ProjectWindows::shared();
    if (!windows)
        return;
    // The panel answers through a callback, by which time the project may be gone, so it is held
    // by a guarded pointer. Without a chosen path nothing is written, and an empty writer is
    // skipped because calling one would throw.
    windows->runCSVSavePanel(localized("Choose the location to save the CSV file.", "CSV save"), displayName(),
        [guard = QPointer<ProjectDocument>(this), writer = std::move(writer)](std::optional<QString> path) {
            if (guard && path && writer)
                writer(*path);
        });
}

void ProjectDocument::csvTimelineReport()
{
    // The report is computed inside the writer, after the path is chosen, so it shows the timeline
    // as it is then and no work is done if no path comes back.
    saveCSV([guard = QPointer<ProjectDocument>(this)](const QString& path) {
        if (guard)
            guard->timelineReportCSV().write(path);
    });
}

void ProjectDocument::csvHighlightReport()
{
    saveCSV([guard = QPointer<ProjectDocument>(this)](const QString& path) {
        if (guard)
            guard->highlightReportCSV().write(path);
    });
}

void ProjectDocument::csvEventViewerReport()
{
    saveCSV([guard = QPointer<ProjectDocument>(this)](const QString& path) {
        if (guard)
            guard->eventViewerCSV(path);
    });
}

CSV ProjectDocument::timelineReportCSV()
{
    const double videoEnd = m_mainVideo->maxVideoTime();
    QList<QVariantList> data;
    for (const auto& row : m_timeline->rows()) {
        // Average and total leave out what starts after the video; the amount counts every highlight.
        double total = 0;
        int counted = 0;
        for (const auto& highlight : row->highlights()) {
            // Only the start is tested, so a highlight running past the end counts at full length.
            // With the video ending at 100 s and highlights 10–20, 90–120 and 105–110, the total
            // is 10 + 30 = 40 s, the average over two is 20 s and the amount is 3.
            if (highlight->start() < videoEnd) {
                total += highlight->end() - highlight->start();
                ++counted;
            }
        }
        // The order of these fields must match the headers below, as nothing else ties a value to
        // its column.
        data.append({ row->name(), reportColourField(row->color()), static_cast<qlonglong>(row->highlights().size()),
            reportTimeField(total / double(counted)), reportTimeField(total) });
    }
    return CSV({ reportCsvHeader("Name"), reportCsvHeader("Colour"), reportCsvHeader("Amount"),
                   reportCsvHeader("Average time"), reportCsvHeader("Total time") },
        std::move(data));
}

CSV ProjectDocument::highlightReportCSV()
{
    QList<QVariantList> data;
    for (const auto& row : m_timeline->rows()) {
        // One line per highlight, grouped by row in timeline order; a row without highlights gives
        // no line. Unlike the timeline report, this one doesn't look at where the video ends.
        for (const auto& highlight : row->highlights()) {
            QStringList events;
            for (const auto& event : highlight->events())
                events.append(event->name());
            data.append({ row->name(), reportColourField(row->color()), reportTimeField(highlight->start()),
                reportTimeField(highlight->end()), reportTimeField(highlight->end() - highlight->start()),
                highlight->comment().value_or(QString()), EventNameList::join(events) });
        }
    }
    return CSV({ reportCsvHeader("Name"), reportCsvHeader("Colour"), reportCsvHeader("Start time"),
                   reportCsvHeader("End time"), reportCsvHeader("Duration"), reportCsvHeader("Comment"),
                   reportCsvHeader("Events") },
        std::move(data));
}

// Writes the totals of the event viewer's current model rather than reading the rows again.
// Without a current model it returns false and no file is written.
bool ProjectDocument::eventViewerCSV(const QString& path)
{
    const auto model = m_timeline->eventViewerCache().currentModel();
    if (!model)
        return false;
    return model->computeTotals().write(path);
}

// ---------------------------------------------------------------- rows

void ProjectDocument::expandAllRows()
{
    QStringList names;
    // The set only answers whether a name was met before; the list is what gets sorted and stored.
    QSet<QString> seen;
    for (const auto& row : m_timeline->rows()) {
        row->open = true;
        for (const auto& highlight : row->highlights()) {
            for (const auto& event : highlight->events()) {
                // Only events without a time count, each name once however many highlights carry
                // it. An untimed "Goal" in two rows and a timed "Pass" give just "Goal".
                if (!event->time() && !seen.contains(event->name())) {
                    seen.insert(event->name());
                    names.append(event->name());
                }
            }
        }
    }
    sortLocalizedStandard(names);
    // Replaces the whole list, so a name opened earlier that no highlight carries as an untimed
    // event drops out.
    m_timeline->openEventRows() = names;
    refreshTimeline(false);
}

// Open state lives in two places, each row's own flag and the timeline's list of event names, so
// both are reset before the one refresh.
void ProjectDocument::collapseAllRows()
{
    for (const auto& row : m_timeline->rows())
        row->open = false;
    m_timeline->openEventRows().clear();
    refreshTimeline(false);
}
