/*
 * Checks the shared rendering context with pictures of 4 by 2 pixels, small enough to predict
 * pixel by pixel. The second test chains its steps: the cut-out picture feeds the compositing and
 * the averages, so a wrong first step also shows further down.
 */
#include "video/DeviceContext.h"

#include <QImage>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

TEST(DeviceContext, OneSharedRendererEvenWhenThreadsAskFirstTogether)
{
    // Sized before the threads start, so each thread writes its own element without a lock; the
    // joins make the writes visible to the loop that reads them.
    std::vector<const DeviceContext*> seen(4, nullptr);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&seen, i] { seen[i] = &DeviceContext::shared(); });
    for (auto& thread : threads)
        thread.join();
    for (const DeviceContext* context : seen)
        EXPECT_EQ(context, &DeviceContext::shared());
    EXPECT_FALSE(DeviceContext::shared().isMetal);
    EXPECT_FALSE(DeviceContext::shared().device.name.isEmpty());
}

TEST(DeviceContext, CompositingAndAverages)
{
    const DeviceContext& context = DeviceContext::shared();
    QImage picture(4, 2, QImage::Format_ARGB32_Premultiplied);
    picture.fill(QColor(200, 0, 0));
    QImage mask(4, 2, QImage::Format_ARGB32_Premultiplied);
    mask.fill(Qt::transparent);
    mask.setPixelColor(0, 0, Qt::black);
    // Out: the picture where the mask is not; over: the picture on the background.
    const QImage out = context.sourceOut(picture, mask);
    EXPECT_EQ(qAlpha(out.pixel(0, 0)), 0);
    EXPECT_EQ(out.pixelColor(1, 0), QColor(200, 0, 0));
    const QImage over = context.sourceOver(out, mask);
    EXPECT_EQ(over.pixelColor(0, 0), QColor(Qt::black));
    EXPECT_EQ(over.pixelColor(3, 1), QColor(200, 0, 0));

    // Premultiplied means: a half-covered picture averages to half its colour.
    const auto mean = context.areaAverage(out, out.rect());
    ASSERT_TRUE(mean);
    // One of the eight pixels was cut out, so the mean red is 200/255 * 7/8 = 0.686; a mean over
    // the covered pixels alone would give 0.784.
    EXPECT_NEAR(mean->redF(), 200 / 255.0 * 7 / 8, 1e-3);
    EXPECT_NEAR(mean->alphaF(), 7 / 8.0, 1e-3);
    EXPECT_EQ(context.kMeansOfOne(out, QRect(1, 0, 3, 2))->redF(), context.areaAverage(out, QRect(1, 0, 3, 2))->redF());
    EXPECT_FALSE(context.areaAverage(out, QRect(10, 10, 2, 2)));
    EXPECT_FALSE(context.areaAverage(QImage(), QRect(0, 0, 2, 2)));

    // Column 2 now shows the old column 0, and column 1 has no source and stays transparent.
    const QImage moved = context.transformed(picture, QTransform::fromTranslate(2, 0), QSize(4, 2));
    EXPECT_EQ(qAlpha(moved.pixel(1, 0)), 0);
    EXPECT_EQ(moved.pixelColor(2, 0), QColor(200, 0, 0));
    const auto png = context.pngData(picture);
    ASSERT_TRUE(png);
    // Comparing two QImages also compares their formats, hence the conversion.
    EXPECT_EQ(QImage::fromData(*png, "PNG").convertToFormat(QImage::Format_ARGB32_Premultiplied), picture);
    EXPECT_FALSE(context.pngData(QImage()));
}

} // namespace
