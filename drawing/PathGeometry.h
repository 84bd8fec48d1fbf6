#pragma once

#include <QPainterPath>

// Path helpers shared by drawings and the editors' connector arrows.
class PathGeometry {
public:
    PathGeometry() = delete;

    // A closed arrow head with its tip at (x, y) pointing along +x: from the notch (x - 2c, y) to (x - 3c, y + c),
    // the tip, (x - 3c, y - c) and back. Callers turn and move it.
    static QPainterPath makeArrowHeadPath(double x, double y, double size);
};
