#pragma once

#include "media/MediaTime.h"

#include <QImage>

// One decoded picture with the span of asset time it is shown for.
struct VideoFrame {
    QImage image; // QImage::Format_RGB32
    MediaTime time; // presentation time
    MediaTime duration; // until the next frame (for the last frame, as the file says)

    MediaTime end() const { return time + duration; }
};
