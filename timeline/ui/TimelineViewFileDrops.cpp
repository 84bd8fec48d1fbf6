/*
 * Takes files dragged onto the timeline canvas and hands the first usable one to the project.
 * While the drag hovers, a local file is accepted as long as there is a document; what kind of
 * file it is gets decided at the drop. Its extension then leads to an XML import, a JSON import or
 * an added report, and a file of another kind leads to a message. Import and message both wait for
 * the event loop, so the drop event is over before a dialog opens.
 */
#include "timeline/ui/TimelineView.h"

#include "platform/AlertStyle.h"
#include "platform/Localized.h"
#include "project/ProjectDocument.h"
#include "project/ReportPane.h"
#include "project/TimelineImports.h"
#include "services/DroppedFiles.h"
#include "services/Functions.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QPointer>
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
    // The order of the drop decides, not the kind: notes.txt, a.JSON and b.xml give a.JSON as
    // json.
    for (const QString& path : droppedLocalFiles(data)) {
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

QString firstLocalFile(const QMimeData* data)
{
    const QStringList files = droppedLocalFiles(data);
    return files.isEmpty() ? QString() : files.front();
}

} // namespace

void TimelineView::dragEnterEvent(QDragEnterEvent* event)
{
    // Every local file is taken in, so that one of another kind is refused with a word rather than silently.
    if (document() && !firstLocalFile(event->mimeData()).isEmpty())
        event->acceptProposedAction();
    else
        QWidget::dragEnterEvent(event);
}

void TimelineView::dragMoveEvent(QDragMoveEvent* event)
{
    // The same test as on entering; another answer here would turn the accepted drag down as the
    // pointer moves.
    if (document() && !firstLocalFile(event->mimeData()).isEmpty())
        event->acceptProposedAction();
    else
        QWidget::dragMoveEvent(event);
}

void TimelineView::dropEvent(QDropEvent* event)
{
    // Both paths are read now because the mime data belongs to the event; the delayed calls below
    // work on copies.
    const DroppedFile file = droppedTimelineFile(event->mimeData());
    const QString anyFile = firstLocalFile(event->mimeData());
    if (document() && file.kind == DroppedTimelineFile::none && !anyFile.isEmpty()) {
        event->acceptProposedAction();
        QPointer<TimelineView> self(this);
        QTimer::singleShot(0, this, [self, anyFile] {
            if (self)
                Functions::showMessage(localized("\"%@\" is neither a timeline nor a report file.", "dropped file refused",
                                           QFileInfo(anyFile).fileName()),
                    AlertStyle::informational, self->window());
        });
        return;
    }
    if (file.kind == DroppedTimelineFile::none || !document()) {
        QWidget::dropEvent(event);
        return;
    }
    event->acceptProposedAction();
    // The import asks its questions modally: after the drop has ended, not inside it.
    QTimer::singleShot(0, this, [this, file] {
        // The document is asked for again, since it may have gone between the drop and this call.
        ProjectDocument* project = document();
        if (!project)
            return;
        if (file.kind == DroppedTimelineFile::report) {
            project->addReport(file.path);
            // A pane of another type, or none, makes the cast null; the report is then added
            // without being revealed.
            if (auto* pane = dynamic_cast<ReportPane*>(project->reportPane()))
                pane->revealPanel();
        } else if (file.kind == DroppedTimelineFile::xml)
            TimelineImports::importXMLFile(*project, file.path);
        else
            TimelineImports::importJSONTimeline(*project, file.path);
    });
}
