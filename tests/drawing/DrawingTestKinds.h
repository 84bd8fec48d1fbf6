#pragma once

#include "drawing/DrawingObjectShapeFillStroke.h"

// A fill/stroke shape of a rectangle, standing for the kinds built on the shared shape base (ovals, rectangles),
// with a default z-position to choose.
class TestPatch : public DrawingObjectShapeFillStroke {
public:
    static std::shared_ptr<TestPatch> make(const QRectF& rect, double defaultZ = 50)
    {
        std::shared_ptr<TestPatch> patch(new TestPatch);
        patch->m_defaultZ = defaultZ;
        patch->setRect(rect);
        patch->finishInitialization();
        return patch;
    }

    double defaultZPosition() const override { return m_defaultZ; }

private:
    TestPatch() = default;
    double m_defaultZ = 50;
};
