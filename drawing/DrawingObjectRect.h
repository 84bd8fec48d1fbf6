#pragma once

#include "drawing/DrawingObjectShapeFillStrokeOvalRect.h"

// A rectangle in its box; laid on the ground (3D) a trapezoid narrower at the far edge.
class DrawingObjectRect : public DrawingObjectShapeFillStrokeOvalRect {
public:
    // Still initializing: the overlay gives it its tool, box and defaults, then ends the initialization.
    static std::shared_ptr<DrawingObjectRect> make();
    // The kind's branch of the dictionary reader.
    static std::shared_ptr<DrawingObjectRect> fromDictionary(
        const QVariantMap& dictionary, const DrawingObjectCommonValues& common);

    DrawingObjectType type() const override { return DrawingObjectType::rect; }
    void applyToolDefaults() override;

protected:
    QPainterPath shapePath(const QSizeF& size) const override;

private:
    friend class DrawingObjectShapeFillStrokeOvalRect;
    DrawingObjectRect() = default;
};
