#pragma once

#include "media/FFmpegPointers.h"

#include <QSize>

#include <cstdint>

class QImage;

// 32-bit pictures in memory order B, G, R, A (QImage's RGB32 and ARGB32 on little-endian machines; alpha is
// ignored, a premultiplied picture is taken as it is) to planar YUV 4:2:0 of the same size: BT.709 coefficients,
// full-range RGB to limited-range YUV, each chroma sample the mean of its 2 × 2 pixels (the last row or column of
// an odd size repeated). What the video writer hands its encoder for every picture, so it must keep up with two
// cameras on a small machine: several times faster than the general converter of libswscale.
void convertBgraToYuv420Bt709(const std::uint8_t* pixels, int bytesPerLine, int width, int height,
    std::uint8_t* const planes[3], const int strides[3]);

// A 4:2:0 picture (`source`, either range) reduced into `target` (4:2:0, allocated, range left to the caller) by a
// whole factor of 2, 3 or 4 both ways, each sample the rounded mean of the block it covers: what libswscale's area
// filter makes of such a reduction, in about half its time, for a camera's display copy (1080p to a 640 × 360
// tile). False, and nothing written, for other factors or sizes.
bool shrinkYuv420ByWholeFactor(const AVFrame& source, AVFrame& target);

// A picture into an encoder's frame (writable, of its own size and format), BT.709 limited range: through the
// converter above when the frame is 4:2:0 of the picture's size, else scaled by libswscale with `scaler`, kept
// between calls. A picture that is not 32-bit is converted first. False when no scaler can be made for it.
bool writePictureToFrame(const QImage& picture, AVFrame& frame, ScaleContextPointer& scaler);

// A decoded picture (any format FFmpeg decodes to, either range) into an encoder's frame, limited range: copied
// plane by plane when it is the frame's format and size, else scaled and converted by libswscale with `scaler`,
// kept between calls. BT.709 colours (see `decodedIsBt709`) keep their values; others (BT.601) go through a
// 32-bit picture of the frame's size, converted with their own matrix. False when no scaler can be made for it.
bool writeDecodedToFrame(const AVFrame& decoded, AVFrame& frame, ScaleContextPointer& scaler);
// A new reference to a decoded picture's planes, nothing else of it (no side data, no properties), where they are
// what `writeDecodedToFrame` would leave in `frame` (BT.709, limited range, the frame's format and size): the
// encoder takes them as they stand instead of a copy. Null where the picture needs converting.
FramePointer decodedAsFrame(const AVFrame& decoded, const AVFrame& frame);
// Whether a decoded picture's colours are BT.709 (or untagged, taken as such).
bool decodedIsBt709(const AVFrame& decoded);

// A decoded picture as a 32-bit picture (QImage::Format_ARGB32) of `size` (its own when empty), in its own
// matrix and range; `scaler` is kept between calls. Null when no scaler can be made for it.
QImage decodedToBgra(const AVFrame& decoded, QSize size, ScaleContextPointer& scaler);
// The size of a display's copy of a `source`-sized picture shown within `bounds`: no larger than they are, its
// shape kept; the source's own when the bounds are empty.
QSize displaySize(QSize source, QSize bounds);
