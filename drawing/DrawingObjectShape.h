#pragma once

#include "drawing/DrawingObject.h"

#include <QPainterPath>
#include <QTransform>

class ShapeLayer;

// The base of the kinds that draw a path into one top-level shape layer: a line width in fractions of the canvas
// width, the 3D flag and the glare (`animate`) flag.
class DrawingObjectShape : public DrawingObject {
public:
    // Made on first use.
    const std::shared_ptr<ShapeLayer>& internalLayer() const;
    // Canvas points, in the space of the internal layer.
    QPainterPath path;
    double lineWidth() const { return m_lineWidth; }
    // Inside its frame or on its outline: the stroke's outer half and a few points around it count too.
    bool contains(const QPointF& point) const override;
    // A step of the line-width menu, stored as step × 0.0005; the frame is recomputed.
    void setLineWidthStep(long long step);
    // The stored fraction as it is, without a redraw.
    void setLineWidthFraction(double fraction) { m_lineWidth = fraction; }
    // Invalid for none.
    virtual QColor fillColor() const { return {}; }
    virtual QColor strokeColor() const { return color; }
    bool threeD = false;
    bool animate = false;

    void setupLayers() override;
    void resetLayers() override;
    QRectF drawingBounds() const override;
    bool isThreeD() const override { return threeD; }
    void updateLayers(bool propagate) override;
    QVariantMap dictionary() const override;
    bool copyValues(const DrawingObject& other) override;
    void interpolate(const DrawingObject& from, const DrawingObject& to, double fraction) override;

    // The tilt onto the ground about the x axis, without perspective: the height scaled by the angle's cosine.
    static QTransform groundTilt(double radians);

    // The stroke width in canvas points.
    double lineWidthInPoints() const { return m_lineWidth * canvasWidth(); }

protected:
    DrawingObjectShape();

    std::vector<std::shared_ptr<Layer>> ownLayers() const override;
    // The common fields of a kind being built (no redraws), the 3D tilt last through its setter.
    void assignShapeValues(const QColor& color, const QRectF& rect, double alpha, double lineWidth, bool animate,
        bool threeD, double threeDPerspective);
    // The tool defaults stored under the kind's keys: a width step, a colour and an alpha under those its
    // description (DrawingKind) names, the glare and 3D flags under the keys given (a null key is skipped).
    void applyShapeToolDefaults(const char* animateKey, const char* threeDKey, bool animateWhenMissing = false);
    // A structure change: the layer tree is set up again at the redraw.
    void rebuildLayers();
    // The internal layer if it was made: a reset has nothing to clear in one never made.
    ShapeLayer* madeInternalLayer() const { return m_internalLayer.get(); }

private:
    mutable std::shared_ptr<ShapeLayer> m_internalLayer;
    double m_lineWidth = 0.005;
};
