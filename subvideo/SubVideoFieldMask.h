#pragma once

#include <QImage>
#include <QRectF>

#include <cstdint>
#include <optional>

class AngleLayout;

// The players cut out of a composed picture: each layout position's part of the frame keyed by its angle's field
// colours (field-coloured pixels become transparent), so drawings laid under the mask show on the field and not
// over the players; and the test whether a region of the picture shows field.
class SubVideoFieldMask {
public:
    // `highlightStart` and `highlightEnd` on the project axis choose the keying cube (at their middle). One
    // position keys the whole frame; several key their own rectangles, the first position on top. Nothing without
    // positions, or with one position whose angle has no field colours.
    static std::optional<QImage> make(
        const QImage& frame, const AngleLayout& layout, double highlightStart, double highlightEnd);

    // `region` in fractions of the mask with the origin at the bottom left (x, y, width, height): the region's
    // average shows field when at least 35 % of it is transparent, or, with `acceptBlack`, when it is black.
    static bool regionShowsField(const QImage& mask, const QRectF& region, bool acceptBlack);
    // The rule on the region's average as BGRA bytes.
    static bool averageShowsField(
        std::uint8_t blue, std::uint8_t green, std::uint8_t red, std::uint8_t alpha, bool acceptBlack);

    // The band drawings under players are tested on: 20 % to 70 % of the height, the full width.
    static QRectF availabilityBand() { return QRectF(0, 0.2, 1, 0.5); }
    // Whether drawing under the players is possible for `layout`: measured on the band (black accepted) for a
    // single position; always for several positions or without a layout.
    template <class RegionTest> static bool drawingUnderAvailable(const AngleLayout* layout, RegionTest&& regionTest);

private:
    static bool hasSinglePosition(const AngleLayout* layout);
};

template <class RegionTest>
bool SubVideoFieldMask::drawingUnderAvailable(const AngleLayout* layout, RegionTest&& regionTest)
{
    if (!hasSinglePosition(layout))
        return true;
    return regionTest(availabilityBand(), true);
}
