/*
 * Fetches single frames of an asset as images, with a drawn placeholder to fall back on.
 * previewImage tries cgImage first and returns emptyMOV when that yields nothing, so its callers
 * need no failure path.
 */
#include "video/AssetImages.h"

#include "media/FrameGrabber.h"
#include "media/MediaAsset.h"

#include <QPainter>
#include <QPainterPath>

std::optional<QImage> AssetImages::cgImage(const MediaAsset& asset, const MediaTime& time)
{
    // Each call opens the file anew, so for many frames of one file it is cheaper to keep one
    // grabber.
    auto grabber = FrameGrabber::open(asset.path());
    if (!grabber)
        return std::nullopt;
    auto frame = (*grabber)->frameAt(time);
    if (!frame || frame->image.isNull())
        return std::nullopt;
    return frame->image;
}

QImage AssetImages::previewImage(const MediaAsset& asset, const MediaTime& time)
{
    if (auto image = cgImage(asset, time))
        return *image;
    return emptyMOV();
}

const QImage& AssetImages::emptyMOV()
{
    // Drawn once; a QImage is shared by value, so every caller gets the same pixels.
    static const QImage picture = [] {
        QImage image(640, 360, QImage::Format_ARGB32_Premultiplied);
        image.fill(QColor(38, 38, 40));
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        // Centred on the 640 x 360 picture: 220 + 100 = 320 and 110 + 70 = 180.
        const QRectF film(220, 110, 200, 140);
        painter.setPen(QPen(QColor(120, 120, 124), 6));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(film, 14, 14);
        // The outline pen is switched off, as its 6-point stroke would swell the small holes.
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(120, 120, 124));
        for (int hole = 0; hole < 5; ++hole) {
            // The holes start 18, 54, 90, 126 and 162 from the left edge, and both rows stay 12
            // away from their film edge.
            painter.drawRect(QRectF(film.left() + 18 + hole * 36, film.top() + 12, 16, 12));
            painter.drawRect(QRectF(film.left() + 18 + hole * 36, film.bottom() - 24, 16, 12));
        }
        QPainterPath play;
        play.moveTo(film.center() + QPointF(-18, -24));
        play.lineTo(film.center() + QPointF(26, 0));
        play.lineTo(film.center() + QPointF(-18, 24));
        play.closeSubpath();
        painter.drawPath(play);
        // Drawn last so that the red stroke crosses the finished film frame.
        painter.setPen(QPen(QColor(200, 70, 60), 8, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(film.topLeft() + QPointF(-10, -10), film.bottomRight() + QPointF(10, 10));
        return image;
    }();
    return picture;
}
