#pragma once

#include "drawing/DrawingObject.h"
#include "drawing/DrawingObjectProcessPlayer.h"

// A player called out in the picture: a glow in the object's colour around the player inside `rect`, rendered
// into the video picture by the player filter. It draws no layers of its own besides its selection handles; it
// never moves the player (intensity and scale stay 0).
class DrawingObjectCalloutPlayer : public DrawingObject, public DrawingObjectProcessPlayerProtocol {
public:
    // Still initializing: the overlay gives it its tool, box and defaults, then ends the initialization.
    static std::shared_ptr<DrawingObjectCalloutPlayer> make();
    static std::shared_ptr<DrawingObjectCalloutPlayer> make(
        const QColor& color, const QRectF& rect, double alpha, double glowIntensity);
    // The kind's branch of the dictionary reader.
    static std::shared_ptr<DrawingObjectCalloutPlayer> fromDictionary(
        const QVariantMap& dictionary, const DrawingObjectCommonValues& common);

    double glowIntensity() const override { return m_glowIntensity; }
    void setGlowIntensity(double value) override;
    double intensity() const override { return 0; }
    void setIntensity(double) override { }
    double scale() const override { return 0; }
    const DrawingObject& processedObject() const override { return *this; }

    bool usesVideoFilter() const override { return true; }
    void addInAnimation(bool) override { }
    DrawingObjectType type() const override { return DrawingObjectType::calloutPlayer; }
    bool createsWithDefaultSize() const override { return true; }
    void applyToolDefaults() override;
    bool isThreeD() const override { return false; }
    QVariantMap dictionary() const override;
    void interpolate(const DrawingObject& from, const DrawingObject& to, double fraction) override;

private:
    DrawingObjectCalloutPlayer() = default;

    double m_glowIntensity = 0;
};
