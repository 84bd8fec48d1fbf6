// Picture files dropped on the item canvas become image items.
#include "reports/ui/ReportView.h"

#include "platform/AlertStyle.h"
#include "platform/Localized.h"
#include "platform/RegularFile.h"
#include "reports/Report.h"
#include "reports/ReportItemImage.h"
#include "services/Functions.h"
#include "services/ImageExtensions.h"

#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QMimeDatabase>
#include <QUrl>

#include <algorithm>

namespace {

// The longest side a dropped picture keeps; larger ones are scaled down to it.
constexpr double reportDroppedImageSide = 200;

// Keeps the order of the drag and leaves out web addresses, as only local files can be read here.
// The list is empty when there is no data or no local file.
QStringList reportDroppedFiles(const QMimeData* mime)
{
    QStringList paths;
    if (!mime)
        return paths;
    for (const QUrl& url : mime->urls()) {
        if (url.isLocalFile())
            paths.append(url.toLocalFile());
    }
    return paths;
}

// Goes by the MIME type alone and decodes nothing, which keeps it cheap enough to run during a
// drag. Whether the picture can really be shown is decided in dropFiles.
bool reportIsPictureFile(const QString& path)
{
    return QMimeDatabase().mimeTypeForFile(path).name().startsWith(QLatin1String("image/"));
}

// A drag is taken in (as a copy) when it carries a picture file.
void reportAcceptPictures(QDropEvent& event)
{
    const QStringList paths = reportDroppedFiles(event.mimeData());
    if (std::any_of(paths.begin(), paths.end(), reportIsPictureFile))
        event.acceptProposedAction();
    else
        event.ignore();
}

// Keeps the proportions and never enlarges: 150 by 90 stays as it is, 800 by 400 becomes 200 by
// 100, and 300 by 600 becomes 100 by 200. A square of 400 takes the last branch and becomes 200 by
// 200.
QSizeF reportDroppedImageSize(const QSize& picture)
{
    const double width = picture.width();
    const double height = picture.height();
    if (width <= reportDroppedImageSide && height <= reportDroppedImageSide)
        return { width, height };
    if (width > height)
        return { reportDroppedImageSide, height / width * reportDroppedImageSide };
    return { width / height * reportDroppedImageSide, reportDroppedImageSide };
}

} // namespace

void ReportView::dragEnterEvent(QDragEnterEvent* event)
{
    reportAcceptPictures(*event);
}

void ReportView::dragMoveEvent(QDragMoveEvent* event)
{
    reportAcceptPictures(*event);
}

// The drop counts as accepted only if an item was really added.
void ReportView::dropEvent(QDropEvent* event)
{
    if (dropFiles(reportDroppedFiles(event->mimeData()), event->position()))
        event->acceptProposedAction();
    else
        event->ignore();
}

// Returns false, with the report unchanged, when there is no path, no report or no readable
// picture; only the last case shows a message.
bool ReportView::dropFiles(const QStringList& paths, QPointF point)
{
    if (paths.isEmpty() || !m_report)
        return false;
    // The file is read first: what cannot be shown never becomes an empty item.
    const QString& path = paths.front();
    const QString name = QFileInfo(path).fileName();
    // The limit applies to the encoded file, before anything is decoded.
    const auto bytes = RegularFile::read(path, maximumEncodedImageBytes);
    std::optional<QImage> picture;
    if (bytes)
        picture = imageFromData(*bytes);
    if (!picture) {
        // The error may only be asked for when the read failed, hence the order of the test. Other
        // read failures and data that cannot be decoded share the second message.
        const bool tooLarge = !bytes && bytes.error().kind == RegularFile::Failure::Kind::tooLarge;
        const QString message = tooLarge
            ? localized("The file “%@” is too large to become a picture of the report.", "report view drop", name)
            : localized("The file “%@” is no picture that a report can show.", "report view drop", name);
        Functions::showMessage(message, AlertStyle::warning, window());
        return false;
    }
    auto item = ReportItemImage::create();
    m_report->addItemWithUndo(QStringLiteral("add item"), item, point, false);
    item->setImage(*picture);
    // Only the item's size on the canvas is limited; the picture is handed over at its full
    // resolution.
    item->setSize(reportDroppedImageSize(picture->size()));
    // The inspectors and the canvas are told last, once the item has its picture and size, so that
    // fitToItems measures the final extent.
    postInspectorUpdate();
    refreshCanvas();
    fitToItems();
    return true;
}
