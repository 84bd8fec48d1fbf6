#pragma once

#include <QImage>
#include <QPointF>
#include <QRectF>

#include <optional>

// The player under a click: the salient objects (spectral-residual saliency) of a window around the click,
// kept to the pixels that are not field, and of those the largest that holds the click (the largest of all when
// none does). Points and boxes are fractions of the picture with the origin at the lower left.
class PlayerSaliency {
public:
    // The window searched: 0.1 × 0.2 of the picture, from 0.05 left of and 0.1 below the click, cut at the edges.
    static QRectF regionOfInterest(const QPointF& click);

    // `fieldMask` is the picture's field mask (field transparent) when the angle has field colours; without one,
    // pixels close to the window's median colour count as field. Nothing when no player stands out there.
    static std::optional<QRectF> playerBox(
        const QImage& frame, const std::optional<QImage>& fieldMask, const QPointF& click);
};
