#pragma once

#include "drawing/DrawingObjectShape.h"

#include <vector>

// A line drawn by hand: the polyline from `startPoint` through the mouse positions recorded while dragging, in
// canvas fractions, exactly as recorded. No glare and no tilt; it lies in the tool's upper layer.
class DrawingObjectFreehand : public DrawingObjectShape {
public:
    // The most points a line takes after its start, from the mouse or from a stored dictionary (which gives no
    // line beyond): a drag of some minutes.
    static constexpr qsizetype maximumPoints = 10000;

    // The overlay's mouse-down: the line starts at `point` (canvas points), the tool defaults applied.
    static std::shared_ptr<DrawingObjectFreehand> make(const std::shared_ptr<DrawingTool>& tool, const QPointF& point);
    // `points` holds the start point first; at least one.
    static std::shared_ptr<DrawingObjectFreehand> make(
        std::vector<QPointF> points, const QColor& color, double alpha, double lineWidth);
    static std::shared_ptr<DrawingObjectFreehand> fromDictionary(
        const QVariantMap& dictionary, const DrawingObjectCommonValues& common);

    QPointF startPoint;
    std::vector<QPointF> points;
    // A mouse position while dragging (canvas points); beyond the limit the line stops growing.
    void addPoint(const QPointF& point);
    void updateBoundingBox();

    void addInAnimation(bool forExport) override;
    DrawingObjectType type() const override { return DrawingObjectType::freehand; }
    void applyToolDefaults() override;
    QRectF drawingBounds() const override;
    bool contains(const QPointF& point) const override;
    void move(double dx, double dy, double dw, double dh, std::optional<QPointF> mousePoint) override;
    void updateLayers(bool propagate) override;
    QVariantMap dictionary() const override;
    bool copyValues(const DrawingObject& other) override;
    void interpolate(const DrawingObject& from, const DrawingObject& to, double fraction) override;

private:
    DrawingObjectFreehand() = default;

    QRectF pointsBox() const;
};
