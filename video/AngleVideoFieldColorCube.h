#pragma once

#include "drawing/ColorCubeFilter.h"

#include <QColor>
#include <QImage>
#include <QRect>

#include <memory>
#include <optional>
#include <vector>

// A keying cube made from field colours: a 16³ colour table that turns every colour close to one of them into
// transparent black and keeps every other colour opaque, so that a frame run through it shows the players and
// lines but not the field. Not changed after it is made.
class AngleVideoFieldColorCube {
public:
    static constexpr int cubeSize = 16;

    // Nothing for an empty list. Close means: the hue lies from 0.01 below to 0.14 above a field colour's hue
    // (kept within 0.02 ... 0.98), or the CIE94 difference to it, at two decimals, is at most 10; a colour whose
    // hue or brightness is exactly 0 or 1 (greys, black, a channel at full intensity) is never keyed.
    static std::shared_ptr<const AngleVideoFieldColorCube> make(
        const std::vector<QColor>& colors, double start, double end);

    double start = 0;
    double end = 0;
    // cubeSize³ entries of (red, green, blue, alpha), red fastest, then green, then blue.
    std::vector<float> cube;
    std::vector<QColor> colors;
    int size = cubeSize;

    // The mean of the colours' red, green and blue (grey without colours).
    QColor averageColor() const;
    // The colour-cube filter with this table; the caller sets the input image.
    std::optional<ColorCubeFilter> filter() const;

    // The frame's field colour from the band from 20 % to 70 % of its height (counted from the bottom); nothing
    // when that is black or white (as "RRGGBB" text) or cannot be made.
    static std::vector<QColor> dominantColors(const QImage& frame);
    // The mean colour of the image, or of `rect` of it (top-left origin), rounded to 8 bits, opaque.
    static std::optional<QColor> dominantColor(const QImage& image, const std::optional<QRect>& rect = std::nullopt);
};
