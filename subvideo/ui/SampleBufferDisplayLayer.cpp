/*
 * Keeps the latest picture and paints it fitted into the widget, letting mouse events through to
 * what lies beneath.
 */
#include "subvideo/ui/SampleBufferDisplayLayer.h"

#include "platform/ImageLayer.h"

#include <QPainter>

SampleBufferDisplayLayer::SampleBufferDisplayLayer(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
}

void SampleBufferDisplayLayer::enqueue(const QImage& image)
{
    m_image = image;
    ++m_enqueued;
    update();
}

void SampleBufferDisplayLayer::flushAndRemoveImage()
{
    // The enqueued count is left as it is.
    m_image = QImage();
    update();
}

void SampleBufferDisplayLayer::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Filled before the null check, so that a removed picture leaves the plain background.
    if (m_blackBackground)
        painter.fillRect(rect(), Qt::black);
    if (m_image.isNull())
        return;
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(ImageLayer::aspectFitted(m_image.size(), QRectF(rect())), m_image);
}
