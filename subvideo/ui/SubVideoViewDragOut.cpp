// Dragging the picture of the sub-video view out of the window: the entries become one movie file, exported first
// into a temporary folder (with its row in the export queue) and then dragged as that file. A drop target that is
// handed the file copies it; an export that fails or is cancelled drops nothing and says why.
#include "subvideo/ui/SubVideoView.h"

#include "export/QorlExportRow.h"
#include "media/Player.h"
#include "media/PlayerItem.h"
#include "platform/AlertStyle.h"
#include "platform/Localized.h"
#include "project/TimelineFiles.h"
#include "services/Functions.h"
#include "subvideo/SubVideoHighlight.h"
#include "video/AssetImages.h"
#include "video/ui/PlayerViewCustom.h"

#include <QDir>
#include <QDrag>
#include <QGuiApplication>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QUrl>
#include <QUuid>

namespace {

constexpr int dragThreshold = 3;

} // namespace

QString SubVideoView::dragOutFileName() const
{
    QString name = TimelineFiles::safeName(title);
    if (name.isEmpty())
        name = QStringLiteral("export");
    return name + QStringLiteral(".mov");
}

void SubVideoView::mouseMoveEvent(QMouseEvent* event)
{
    QWidget::mouseMoveEvent(event);
    if (!m_mouseDownPosition || !m_player || !m_player->currentItem())
        return;
    pausePlayer();
    const QPoint moved = event->scenePosition().toPoint() - *m_mouseDownPosition;
    if (std::max(std::abs(moved.x()), std::abs(moved.y())) < dragThreshold || m_dragStarted)
        return;
    m_dragStarted = true;
    beginDragOut();
}

void SubVideoView::beginDragOut()
{
    if (m_dragOutExporting || m_highlights.empty())
        return;
    if (!m_dragOutFile.isEmpty() && QFileInfo::exists(m_dragOutFile)) {
        startDrag(m_dragOutFile);
        return;
    }
    QPointer<SubVideoView> self(this);
    exportDragOutMovie([self](const QString& file, const std::optional<QString>& failure) {
        if (!self)
            return;
        if (failure) {
            Functions::showMessage(localized("The highlights could not be dragged out: %@",
                                       "sub video drag-out export failed, arg = reason", *failure),
                AlertStyle::warning, self->window());
            return;
        }
        // Still held: the drag goes on with the file; else the next drag takes it.
        if (QGuiApplication::mouseButtons().testFlag(Qt::LeftButton))
            self->startDrag(file);
    });
}

bool SubVideoView::exportDragOutMovie(std::function<void(const QString& file, const std::optional<QString>& failure)> done)
{
    if (m_dragOutExporting || m_highlights.empty())
        return false;
    // A folder of its own each time: the drop target gets the plain name.
    const QString folder = QDir(Functions::temporaryItemsURL(QStringLiteral("dragOut")))
                               .filePath(QUuid::createUuid().toString(QUuid::WithoutBraces));
    if (!QDir().mkpath(folder)) {
        done({}, localized("The temporary folder could not be made.", "sub video drag-out without a folder"));
        return false;
    }
    const QString file = Functions::uniqueFileURL(folder, dragOutFileName());
    std::vector<std::shared_ptr<HighlightProtocol>> highlights(m_highlights.begin(), m_highlights.end());
    m_dragOutExporting = true;
    m_dragOutFile.clear();
    auto row = QorlExportRow::enqueueAngleLayoutExport(highlights, file);
    QPointer<SubVideoView> self(this);
    row->onEnd = [self, file, folder, done = std::move(done)](const std::optional<QString>& failure) {
        if (self) {
            self->m_dragOutExporting = false;
            if (!failure)
                self->m_dragOutFile = file;
        }
        if (failure) {
            QDir(folder).removeRecursively();
            done({}, failure);
            return;
        }
        done(file, std::nullopt);
    };
    return true;
}

void SubVideoView::startDrag(const QString& file)
{
    auto* mime = new QMimeData;
    mime->setUrls({ QUrl::fromLocalFile(file) });
    auto* drag = new QDrag(this);
    drag->setMimeData(mime);
    QImage preview;
    if (m_player && m_player->currentItem() && m_player->currentItem()->asset())
        preview = AssetImages::previewImage(*m_player->currentItem()->asset(), m_player->currentTime());
    if (!preview.isNull() && preview.width() > 0)
        drag->setPixmap(QPixmap::fromImage(preview.scaledToWidth(64, Qt::SmoothTransformation)));
    // Inside the application nothing takes it.
    drag->exec(Qt::CopyAction, Qt::CopyAction);
}
