/*
 * Scales a picture to a given height and encodes it in memory as one JP2 file, with swscale and
 * FFmpeg's JPEG 2000 encoder. Each call makes its own scaler, frame and encoder, so calls share no
 * state.
 */
#include "media/Jpeg2000Still.h"

#include "media/FFmpegPointers.h"

extern "C" {
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
}

#include <cmath>

namespace {

const AVCodec* encoder()
{
    return avcodec_find_encoder_by_name("jpeg2000");
}

MediaError failed(const QString& detail)
{
    return MediaError(MediaErrorCode::EncodingFailed, QString(), detail);
}

} // namespace

QSize Jpeg2000Still::scaledSize(const QSize& size, int height)
{
    if (size.isEmpty() || height <= 0)
        return {};
    // 1920x1080 at height 540 gives a factor of 0.5 and a width of 960. A very narrow picture may
    // round to 0, so the width is kept at 1 or more.
    const double scale = double(height) / size.height();
    return { std::max(1, int(std::lround(size.width() * scale))), height };
}

bool Jpeg2000Still::isAvailable()
{
    return encoder() != nullptr;
}

Expected<QByteArray, MediaError> Jpeg2000Still::encode(const QImage& picture, int height)
{
    // An empty result covers both an empty picture and a height of 0 or less.
    const QSize target = scaledSize(picture.size(), height);
    if (target.isEmpty())
        return failed(QStringLiteral("an empty picture"));
    const AVCodec* codec = encoder();
    if (!codec)
        return MediaError(MediaErrorCode::EncoderNotFound, QString(), QStringLiteral("jpeg2000"));

    // Whatever the picture's format, the scaler is then fed the one layout it is set up for.
    const QImage source = picture.convertToFormat(QImage::Format_RGB32);
    // QImage's RGB32 is blue, green, red, x in memory on little-endian machines: BGR0.
    ScaleContextPointer scaler(sws_getContext(source.width(), source.height(), AV_PIX_FMT_BGR0, target.width(),
        target.height(), AV_PIX_FMT_RGB24, SWS_LANCZOS | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT, nullptr, nullptr,
        nullptr));
    if (!scaler)
        return failed(QStringLiteral("no Lanczos scaler"));
    FramePointer frame(av_frame_alloc());
    if (!frame)
        return failed(QStringLiteral("out of memory"));
    frame->format = AV_PIX_FMT_RGB24;
    frame->width = target.width();
    frame->height = target.height();
    // Format and size must be set first: the buffer is laid out from them.
    if (av_frame_get_buffer(frame.get(), 0) < 0)
        return failed(QStringLiteral("out of memory"));
    const uint8_t* planes[] = { source.constBits() };
    const int strides[] = { int(source.bytesPerLine()) };
    sws_scale(scaler.get(), planes, strides, 0, source.height(), frame->data, frame->linesize);

    CodecContextPointer context(avcodec_alloc_context3(codec));
    if (!context)
        return failed(QStringLiteral("out of memory"));
    context->width = target.width();
    context->height = target.height();
    context->pix_fmt = AV_PIX_FMT_RGB24;
    // The encoder will not open without a time base; for a single picture its value has no effect
    // on the pixels.
    context->time_base = { 1, 25 };
    // The reversible 5/3 wavelet: no loss beyond the scaling.
    av_opt_set(context->priv_data, "pred", "dwt53", 0);
    // Asks for the JP2 container instead of a bare codestream. Both options belong to the encoder
    // and must be set before it is opened.
    av_opt_set(context->priv_data, "format", "jp2", 0);
    int result = avcodec_open2(context.get(), codec, nullptr);
    if (result < 0)
        return failed(ffmpegErrorText(result));
    result = avcodec_send_frame(context.get(), frame.get());
    if (result < 0)
        return failed(ffmpegErrorText(result));
    // A null frame tells the encoder that no more input comes, so the loop below receives what is
    // still held back and then end of file.
    avcodec_send_frame(context.get(), nullptr);
    PacketPointer packet(av_packet_alloc());
    QByteArray data;
    while ((result = avcodec_receive_packet(context.get(), packet.get())) >= 0) {
        data.append(reinterpret_cast<const char*>(packet->data), packet->size);
        av_packet_unref(packet.get());
    }
    // The loop ends on a negative result even when all went well, so success is judged by the
    // bytes received; the last result only explains why there are none.
    if (data.isEmpty())
        return failed(ffmpegErrorText(result));
    return data;
}
