#pragma once

#include "drawing/DrawingObjectShapeFillStrokeOvalRect.h"

// An oval in its box; laid on the ground (3D) a circle of half the box's width, which the tilt flattens into a ring.
class DrawingObjectOval : public DrawingObjectShapeFillStrokeOvalRect {
public:
    // Still initializing: the overlay gives it its tool, box and defaults, then ends the initialization.
    static std::shared_ptr<DrawingObjectOval> make();
    // The kind's branch of the dictionary reader.
    static std::shared_ptr<DrawingObjectOval> fromDictionary(
        const QVariantMap& dictionary, const DrawingObjectCommonValues& common);

    DrawingObjectType type() const override { return DrawingObjectType::oval; }
    void applyToolDefaults() override;

protected:
    QPainterPath shapePath(const QSizeF& size) const override;

private:
    friend class DrawingObjectShapeFillStrokeOvalRect;
    DrawingObjectOval() = default;
};
