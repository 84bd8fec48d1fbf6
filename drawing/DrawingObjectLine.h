#pragma once

#include "drawing/DrawingObjectLineArrowType.h"
#include "drawing/DrawingObjectLineType.h"
#include "drawing/DrawingObjectShape.h"

class BasicAnimation;
class GradientLayer;

// The telestration line: straight, or curved through a control point, between two points in canvas fractions,
// with arrow heads at either end, solid, dashed or hidden. In 3D it is an arc over a flat black shadow of its chord;
// with `animate` a glare runs along it. Its rect stays zero, so its layers draw in canvas points.
class DrawingObjectLine : public DrawingObjectShape {
public:
    // What the overlay makes on a mouse-down: start and end in canvas points, the tool defaults applied.
    static std::shared_ptr<DrawingObjectLine> make(
        const std::shared_ptr<DrawingTool>& tool, const QPointF& start, const QPointF& end);
    static std::shared_ptr<DrawingObjectLine> make(const QColor& color, double alpha, double lineWidth, bool animate,
        bool threeD, DrawingObjectLineArrowType arrowType, const QPointF& startPoint, const QPointF& endPoint,
        std::optional<QPointF> controlPoint, DrawingObjectLineType lineType, std::optional<double> controlHeight);
    // The kind's branch of the dictionary reader.
    static std::shared_ptr<DrawingObjectLine> fromDictionary(
        const QVariantMap& dictionary, const DrawingObjectCommonValues& common);

    DrawingObjectLineArrowType arrowType = DrawingObjectLineArrowType::none;
    // 3D: the arc's height over the chord's midpoint, in canvas heights.
    double controlHeight = 0.05;
    // Only store; the caller redraws.
    QPointF startPoint;
    QPointF endPoint;
    // The arc's top in 3D; else the stored control point or the chord's midpoint.
    QPointF controlPoint() const;
    const std::optional<QPointF>& storedControlPoint() const { return m_controlPoint; }
    DrawingObjectLineType lineType() const { return m_lineType; }
    // Sets the layer tree up again.
    void setLineType(DrawingObjectLineType lineType);
    // The overlay's drag of the control handle (canvas points).
    void moveControlPoint(const QPointF& point);
    void offsetPoints(double dx, double dy);

    const std::shared_ptr<ShapeLayer>& arrowStart() const;
    const std::shared_ptr<ShapeLayer>& arrowEnd() const;
    const std::shared_ptr<ShapeLayer>& shadowLayer() const;
    const std::shared_ptr<ShapeLayer>& lineLayer() const;
    const std::shared_ptr<ShapeLayer>& animationShadowLayer() const;
    const std::shared_ptr<GradientLayer>& lineGradientLayer() const;
    const std::shared_ptr<ShapeLayer>& lineLayerDirect() const;
    const std::shared_ptr<ShapeLayer>& animationLayer() const;
    const std::shared_ptr<GradientLayer>& animationGradientLayer() const;

    void addInAnimation(bool forExport) override;
    DrawingObjectType type() const override { return DrawingObjectType::line; }
    std::vector<std::shared_ptr<Layer>> allLayers() override;
    void applyToolDefaults() override;
    QRectF pathBounds() const override;
    void setupLayers() override;
    void resetLayers() override;
    QRectF drawingBounds() const override;
    bool contains(const QPointF& point) const override;
    void move(double dx, double dy, double dw, double dh, std::optional<QPointF> mousePoint) override;
    bool isThreeD() const override { return false; }
    void drawBoundingBox() override;
    void updateLayers(bool propagate) override;
    QVariantMap dictionary() const override;
    bool copyValues(const DrawingObject& other) override;
    void interpolate(const DrawingObject& from, const DrawingObject& to, double fraction) override;

protected:
    DrawingObjectLine();
    void setStoredControlPoint(std::optional<QPointF> point) { m_controlPoint = point; }

private:
    QRectF pointsRect() const;

    std::optional<QPointF> m_controlPoint;
    DrawingObjectLineType m_lineType = DrawingObjectLineType::solid;
    mutable std::shared_ptr<ShapeLayer> m_arrowStart;
    mutable std::shared_ptr<ShapeLayer> m_arrowEnd;
    mutable std::shared_ptr<ShapeLayer> m_shadowLayer;
    mutable std::shared_ptr<ShapeLayer> m_lineLayer;
    mutable std::shared_ptr<ShapeLayer> m_animationShadowLayer;
    mutable std::shared_ptr<GradientLayer> m_lineGradientLayer;
    mutable std::shared_ptr<ShapeLayer> m_lineLayerDirect;
    mutable std::shared_ptr<ShapeLayer> m_animationLayer;
    mutable std::shared_ptr<GradientLayer> m_animationGradientLayer;
    std::shared_ptr<BasicAnimation> m_glareStartAnimation;
    std::shared_ptr<BasicAnimation> m_glareEndAnimation;
};
