#pragma once

#include "media/FFmpegPointers.h"

#include <QImage>
#include <QSize>

// A camera's decoded pictures as the display's 32-bit copies (what `decodedToBgra` makes), one after another with
// the same scalers. A 4:2:0 picture shown smaller is averaged down in YUV first (by a whole factor without
// libswscale, 1080p to a 640 × 360 tile in about half the time of its area filter), then converted at its new size
// by swscale's SIMD converter: less work than reducing straight into RGB, whose output stage has little SIMD, for a
// copy made of every picture of every camera.
class DisplayCopier {
public:
    // `decoded` at `size` (its own when empty), in its own matrix and range; null when no scaler can be made.
    QImage copy(const AVFrame& decoded, QSize size);

private:
    ScaleContextPointer m_shrinker;
    FramePointer m_shrunk;
    ScaleContextPointer m_converter;
};
