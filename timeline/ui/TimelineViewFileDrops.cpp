#include "timeline/ui/TimelineView.h"

#include "project/ProjectDocument.h"
#include "project/ReportPane.h"
#include "project/TimelineImports.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QTimer>
#include <QUrl>

namespace {

enum class DroppedTimelineFile { none, xml, json, report };

struct DroppedFile {
    DroppedTimelineFile kind = DroppedTimelineFile::none;
    QString path;
};

// The first local file of the drop whose extension names a timeline format or a report.
DroppedFile droppedTimelineFile(const QMimeData* data)
{
    if (!data || !data->hasUrls())
        return {};
    for (const QUrl& url : data->urls()) {
        if (!url.isLocalFile())
            continue;
        const QString path = url.toLocalFile();
        const QString suffix = QFileInfo(path).suffix();
        if (suffix.compare(QLatin1String("xml"), Qt::CaseInsensitive) == 0)
            return { DroppedTimelineFile::xml, path };
        if (suffix.compare(QLatin1String("json"), Qt::CaseInsensitive) == 0)
            return { DroppedTimelineFile::json, path };
        if (suffix.compare(QLatin1String("Qorlreport"), Qt::CaseInsensitive) == 0)
            return { DroppedTimelineFile::report, path };
    }
    return {};
}

} // namespace

void TimelineView::dragEnterEvent(QDragEnterEvent* event)
{
    if (document() && droppedTimelineFile(event->mimeData()).kind != DroppedTimelineFile::none)
        event->acceptProposedAction();
    else
        QWidget::dragEnterEvent(event);
}

void TimelineView::dragMoveEvent(QDragMoveEvent* event)
{
    if (document() && droppedTimelineFile(event->mimeData()).kind != DroppedTimelineFile::none)
        event->acceptProposedAction();
    else
        QWidget::dragMoveEvent(event);
}

void TimelineView::dropEvent(QDropEvent* event)
{
    const DroppedFile file = droppedTimelineFile(event->mimeData());
    if (file.kind == DroppedTimelineFile::none || !document()) {
        QWidget::dropEvent(event);
        return;
    }
    event->acceptProposedAction();
    // The import asks its questions modally: after the drop has ended, not inside it.
    QTimer::singleShot(0, this, [this, file] {
        ProjectDocument* project = document();
        if (!project)
            return;
        if (file.kind == DroppedTimelineFile::report) {
            project->addReport(file.path);
            if (auto* pane = dynamic_cast<ReportPane*>(project->reportPane()))
                pane->revealPanel();
        } else if (file.kind == DroppedTimelineFile::xml)
            TimelineImports::importXMLFile(*project, file.path);
        else
            TimelineImports::importJSONTimeline(*project, file.path);
    });
}
