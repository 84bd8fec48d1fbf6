/*
 * Turns decoded frames into 32-bit RGB QImages, fitted to a size and turned when asked.
 * shownPicture works out the size and calls picture, which gets its contexts from scalerFor and
 * fills a buffer from a pool. The contexts and the intermediate frame are shared state that one
 * call overwrites for the next, so calls on one object must not overlap. Finished pictures hold
 * their own buffer and outlive later calls and a reset.
 */
#include "media/FrameGrabberScaler.h"

#include <QTransform>

extern "C" {
#include <libavutil/cpu.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

namespace {

// QImage calls this when the last copy sharing the pixels goes; freeing the frame drops its buffer
// reference, which puts the buffer back in the pool.
void freeConvertedFrame(void* frame)
{
    auto* owned = static_cast<AVFrame*>(frame);
    av_frame_free(&owned);
}

// Goes through options instead of sws_getContext because that call has no argument for the thread
// count. The options must be set before sws_init_context, which builds the filters and slice
// contexts from them.
ScaleContextPointer makeGrabberScaler(QSize from, AVPixelFormat format, QSize to, AVPixelFormat toFormat, int threads)
{
    ScaleContextPointer context(sws_alloc_context());
    if (!context)
        return nullptr;
    av_opt_set_int(context.get(), "srcw", from.width(), 0);
    av_opt_set_int(context.get(), "srch", from.height(), 0);
    av_opt_set_int(context.get(), "src_format", format, 0);
    av_opt_set_int(context.get(), "dstw", to.width(), 0);
    av_opt_set_int(context.get(), "dsth", to.height(), 0);
    av_opt_set_int(context.get(), "dst_format", toFormat, 0);
    av_opt_set_int(context.get(), "sws_flags", SWS_BILINEAR, 0);
    // Never "auto" on one core: swscale 6 then makes a single slice context as well as its own and loses two
    // frames per context.
    const int slices = threads > 0 ? threads : av_cpu_count();
    av_opt_set_int(context.get(), "threads", slices > 1 ? slices : 1, 0);
    if (sws_init_context(context.get(), nullptr, nullptr) < 0)
        return nullptr;
    return context;
}

} // namespace

SwsContext* FrameGrabberScaler::scalerFor(const AVFrame* frame, QSize size, int threads)
{
    auto pixelFormat = static_cast<AVPixelFormat>(frame->format);
    // Untagged video is guessed by height: 720 lines and up take BT.709, anything lower BT.601.
    // The RGB tag names no YUV matrix, so it is treated the same way.
    int colorspace = frame->colorspace;
    if (colorspace == AVCOL_SPC_UNSPECIFIED || colorspace == AVCOL_SPC_RGB)
        colorspace = frame->height >= 720 ? SWS_CS_ITU709 : SWS_CS_ITU601;
    bool fullRange = frame->color_range == AVCOL_RANGE_JPEG || pixelFormat == AV_PIX_FMT_YUVJ420P
        || pixelFormat == AV_PIX_FMT_YUVJ422P || pixelFormat == AV_PIX_FMT_YUVJ444P;
    // Matrix and range share one number: BT.709 is 1, so limited range gives 2 and full range 3. A
    // change of either alone makes the contexts anew.
    Setup setup { frame->width, frame->height, frame->format, size.width(), size.height(),
        colorspace * 2 + (fullRange ? 1 : 0) };
    if (m_scaler && setup == m_setup)
        return m_scaler.get();
    // Cleared before anything can fail. The old m_scaler may survive an early return below, and an
    // empty setup (source format -1) keeps the next call from taking it for a match.
    m_setup = {};
    m_shrinker.reset();
    m_shrunk.reset();
    const QSize natural(frame->width, frame->height);
    const bool scalesInYuv
        = (pixelFormat == AV_PIX_FMT_YUV420P || pixelFormat == AV_PIX_FMT_YUVJ420P) && size != natural;
    if (scalesInYuv) {
        // Same pixel format on both sides, so this step changes only the size; matrix and range
        // are left to the second context.
        m_shrinker = makeGrabberScaler(natural, pixelFormat, size, pixelFormat, threads);
        m_shrunk.reset(av_frame_alloc());
        if (!m_shrinker || !m_shrunk)
            return nullptr;
        m_shrunk->width = size.width();
        m_shrunk->height = size.height();
        m_shrunk->format = pixelFormat;
        if (av_frame_get_buffer(m_shrunk.get(), 64) < 0)
            return nullptr;
    }
    m_scaler = makeGrabberScaler(scalesInYuv ? size : natural, pixelFormat, size, AV_PIX_FMT_RGB32, threads);
    if (!m_scaler)
        return nullptr;
    // The output is full-range RGB; brightness 0 and contrast and saturation of 1 << 16 (1.0 in
    // 16.16 fixed point) leave the picture unadjusted.
    sws_setColorspaceDetails(m_scaler.get(), sws_getCoefficients(colorspace), fullRange ? 1 : 0,
        sws_getCoefficients(SWS_CS_DEFAULT), 1, 0, 1 << 16, 1 << 16);
    // Stored last, so a remembered setup means that every context it needs exists.
    m_setup = setup;
    return m_scaler.get();
}

Expected<QImage, QString> FrameGrabberScaler::picture(const AVFrame* frame, QSize size, int threads)
{
    SwsContext* context = scalerFor(frame, size, threads);
    if (!context)
        return QStringLiteral("no conversion from %1")
            .arg(QString::fromUtf8(av_get_pix_fmt_name(static_cast<AVPixelFormat>(frame->format))));
    FramePointer converted(av_frame_alloc());
    if (!converted)
        return QStringLiteral("out of memory");
    converted->width = size.width();
    converted->height = size.height();
    converted->format = AV_PIX_FMT_RGB32;
    // Rows are padded to 64 bytes for SIMD: 1918 pixels take 7672 bytes and get a stride of 7680.
    const int stride = FFALIGN(size.width() * 4, 64);
    const size_t bytes = size_t(stride) * size_t(size.height());
    // A pool hands out buffers of one size, so another size needs a new pool. Letting go of the
    // old one is fine while pictures still use its buffers: it is freed when the last of them
    // comes back.
    if (!m_pictures || bytes != m_pictureBytes) {
        m_pictures.reset(av_buffer_pool_init(bytes, nullptr));
        m_pictureBytes = bytes;
    }
    converted->buf[0] = m_pictures ? av_buffer_pool_get(m_pictures.get()) : nullptr;
    if (!converted->buf[0])
        return QStringLiteral("out of memory");
    converted->data[0] = converted->buf[0]->data;
    converted->linesize[0] = stride;
    // scalerFor has just set or cleared m_shrinker for this frame, so it tells whether the second
    // step reads m_shrunk or the frame itself.
    if (m_shrinker) {
        if (int result = sws_scale_frame(m_shrinker.get(), m_shrunk.get(), frame); result < 0)
            return ffmpegErrorText(result);
    }
    if (int result = sws_scale_frame(context, converted.get(), m_shrinker ? m_shrunk.get() : frame); result < 0)
        return ffmpegErrorText(result);
    // From here the QImage owns the frame; released any later, the buffer would be freed under the
    // picture.
    AVFrame* owned = converted.release();
    return QImage(owned->data[0], owned->width, owned->height, owned->linesize[0], QImage::Format_RGB32,
        &freeConvertedFrame, owned);
}

Expected<QImage, QString> FrameGrabberScaler::shownPicture(
    const AVFrame* frame, QSize maximumSize, int rotationDegrees, int threads)
{
    // Non-square pixels change the width only: 1440x1080 at 4:3 is shown as 1920x1080. An unknown
    // aspect has a zero numerator and is skipped.
    QSize natural(frame->width, frame->height);
    AVRational aspect = frame->sample_aspect_ratio;
    if (aspect.num > 0 && aspect.den > 0 && aspect.num != aspect.den)
        natural.setWidth(std::max(1, int(av_rescale(frame->width, aspect.num, aspect.den))));
    // The maximum applies to the picture as shown, so a turned picture fits turned.
    const QSize bounds = rotationDegrees % 180 != 0 ? maximumSize.transposed() : maximumSize;
    // Pictures are never enlarged. For a quarter turn within 1920x1080 the bounds are 1080x1920,
    // so a 1920x1080 frame becomes 1080x607 and is then turned. Very flat pictures could round to
    // a height of 0, hence the minimum of 1x1.
    const QSize size = bounds.isEmpty() || (natural.width() <= bounds.width() && natural.height() <= bounds.height())
        ? natural
        : natural.scaled(bounds, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
    auto image = picture(frame, size, threads);
    if (!image || rotationDegrees == 0)
        return image;
    return image->transformed(QTransform().rotate(rotationDegrees));
}

void FrameGrabberScaler::reset()
{
    m_pictures.reset();
    m_scaler.reset();
    m_shrinker.reset();
    m_shrunk.reset();
    m_setup = {};
}
