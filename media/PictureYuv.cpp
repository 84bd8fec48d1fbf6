/*
 * Moves pictures between packed 32-bit pixels and planar YUV, and shrinks planar pictures for
 * smaller copies. RGB pictures enter an encoder's frame through writePictureToFrame, decoded ones
 * through writeDecodedToFrame, or decodedAsFrame when their buffers can be shared instead of
 * copied. decodedToBgra goes the other way, for display and as the detour for pictures whose
 * colours are not BT.709. The hot loops run on plain or AVX2 code, picked once per process. The
 * functions keep no other state: the caller passes in the scaler context, which is reused as long
 * as sizes and formats stay the same.
 */
#include "media/PictureYuv.h"

#include <QImage>

extern "C" {
#include <libavutil/imgutils.h>
}

#include <cstring>
#include <utility>
#include <vector>

namespace {

// 16-bit fixed point.
constexpr int fraction = 16;
// Rounds to the nearest step, halves away from zero: the cast truncates toward zero, so negative
// values need -0.5 instead of +0.5. For example, yR is 0.182586 × 65536 = 11965.95, stored as
// 11966.
constexpr int fixed(double value)
{
    return int(value * (1 << fraction) + (value < 0 ? -0.5 : 0.5));
}
constexpr double kr = 0.2126;
constexpr double kb = 0.0722;
// Taken as the remainder so that the three weights add up to 1 and a grey pixel keeps its own
// value as luma.
constexpr double kg = 1 - kr - kb;
// Limited range: luma 16-235 (219 steps), chroma 16-240 (224 steps) around 128.
constexpr int yR = fixed(219.0 / 255 * kr);
constexpr int yG = fixed(219.0 / 255 * kg);
constexpr int yB = fixed(219.0 / 255 * kb);
// Each chroma row adds up to about zero (-6596 - 22189 + 28784 = -1 here), so greys land on 128
// after rounding.
constexpr int uR = fixed(-224.0 / 255 * kr / (2 * (1 - kb)));
constexpr int uG = fixed(-224.0 / 255 * kg / (2 * (1 - kb)));
constexpr int uB = fixed(224.0 / 255 / 2);
constexpr int vR = fixed(224.0 / 255 / 2);
constexpr int vG = fixed(-224.0 / 255 * kg / (2 * (1 - kr)));
constexpr int vB = fixed(-224.0 / 255 * kb / (2 * (1 - kr)));

// The copy avoids an aligned or aliased 32-bit read from a byte pointer. On a little-endian
// machine bytes B, G, R, A load as 0xAARRGGBB, which is the order the shifts below rely on.
inline std::uint32_t pixelAt(const std::uint8_t* row, int x)
{
    std::uint32_t pixel;
    std::memcpy(&pixel, row + 4 * x, sizeof pixel);
    return pixel;
}

// Alpha is not read. The last term adds one half before the shift, so the result is rounded. The
// weights add up to 56284: black gives 16 and white (56284 × 255 / 65536 + 16) gives 235, so no
// clamp is needed.
inline std::uint8_t luma(std::uint32_t pixel)
{
    const int b = int(pixel & 0xFF);
    const int g = int((pixel >> 8) & 0xFF);
    const int r = int((pixel >> 16) & 0xFF);
    return std::uint8_t((yR * r + yG * g + yB * b + (16 << fraction) + (1 << (fraction - 1))) >> fraction);
}

// Sums of four pixels' channels (each at most 1020).
inline void chroma(int r, int g, int b, std::uint8_t& u, std::uint8_t& v)
{
    // Two more bits of shift divide the four-pixel sum by 4 in the same step. Pure blue, b = 1020,
    // gives (28784 × 1020 + offset) >> 18 = 240, the top of the range. The 128 in the offset also
    // keeps the value positive before the shift.
    constexpr int shift = fraction + 2;
    constexpr int offset = (128 << shift) + (1 << (shift - 1));
    u = std::uint8_t((uR * r + uG * g + uB * b + offset) >> shift);
    v = std::uint8_t((vR * r + vG * g + vB * b + offset) >> shift);
}

// Written so that the compiler vectorises the loops (the build compiles this file optimised in every
// configuration); compiled once more for processors with AVX2 below.
[[gnu::always_inline]] inline void convert(const std::uint8_t* pixels, int bytesPerLine, int width, int height,
    std::uint8_t* const planes[3], const int strides[3])
{
    for (int y = 0; y < height; ++y) {
        // Widened before multiplying, so that the row offset of a large picture does not overflow
        // int.
        const std::uint8_t* row = pixels + std::ptrdiff_t(y) * bytesPerLine;
        std::uint8_t* out = planes[0] + std::ptrdiff_t(y) * strides[0];
        for (int x = 0; x < width; ++x)
            out[x] = luma(pixelAt(row, x));
    }
    // Full column pairs only; an odd last column is handled after the loop. The chroma planes must
    // therefore hold (width + 1) / 2 by (height + 1) / 2 samples.
    const int pairs = width / 2;
    for (int y = 0; y < (height + 1) / 2; ++y) {
        const std::uint8_t* top = pixels + std::ptrdiff_t(2 * y) * bytesPerLine;
        // With an odd height the last row has no partner and is counted twice, which keeps the sum
        // at four pixels.
        const std::uint8_t* bottom = 2 * y + 1 < height ? top + bytesPerLine : top;
        std::uint8_t* u = planes[1] + std::ptrdiff_t(y) * strides[1];
        std::uint8_t* v = planes[2] + std::ptrdiff_t(y) * strides[2];
        for (int x = 0; x < pairs; ++x) {
            const std::uint32_t a = pixelAt(top, 2 * x);
            const std::uint32_t b = pixelAt(top, 2 * x + 1);
            const std::uint32_t c = pixelAt(bottom, 2 * x);
            const std::uint32_t d = pixelAt(bottom, 2 * x + 1);
            // Blue and red summed side by side in one word, green alone.
            const std::uint32_t blueRed = (a & 0xFF00FF) + (b & 0xFF00FF) + (c & 0xFF00FF) + (d & 0xFF00FF);
            // Four channels add up to at most 1020, which fits 16 bits: the blue sum in the low
            // half of blueRed cannot carry into the red one.
            const std::uint32_t green = ((a >> 8) & 0xFF) + ((b >> 8) & 0xFF) + ((c >> 8) & 0xFF) + ((d >> 8) & 0xFF);
            chroma(int(blueRed >> 16), int(green), int(blueRed & 0xFFFF), u[x], v[x]);
        }
        if (width % 2 == 1) {
            const std::uint32_t a = pixelAt(top, width - 1);
            const std::uint32_t c = pixelAt(bottom, width - 1);
            // The missing right-hand column is replaced by doubling the last one, so chroma still
            // gets the sum of four samples.
            const auto channel = [&](int shift) { return 2 * (int((a >> shift) & 0xFF) + int((c >> shift) & 0xFF)); };
            chroma(channel(16), channel(8), channel(0), u[pairs], v[pairs]);
        }
    }
}

// Chosen at the call, not by an indirect function that the loader resolves: that runs before a sanitizer's runtime
// is ready, and the sanitized builds crashed on start.
[[gnu::target("avx2")]] void convertAvx2(const std::uint8_t* pixels, int bytesPerLine, int width, int height,
    std::uint8_t* const planes[3], const int strides[3])
{
    convert(pixels, bytesPerLine, width, height, planes, strides);
}

// One plane reduced by `factor` both ways, each sample the rounded mean of its block: the rows of a block summed
// first (vectorised), then each output's columns.
template <int factor>
[[gnu::always_inline]] inline void shrinkPlane(const std::uint8_t* source, int sourceStride, std::uint8_t* target,
    int targetStride, int width, int height, std::uint16_t* sums)
{
    // A compile-time constant, so the division below needs no divide instruction. The buffer
    // `sums` must hold width × factor entries; with factors up to 4 a column sum is at most 1020
    // and fits 16 bits.
    constexpr unsigned area = factor * factor;
    const int span = width * factor;
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* row = source + std::ptrdiff_t(y) * factor * sourceStride;
        for (int x = 0; x < span; ++x)
            sums[x] = row[x];
        for (int r = 1; r < factor; ++r) {
            row += sourceStride;
            for (int x = 0; x < span; ++x)
                sums[x] = std::uint16_t(sums[x] + row[x]);
        }
        std::uint8_t* out = target + std::ptrdiff_t(y) * targetStride;
        for (int x = 0; x < width; ++x) {
            unsigned sum = 0;
            for (int c = 0; c < factor; ++c)
                sum += sums[x * factor + c];
            // Adding half the area rounds the mean: a 2 × 2 block of 10, 10, 11, 11 gives (42 + 2)
            // / 4 = 11.
            out[x] = std::uint8_t((sum + area / 2) / area);
        }
    }
}

template <int factor>
[[gnu::always_inline]] inline void shrinkPlanes(const AVFrame& source, AVFrame& target, std::uint16_t* sums)
{
    for (int plane = 0; plane < 3; ++plane) {
        // Chroma sizes round up, as 4:2:0 planes do for odd pictures. The same `sums` buffer
        // serves all three planes, since luma rows are the longest.
        const int width = plane ? (target.width + 1) / 2 : target.width;
        const int height = plane ? (target.height + 1) / 2 : target.height;
        shrinkPlane<factor>(source.data[plane], source.linesize[plane], target.data[plane], target.linesize[plane],
            width, height, sums);
    }
}

template <int factor> void shrinkBy(const AVFrame& source, AVFrame& target, std::uint16_t* sums)
{
    shrinkPlanes<factor>(source, target, sums);
}

// Same body as shrinkBy: being always inlined, it is compiled again here with AVX2 allowed. It may
// only be called after the processor check.
template <int factor>
[[gnu::target("avx2")]] void shrinkByAvx2(const AVFrame& source, AVFrame& target, std::uint16_t* sums)
{
    shrinkPlanes<factor>(source, target, sums);
}

// The JPEG formats are their plain kin in full range.
void pictureYuvPlainFormat(AVPixelFormat& format, bool& fullRange)
{
    const std::pair<AVPixelFormat, AVPixelFormat> jpeg[] = { { AV_PIX_FMT_YUVJ420P, AV_PIX_FMT_YUV420P },
        { AV_PIX_FMT_YUVJ422P, AV_PIX_FMT_YUV422P }, { AV_PIX_FMT_YUVJ444P, AV_PIX_FMT_YUV444P } };
    for (const auto& [full, plain] : jpeg) {
        if (format == full) {
            format = plain;
            fullRange = true;
        }
    }
}

} // namespace

void convertBgraToYuv420Bt709(const std::uint8_t* pixels, int bytesPerLine, int width, int height,
    std::uint8_t* const planes[3], const int strides[3])
{
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2)
        convertAvx2(pixels, bytesPerLine, width, height, planes, strides);
    else
        convert(pixels, bytesPerLine, width, height, planes, strides);
}

// Returns false, with the target untouched, when the sizes or formats do not fit, and the caller
// needs another way to scale. Samples are averaged as they are: a full-range source leaves
// full-range values in the target.
bool shrinkYuv420ByWholeFactor(const AVFrame& source, AVFrame& target)
{
    const auto planar420 = [](int format) { return format == AV_PIX_FMT_YUV420P || format == AV_PIX_FMT_YUVJ420P; };
    // The positive target width is checked before the remainder, which would otherwise divide by
    // zero.
    if (!planar420(source.format) || target.format != AV_PIX_FMT_YUV420P || target.width <= 0 || target.height <= 0
        || source.width % target.width != 0)
        return false;
    const int factor = source.width / target.width;
    // Every chroma sample's block lies whole within the source's chroma plane too.
    const auto exact
        = [factor](int from, int to) { return from == to * factor && (from + 1) / 2 == (to + 1) / 2 * factor; };
    // 1920 to 640 passes with factor 3: chroma 960 is 320 × 3. 10 to 5 is refused: chroma goes
    // from 5 to 3 samples, and 3 × 2 would read past the 5.
    if (factor < 2 || factor > 4 || !exact(source.width, target.width) || !exact(source.height, target.height))
        return false;
    std::vector<std::uint16_t> sums(std::size_t(source.width));
    static const bool avx2 = __builtin_cpu_supports("avx2");
    using Shrink = void (*)(const AVFrame&, AVFrame&, std::uint16_t*);
    // Indexed by factor - 2, so both tables must follow the range of factors accepted above.
    static constexpr Shrink plain[] = { shrinkBy<2>, shrinkBy<3>, shrinkBy<4> };
    static constexpr Shrink wide[] = { shrinkByAvx2<2>, shrinkByAvx2<3>, shrinkByAvx2<4> };
    (avx2 ? wide : plain)[factor - 2](source, target, sums.data());
    return true;
}

// The frame's planes must already be allocated and writable. Fails only when no scaler can be
// made.
bool writePictureToFrame(const QImage& picture, AVFrame& frame, ScaleContextPointer& scaler)
{
    QImage source = picture;
    // These three formats share one memory layout, B, G, R, A on little-endian machines, so they
    // are read in place; anything else is converted first.
    if (source.format() != QImage::Format_RGB32 && source.format() != QImage::Format_ARGB32
        && source.format() != QImage::Format_ARGB32_Premultiplied)
        source = source.convertToFormat(QImage::Format_ARGB32);
    if (source.size() == QSize(frame.width, frame.height) && frame.format == AV_PIX_FMT_YUV420P) {
        // A picture of the movie's own size, the case of every recorded one: converted without the general scaler.
        convertBgraToYuv420Bt709(source.constBits(), int(source.bytesPerLine()), source.width(), source.height(),
            frame.data, frame.linesize);
        return true;
    }
    // sws_getCachedContext keeps the old context or frees it and makes a new one, so ownership is
    // released to it and its result taken back. Resetting without the release would free the
    // context twice.
    scaler.reset(sws_getCachedContext(scaler.release(), source.width(), source.height(), AV_PIX_FMT_BGRA, frame.width,
        frame.height, AVPixelFormat(frame.format), SWS_BILINEAR, nullptr, nullptr, nullptr));
    if (!scaler)
        return false;
    // Full-range RGB in, limited-range BT.709 out, as in the direct conversion above.
    sws_setColorspaceDetails(scaler.get(), sws_getCoefficients(SWS_CS_ITU709), 1, sws_getCoefficients(SWS_CS_ITU709), 0,
        0, 1 << 16, 1 << 16);
    const uint8_t* planes[] = { source.constBits() };
    const int strides[] = { int(source.bytesPerLine()) };
    sws_scale(scaler.get(), planes, strides, 0, source.height(), frame.data, frame.linesize);
    return true;
}

// Never enlarges, and without usable bounds returns the source size. 1920 × 1080 in 640 × 640
// becomes 640 × 360; 4000 × 2 in 100 × 100 would come to 100 × 0, hence the minimum of 1.
QSize displaySize(QSize source, QSize bounds)
{
    if (!bounds.isValid() || bounds.isEmpty() || (source.width() <= bounds.width() && source.height() <= bounds.height()))
        return source;
    return source.scaled(bounds, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
}

// An empty size means the decoded one. A null image reports failure.
QImage decodedToBgra(const AVFrame& decoded, QSize size, ScaleContextPointer& scaler)
{
    if (size.isEmpty())
        size = QSize(decoded.width, decoded.height);
    auto format = AVPixelFormat(decoded.format);
    bool fullRange = decoded.color_range == AVCOL_RANGE_JPEG;
    pictureYuvPlainFormat(format, fullRange);
    const bool scaled = size != QSize(decoded.width, decoded.height);
    // A reduction averages the pixels each one covers: as smooth as bilinear filtering and some 40 % cheaper for a
    // display's copy of a camera's picture.
    const bool reduced = size.width() <= decoded.width && size.height() <= decoded.height;
    const int filter = !scaled ? SWS_GAUSS : reduced ? SWS_AREA : SWS_BILINEAR;
    scaler.reset(sws_getCachedContext(scaler.release(), decoded.width, decoded.height, format, size.width(),
        size.height(), AV_PIX_FMT_BGRA, filter, nullptr, nullptr, nullptr));
    if (!scaler)
        return {};
    const int* coefficients = sws_getCoefficients(decodedIsBt709(decoded) ? SWS_CS_ITU709 : SWS_CS_ITU601);
    sws_setColorspaceDetails(scaler.get(), coefficients, fullRange ? 1 : 0, coefficients, 1, 0, 1 << 16, 1 << 16);
    // ARGB32 is B, G, R, A in memory on little-endian machines. The unscaled converter writes whole SIMD blocks, up
    // to 64 bytes past a row's end: rows written later cover it, but past the last row it would land on the heap.
    // The image keeps rows of slack below it.
    const qsizetype rowBytes = qsizetype(size.width()) * 4;
    // The slack is 64 bytes rounded up to whole rows: one row at 1920 pixels, four at 4 pixels (16
    // bytes each).
    auto* held = new QImage(QSize(size.width(), size.height() + int((64 + rowBytes - 1) / rowBytes)),
        QImage::Format_ARGB32);
    if (held->isNull()) {
        delete held;
        return {};
    }
    // Shows only the wanted rows of `held` without copying. The cleanup function deletes `held`
    // once the last image sharing these pixels is gone.
    QImage image(held->bits(), size.width(), size.height(), held->bytesPerLine(), QImage::Format_ARGB32,
        [](void* info) { delete static_cast<QImage*>(info); }, held);
    uint8_t* planes[4] = { image.bits(), nullptr, nullptr, nullptr };
    int strides[4] = { int(image.bytesPerLine()), 0, 0, 0 };
    if (sws_scale(scaler.get(), decoded.data, decoded.linesize, 0, decoded.height, planes, strides) != size.height())
        return {};
    return image;
}

// Only the two BT.601 markings count as other colours; a picture with no marking is taken as
// BT.709.
bool decodedIsBt709(const AVFrame& decoded)
{
    return decoded.colorspace != AVCOL_SPC_BT470BG && decoded.colorspace != AVCOL_SPC_SMPTE170M;
}

// Shares the decoder's buffers, so the result must be treated as read-only. It carries just
// format, size and planes: a timestamp has to be set by the caller. Null means the picture must be
// converted or copied instead.
FramePointer decodedAsFrame(const AVFrame& decoded, const AVFrame& frame)
{
    if (!decodedIsBt709(decoded) || decoded.format != frame.format || decoded.color_range == AVCOL_RANGE_JPEG
        || decoded.width != frame.width || decoded.height != frame.height || decoded.nb_extended_buf > 0
        || !decoded.buf[0])
        return nullptr;
    FramePointer reference(av_frame_alloc());
    if (!reference)
        return nullptr;
    reference->format = frame.format;
    reference->width = frame.width;
    reference->height = frame.height;
    for (int plane = 0; plane < AV_NUM_DATA_POINTERS; ++plane) {
        // Each buffer gets its own reference, so the planes stay valid after the decoder lets go
        // of its picture.
        if (decoded.buf[plane] && !(reference->buf[plane] = av_buffer_ref(decoded.buf[plane])))
            return nullptr;
        reference->data[plane] = decoded.data[plane];
        reference->linesize[plane] = decoded.linesize[plane];
    }
    reference->extended_data = reference->data;
    return reference;
}

bool writeDecodedToFrame(const AVFrame& decoded, AVFrame& frame, ScaleContextPointer& scaler)
{
    if (!decodedIsBt709(decoded)) {
        // The encoder's matrix is BT.709: other colours are brought to it through RGB.
        const QImage picture = decodedToBgra(decoded, QSize(frame.width, frame.height), scaler);
        // The picture already has the frame's size, so a YUV420P frame takes the direct conversion
        // and leaves the scaler set up for the next decodedToBgra.
        return !picture.isNull() && writePictureToFrame(picture, frame, scaler);
    }
    auto format = AVPixelFormat(decoded.format);
    bool fullRange = decoded.color_range == AVCOL_RANGE_JPEG;
    pictureYuvPlainFormat(format, fullRange);
    if (format == frame.format && decoded.width == frame.width && decoded.height == frame.height) {
        av_image_copy(frame.data, frame.linesize, const_cast<const std::uint8_t**>(decoded.data), decoded.linesize,
            format, frame.width, frame.height);
    } else {
        // libswscale scales and changes the layout; the range is brought down below, since it leaves YUV's as
        // it is on some of its paths.
        scaler.reset(sws_getCachedContext(scaler.release(), decoded.width, decoded.height, format, frame.width,
            frame.height, AVPixelFormat(frame.format), SWS_BILINEAR, nullptr, nullptr, nullptr));
        if (!scaler)
            return false;
        sws_scale(scaler.get(), decoded.data, decoded.linesize, 0, decoded.height, frame.data, frame.linesize);
    }
    // Done in place on the frame's own samples, after either path above, so it must run exactly
    // once per picture.
    if (fullRange && frame.format == AV_PIX_FMT_YUV420P) {
        // Luma 0-255 to 16-235, chroma 0-255 to 16-240 around 128.
        std::uint8_t luma[256];
        std::uint8_t chroma[256];
        for (int value = 0; value < 256; ++value) {
            luma[value] = std::uint8_t(16 + (value * 219 + 127) / 255);
            // Division truncates toward zero, so the rounding term follows the sign: 0 gives 128 -
            // 112 = 16, 128 stays 128 and 255 gives 240.
            chroma[value] = std::uint8_t(128 + ((value - 128) * 224 + (value >= 128 ? 127 : -127)) / 255);
        }
        for (int plane = 0; plane < 3; ++plane) {
            const std::uint8_t* table = plane ? chroma : luma;
            const int width = plane ? (frame.width + 1) / 2 : frame.width;
            const int height = plane ? (frame.height + 1) / 2 : frame.height;
            for (int row = 0; row < height; ++row) {
                std::uint8_t* line = frame.data[plane] + qsizetype(row) * frame.linesize[plane];
                for (int x = 0; x < width; ++x)
                    line[x] = table[line[x]];
            }
        }
    }
    return true;
}
