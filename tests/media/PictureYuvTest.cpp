#include "media/PictureYuv.h"

#include <QColor>
#include <QImage>

#include <gtest/gtest.h>

extern "C" {
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cstdlib>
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
