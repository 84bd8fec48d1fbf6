/*
 * Turns a movie into a file that can be dragged out to other programs. A drag uses the file of an
 * earlier export when it is still valid; otherwise it queues an export, whose end handler stores
 * the path and then starts the drag. The exporting flag, the path and a generation counter sit in
 * one shared State that the end handler holds weakly, so an export may outlive its owner. Whoever
 * changes the content has to call forget, or the next drag hands out the earlier movie.
 */
#include "video/ui/MovieDragOut.h"

#include "export/QorlExportRow.h"
#include "media/Player.h"
#include "media/PlayerItem.h"
#include "platform/AlertStyle.h"
#include "platform/Localized.h"
#include "services/Functions.h"
#include "video/AssetImages.h"

#include <QDir>
#include <QDrag>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QPointer>
#include <QUrl>
#include <QUuid>
#include <QWidget>

QString MovieDragOut::readyFile() const
{
    return !m_state->file.isEmpty() && QFileInfo::exists(m_state->file) ? m_state->file : QString();
}

void MovieDragOut::forget()
{
    m_state->file.clear();
    // An export remembers the generation it began in. Begun at 3 and forgotten once, it ends
    // against 4, so its file is not kept for later drags.
    ++m_state->generation;
}

bool MovieDragOut::exportMovie(const QString& fileName, const Enqueue& enqueue, Done done)
{
    if (m_state->exporting)
        return false;
    // A folder of its own each time: the drop target gets the plain name. Not in the temporary items folder, which
    // every start's clean-up empties: a drop target may still be copying the file then.
    const QString folder = QDir(QDir::temp().filePath(QStringLiteral("com.Quorlane.DragOut")))
                               .filePath(QUuid::createUuid().toString(QUuid::WithoutBraces));
    if (!QDir().mkpath(folder)) {
        done({}, localized("The temporary folder could not be made.", "drag-out without a folder"));
        return false;
    }
    const QString file = Functions::uniqueFileURL(folder, fileName);
    // Set before enqueue runs, so that a second export asked for from inside it is refused.
    m_state->exporting = true;
    m_state->file.clear();
    auto row = enqueue(file);
    // Without a row no end handler will reset the flag, so it is reset here, ahead of done, which
    // may then start another export.
    if (!row) {
        m_state->exporting = false;
        QDir(folder).removeRecursively();
        done({}, localized("There is nothing to export.", "drag-out without a movie"));
        return false;
    }
    std::weak_ptr<State> weak = m_state;
    // The handler owns done, so done runs even when State is gone with its owner; just the
    // bookkeeping is skipped then.
    row->onEnd = [weak, generation = m_state->generation, file, folder, done = std::move(done)](
                     const std::optional<QString>& failure) {
        if (auto state = weak.lock()) {
            state->exporting = false;
            if (!failure && state->generation == generation)
                state->file = file;
        }
        if (failure) {
            // The folder belongs to this export alone, so a partly written file goes with it.
            QDir(folder).removeRecursively();
            done({}, failure);
            return;
        }
        done(file, std::nullopt);
    };
    return true;
}

void MovieDragOut::begin(QWidget* source, const QString& fileName, const Enqueue& enqueue,
    std::function<QImage()> picture, std::function<QString(const QString& reason)> failureMessage)
{
    if (exporting())
        return;
    if (const QString ready = readyFile(); !ready.isEmpty()) {
        startDrag(source, ready, picture());
        return;
    }
    // The export can outlast the widget. The pointer then turns null, and neither a message nor a
    // drag follows.
    QPointer<QWidget> view(source);
    exportMovie(fileName, enqueue,
        [view, picture = std::move(picture), failureMessage = std::move(failureMessage)](
            const QString& file, const std::optional<QString>& failure) {
            if (!view)
                return;
            if (failure) {
                Functions::showMessage(failureMessage(*failure), AlertStyle::warning, view->window());
                return;
            }
            // Still held: the drag goes on with the file; else the next drag takes it.
            if (QGuiApplication::mouseButtons().testFlag(Qt::LeftButton))
                startDrag(view, file, picture());
        });
}

void MovieDragOut::startDrag(QWidget* source, const QString& file, const QImage& picture)
{
    auto* mime = new QMimeData;
    mime->setUrls({ QUrl::fromLocalFile(file) });
    auto* drag = new QDrag(source);
    drag->setMimeData(mime);
    // Scaled to 64 pixels wide in proportion: 1920 × 1080 becomes 64 × 36.
    if (!picture.isNull() && picture.width() > 0)
        drag->setPixmap(QPixmap::fromImage(picture.scaledToWidth(64, Qt::SmoothTransformation)));
    // Inside the application nothing takes it.
    drag->exec(Qt::CopyAction, Qt::CopyAction);
}

QImage MovieDragOut::pictureAtPlayHead(const Player* player)
{
    if (!player || !player->currentItem() || !player->currentItem()->asset())
        return {};
    return AssetImages::previewImage(*player->currentItem()->asset(), player->currentTime());
}
