/*
 * Checks the alpha removal filter against a synthetic picture whose hues are known by column, then
 * checks the metadata that the colour cube filter publishes. The ramp helper supplies the input,
 * and a second helper decides from the hue that Qt reads back which pixels should go. Per-pixel
 * checks use that answer away from range bounds, while a count over the whole row covers the
 * columns next to them. The attribute test shares none of this and reads only a default instance
 * and static tables.
 */
#include "drawing/ColorCubeFilter.h"
#include "drawing/RemoveAlphaFilter.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include <cmath>
#include <vector>

namespace {

// One row of fully saturated colours around the wheel (a step of 1/360), then one of greys.
QImage removeAlphaHueRamp(QImage::Format format = QImage::Format_ARGB32)
{
    // Built unpremultiplied because rgba() gives unpremultiplied values; the conversion at the end
    // does any premultiplying.
    QImage ramp(360, 2, QImage::Format_ARGB32);
    for (int x = 0; x < 360; ++x) {
        ramp.setPixel(x, 0, QColor::fromHsvF(x / 360.0f, 1.0f, 1.0f, 0.8f).rgba());
        ramp.setPixel(x, 1, qRgba(x % 256, x % 256, x % 256, 200));
    }
    return ramp.convertToFormat(format);
}

// Qt's own reading of the pixel's hue, on the 0-1 scale: the rule's oracle.
bool removeAlphaExpectedRemoved(QRgb pixel, const std::vector<QPointF>& ranges)
{
    const float hue = QColor::fromRgba(pixel).hsvHueF();
    // Qt reports -1 for a colour without hue, which must not reach the wrapped test below, where
    // it would pass as lying under the upper bound.
    if (hue < 0)
        return false;
    for (const QPointF& range : ranges) {
        const float from = float(range.x());
        const float to = float(range.y());
        // A range whose start exceeds its end runs through 1 back to 0, so either half is enough:
        // for 0.9 to 0.1, both 0.95 and 0.05 match.
        if (from <= to ? (hue >= from - 1e-4f && hue <= to + 1e-4f) : (hue >= from - 1e-4f || hue <= to + 1e-4f))
            return true;
    }
    return false;
}

} // namespace

TEST(RemoveAlphaFilterRule, PixelsWhoseHueLiesInARangeBecomeTransparentAndGreysKeepTheirs)
{
    struct Case {
        const char* name;
        std::vector<QPointF> ranges;
        int removedOfRamp; // of the 360 colours
    };
    // Both bounds count. 0.2 to 0.4 is columns 72 to 144, so 73; 0.9 to 1.0 is 324 to 359, so 36;
    // the wrapped case adds columns 0 to 36, so 37.
    const Case cases[] = {
        { "two ranges", { { 0.2, 0.4 }, { 0.9, 1.0 } }, 73 + 36 },
        { "a range wrapping past 1", { { 0.9, 0.1 } }, 36 + 37 },
        { "one hue", { { 0.5, 0.5 } }, 1 },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        RemoveAlphaFilter filter;
        filter.inputImage = removeAlphaHueRamp();
        filter.setHueRanges(test.ranges);
        const std::optional<QImage> output = filter.outputImage();
        ASSERT_TRUE(output.has_value());
        ASSERT_EQ(output->size(), filter.inputImage.size());
        int removed = 0;
        for (int x = 0; x < 360; ++x) {
            const QRgb in = filter.inputImage.pixel(x, 0);
            const QRgb out = output->pixel(x, 0);
            const bool gone = qAlpha(out) == 0;
            removed += gone;
            // Away from a bound's rounding, Qt's hue of the pixel says which go.
            const float hue = QColor::fromRgba(in).hsvHueF();
            // The 0.004 margin exceeds one step (1/360, about 0.0028) but not two, so a bound on a
            // column skips that column and its neighbours. Distance is not taken around the wheel:
            // red at hue 0 is still checked against a range ending at 1.0, and must stay.
            bool nearBound = false;
            for (const QPointF& range : test.ranges)
                nearBound = nearBound || std::abs(hue - range.x()) < 0.004 || std::abs(hue - range.y()) < 0.004;
            if (!nearBound) {
                EXPECT_EQ(gone, removeAlphaExpectedRemoved(in, test.ranges)) << "hue " << hue;
            }
            // The colour stays; only the alpha changes.
            EXPECT_EQ(out & RGB_MASK, in & RGB_MASK);
            if (!gone) {
                EXPECT_EQ(qAlpha(out), qAlpha(in));
            }
            // Greys have no hue: their alpha stays whatever the ranges.
            EXPECT_EQ(output->pixel(x, 1), filter.inputImage.pixel(x, 1));
        }
        // The slack of 2 allows for 8-bit rounding moving a colour across a bound.
        EXPECT_NEAR(removed, test.removedOfRamp, 2);
    }
}

TEST(RemoveAlphaFilterRule, APremultipliedPictureStaysPremultipliedAndNoRangesLeaveItAlone)
{
    RemoveAlphaFilter filter;
    filter.inputImage = removeAlphaHueRamp(QImage::Format_ARGB32_Premultiplied);
    filter.setHueRanges(std::vector<QPointF> { { 0.0, 0.05 } });
    const std::optional<QImage> output = filter.outputImage();
    ASSERT_TRUE(output.has_value());
    EXPECT_EQ(output->format(), QImage::Format_ARGB32_Premultiplied);
    // Stored words are compared directly: with premultiplied alpha, zero alpha means the whole
    // word is zero, unlike the unpremultiplied case, where the colour survives.
    const auto* line = reinterpret_cast<const QRgb*>(output->constScanLine(0));
    EXPECT_EQ(line[10], 0u); // hue 10/360: gone, colour and all
    const auto* before = reinterpret_cast<const QRgb*>(filter.inputImage.constScanLine(0));
    // Column 180 is hue 0.5, outside the range, so its premultiplied word must come through
    // without any rounding change.
    EXPECT_EQ(line[180], before[180]);

    filter.setHueRanges(std::nullopt);
    // Clearing the ranges on the same filter must also drop the earlier one; an empty result would
    // fail here too.
    EXPECT_EQ(filter.outputImage(), filter.inputImage);
}

TEST(ColorCubeFilterAttributes, DescribeTheFilterItsInputsAndItsOutput)
{
    EXPECT_EQ(ColorCubeFilter().name, "colorCubeFilter");
    const FilterAttributes& table = ColorCubeFilter::attributes();
    EXPECT_EQ(table.displayName, "Color Cube Filter");
    EXPECT_EQ(table.filterName, "ColorCubeFilter");
    EXPECT_TRUE(table.categories.contains("CustomFilters"));
    // List equality includes order, so rearranging the keys fails as well.
    EXPECT_EQ(ColorCubeFilter::inputKeys(),
        QStringList({ "inputImage", "inputCubeDimension", "inputCubeData", "inputUnpremultiply" }));
    EXPECT_EQ(ColorCubeFilter::outputKeys(), QStringList({ "outputImage" }));
    struct Row {
        const char* key;
        const char* className;
        const char* displayName;
        const char* type;
        // Only the presence of an identity value is checked, not the value itself.
        bool hasIdentity;
    };
    for (const Row& row : { Row { "inputImage", "CIImage", "Image", "image", true },
             Row { "inputCubeDimension", "NSNumber", "Cube dimension", "scalar", true },
             Row { "inputCubeData", "NSData", "Data", "", false },
             Row { "inputUnpremultiply", "NSNumber", "True if needs to unpremultiply", "boolean", true },
             Row { "outputImage", "CIImage", "Output Image", "image", false } }) {
        SCOPED_TRACE(row.key);
        const FilterAttributes::Key* entry = table.find(QString::fromLatin1(row.key));
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->className, row.className);
        EXPECT_EQ(entry->displayName, row.displayName);
        EXPECT_EQ(entry->type, row.type);
        EXPECT_EQ(entry->identity.has_value(), row.hasIdentity);
    }
    EXPECT_EQ(table.find(QStringLiteral("inputNothing")), nullptr);
}
