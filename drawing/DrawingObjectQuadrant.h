#pragma once

#include "drawing/DrawingObjectShapeFillStroke.h"

#include <array>

// A ground marker around a player or a spot: a circle crossed by two diameters, always laid on the ground, turned
// by `angle` degrees (counter-clockwise, y up), each of its four quarters tinted in a colour of its own or left
// empty. The quarters fade in one after another when it is shown; the draw type plays no part in its drawing.
class DrawingObjectQuadrant : public DrawingObjectShapeFillStroke {
public:
    // Still initializing: the overlay gives it its tool, box and defaults, then ends the initialization.
    static std::shared_ptr<DrawingObjectQuadrant> make();
    // A colour whose alpha is 0 is stored as none.
    static std::shared_ptr<DrawingObjectQuadrant> make(const QColor& color, bool animate,
        const std::array<QColor, 4>& quarterColors, const std::array<double, 4>& quarterAlphas, const QRectF& rect,
        double alpha, double lineWidth, double threeDPerspective, double angle);
    static std::shared_ptr<DrawingObjectQuadrant> fromDictionary(
        const QVariantMap& dictionary, const DrawingObjectCommonValues& common);

    // Quarter k (1 to 4) with its alpha; invalid for none.
    QColor quarterColor(int k) const;
    // The alpha as stored, exactly (a colour keeps it only to 1/65535).
    double quarterAlpha(int k) const { return m_alphas.at(static_cast<std::size_t>(k - 1)); }
    // Redraws unless old and new are the same; `alpha` replaces the colour's own when given.
    void setQuarterColor(int k, const QColor& color, std::optional<double> alpha = std::nullopt);
    double angle() const { return m_angle; }
    void setAngle(double degrees);

    const std::shared_ptr<ShapeLayer>& mainLayer() const;
    const std::shared_ptr<Layer>& transformLayer() const;
    const std::shared_ptr<ShapeLayer>& colorLayer(int k) const;
    const std::shared_ptr<GradientLayer>& animationLayer() const;
    const std::shared_ptr<ShapeLayer>& animationMaskLayer() const;

    // The outline (circle and cross) and quarter k's sector, for a box of `size` and a line width in points.
    QPainterPath outlinePath(const QSizeF& size) const;
    QPainterPath quarterPath(int k, const QSizeF& size, double lineWidth) const;

    void addInAnimation(bool forExport) override;
    DrawingObjectType type() const override { return DrawingObjectType::quadrant; }
    std::vector<std::shared_ptr<Layer>> allLayers() override;
    void applyToolDefaults() override;
    void setupLayers() override;
    void resetLayers() override;
    bool isThreeD() const override { return true; }
    void updateLayers(bool propagate) override;
    QVariantMap dictionary() const override;
    bool copyValues(const DrawingObject& other) override;
    void interpolate(const DrawingObject& from, const DrawingObject& to, double fraction) override;

private:
    DrawingObjectQuadrant() = default;

    QTransform turn(const QSizeF& size) const;

    bool isQuarterShown(std::size_t index) const;

    // Opaque; the alphas beside them.
    std::array<QColor, 4> m_colors;
    std::array<double, 4> m_alphas {};
    double m_angle = 0;
    mutable std::shared_ptr<ShapeLayer> m_mainLayer;
    mutable std::shared_ptr<Layer> m_transformLayer;
    mutable std::array<std::shared_ptr<ShapeLayer>, 4> m_colorLayers;
    mutable std::shared_ptr<GradientLayer> m_animationLayer;
    mutable std::shared_ptr<ShapeLayer> m_animationMaskLayer;
};
