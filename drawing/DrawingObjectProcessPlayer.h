#pragma once

#include <QRectF>

#include <optional>

class DrawingObject;

// The kinds rendered into the video picture by the player filter (the call-out glow and the move-player arrow):
// what the filter reads of them besides the common rect, colour and times of their `DrawingObject`.
class DrawingObjectProcessPlayerProtocol {
public:
    virtual ~DrawingObjectProcessPlayerProtocol() = default;

    virtual double glowIntensity() const = 0;
    virtual void setGlowIntensity(double value) = 0;
    virtual double intensity() const = 0;
    virtual void setIntensity(double value) = 0;
    virtual double scale() const = 0;
    // Where the cut-out player goes, in canvas fractions; none for a player that stays in place.
    virtual std::optional<QRectF> moveToRect() const { return std::nullopt; }
    virtual const DrawingObject& processedObject() const = 0;
};
