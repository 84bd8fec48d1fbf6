/*
 * Checks the image helpers on small generated pictures: encoding and decoding, scaling, turning,
 * tinting, cutting, pasting and raw pixel buffers. Most tests start from one sample whose colours
 * differ left to right and whose last row is transparent, so a single pixel shows whether an image
 * was mirrored, flipped or lost its alpha. Helpers that can fail return an optional, and the tests
 * check it before using the value wherever later steps depend on it.
 */
#include "services/ImageExtensions.h"

#include <QFile>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>

#include <numbers>

#include <gtest/gtest.h>

namespace {
// Left half red, right half blue, the bottom row transparent.
QImage sample(int width = 100, int height = 50)
{
    // The format has an alpha channel, which the transparent row needs, and it is the format later
    // comparisons convert to. The pixels start out uninitialised, so the loops set each of them.
    QImage image(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(
                x, y, y == height - 1 ? qRgba(0, 0, 0, 0) : (x < width / 2 ? qRgb(255, 0, 0) : qRgb(0, 0, 255)));
    return image;
}
} // namespace

TEST(ImageExtensions, base64PNGRoundTrip)
{
    const QImage image = sample();
    const auto text = base64PNG(image);
    ASSERT_TRUE(text);
    EXPECT_FALSE(text->contains('\n'));
    const auto decoded = imageFromBase64(*text);
    ASSERT_TRUE(decoded);
    // QImage's equality also looks at the format, and a decoded PNG may arrive in another one. PNG
    // is lossless, so after the conversion the pixels must be identical.
    EXPECT_EQ(decoded->convertToFormat(QImage::Format_ARGB32), image);

    EXPECT_FALSE(base64PNG(QImage()));
    // Decoding can fail at two stages: this text isn't base64, the next one is but holds no image.
    EXPECT_FALSE(imageFromBase64("not base64 at all!"));
    EXPECT_FALSE(imageFromBase64(QString::fromLatin1(QByteArray("plain text, no image").toBase64())));
    EXPECT_FALSE(imageFromBase64(""));
}

TEST(ImageExtensions, writesPNG)
{
    QTemporaryDir folder;
    const QString path = folder.filePath("image.png");
    EXPECT_TRUE(writePNG(sample(), path));
    EXPECT_EQ(QImage(path).size(), QSize(100, 50));
    // Nothing to write is not a failure, and writes nothing.
    const QString empty = folder.filePath("empty.png");
    EXPECT_TRUE(writePNG(QImage(), empty));
    EXPECT_FALSE(QFile::exists(empty));
    // Missing parent folders aren't created; the write fails.
    EXPECT_FALSE(writePNG(sample(), folder.filePath("no/such/folder/image.png")));
}

TEST(ImageExtensions, resizesMirrorsAndRotates)
{
    // The smaller ratio decides: 40 / 100 = 0.4 gives 40 × 20. For the larger box it is 400 / 100
    // = 4, so small images are enlarged as well.
    EXPECT_EQ(resizedToFit(sample(), QSizeF(40, 40)).size(), QSize(40, 20));
    EXPECT_EQ(resizedToFit(sample(), QSizeF(400, 400)).size(), QSize(400, 200));

    const QImage image = sample();
    EXPECT_EQ(flipped(image, false, false), image);
    // The first flag swaps left and right, bringing blue to the left edge. The second swaps top
    // and bottom, bringing the transparent row to the top.
    const QImage mirrored = flipped(image, true, false);
    EXPECT_EQ(mirrored.pixel(0, 0), qRgb(0, 0, 255));
    EXPECT_EQ(qAlpha(flipped(image, false, true).pixel(0, 0)), 0);

    QImage square(32, 32, QImage::Format_ARGB32);
    square.fill(Qt::green);
    // The canvas keeps its size when turned by 45 degrees. Towards a corner the turned square ends
    // 16 pixels from the centre, while the corner pixel is about 22 away, so it stays transparent.
    const QImage turned = rotated(square, std::numbers::pi / 4);
    EXPECT_EQ(turned.size(), QSize(32, 32));
    EXPECT_EQ(qAlpha(turned.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(turned.pixel(31, 31)), 0);
    EXPECT_EQ(QColor(turned.pixel(16, 16)), QColor(Qt::green));
}

TEST(ImageExtensions, tintsOnlyOpaquePixels)
{
    // One pixel from the red half and one from the blue turn white, so the tint replaces the
    // colour and doesn't mix with it. The transparent row must stay transparent.
    const QImage tint = tinted(sample(), Qt::white).convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(tint.pixel(10, 10), qRgb(255, 255, 255));
    EXPECT_EQ(tint.pixel(90, 10), qRgb(255, 255, 255));
    EXPECT_EQ(qAlpha(tint.pixel(10, 49)), 0);
    EXPECT_TRUE(tinted(QImage(), Qt::white).isNull());

    const QImage grey = greyscale(sample());
    EXPECT_EQ(qRed(grey.pixel(10, 10)), qGreen(grey.pixel(10, 10)));
    EXPECT_EQ(qAlpha(grey.pixel(10, 49)), 0);
}

TEST(ImageExtensions, cutsTilesBottomRowFirst)
{
    QImage image(4, 2, QImage::Format_ARGB32);
    // Each pixel's colour encodes its own position, so a piece's first pixel tells where it was
    // cut.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            image.setPixel(x, y, qRgb(x * 10, y * 10, 0));
    const auto pieces = tiles(image, 2, 2);
    ASSERT_EQ(pieces.size(), 4u);
    // Image rows count from the top, so the bottom row, y = 1, supplies the first two pieces, left
    // to right.
    const std::vector<QPoint> origins { { 0, 1 }, { 2, 1 }, { 0, 0 }, { 2, 0 } };
    for (std::size_t i = 0; i < 4; ++i) {
        ASSERT_TRUE(pieces[i]) << i;
        EXPECT_EQ(pieces[i]->size(), QSize(2, 1));
        EXPECT_EQ(pieces[i]->pixel(0, 0), image.pixel(origins[i])) << i;
    }
    EXPECT_FALSE(cropped(image, QRectF(10, 10, 2, 2)));
    EXPECT_EQ(cropped(image, QRectF(1, 0, 2, 2))->size(), QSize(2, 2));
    // A null image still gives one entry for each of the 2 × 1 places, each empty, so callers can
    // index the result by position.
    EXPECT_EQ(tiles(QImage(), 2, 1).size(), 2u);
    EXPECT_FALSE(tiles(QImage(), 2, 1)[0]);
}

TEST(ImageExtensions, makesScaledRepresentations)
{
    // Entry k - 1 has k times the pixels and a matching device pixel ratio: for k = 2, 20 × 10
    // pixels still measure 10 × 5 in device-independent units.
    const auto representations = multiResolution(sample(10, 5));
    ASSERT_EQ(representations.size(), 3u);
    for (int k = 1; k <= 3; ++k) {
        EXPECT_EQ(representations[k - 1].size(), QSize(10 * k, 5 * k));
        EXPECT_EQ(representations[k - 1].deviceIndependentSize(), QSizeF(10, 5));
    }
}

TEST(ImageExtensions, readsPastedImages)
{
    QTemporaryDir folder;
    const QString first = folder.filePath("first.png");
    const QString third = folder.filePath("third.png");
    sample(8, 4).save(first);
    sample(6, 3).save(third);
    // The unreadable file sits between two images, to show that it is skipped without ending the
    // reading or disturbing the order of the others.
    QFile text(folder.filePath("second.txt"));
    text.open(QIODevice::WriteOnly);
    text.write("not an image");
    // Closing flushes the buffered text, so the file has its contents when it is read below.
    text.close();

    QMimeData data;
    data.setUrls({ QUrl::fromLocalFile(first), QUrl::fromLocalFile(text.fileName()), QUrl::fromLocalFile(third) });
    const auto images = readImage(&data);
    ASSERT_TRUE(images);
    ASSERT_EQ(images->size(), 2);
    EXPECT_EQ(images->at(0).size(), QSize(8, 4));
    EXPECT_EQ(images->at(1).size(), QSize(6, 3));

    QMimeData png;
    png.setData("image/png", *pngData(sample(5, 5)));
    ASSERT_TRUE(readImage(&png));
    EXPECT_EQ(readImage(&png)->size(), 1);

    QMimeData nothing;
    nothing.setText("hello");
    EXPECT_FALSE(readImage(&nothing));
}

TEST(ImageExtensions, pixelBuffers)
{
    const QByteArray rgba = pixelData(sample(2, 2));
    ASSERT_EQ(rgba.size(), 2 * 2 * 4);
    // Bytes run red, green, blue, alpha from the top row: one red pixel, then one blue. The
    // explicit length is needed because the literal contains zero bytes, at which it would
    // otherwise end.
    EXPECT_EQ(QByteArray(rgba.constData(), 8), QByteArray("\xFF\x00\x00\xFF\x00\x00\xFF\xFF", 8));
    EXPECT_EQ(QByteArray(rgba.constData() + 8, 8), QByteArray(8, '\0'));

    const auto image = imageFromRGBA(rgba, 2, 2);
    ASSERT_TRUE(image);
    EXPECT_EQ(pixelData(*image), rgba);
    // Three by two pixels need 24 bytes and the buffer has 16. A width of zero is refused as well.
    EXPECT_FALSE(imageFromRGBA(rgba, 3, 2));
    EXPECT_FALSE(imageFromRGBA(rgba, 0, 2));

    const auto grey = imageFromGrey(QByteArray("\x00\x80\xFF", 3), 3, 1);
    ASSERT_TRUE(grey);
    EXPECT_EQ(qGray(grey->pixel(1, 0)), 0x80);
    // One byte per pixel is required, and two bytes can't fill three pixels.
    EXPECT_FALSE(imageFromGrey(QByteArray(2, 'x'), 3, 1));
}

TEST(ImageExtensions, base64PicturesBeyondTheSideLimitAreRefusedBeforeDecoding)
{
    // A whole bitmap one pixel high, readable but wider than the limit, and a header alone claiming 40000 × 40000.
    const QByteArray wide = QByteArray("P4\n20000 1\n") + QByteArray(20000 / 8, '\0');
    // P4 bitmaps hold one bit per pixel, so the claimed size would need 200,000,000 bytes where
    // only 64 follow.
    const QByteArray huge = QByteArray("P4\n40000 40000\n") + QByteArray(64, '\0');
    // A side of 16384 is still accepted, which keeps the check from refusing too much.
    const QByteArray fits = QByteArray("P4\n16384 1\n") + QByteArray(16384 / 8, '\0');
    EXPECT_FALSE(imageFromBase64(QString::fromLatin1(wide.toBase64())));
    EXPECT_FALSE(imageFromBase64(QString::fromLatin1(huge.toBase64())));
    const auto decoded = imageFromBase64(QString::fromLatin1(fits.toBase64()));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->size(), QSize(16384, 1));
}
