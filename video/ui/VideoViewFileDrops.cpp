#include "video/ui/VideoViewController.h"

#include "platform/AlertStyle.h"
#include "platform/Localized.h"
#include "project/AddVideoFiles.h"
#include "project/ProjectDocument.h"
#include "services/DroppedFiles.h"
#include "services/Functions.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QMimeDatabase>
#include <QPointer>
#include <QTimer>
#include <QUrl>

namespace {

// The first local file of a drop; only that one counts.
QString droppedVideoFile(const QMimeData* data)
{
    const QStringList files = droppedLocalFiles(data);
    return files.isEmpty() ? QString() : files.front();
}

// Whether the file's type (by content and name) is one of `allowed`; "video/*" stands for every video type.
bool isAllowedVideoFile(const QString& path, const QStringList& allowed)
{
    const QMimeType type = QMimeDatabase().mimeTypeForFile(path);
    QStringList names = type.allAncestors();
    names.prepend(type.name());
    for (const QString& wanted : allowed) {
        for (const QString& name : names) {
            if (name == wanted)
                return true;
            if (wanted.endsWith(QLatin1String("/*")) && name.startsWith(wanted.chopped(1)))
                return true;
        }
    }
    return false;
}

} // namespace

void VideoViewController::dragEnterEvent(QDragEnterEvent* event)
{
    // Any file is taken in, so that one that is not a video is refused with a word rather than silently.
    if (m_document && !m_document->captureMode() && !droppedVideoFile(event->mimeData()).isEmpty()
        && (event->possibleActions() & Qt::CopyAction)) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
        return;
    }
    event->ignore();
}

void VideoViewController::dragMoveEvent(QDragMoveEvent* event)
{
    if (m_document && !m_document->captureMode() && !droppedVideoFile(event->mimeData()).isEmpty()) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
        return;
    }
    event->ignore();
}

void VideoViewController::dropEvent(QDropEvent* event)
{
    const QString path = droppedVideoFile(event->mimeData());
    if (path.isEmpty() || !m_document || m_document->captureMode()) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
    // The question of how to add the video is modal: it comes after the drop has ended.
    QPointer<VideoViewController> self(this);
    QTimer::singleShot(0, this, [self, path] {
        ProjectDocument* project = self ? self->document() : nullptr;
        if (!project || project->captureMode())
            return;
        if (!isAllowedVideoFile(path, project->allowedVideoTypes())) {
            Functions::showMessage(localized("\"%@\" is not a video file; only videos can be dropped on the video.",
                                       "dropped file refused", QFileInfo(path).fileName()),
                AlertStyle::informational, self->window());
            return;
        }
        AddVideoFiles::addVideoChoice(*project, path);
    });
}
