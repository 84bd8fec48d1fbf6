#pragma once

#include "drawing/DrawingObjectShapeFillStroke.h"

class CenteredTextLayer;

// The framed shapes (ovals, rectangles): a path built in the shape's own box, drawn by a main layer inside a
// container that carries the 3D tilt (laid on the ground: the height scaled by cos θ), with an optional centred
// caption, cross-hatching and glare. The kinds only build the path and read their tool defaults.
class DrawingObjectShapeFillStrokeOvalRect : public DrawingObjectShapeFillStroke {
public:
    const QString& text() const { return m_text; }
    // Only store: the caption's presence is decided at setup, so a change needs a reset and a redraw.
    void setText(const QString& text) { m_text = text; }

    const std::shared_ptr<ShapeLayer>& mainLayer() const;
    const std::shared_ptr<Layer>& transformLayer() const;
    const std::shared_ptr<ShapeLayer>& extraLayer() const;
    const std::shared_ptr<GradientLayer>& animationLayer() const;
    const std::shared_ptr<ShapeLayer>& maskLayer() const;
    const std::shared_ptr<ShapeLayer>& animationMaskLayer() const;
    const std::shared_ptr<CenteredTextLayer>& textLayer() const;

    void addInAnimation(bool forExport) override;
    std::vector<std::shared_ptr<Layer>> allLayers() override;
    void setupLayers() override;
    void resetLayers() override;
    void updateLayers(bool propagate) override;
    QVariantMap dictionary() const override;
    bool copyValues(const DrawingObject& other) override;
    void interpolate(const DrawingObject& from, const DrawingObject& to, double fraction) override;

protected:
    DrawingObjectShapeFillStrokeOvalRect() = default;

    // The keys both kinds read: "lineWidth" and "drawType" required, "text" empty when absent.
    struct StoredValues {
        double lineWidth = 0;
        DrawingObjectDrawType drawType = DrawingObjectDrawType::stroke;
        QString text;
    };
    static std::optional<StoredValues> readStoredValues(const QVariantMap& dictionary);
    // The dictionary reader of the class being built; null when a required key is missing.
    template <class Kind>
    static std::shared_ptr<Kind> readShape(const QVariantMap& dictionary, const DrawingObjectCommonValues& common)
    {
        const auto values = readStoredValues(dictionary);
        if (!values)
            return nullptr;
        std::shared_ptr<Kind> shape(new Kind);
        shape->assignShapeValues(common.color, common.rect, common.alpha, values->lineWidth, common.animate,
            common.threeD, common.threeDPerspective);
        shape->drawType = values->drawType;
        shape->m_text = values->text;
        shape->finishInitialization();
        return shape;
    }
    // The kind's path in the box (0, 0, size of the rect bounds); the base update follows.
    virtual QPainterPath shapePath(const QSizeF& size) const = 0;

private:
    QString m_text;
    mutable std::shared_ptr<ShapeLayer> m_mainLayer;
    mutable std::shared_ptr<Layer> m_transformLayer;
    mutable std::shared_ptr<ShapeLayer> m_extraLayer;
    mutable std::shared_ptr<GradientLayer> m_animationLayer;
    mutable std::shared_ptr<ShapeLayer> m_maskLayer;
    mutable std::shared_ptr<ShapeLayer> m_animationMaskLayer;
    mutable std::shared_ptr<CenteredTextLayer> m_textLayer;
};
