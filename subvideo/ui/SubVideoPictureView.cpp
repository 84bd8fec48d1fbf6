/*
 * Fills the widget with black and draws the stored image, scaled, into the rectangle that
 * pictureRect works out from a fixed 16:9 shape or the image's own size.
 */
#include "subvideo/ui/SubVideoPictureView.h"

#include "video/AngleLayoutCompositionInstruction.h"

#include <QPainter>

SubVideoPictureView::SubVideoPictureView(QWidget* parent)
    : QWidget(parent)
{
    // Qt no longer clears the background before painting, so paintEvent must cover the whole
    // widget itself, even without an image.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void SubVideoPictureView::setImage(const QImage& image, bool sixteenByNine)
{
    m_image = image;
    m_sixteenByNine = sixteenByNine;
    update();
}

QRectF SubVideoPictureView::pictureRect() const
{
    const QRectF bounds(rect());
    const QSizeF shape = m_sixteenByNine ? QSizeF(16, 9) : QSizeF(m_image.size());
    if (shape.isEmpty())
        return {};
    return rectWithAspectRatioInsideRect(shape, bounds);
}

void SubVideoPictureView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    if (m_image.isNull())
        return;
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(pictureRect(), m_image);
}
