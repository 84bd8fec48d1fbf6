#pragma once

#include "media/MediaTime.h"
#include "media/VideoColorDescription.h"

#include <QImage>

#include <memory>

struct AVFrame;

// One decoded picture with the span of asset time it is shown for.
struct VideoFrame {
    QImage image; // QImage::Format_RGB32
    MediaTime time; // presentation time
    MediaTime duration; // until the next frame (for the last frame, as the file says)
    VideoColorDescription colorDescription; // of the source the picture was decoded from
    // The frame as decoded, where it was asked for instead of the picture (FrameGrabber::decodedFrameAt).
    std::shared_ptr<const AVFrame> decoded;

    MediaTime end() const { return time + duration; }
};
