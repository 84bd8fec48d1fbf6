#pragma once

#include <QRectF>

// A box that object tracking found on a frame, in canvas fractions, with the tracker's confidence (0 to 1).
struct DrawingToolObjectTrackingRect {
    QRectF rect;
    double confidence = 0;
};
