#pragma once

// Told by a drawing tool after the set of its drawings changed (a drawing was deleted); the sub-video view
// rebuilds the drawing marks of its composition.
class DrawingToolDelegate {
public:
    virtual ~DrawingToolDelegate() = default;
    virtual void drawingsDidChange() = 0;
};
