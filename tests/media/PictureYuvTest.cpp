#include "media/DisplayCopier.h"
#include "media/PictureYuv.h"

#include <QColor>
#include <QImage>

#include <gtest/gtest.h>

extern "C" {
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

struct Planes {
    int width;
    int height;
    std::vector<std::uint8_t> y, u, v;
    Planes(int w, int h)
        : width(w)
        , height(h)
        , y(std::size_t(w * h))
        , u(std::size_t(((w + 1) / 2) * ((h + 1) / 2)))
        , v(u.size())
    {
    }
    std::uint8_t* data[3] { y.data(), u.data(), v.data() };
    int strides[3] { width, (width + 1) / 2, (width + 1) / 2 };
};

Planes ours(const QImage& picture)
{
    Planes out(picture.width(), picture.height());
    convertBgraToYuv420Bt709(
        picture.constBits(), int(picture.bytesPerLine()), picture.width(), picture.height(), out.data, out.strides);
    return out;
}

// What the writer used before for every picture, and still uses when it scales.
Planes general(const QImage& picture)
{
    Planes out(picture.width(), picture.height());
    SwsContext* context = sws_getContext(picture.width(), picture.height(), AV_PIX_FMT_BGRA, picture.width(),
        picture.height(), AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr, nullptr, nullptr);
    sws_setColorspaceDetails(
        context, sws_getCoefficients(SWS_CS_ITU709), 1, sws_getCoefficients(SWS_CS_ITU709), 0, 0, 1 << 16, 1 << 16);
    const std::uint8_t* source[] = { picture.constBits() };
    const int strides[] = { int(picture.bytesPerLine()) };
    sws_scale(context, source, strides, 0, picture.height(), out.data, out.strides);
    sws_freeContext(context);
    return out;
}

int largestDifference(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b)
{
    int largest = 0;
    for (std::size_t index = 0; index < a.size(); ++index)
        largest = std::max(largest, std::abs(int(a[index]) - int(b[index])));
    return largest;
}

} // namespace

// Plain colours give what the general converter gives, to its rounding (the writer's pictures have even sides; an
// odd side repeats its last row or column into the chroma, where the general converter makes up its own); a smooth
// picture differs only where the two average chroma differently.
TEST(PictureYuv, convertsAsTheGeneralConverterDoes)
{
    const QColor colours[] = { Qt::black, Qt::white, Qt::red, Qt::green, Qt::blue, QColor(128, 128, 128),
        QColor(10, 200, 30), QColor(250, 120, 5) };
    for (const QColor& colour : colours) {
        SCOPED_TRACE(colour.name().toStdString());
        QImage picture(QSize(1920, 1080), QImage::Format_RGB32);
        picture.fill(colour);
        const Planes a = ours(picture);
        const Planes b = general(picture);
        EXPECT_LE(largestDifference(a.y, b.y), 1);
        EXPECT_LE(largestDifference(a.u, b.u), 1);
        EXPECT_LE(largestDifference(a.v, b.v), 1);
        for (const QSize size : { QSize(2, 2), QSize(7, 5), QSize(1, 1), QSize(2, 3) }) {
            SCOPED_TRACE(QStringLiteral("%1x%2").arg(size.width()).arg(size.height()).toStdString());
            QImage small(size, QImage::Format_RGB32);
            small.fill(colour);
            const Planes c = ours(small);
            EXPECT_TRUE(std::all_of(c.y.begin(), c.y.end(), [&](std::uint8_t value) { return value == a.y[0]; }));
            EXPECT_TRUE(std::all_of(c.u.begin(), c.u.end(), [&](std::uint8_t value) { return value == a.u[0]; }));
            EXPECT_TRUE(std::all_of(c.v.begin(), c.v.end(), [&](std::uint8_t value) { return value == a.v[0]; }));
        }
    }
    // Limited range: black and white at the ends of luma, grey chroma in the middle.
    QImage white(4, 4, QImage::Format_ARGB32);
    white.fill(Qt::white);
    EXPECT_EQ(ours(white).y[0], 235);
    EXPECT_EQ(ours(white).u[0], 128);
    QImage black(4, 4, QImage::Format_RGB32);
    black.fill(Qt::black);
    EXPECT_EQ(ours(black).y[0], 16);

    QImage smooth(320, 180, QImage::Format_RGB32);
    for (int y = 0; y < smooth.height(); ++y) {
        for (int x = 0; x < smooth.width(); ++x)
            smooth.setPixel(x, y, qRgb(x * 255 / 319, y * 255 / 179, (x + y) * 255 / 498));
    }
    const Planes a = ours(smooth);
    const Planes b = general(smooth);
    EXPECT_LE(largestDifference(a.y, b.y), 1);
    EXPECT_LE(largestDifference(a.u, b.u), 2);
    EXPECT_LE(largestDifference(a.v, b.v), 2);
}

namespace {

FramePointer decodedFrame(AVPixelFormat format, int width, int height, AVColorSpace colorspace, AVColorRange range)
{
    FramePointer frame(av_frame_alloc());
    frame->format = format;
    frame->width = width;
    frame->height = height;
    frame->colorspace = colorspace;
    frame->color_range = range;
    av_frame_get_buffer(frame.get(), 0);
    for (int plane = 0; plane < 3; ++plane)
        std::memset(frame->data[plane], plane ? 128 : 100, std::size_t(frame->linesize[plane]) * (plane ? height / 2 : height));
    return frame;
}

} // namespace

// Only a picture the encoder's frame would hold unchanged goes to it by reference; the reference keeps the planes
// once the decoder lets go of them, and carries nothing else of the decoder's frame.
TEST(PictureYuv, decodedPicturesGoToTheEncoderByReferenceOnlyAsTheyStand)
{
    const FramePointer encoderFrame = decodedFrame(AV_PIX_FMT_YUV420P, 64, 36, AVCOL_SPC_BT709, AVCOL_RANGE_MPEG);
    const struct {
        const char* what;
        AVPixelFormat format;
        int width;
        AVColorSpace colorspace;
        AVColorRange range;
        bool byReference;
    } cases[] = {
        { "BT.709, limited range, the frame's size", AV_PIX_FMT_YUV420P, 64, AVCOL_SPC_BT709, AVCOL_RANGE_MPEG, true },
        { "untagged", AV_PIX_FMT_YUV420P, 64, AVCOL_SPC_UNSPECIFIED, AVCOL_RANGE_UNSPECIFIED, true },
        { "full range", AV_PIX_FMT_YUV420P, 64, AVCOL_SPC_BT709, AVCOL_RANGE_JPEG, false },
        { "full-range format", AV_PIX_FMT_YUVJ420P, 64, AVCOL_SPC_BT709, AVCOL_RANGE_JPEG, false },
        { "BT.601", AV_PIX_FMT_YUV420P, 64, AVCOL_SPC_SMPTE170M, AVCOL_RANGE_MPEG, false },
        { "another size", AV_PIX_FMT_YUV420P, 80, AVCOL_SPC_BT709, AVCOL_RANGE_MPEG, false },
        { "4:2:2", AV_PIX_FMT_YUV422P, 64, AVCOL_SPC_BT709, AVCOL_RANGE_MPEG, false },
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.what);
        FramePointer decoded = decodedFrame(row.format, row.width, 36, row.colorspace, row.range);
        decoded->pict_type = AV_PICTURE_TYPE_B;
        av_frame_new_side_data(decoded.get(), AV_FRAME_DATA_A53_CC, 8);
        FramePointer reference = decodedAsFrame(*decoded, *encoderFrame);
        ASSERT_EQ(bool(reference), row.byReference);
        if (!reference)
            continue;
        const std::uint8_t* luma = decoded->data[0];
        decoded.reset();
        EXPECT_EQ(reference->data[0], luma);
        EXPECT_EQ(reference->data[0][0], 100);
        EXPECT_EQ(reference->data[2][reference->linesize[2] * 17], 128);
        EXPECT_EQ(reference->nb_side_data, 0);
        EXPECT_EQ(reference->pict_type, AV_PICTURE_TYPE_NONE);
    }
}

// A display's copy reduced to a quarter averages the columns it covers: alternate black and white columns come out
// an even grey, not stripes.
TEST(PictureYuv, aReducedDisplayCopyAveragesThePixelsItCovers)
{
    FramePointer decoded = decodedFrame(AV_PIX_FMT_YUV420P, 256, 144, AVCOL_SPC_BT709, AVCOL_RANGE_MPEG);
    for (int row = 0; row < 144; ++row) {
        for (int column = 0; column < 256; ++column)
            decoded->data[0][row * decoded->linesize[0] + column] = column % 2 ? 235 : 16;
    }
    ScaleContextPointer scaler;
    const QImage copy = decodedToBgra(*decoded, QSize(64, 36), scaler);
    ASSERT_EQ(copy.size(), QSize(64, 36));
    int darkest = 255;
    int lightest = 0;
    for (int column = 2; column < 62; ++column) {
        const int grey = qGreen(copy.pixel(column, 18));
        darkest = std::min(darkest, grey);
        lightest = std::max(lightest, grey);
    }
    EXPECT_LE(lightest - darkest, 16);
    EXPECT_NEAR((lightest + darkest) / 2, 128, 16);
}

// A copy at the picture's own size goes through the unscaled SIMD converter, which writes whole blocks past a
// row's end. Narrow widths that are no multiple of its block put that past the last row: the heap's checks abort
// on the next free if it lands outside the image.
TEST(PictureYuv, aCopyAtItsOwnOddSizeStaysInsideItsImage)
{
    ScaleContextPointer scaler;
    for (int width = 2; width <= 46; width += 2) {
        for (int height : { 2, 4 }) {
            SCOPED_TRACE(testing::Message() << width << " x " << height);
            FramePointer decoded = decodedFrame(AV_PIX_FMT_YUV420P, width, height, AVCOL_SPC_BT709, AVCOL_RANGE_MPEG);
            std::vector<QImage> copies;
            for (int copy = 0; copy < 4; ++copy)
                copies.push_back(decodedToBgra(*decoded, QSize(width, height), scaler));
            for (const QImage& copy : copies) {
                ASSERT_EQ(copy.size(), QSize(width, height));
                EXPECT_EQ(copy.bytesPerLine(), width * 4);
            }
        }
    }
}

namespace {

// A camera's picture with detail in every plane: gradients, and alternating black and white columns on the left,
// which a reduction must average as the one-step one does.
FramePointer cameraPicture(AVPixelFormat format, int width, int height, AVColorSpace colorspace, AVColorRange range)
{
    FramePointer frame = decodedFrame(format, width, height, colorspace, range);
    const bool halfHeight = format == AV_PIX_FMT_YUV420P || format == AV_PIX_FMT_YUVJ420P;
    for (int plane = 0; plane < 3; ++plane) {
        const int rows = plane && halfHeight ? (height + 1) / 2 : height;
        const int columns = plane ? (width + 1) / 2 : width;
        for (int y = 0; y < rows; ++y) {
            std::uint8_t* row = frame->data[plane] + std::ptrdiff_t(y) * frame->linesize[plane];
            for (int x = 0; x < columns; ++x) {
                if (plane == 0)
                    row[x] = x < columns / 3 ? (x % 2 ? 235 : 16) : std::uint8_t(16 + (x + y) * 219 / (columns + rows));
                else
                    row[x] = std::uint8_t(plane == 1 ? 64 + x * 128 / columns : 192 - y * 128 / rows);
            }
        }
    }
    return frame;
}

struct Difference {
    int largest = 0;
    double mean = 0;
    bool opaque = true;
};

Difference difference(const QImage& a, const QImage& b)
{
    Difference found;
    long total = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            found.opaque = found.opaque && qAlpha(p) == 255;
            for (const int channel : { std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                     std::abs(qBlue(p) - qBlue(q)) }) {
                found.largest = std::max(found.largest, channel);
                total += channel;
            }
        }
    }
    found.mean = double(total) / (3.0 * a.width() * a.height());
    return found;
}

} // namespace

// A reduced 4:2:0 picture, averaged in YUV before it is converted, looks as the one-step reduction into RGB does in
// each matrix and range, by whole and odd factors, with one copier going from size to size; other pictures are
// the one-step conversion's exactly.
TEST(DisplayCopier, copiesAsTheOneStepConversionDoes)
{
    const struct {
        const char* what;
        AVPixelFormat format;
        AVColorSpace colorspace;
        AVColorRange range;
        QSize source;
        QSize size;
        bool twoSteps;
    } cases[] = {
        { "a third", AV_PIX_FMT_YUV420P, AVCOL_SPC_BT709, AVCOL_RANGE_MPEG, { 384, 216 }, { 128, 72 }, true },
        { "by an odd factor", AV_PIX_FMT_YUV420P, AVCOL_SPC_BT709, AVCOL_RANGE_MPEG, { 384, 216 }, { 115, 65 }, true },
        { "BT.601", AV_PIX_FMT_YUV420P, AVCOL_SPC_SMPTE170M, AVCOL_RANGE_MPEG, { 320, 240 }, { 160, 120 }, true },
        { "full range", AV_PIX_FMT_YUV420P, AVCOL_SPC_BT709, AVCOL_RANGE_JPEG, { 384, 216 }, { 192, 108 }, true },
        { "full-range format", AV_PIX_FMT_YUVJ420P, AVCOL_SPC_UNSPECIFIED, AVCOL_RANGE_JPEG, { 384, 216 }, { 96, 54 },
            true },
        { "its own size", AV_PIX_FMT_YUV420P, AVCOL_SPC_BT709, AVCOL_RANGE_MPEG, { 384, 216 }, { 384, 216 }, false },
        { "no size", AV_PIX_FMT_YUV420P, AVCOL_SPC_BT709, AVCOL_RANGE_MPEG, { 64, 36 }, {}, false },
        { "enlarged", AV_PIX_FMT_YUV420P, AVCOL_SPC_BT709, AVCOL_RANGE_MPEG, { 192, 108 }, { 384, 216 }, false },
        { "4:2:2", AV_PIX_FMT_YUV422P, AVCOL_SPC_BT709, AVCOL_RANGE_MPEG, { 384, 216 }, { 128, 72 }, false },
    };
    DisplayCopier copier;
    for (const auto& row : cases) {
        SCOPED_TRACE(row.what);
        const FramePointer decoded
            = cameraPicture(row.format, row.source.width(), row.source.height(), row.colorspace, row.range);
        const QImage copy = copier.copy(*decoded, row.size);
        ScaleContextPointer scaler;
        const QImage oneStep = decodedToBgra(*decoded, row.size, scaler);
        ASSERT_FALSE(copy.isNull());
        ASSERT_EQ(copy.size(), row.size.isEmpty() ? row.source : row.size);
        ASSERT_EQ(copy.size(), oneStep.size());
        if (!row.twoSteps) {
            EXPECT_EQ(copy, oneStep);
            continue;
        }
        const Difference found = difference(copy, oneStep);
        EXPECT_TRUE(found.opaque);
        EXPECT_LE(found.largest, 12);
        EXPECT_LE(found.mean, 1.5);
    }
}

// A whole-factor reduction makes each sample the rounded mean of its block in every plane, whatever the rows'
// padding; other factors, and sizes whose chroma blocks would run past the source's chroma plane, are left to the
// general scaler.
TEST(PictureYuv, aWholeFactorReductionIsEachBlocksMean)
{
    const struct {
        QSize source;
        QSize target;
        bool shrunk;
    } cases[] = {
        { { 1920, 1080 }, { 640, 360 }, true },
        { { 384, 216 }, { 192, 108 }, true },
        { { 384, 216 }, { 96, 54 }, true },
        { { 66, 42 }, { 22, 14 }, true },
        { { 384, 216 }, { 115, 65 }, false },
        { { 384, 216 }, { 384, 216 }, false },
        { { 500, 300 }, { 100, 60 }, false },
        { { 66, 45 }, { 22, 15 }, false },
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(testing::Message() << row.source.width() << "x" << row.source.height() << " to "
                                        << row.target.width() << "x" << row.target.height());
        const FramePointer source = cameraPicture(
            AV_PIX_FMT_YUV420P, row.source.width(), row.source.height(), AVCOL_SPC_BT709, AVCOL_RANGE_MPEG);
        const FramePointer target = decodedFrame(
            AV_PIX_FMT_YUV420P, row.target.width(), row.target.height(), AVCOL_SPC_BT709, AVCOL_RANGE_MPEG);
        ASSERT_EQ(shrinkYuv420ByWholeFactor(*source, *target), row.shrunk);
        if (!row.shrunk) {
            EXPECT_EQ(target->data[0][0], 100);
            continue;
        }
        const int factor = row.source.width() / row.target.width();
        for (int plane = 0; plane < 3; ++plane) {
            const int width = plane ? (row.target.width() + 1) / 2 : row.target.width();
            const int height = plane ? (row.target.height() + 1) / 2 : row.target.height();
            int wrong = 0;
            for (int y = 0; y < height; ++y) {
                for (int x = 0; x < width; ++x) {
                    int sum = 0;
                    for (int dy = 0; dy < factor; ++dy)
                        for (int dx = 0; dx < factor; ++dx)
                            sum += source->data[plane][(y * factor + dy) * source->linesize[plane] + x * factor + dx];
                    const int mean = (sum + factor * factor / 2) / (factor * factor);
                    wrong += target->data[plane][y * target->linesize[plane] + x] != mean;
                }
            }
            EXPECT_EQ(wrong, 0) << "plane " << plane;
        }
    }
}
