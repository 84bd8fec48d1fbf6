#pragma once

#include "drawing/DrawingObject.h"

// A drawing of a kind this build cannot draw yet, kept as it was stored so that opening and saving a highlight
// loses nothing: it writes its dictionary back with the times and stacking order it has now (trims, still
// frames and ended animations re-time it like any kind) and has no layers. Its rect, times and order are read like
// any kind's, so lists and selections treat it alike.
class DrawingObjectStored : public DrawingObject {
public:
    static std::shared_ptr<DrawingObjectStored> make(
        DrawingObjectType type, QVariantMap dictionary, const DrawingObjectCommonValues& common);

    DrawingObjectType type() const override { return m_type; }
    QVariantMap dictionary() const override;
    // Only a copy of the same stored dictionary can stand for it.
    bool copyValues(const DrawingObject& other) override;
    void interpolate(const DrawingObject&, const DrawingObject&, double) override { }

private:
    DrawingObjectStored() = default;

    DrawingObjectType m_type = DrawingObjectType::none;
    QVariantMap m_dictionary;
};
