#pragma once

#include "platform/Layer.h"
#include "platform/ShapeLayer.h"

#include <QBrush>
#include <QImage>
#include <QPainter>

#include <vector>

// A layer that fills its bounds with a gradient. Points are unit coordinates of the bounds, (0, 0) at the origin.
// An axial gradient runs from the start to the end point; a radial one has its centre at the start point and
// reaches the edge of the ellipse whose radii are the end point's distances from it.
class GradientLayer : public Layer {
public:
    enum class Type { axial, radial };

    static std::shared_ptr<GradientLayer> make() { return std::make_shared<GradientLayer>(); }

    Type type = Type::axial;
    std::vector<QColor> colors;
    // Evenly spread when empty or of another count than the colours.
    std::vector<double> locations;
    QPointF startPoint { 0.5, 0 };
    QPointF endPoint { 0.5, 1 };

    void paintContent(QPainter& painter, double localTime) const override;
    // The gradient as a brush in bounds space.
    QBrush brush(double localTime) const;

    // The renderer's picture of the gradient painted through its mask's outline.
    using MaskedPicture = ShapeLayer::MaskedPicture;
    MaskedPicture& maskedPicture() const { return m_maskedPicture; }

private:
    mutable MaskedPicture m_maskedPicture;
};
