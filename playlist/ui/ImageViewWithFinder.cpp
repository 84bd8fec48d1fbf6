/*
 * Keeps one full-size picture and shows a copy of it scaled to the label. A file, whether picked
 * in the chooser or dropped, goes through choosePicture to readPicture, which checks its size
 * before decoding; dropped picture data is decoded by imageFromData instead. Both ways end in
 * takePicture, which replaces the picture, shows an alert on a refusal and posts the notification.
 * setImage alone changes the picture without posting.
 */
#include "playlist/ui/ImageViewWithFinder.h"

#include "platform/AlertStyle.h"
#include "platform/Localized.h"
#include "platform/NotificationCenter.h"
#include "platform/NotificationName.h"
#include "services/DrawnImageRect.h"
#include "services/Functions.h"
#include "services/ImageExtensions.h"
#include "services/PanelFolderKeys.h"
#include "widgets/PanelFolder.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QImageReader>
#include <QMimeData>
#include <QMouseEvent>
#include <QPixmap>
#include <QPointer>

ImageViewWithFinder::ImageViewWithFinder(QWidget* parent)
    : QLabel(parent)
{
    setObjectName(QStringLiteral("imageField"));
    setAlignment(Qt::AlignCenter);
    setFrameShape(QFrame::StyledPanel);
    // The explicit minimum takes the place of the label's own minimum size hint, which follows its
    // pixmap; without it a layout could not shrink the well below the picture last shown.
    setMinimumSize(96, 54);
    setToolTip(localized("Double click to choose a picture", "picture well tooltip"));
    setAcceptDrops(true);
}

void ImageViewWithFinder::setImage(const std::optional<QImage>& image)
{
    // A null image is stored as no picture, so m_image, when set, can be scaled without a further
    // check.
    m_image = image && !image->isNull() ? image : std::nullopt;
    showImage();
}

void ImageViewWithFinder::showImage()
{
    if (!m_image) {
        setPixmap(QPixmap());
        return;
    }
    // The drawn size is computed from the full-size picture, not from the pixmap on show, so
    // repeated resizing does not add up losses.
    const QRectF drawn = drawnImageRect(contentsRect(), QSizeF(m_image->size()), ImageFrameStyle::none,
        ImageScaling::proportionallyUpOrDown, ImageAlignment::center);
    setPixmap(
        QPixmap::fromImage(m_image->scaled(drawn.size().toSize(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
}

void ImageViewWithFinder::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    showImage();
}

std::optional<QImage> ImageViewWithFinder::readPicture(const QString& path, QString* message)
{
    QImageReader reader(path);
    const QSize size = reader.size();
    if (!reader.canRead() || !size.isValid()) {
        if (message)
            *message = localized("The file is not a picture that can be read.", "picture well refusal");
        return std::nullopt;
    }
    // The product is taken in 64 bits: 50000 x 50000 is 2,500,000,000, more than an int holds.
    // Exactly 8000 x 8000, or 64,000,000, still passes.
    if (qint64(size.width()) * size.height() > maximumPixels) {
        if (message)
            *message
                = localized("The picture is too large: at most 64 megapixels can be used.", "picture well refusal");
        return std::nullopt;
    }
    // A readable header does not promise readable pixels, so decoding can still fail here, with
    // the reader's own reason as the message.
    QImage image = reader.read();
    if (image.isNull()) {
        if (message)
            *message = reader.errorString();
        return std::nullopt;
    }
    return image;
}

void ImageViewWithFinder::choosePicture(const QString& path)
{
    QString message;
    const auto picture = readPicture(path, &message);
    takePicture(picture, message);
}

void ImageViewWithFinder::takePicture(const std::optional<QImage>& picture, const QString& message)
{
    // On a refusal this clears the picture shown before. It comes ahead of the notification so
    // that observers who call image() find the new state, and the notification goes out for
    // refusals too.
    setImage(picture);
    if (!picture)
        Functions::runModalAlert(message, { localized("Ok", "default ok button") }, AlertStyle::warning);
    // Observers tell their own well by the object; the document entry is the window's file, empty without one.
    NotificationCenter::defaultCenter().post(QString::fromLatin1(NotificationName::updateImageViewWithFinderImage),
        this,
        { { QString::fromLatin1(NotificationName::Key::document),
            window() ? window()->windowFilePath() : QString() } });
}

// Single clicks are swallowed: only a double click chooses.
void ImageViewWithFinder::mousePressEvent(QMouseEvent* event)
{
    event->accept();
}

void ImageViewWithFinder::mouseDoubleClickEvent(QMouseEvent* event)
{
    event->accept();
    if (!isEnabled())
        return;
    PanelFolder::openChooser(window(), this, localized("Choose an image file.", "open an image"),
        PanelFolder::Choice::file,
        localized("Images", "picture file filter") + QStringLiteral(" (*.jpg *.png *.jpeg *.gif *.jp2 *.heic *.pdf)"),
        QStringLiteral("chooseImagePanel"), QString::fromLatin1(PanelFolderKeys::images), QString(),
        [this](const QString& path) { choosePicture(path); });
}

namespace {

// The first local file of a drag, or nothing.
QString droppedFile(const QMimeData* mime)
{
    if (!mime)
        return {};
    // Web addresses and other non-local URLs are passed over, not downloaded.
    for (const QUrl& url : mime->urls()) {
        if (url.isLocalFile())
            return url.toLocalFile();
    }
    return {};
}

// The encoded picture of a drag without a file (a picture dragged out of another application), or nothing.
QByteArray droppedPictureData(const QMimeData* mime)
{
    if (!mime)
        return {};
    // The first image format offered is the one used; when it cannot be decoded, no other is
    // tried.
    for (const QString& format : mime->formats()) {
        if (format.startsWith(QLatin1String("image/")))
            return mime->data(format);
    }
    return {};
}

} // namespace

void ImageViewWithFinder::dragEnterEvent(QDragEnterEvent* event)
{
    // Qt delivers a drop only after the drag was accepted here. Just the presence of a file or
    // picture data is tested; whether it can be read is settled on the drop.
    if (isEnabled()
        && (!droppedFile(event->mimeData()).isEmpty() || !droppedPictureData(event->mimeData()).isEmpty()))
        event->acceptProposedAction();
}

void ImageViewWithFinder::dropEvent(QDropEvent* event)
{
    if (!isEnabled())
        return;
    // A file wins over picture data in the same drag, and a file that cannot be read ends in a
    // refusal, not in a try of the data.
    const QString path = droppedFile(event->mimeData());
    if (!path.isEmpty()) {
        event->acceptProposedAction();
        // Read and checked like a chosen file.
        choosePicture(path);
        return;
    }
    const QByteArray data = droppedPictureData(event->mimeData());
    if (data.isEmpty())
        return;
    event->acceptProposedAction();
    // Decoded within the same bounds as the pictures of report files.
    takePicture(imageFromData(data), localized("The dropped data is not a picture that can be used.", "picture well refusal"));
}
