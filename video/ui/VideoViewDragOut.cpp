// Dragging the main video out of the window: the current angle layout becomes one movie file (MovieDragOut).
#include "video/ui/VideoViewController.h"

#include "export/QorlExportRow.h"
#include "platform/Localized.h"
#include "project/ProjectExports.h"
#include "video/ui/PlayerViewCustom.h"

#include <QImage>

#include <cmath>

namespace {

// Straight-line distance in global coordinates: a move of (2, 2) is about 2.83 and still counts as
// a click, while (3, 0) is exactly 3 and counts as a drag.
constexpr double dragThreshold = 3;

} // namespace

bool VideoViewController::canDragOut() const
{
    // The document's capture flag and the pane's own are separate values; either one rules the
    // export out.
    return m_document && !m_document->captureMode() && !m_captureMode && ProjectExports::mainVideo(*m_document);
}

MovieDragOut::Enqueue VideoViewController::dragOutExport() const
{
    // The closure may run after the document is gone, so it holds a guarded pointer. The video is
    // looked up when it runs, and null tells the caller that nothing was enqueued.
    QPointer<ProjectDocument> document = m_document;
    return [document](const QString& file) -> std::shared_ptr<QorlExportRow> {
        const auto video = document ? ProjectExports::mainVideo(*document) : std::nullopt;
        if (!video)
            return nullptr;
        return QorlExportRow::enqueueRowExport(video->playerItem, video->composition, file);
    };
}

bool VideoViewController::exportDragOutMovie(MovieDragOut::Done done)
{
    if (!canDragOut())
        return false;
    return m_dragOut.exportMovie(ProjectExports::movieFileName(*m_document), dragOutExport(), std::move(done));
}

void VideoViewController::pictureMousePressed(const QPoint& globalPosition)
{
    m_mouseDownPosition = globalPosition;
    m_dragStarted = false;
}

bool VideoViewController::pictureMouseMoved(const QPoint& globalPosition)
{
    if (!m_mouseDownPosition || m_dragStarted)
        return false;
    const QPoint moved = globalPosition - *m_mouseDownPosition;
    if (std::hypot(moved.x(), moved.y()) < dragThreshold)
        return false;
    // One try per press.
    m_mouseDownPosition.reset();
    if (!canDragOut())
        return false;
    // Stays set until the left button goes up: eventFilter then swallows that release, which would
    // otherwise reach togglePlayPause and start or stop playback after the drag.
    m_dragStarted = true;
    beginDragOut();
    return true;
}

void VideoViewController::beginDragOut()
{
    m_dragOut.begin(
        this, ProjectExports::movieFileName(*m_document), dragOutExport(),
        [this] { return MovieDragOut::pictureAtPlayHead(mainPlayer()); },
        [](const QString& reason) {
            return localized("The video could not be dragged out: %@", "main video drag-out export failed, arg = reason",
                reason);
        });
}
