#pragma once

#include "drawing/DrawingObjectShapeFillStroke.h"

#include <optional>
#include <vector>

// A zone of the pitch as a polygon: its corners in canvas fractions, clicked one by one while a rubber band runs
// on to the pointer, closed by a click near the first corner. Its rect stays zero, so the path is drawn in canvas
// points; a closed area is filled, stroked or hatched, with the glare when `animate`. It is moved, edited and
// animated corner by corner, and lies under the other shapes.
class DrawingObjectArea : public DrawingObjectShapeFillStroke {
public:
    // The most corners an area takes, from the mouse or from a stored dictionary (which gives no area beyond).
    static constexpr qsizetype maximumCorners = 256;
    // A click this close to the first corner on both axes (canvas points) closes the polygon.
    static constexpr double closingDistance = 5;

    // The overlay's first click: an open area of one corner at `point` (canvas points), the tool defaults applied.
    static std::shared_ptr<DrawingObjectArea> make(const std::shared_ptr<DrawingTool>& tool, const QPointF& point);
    // A closed area, as read back.
    static std::shared_ptr<DrawingObjectArea> make(std::vector<QPointF> points, const QColor& color,
        DrawingObjectDrawType drawType, bool animate, double alpha, double lineWidth);
    static std::shared_ptr<DrawingObjectArea> fromDictionary(
        const QVariantMap& dictionary, const DrawingObjectCommonValues& common);

    // Corners in canvas fractions; set directly by the overlay while drawing, followed by a redraw.
    std::vector<QPointF> points;
    // The rubber band's end in canvas points while drawing.
    std::optional<QPointF> tmpPoint;
    bool isClosed() const { return m_isClosed; }
    // Closing an area of two corners or fewer drops it from its tool and its animated drawing: it could not be
    // read back.
    void setClosed(bool closed);
    // A click (canvas points): closes near the first corner once there are three, else adds a corner.
    void addPoint(double x, double y);
    // A corner's handle dragged to (x, y) in canvas points.
    void movePoint(int index, double x, double y);

    const std::shared_ptr<ShapeLayer>& extraLayer() const;
    const std::shared_ptr<GradientLayer>& animationLayer() const;
    const std::shared_ptr<ShapeLayer>& maskLayer() const;
    const std::shared_ptr<ShapeLayer>& animationMaskLayer() const;

    QColor fillColor() const override;
    QColor strokeColor() const override;
    void addInAnimation(bool forExport) override;
    DrawingObjectType type() const override { return DrawingObjectType::area; }
    std::vector<std::shared_ptr<Layer>> allLayers() override;
    void applyToolDefaults() override;
    void setupLayers() override;
    void resetLayers() override;
    QRectF drawingBounds() const override;
    bool contains(const QPointF& point) const override;
    void move(double dx, double dy, double dw, double dh, std::optional<QPointF> mousePoint) override;
    void drawBoundingBox() override;
    void updateLayers(bool propagate) override;
    QVariantMap dictionary() const override;
    bool copyValues(const DrawingObject& other) override;
    void interpolate(const DrawingObject& from, const DrawingObject& to, double fraction) override;

private:
    DrawingObjectArea() = default;

    bool m_isClosed = false;
    mutable std::shared_ptr<ShapeLayer> m_extraLayer;
    mutable std::shared_ptr<GradientLayer> m_animationLayer;
    mutable std::shared_ptr<ShapeLayer> m_maskLayer;
    mutable std::shared_ptr<ShapeLayer> m_animationMaskLayer;
};
