#pragma once

#include "media/FFmpegPointers.h"

#include <QImage>
#include <QSize>
#include <QString>

#include "platform/Expected.h"

#include <cstddef>
#include <memory>

// The frame grabber's conversion of decoded pictures into RGB pictures of a size: its swscale contexts, made again
// only when the pictures' setup changes. 4:2:0 pictures shown smaller are scaled in YUV first (`shrinker`, into
// `shrunk`), then converted at the picture's size by swscale's SIMD converter: about a third less work than
// scaling straight into RGB, whose scaler has little SIMD.
class FrameGrabberScaler {
public:
    // The conversion context for `frame` into `size`, converting in slices on `threads` threads (0: one per
    // core); null when swscale takes neither.
    SwsContext* scalerFor(const AVFrame* frame, QSize size, int threads);
    // Set when the last scalerFor scales in YUV first.
    SwsContext* shrinker() const { return m_shrinker.get(); }
    AVFrame* shrunk() const { return m_shrunk.get(); }
    // `frame` scaled and converted once, straight into a 32-bit picture of `size` that owns the converted buffer
    // (nothing is copied afterwards); the reason where it cannot be.
    Expected<QImage, QString> picture(const AVFrame* frame, QSize size, int threads);
    // `frame` as shown: its pixels' aspect applied, fit inside `maximumSize` (empty: its own size) once turned by
    // `rotationDegrees`, and turned.
    Expected<QImage, QString> shownPicture(const AVFrame* frame, QSize maximumSize, int rotationDegrees, int threads);
    void reset();

private:
    struct PoolFreer {
        void operator()(AVBufferPool* pool) const { av_buffer_pool_uninit(&pool); }
    };

    // What the contexts were made for.
    struct Setup {
        int sourceWidth = 0, sourceHeight = 0, sourceFormat = -1;
        int width = 0, height = 0;
        int color = -1;
        bool operator==(const Setup&) const = default;
    };

    ScaleContextPointer m_scaler;
    ScaleContextPointer m_shrinker;
    FramePointer m_shrunk;
    Setup m_setup;
    // Buffers of converted pictures, reused once their pictures are gone: a new 8 MB buffer a frame would fault
    // its pages in every time.
    std::unique_ptr<AVBufferPool, PoolFreer> m_pictures;
    std::size_t m_pictureBytes = 0;
};
