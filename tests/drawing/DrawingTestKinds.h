#pragma once

#include "drawing/DrawingObjectShapeFillStroke.h"

// A fill/stroke shape of a rectangle, standing for the kinds built on the shared shape base (ovals, rectangles),
// with a default z-position to choose.
class TestPatchBase : public DrawingObjectShapeFillStroke {
public:
    template <class Kind = TestPatchBase> static std::shared_ptr<Kind> make(const QRectF& rect, double defaultZ = 50)
    {
        std::shared_ptr<Kind> patch(new Kind);
        patch->m_defaultZ = defaultZ;
        patch->setRect(rect);
        patch->finishInitialization();
        return patch;
    }

    double defaultZPosition() const override { return m_defaultZ; }

protected:
    TestPatchBase() = default;

private:
    double m_defaultZ = 50;
};

using TestPatch = TestPatchBase;
