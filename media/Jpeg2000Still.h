#pragma once

#include "media/MediaError.h"
#include "platform/Expected.h"

#include <QByteArray>
#include <QImage>
#include <QSize>

// A still picture as a lossless JPEG 2000 file (the JP2 format), scaled with a Lanczos filter so that it is
// `height` pixels high with the aspect ratio kept (down or up). Any thread.
class Jpeg2000Still {
public:
    static Expected<QByteArray, MediaError> encode(const QImage& picture, int height);
    // The size `encode` gives a picture of `size`: `height` high, the width scaled by the same factor.
    static QSize scaledSize(const QSize& size, int height);
    // Whether this FFmpeg has the encoder.
    static bool isAvailable();
};
