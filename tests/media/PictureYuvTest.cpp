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
