/*
 * Turns a decoded frame into a 32-bit image, by way of a smaller 4:2:0 copy when such a picture is
 * reduced and straight through decodedToBgra otherwise. The scalers and the copy are kept between
 * calls without a lock, so one object serves one call at a time.
 */
#include "media/DisplayCopier.h"

#include "media/PictureYuv.h"

extern "C" {
#include <libswscale/swscale.h>
}

QImage DisplayCopier::copy(const AVFrame& decoded, QSize size)
{
    const QSize natural(decoded.width, decoded.height);
    if (size.isEmpty())
        size = natural;
    const bool planar420 = decoded.format == AV_PIX_FMT_YUV420P || decoded.format == AV_PIX_FMT_YUVJ420P;
    const bool reduced = size != natural && size.width() <= natural.width() && size.height() <= natural.height();
    if (!planar420 || !reduced)
        return decodedToBgra(decoded, size, m_converter);
    if (!m_shrunk || m_shrunk->width != size.width() || m_shrunk->height != size.height()) {
        m_shrunk.reset(av_frame_alloc());
        if (!m_shrunk)
            return {};
        m_shrunk->format = AV_PIX_FMT_YUV420P;
        m_shrunk->width = size.width();
        m_shrunk->height = size.height();
        if (av_frame_get_buffer(m_shrunk.get(), 0) < 0) {
            // Dropped on failure, since the size test above would otherwise accept a frame without
            // buffers on the next call.
            m_shrunk.reset();
            return {};
        }
    }
    // Averaged as decodedToBgra reduces, by whole factors without libswscale. Scaling keeps the range, which the
    // converter then reads off the copy.
    if (!shrinkYuv420ByWholeFactor(decoded, *m_shrunk)) {
        // sws_getCachedContext reuses the context handed in or frees it and makes another, so
        // ownership is released to it first.
        m_shrinker.reset(sws_getCachedContext(m_shrinker.release(), natural.width(), natural.height(),
            AV_PIX_FMT_YUV420P, size.width(), size.height(), AV_PIX_FMT_YUV420P, SWS_AREA, nullptr, nullptr, nullptr));
        if (!m_shrinker
            || sws_scale(m_shrinker.get(), decoded.data, decoded.linesize, 0, decoded.height, m_shrunk->data,
                   m_shrunk->linesize)
                != size.height())
            return {};
    }
    m_shrunk->colorspace = decoded.colorspace;
    // The copy is plain YUV420P, so the full range that YUVJ420P implies by its format must be
    // recorded here.
    m_shrunk->color_range = decoded.format == AV_PIX_FMT_YUVJ420P ? AVCOL_RANGE_JPEG : decoded.color_range;
    return decodedToBgra(*m_shrunk, size, m_converter);
}
