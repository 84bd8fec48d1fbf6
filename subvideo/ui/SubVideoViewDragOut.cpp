// Dragging the picture of the sub-video view out of the window: the entries become one movie file (MovieDragOut).
#include "subvideo/ui/SubVideoView.h"

#include "export/QorlExportRow.h"
#include "media/Player.h"
#include "platform/Localized.h"
#include "project/TimelineFiles.h"
#include "subvideo/SubVideoHighlight.h"

#include <QMouseEvent>

namespace {

constexpr int dragThreshold = 3;

} // namespace

QString SubVideoView::dragOutFileName() const
{
    QString name = TimelineFiles::safeName(title);
    // A title that leaves nothing after the clean-up still gives a usable name, "export.mov".
    if (name.isEmpty())
        name = QStringLiteral("export");
    return name + QStringLiteral(".mov");
}

void SubVideoView::mouseMoveEvent(QMouseEvent* event)
{
    QWidget::mouseMoveEvent(event);
    if (!m_mouseDownPosition || !m_player || !m_player->currentItem())
        return;
    // Pausing comes before the distance test, so a press that moves by a single pixel already
    // stops playback although no drag begins.
    pausePlayer();
    const QPoint moved = event->scenePosition().toPoint() - *m_mouseDownPosition;
    // The larger of the two axis distances counts: a move of (2, -2) gives 2 and starts nothing,
    // (1, -3) gives 3 and starts the drag.
    if (std::max(std::abs(moved.x()), std::abs(moved.y())) < dragThreshold || m_dragStarted)
        return;
    // Set before the drag begins, so that move events arriving while it runs stop at the test
    // above and cannot start a second one.
    m_dragStarted = true;
    beginDragOut();
}

void SubVideoView::beginDragOut()
{
    if (m_highlights.empty())
        return;
    // The export callback keeps its own list with shared ownership, so it exports these entries
    // even if the view's list changes before it is called.
    std::vector<std::shared_ptr<HighlightProtocol>> highlights(m_highlights.begin(), m_highlights.end());
    m_dragOut.begin(
        this, dragOutFileName(),
        [highlights](const QString& file) { return QorlExportRow::enqueueAngleLayoutExport(highlights, file); },
        [this] { return MovieDragOut::pictureAtPlayHead(m_player.get()); },
        [](const QString& reason) {
            return localized("The highlights could not be dragged out: %@", "sub video drag-out export failed, arg = reason",
                reason);
        });
}

bool SubVideoView::exportDragOutMovie(std::function<void(const QString& file, const std::optional<QString>& failure)> done)
{
    // With no entries, `done` is dropped without being called; the false result is the caller's
    // only notice.
    if (m_highlights.empty())
        return false;
    std::vector<std::shared_ptr<HighlightProtocol>> highlights(m_highlights.begin(), m_highlights.end());
    return m_dragOut.exportMovie(
        dragOutFileName(),
        [highlights](const QString& file) { return QorlExportRow::enqueueAngleLayoutExport(highlights, file); },
        std::move(done));
}
