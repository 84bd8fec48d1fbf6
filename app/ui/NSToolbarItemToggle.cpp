/*
 * Builds a checkable action and takes its icon from the checked state, falling back to a drawn
 * switch when the picture set for that state is null.
 */
#include "app/ui/NSToolbarItemToggle.h"

#include <QPainter>
#include <QPixmap>

NSToolbarItemToggle::NSToolbarItemToggle(const QString& text, QObject* parent)
    : QAction(text, parent)
{
    setCheckable(true);
    updateImage();
}

void NSToolbarItemToggle::updateImage()
{
    const QIcon& image = state() ? m_onImage : m_offImage;
    setIcon(image.isNull() ? toggleImage(state()) : image);
}

QIcon NSToolbarItemToggle::toggleImage(bool on)
{
    QPixmap pixmap(32, 18);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(on ? QColor(52, 199, 89) : QColor(150, 150, 150));
    // The radius of 8 is half the height of 16, which makes both ends half circles.
    painter.drawRoundedRect(QRectF(1, 1, 30, 16), 8, 8);
    painter.setBrush(Qt::white);
    painter.drawEllipse(QRectF(on ? 15 : 3, 3, 12, 12));
    return QIcon(pixmap);
}
