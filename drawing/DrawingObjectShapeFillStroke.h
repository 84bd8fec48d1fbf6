#pragma once

#include "drawing/DrawingObjectDrawType.h"
#include "drawing/DrawingObjectShape.h"
#include "platform/LayerTimingFunction.h"

class BasicAnimation;
class GradientLayer;

// A shape whose draw type decides whether the colour fills its inside, strokes its outline, or neither (inverted);
// cross-hatching strokes the outline and adds stripes. The base of ovals, rectangles, areas and quadrants, which
// hold their own glare and hatch layers and use the shared mechanisms here.
class DrawingObjectShapeFillStroke : public DrawingObjectShape {
public:
    DrawingObjectDrawType drawType = DrawingObjectDrawType::stroke;

    QColor fillColor() const override;
    QColor strokeColor() const override;
    bool createsWithDefaultSize() const override { return true; }
    QVariantMap dictionary() const override;
    bool copyValues(const DrawingObject& other) override;
    void interpolate(const DrawingObject& from, const DrawingObject& to, double fraction) override;

    // The endless glare pass: from (0, 0) to (0, 1) in 4 s of the drawing time base, beginning at the current
    // media time (unscaled).
    static std::shared_ptr<BasicAnimation> makeGlareAnimation(const QString& keyPath, LayerTimingFunction::Name timing);
    // Lighter variants of a dark colour, darker ones of a light colour: faint, full, faint.
    std::vector<QColor> glareColors() const;
    // The one wide stroke whose dashes make the stripes, across the bounds of `path`.
    QPainterPath hatchPath() const;

protected:
    DrawingObjectShapeFillStroke() = default;

    // Glare (when `animate`): set up once into `container`, then refreshed at each redraw.
    void setupGlare(Layer& container, const std::shared_ptr<GradientLayer>& glare);
    void updateGlare(GradientLayer& glare, const std::shared_ptr<ShapeLayer>& glareMask) const;
    // Cross-hatching: only with a tool at setup time.
    void setupHatching(Layer& container, const std::shared_ptr<ShapeLayer>& hatch);
    void updateHatching(ShapeLayer& hatch, const std::shared_ptr<ShapeLayer>& hatchMask) const;
    // The entry animation by draw type, on the drawing layer and (cross-hatched) the hatch layer.
    void addFillStrokeInAnimation(ShapeLayer& drawingLayer, Layer* hatchLayer, bool forExport) const;

    std::shared_ptr<BasicAnimation> m_glareStartAnimation;
    std::shared_ptr<BasicAnimation> m_glareEndAnimation;

    void makeGlareAnimations();
};
