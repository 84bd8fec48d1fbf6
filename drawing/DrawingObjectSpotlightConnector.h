#pragma once

#include "drawing/DrawingObjectLineType.h"
#include "drawing/DrawingObjectShape.h"
#include "platform/NotificationCenter.h"

class DrawingObjectSpotlight;
class GradientLayer;

// A straight line tying two spotlights together: its ends are the centres of the spotlights' boxes, the part inside
// an ellipse around either centre is masked away, and it follows the spotlights as they move. Each spotlight is kept
// as a live link (for drawing) and as its identity (what storing, copying and cloning keep); a missing link is found
// again among the tool's objects by identity. Solid or dashed, with an optional light pulse running along it.
class DrawingObjectSpotlightConnector : public DrawingObjectShape {
public:
    ~DrawingObjectSpotlightConnector() override;

    // Joins two spotlights on the tool, in the start spotlight's colour.
    static std::shared_ptr<DrawingObjectSpotlightConnector> make(const std::shared_ptr<DrawingTool>& tool,
        const std::shared_ptr<DrawingObjectSpotlight>& start, const std::shared_ptr<DrawingObjectSpotlight>& end);
    // The dictionary reader's form: identities only, linked at the first redraw.
    static std::shared_ptr<DrawingObjectSpotlightConnector> make(const QUuid& startID, const QUuid& endID,
        DrawingObjectLineType lineType, const QColor& color, bool animate, double lineWidth, double alpha);
    static std::shared_ptr<DrawingObjectSpotlightConnector> fromDictionary(
        const QVariantMap& dictionary, const DrawingObjectCommonValues& common);

    DrawingObjectLineType lineType = DrawingObjectLineType::solid;
    QUuid objectStartUUID;
    QUuid objectEndUUID;
    const std::shared_ptr<DrawingObjectSpotlight>& objectStart() const { return m_objectStart; }
    const std::shared_ptr<DrawingObjectSpotlight>& objectEnd() const { return m_objectEnd; }
    // Links both ends to these states of the spotlights (an export's, at a time) and redraws.
    void setSpotlights(
        const std::shared_ptr<DrawingObjectSpotlight>& start, const std::shared_ptr<DrawingObjectSpotlight>& end);
    // Whether one of its ends is that spotlight (by identity).
    bool joins(const DrawingObject& spotlight) const;
    // Canvas points; exactly (0, 0) means not computed yet.
    QPointF startPoint() const { return m_startPoint; }
    void setStartPoint(const QPointF& point);
    QPointF endPoint() const { return m_endPoint; }
    void setEndPoint(const QPointF& point);
    void updateEndPoints();
    void updatePath();
    // Finds missing ends among the tool's objects by identity, then places the end points.
    void linkSpotlights();
    // The ellipse around a spotlight inside which the line is not drawn (canvas points).
    QRectF endEllipse(const DrawingObjectSpotlight& spotlight) const;

    const std::shared_ptr<ShapeLayer>& maskLayer() const;
    const std::shared_ptr<ShapeLayer>& pathLayer() const;
    const std::shared_ptr<ShapeLayer>& animationLayer() const;
    const std::shared_ptr<GradientLayer>& gradientAnimationLayer() const;
    std::vector<QColor> gradientColors() const;
    // On a zoom clone: the rectangle between the two spotlight centres (canvas fractions).
    QRectF fullBoundsPercentage;

    void addInAnimation(bool forExport) override;
    DrawingObjectType type() const override { return DrawingObjectType::spotlightConnector; }
    std::vector<std::shared_ptr<Layer>> allLayers() override;
    void applyToolDefaults() override;
    void setupLayers() override;
    void resetLayers() override;
    void layoutDidChange() override;
    QRectF drawingBounds() const override { return fullBoundsPercentage; }
    bool contains(const QPointF& point) const override;
    void move(double, double, double, double, std::optional<QPointF>) override { }
    void drawBoundingBox() override;
    void updateLayers(bool propagate) override;
    QVariantMap dictionary() const override;
    bool copyValues(const DrawingObject& other) override;

private:
    DrawingObjectSpotlightConnector();

    void follow(const DrawingObject& sender);

    std::shared_ptr<DrawingObjectSpotlight> m_objectStart;
    std::shared_ptr<DrawingObjectSpotlight> m_objectEnd;
    QPointF m_startPoint;
    QPointF m_endPoint;
    ObserverToken m_observer;
    mutable std::shared_ptr<ShapeLayer> m_maskLayer;
    mutable std::shared_ptr<ShapeLayer> m_pathLayer;
    mutable std::shared_ptr<ShapeLayer> m_animationLayer;
    mutable std::shared_ptr<GradientLayer> m_gradientAnimationLayer;
};
