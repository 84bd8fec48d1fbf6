#pragma once

#include <QString>

// A frame-rate range of a device format; the two ends need not be in order.
struct Fps {
    float minFrameRate = 0;
    float maxFrameRate = 0;

    // "25.0 fps", "29.97 fps", or "15.0 - 30.0 fps", each end rounded to two decimals.
    QString text() const;
};
