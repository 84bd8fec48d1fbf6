#pragma once

// Told by a drawing tool after the set of its drawings changed (one drawn, ended, cleaned away or deleted); the
// sub-video view rebuilds the drawing marks of its composition. The tool holds it weakly.
class DrawingToolDelegate {
public:
    virtual ~DrawingToolDelegate() = default;
    virtual void drawingsDidChange() = 0;
};
