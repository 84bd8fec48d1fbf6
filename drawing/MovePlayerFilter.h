#pragma once

#include "platform/LayerFilter.h"

#include <QColor>
#include <QImage>
#include <QRectF>
#include <QSizeF>

#include <memory>
#include <optional>

class DrawingObjectProcessPlayerProtocol;

// The player filter of call-outs and move-player arrows, rendered into the picture. The player is the part of
// the original box that differs from the background (field) colour; without a colour given, the field is the
// median colour around the box. With a target
// box the player is cut out, scaled and put down centred on the target, and the place where they stood is
// covered by a patch of the background colour, soft by (100 − intensity). A glow in the glow colour, blurred by
// the glow intensity, lights the surroundings of the player (at the target when moved) and leaves the player's
// own pixels alone. Rectangles are canvas fractions, y up; radii are pixels of a 1080-line picture.
class MovePlayerFilter : public LayerFilter {
public:
    static constexpr const char* filterName = "MovePlayerFilter";

    MovePlayerFilter() { name = QStringLiteral("movePlayerFilter"); }

    std::optional<QRectF> inputOriginalRect;
    std::optional<QRectF> inputMoveToRect;
    // The canvas size in pixels; the picture's size when absent.
    std::optional<QSizeF> inputNewRect;
    std::optional<double> inputScale;
    // 0 to 100; 0 leaves the player's place as it is.
    std::optional<double> inputIntensity;
    std::optional<QColor> inputBackgroundColor;
    std::optional<QColor> inputGlowColor;
    // 0 to 100; 0 draws no glow.
    std::optional<double> inputGlowIntensity;

    void setDefaults();
    // The inputs of a call-out or move-player drawing.
    static std::shared_ptr<MovePlayerFilter> make(const DrawingObjectProcessPlayerProtocol& object,
        std::optional<QSizeF> newRect, const QColor& backgroundColor);

    // Renders into `picture` (32-bit) in place; false when the inputs draw nothing.
    bool render(QImage& picture) const;
    void apply(QImage& picture, const Context& context) const override;

private:
    struct Values {
        QRectF original;
        std::optional<QRectF> moveTo;
        double scale = 0;
        double intensity = 0;
        std::optional<QColor> background;
        std::optional<QColor> glowColor;
        double glow = 0;
    };
    std::optional<Values> values() const;
    static bool render(QImage& picture, const Values& values, const QTransform& toPixels);
};
