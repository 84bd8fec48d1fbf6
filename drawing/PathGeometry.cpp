#include "drawing/PathGeometry.h"

QPainterPath PathGeometry::makeArrowHeadPath(double x, double y, double size)
{
    QPainterPath path;
    path.moveTo(x - 2 * size, y);
    path.lineTo(x - 3 * size, y + size);
    path.lineTo(x, y);
    path.lineTo(x - 3 * size, y - size);
    path.lineTo(x - 2 * size, y);
    path.closeSubpath();
    return path;
}
