#pragma once

#include "drawing/DrawingObjectPointerType.h"
#include "drawing/DrawingObjectShape.h"

class BasicAnimation;
class GradientLayer;

// An animated marker of a spot: a hot zone (an ellipse with a faint fill), an arrow head whose tip touches the
// middle of the box's lower edge, or a cross over the box. Flat or laid on the ground (an arrow instead casts a
// shadow and never counts as 3D), with or without its endless pulse: a ring contracting to the centre, a glow, a
// bounce. Drawn by layers inside the internal layer; the shape's own path stays empty.
class DrawingObjectPointer : public DrawingObjectShape {
public:
    // The overlay's box around a click.
    static constexpr double creationSize = 60;

    // Still initializing: the overlay gives it its tool, box and defaults, then ends the initialization.
    static std::shared_ptr<DrawingObjectPointer> make();
    static std::shared_ptr<DrawingObjectPointer> make(DrawingObjectPointerType pointerType, const QColor& color,
        bool threeD, bool animate, const QRectF& rect, double lineWidth, double alpha, double threeDPerspective);
    static std::shared_ptr<DrawingObjectPointer> fromDictionary(
        const QVariantMap& dictionary, const DrawingObjectCommonValues& common);
    // The ring's endless contraction from the gradient's corner to its centre, every 2 s.
    static std::shared_ptr<BasicAnimation> makeCrossAnimation();

    DrawingObjectPointerType pointerType() const { return m_pointerType; }
    // Only store: the layer tree is set up again by a reset and a redraw.
    void setPointerType(DrawingObjectPointerType type) { m_pointerType = type; }

    const std::shared_ptr<ShapeLayer>& mainLayer() const;
    const std::shared_ptr<Layer>& transformLayer() const;
    const std::shared_ptr<ShapeLayer>& baseLayer() const;
    const std::shared_ptr<ShapeLayer>& hotZoneBorderLayer() const;
    const std::shared_ptr<ShapeLayer>& hotZoneLayer() const;
    const std::shared_ptr<GradientLayer>& hotZoneGradientLayer() const;
    const std::shared_ptr<GradientLayer>& hotZoneGradientLayer2() const;
    const std::shared_ptr<ShapeLayer>& arrowLayer() const;
    const std::shared_ptr<GradientLayer>& arrowGradientLayer() const;
    const std::shared_ptr<ShapeLayer>& crossLayer() const;
    const std::shared_ptr<GradientLayer>& crossGradientLayer() const;
    const std::shared_ptr<GradientLayer>& crossAnimateGradientLayer() const;
    std::vector<QColor> hotZoneGradientColors() const;
    std::vector<QColor> pulseGradientColors() const;
    std::vector<QColor> shapeGradientColors() const;
    // The tilt about the x axis, radians: 0 flat, 1.3 for an arrow, else the stored value.
    double tiltAngle() const;

    void addInAnimation(bool forExport) override;
    DrawingObjectType type() const override { return DrawingObjectType::pointer; }
    std::vector<std::shared_ptr<Layer>> allLayers() override;
    void applyToolDefaults() override;
    void setupLayers() override;
    void resetLayers() override;
    void layoutDidChange() override;
    QRectF drawingBounds() const override;
    void move(double dx, double dy, double dw, double dh, std::optional<QPointF> mousePoint) override;
    double threeDPerspective() const override;
    bool isThreeD() const override;
    void updateLayers(bool propagate) override;
    QVariantMap dictionary() const override;
    bool copyValues(const DrawingObject& other) override;
    void interpolate(const DrawingObject& from, const DrawingObject& to, double fraction) override;

private:
    DrawingObjectPointer();

    void addGlow(Layer& layer) const;
    void addBounce(Layer& layer, double height) const;
    const std::shared_ptr<BasicAnimation>& crossAnimation();
    void drawArrow(double w, double h);
    void drawCross(double w, double h, double lineWidth);
    void drawHotZone(double w, double h, double lineWidth);

    DrawingObjectPointerType m_pointerType = DrawingObjectPointerType::hotzone;
    std::shared_ptr<BasicAnimation> m_crossAnimate;
    mutable std::shared_ptr<ShapeLayer> m_mainLayer;
    mutable std::shared_ptr<Layer> m_transformLayer;
    mutable std::shared_ptr<ShapeLayer> m_baseLayer;
    mutable std::shared_ptr<ShapeLayer> m_hotZoneBorderLayer;
    mutable std::shared_ptr<ShapeLayer> m_hotZoneLayer;
    mutable std::shared_ptr<GradientLayer> m_hotZoneGradientLayer;
    mutable std::shared_ptr<GradientLayer> m_hotZoneGradientLayer2;
    mutable std::shared_ptr<ShapeLayer> m_arrowLayer;
    mutable std::shared_ptr<GradientLayer> m_arrowGradientLayer;
    mutable std::shared_ptr<ShapeLayer> m_crossLayer;
    mutable std::shared_ptr<GradientLayer> m_crossGradientLayer;
    mutable std::shared_ptr<GradientLayer> m_crossAnimateGradientLayer;
};
