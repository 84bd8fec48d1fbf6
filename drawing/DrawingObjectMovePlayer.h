#pragma once

#include "drawing/DrawingObjectLine.h"
#include "drawing/DrawingObjectProcessPlayer.h"

// Where a player should go: the player's box (`rect`) and a move point, the centre of a ghost of the player drawn
// into the picture by the player filter, scaled for perspective (a ghost further up the picture is smaller). The
// object draws the arrow from the player to the ghost with the line's machinery, its points relative to the
// rect's origin; until a move point is placed there is no arrow and no ghost.
class DrawingObjectMovePlayer : public DrawingObjectLine, public DrawingObjectProcessPlayerProtocol {
public:
    // Still initializing: the overlay gives it its tool, box and defaults, then ends the initialization.
    static std::shared_ptr<DrawingObjectMovePlayer> make();
    static std::shared_ptr<DrawingObjectMovePlayer> make(const QColor& color, bool threeD, bool animate,
        const QRectF& rect, double alpha, double lineWidth, DrawingObjectLineArrowType arrowType,
        DrawingObjectLineType lineType, const QPointF& movePoint, double intensity, double glowIntensity);
    // The kind's branch of the dictionary reader.
    static std::shared_ptr<DrawingObjectMovePlayer> fromDictionary(
        const QVariantMap& dictionary, const DrawingObjectCommonValues& common);

    // The line type as stored, whatever the move point.
    DrawingObjectLineType storedLineType() const { return m_storedLineType; }
    // Hidden while no move point is placed.
    DrawingObjectLineType effectiveLineType() const;
    void setMovePlayerLineType(DrawingObjectLineType lineType);
    QPointF movePoint() const { return m_movePoint; }
    bool hasMovePoint() const { return m_movePoint != QPointF(0, 0); }
    // The overlay's drag of the ghost (canvas points): the ghost, scaled, is kept inside the canvas.
    void moveMovePoint(const QPointF& point);
    // The ghost's frame in canvas points; none without a move point or a tool.
    std::optional<QRectF> movedPlayerFrame() const;

    // --- the player filter's values
    double glowIntensity() const override { return m_glowIntensity; }
    void setGlowIntensity(double value) override;
    double intensity() const override { return m_intensity; }
    void setIntensity(double value) override;
    // min(2, the rect's vertical centre ÷ the move point's y).
    double scale() const override;
    // The rect's size centred on the move point.
    std::optional<QRectF> moveToRect() const override;
    const DrawingObject& processedObject() const override { return *this; }

    bool usesVideoFilter() const override { return true; }
    DrawingObjectType type() const override { return DrawingObjectType::movePlayer; }
    bool createsWithDefaultSize() const override { return true; }
    void applyToolDefaults() override;
    QRectF pathBounds() const override { return rect(); }
    QRectF drawingBounds() const override;
    bool contains(const QPointF& point) const override;
    void move(double dx, double dy, double dw, double dh, std::optional<QPointF> mousePoint) override;
    bool isThreeD() const override { return false; }
    void drawBoundingBox() override;
    void updateLayers(bool propagate) override;
    QVariantMap dictionary() const override;
    bool copyValues(const DrawingObject& other) override;
    void interpolate(const DrawingObject& from, const DrawingObject& to, double fraction) override;

private:
    DrawingObjectMovePlayer() = default;

    // The arrow's points from the rect and the move point, relative to the rect's origin.
    void updateLinePoints();
    // The ghost's scale for a move point's y: the rect's vertical centre ÷ it, at most 2 (2 for a y of 0).
    double scaleFor(double y) const;

    DrawingObjectLineType m_storedLineType = DrawingObjectLineType::solid;
    double m_intensity = 30;
    double m_glowIntensity = 0;
    QPointF m_movePoint;
};
