#pragma once

#include "platform/Layer.h"
#include "platform/LayerFilter.h"

// The tool's lower and upper drawing layer: besides the drawings, the effects that the zoom lenses put on what lies
// outside them. All stay neutral (0, no clamp) until a zoom sets them.
class DrawingLayer : public Layer {
public:
    static std::shared_ptr<DrawingLayer> make() { return std::make_shared<DrawingLayer>(); }

    // Radius of a box blur, in canvas points.
    double blurRadius = 0;
    // Exposure in stops: linear colour values are scaled by 2^exposure.
    double exposure = 0;
    // The blurred picture is clamped to this extent (the canvas), so its edges do not fade.
    QRectF clampExtent;

    // Sets the blur and exposure; the layer is painted through its effects only while one of them is not 0.
    void setEffects(double blurRadius, double exposure);
};

// Blurs and darkens what a drawing layer painted by the layer's own blur radius and exposure.
class DrawingLayerEffects : public LayerFilter {
public:
    DrawingLayerEffects() { name = QStringLiteral("effects"); }
    void apply(QImage& picture, const Context& context) const override;
};
