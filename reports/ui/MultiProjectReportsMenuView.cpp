/*
 * Judges drags and drops of project packages and hands the accepted paths to the projectsDropped
 * callback. The event handlers leave the decision to two static functions, acceptsDrag() and
 * droppedProjects(), which need only the mime data.
 */
#include "reports/ui/MultiProjectReportsMenuView.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

MultiProjectReportsMenuView::MultiProjectReportsMenuView(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("MultiProjectReportsMenuView"));
    setAcceptDrops(true);
}

const QStringList& MultiProjectReportsMenuView::expectedExt()
{
    static const QStringList extensions { QStringLiteral("Qorlproject") };
    return extensions;
}

bool MultiProjectReportsMenuView::acceptsDrag(const QMimeData* data)
{
    if (!data || !data->hasUrls() || data->urls().isEmpty() || !data->urls().front().isLocalFile())
        return false;
    // A package is a folder: a trailing slash leaves no suffix of its own.
    const QString suffix = QFileInfo(QDir::cleanPath(data->urls().front().toLocalFile())).suffix();
    for (const QString& extension : expectedExt()) {
        if (suffix.compare(extension, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

std::optional<QStringList> MultiProjectReportsMenuView::droppedProjects(const QMimeData* data)
{
    if (!data || !data->hasUrls())
        return std::nullopt;
    QStringList paths;
    for (const QUrl& url : data->urls()) {
        if (!url.isLocalFile())
            continue;
        const QString path = QDir::cleanPath(url.toLocalFile());
        if (expectedExt().contains(QFileInfo(path).suffix()))
            paths.append(path);
    }
    return paths;
}

void MultiProjectReportsMenuView::dragEnterEvent(QDragEnterEvent* event)
{
    if (acceptsDrag(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void MultiProjectReportsMenuView::dragMoveEvent(QDragMoveEvent* event)
{
    if (acceptsDrag(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void MultiProjectReportsMenuView::dropEvent(QDropEvent* event)
{
    const auto paths = droppedProjects(event->mimeData());
    if (!paths) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    // Calling an unset std::function would throw, so the callback may be left out.
    if (projectsDropped && !paths->isEmpty())
        projectsDropped(*paths);
}
