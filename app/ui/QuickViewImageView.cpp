/*
 * Paints one image scaled to fit the widget, centred and with its proportions kept; the area
 * around it stays transparent.
 */
#include "app/ui/QuickViewImageView.h"

#include <QPaintEvent>
#include <QPainter>

QuickViewImageView::QuickViewImageView(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("quickViewImage"));
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TranslucentBackground);
}

void QuickViewImageView::setImage(const QImage& image)
{
    m_image = image;
    update();
}

// An image of 1920 x 1080 in a widget of 800 x 600 is fitted to 800 x 450 and placed at (0, 75).
// Smaller images are enlarged likewise. Without an image or an area the result is an empty
// rectangle.
QRect QuickViewImageView::pictureRect() const
{
    if (m_image.isNull() || width() <= 0 || height() <= 0)
        return {};
    const QSize fitted = m_image.size().scaled(size(), Qt::KeepAspectRatio);
    return QRect(QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
}

void QuickViewImageView::paintEvent(QPaintEvent*)
{
    if (m_image.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(pictureRect(), m_image);
}
