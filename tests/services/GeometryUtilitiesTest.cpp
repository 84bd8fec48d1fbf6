/*
 * Checks two geometry functions from tables of inputs and expected results: whether a point lies
 * near a line segment, and where an image is drawn inside a frame. Both are called with plain
 * values and share no state, so the rows are independent and their order doesn't matter.
 */
#include "services/DrawnImageRect.h"
#include "services/SegmentGeometry.h"

#include <gtest/gtest.h>

TEST(SegmentGeometry, PointsAreNearWithinTheToleranceMeasuredVertically)
{
    struct Case {
        QPointF start, end, point;
        bool near;
    };
    // At x = 50 the diagonal is at y = 50, so y = 54 is 4 away and near, while y = 56 is 6 away
    // and not, although its perpendicular distance is only about 4.2. The point (106, 106) is on
    // the extended line but outside the box widened by 5, which ends at 105.
    const Case cases[] = {
        { { 0, 0 }, { 100, 100 }, { 50, 54 }, true },
        { { 0, 0 }, { 100, 100 }, { 50, 56 }, false },
        { { 100, 100 }, { 0, 0 }, { 50, 46 }, true }, // either end first
        { { 0, 0 }, { 100, 100 }, { 106, 106 }, false }, // beyond the widened box
        // Narrower than the tolerance: the whole widened box.
        { { 10, 0 }, { 12, 100 }, { 15, 50 }, true },
        { { 0, 20 }, { 100, 22 }, { 50, 16 }, true },
        { { 0, 20 }, { 100, 22 }, { 50, 14 }, false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(pointNearSegment(c.start, c.end, 5, c.point), c.near) << c.point.x() << "," << c.point.y();
}

TEST(DrawnImageRect, FramesScalingAndAlignment)
{
    const QRectF square(0, 0, 100, 100);
    // Without an image size there is nothing to place, and the result is a null rectangle.
    EXPECT_TRUE(drawnImageRect(
        square, std::nullopt, ImageFrameStyle::none, ImageScaling::proportionallyUpOrDown, ImageAlignment::center)
                    .isNull());
    struct Case {
        QSizeF image;
        ImageFrameStyle frame;
        ImageScaling scaling;
        ImageAlignment alignment;
        QRectF expected;
    };
    // The 200 × 100 image is halved to 100 × 50 and centred, leaving 25 above it. The bezel takes
    // 8 from each side, so stretching fills 84 × 84. In the groove, 78 + 20 and 88 + 10 both end
    // at 98, 2 short of the edge. For the last row (100 - 33) / 2 = 33.5 becomes 34.
    const Case cases[] = {
        { { 200, 100 }, ImageFrameStyle::none, ImageScaling::proportionallyUpOrDown, ImageAlignment::center,
            { 0, 25, 100, 50 } },
        { { 50, 100 }, ImageFrameStyle::none, ImageScaling::proportionallyUpOrDown, ImageAlignment::left,
            { 0, 0, 50, 100 } },
        // Only made smaller, never larger.
        { { 20, 10 }, ImageFrameStyle::none, ImageScaling::proportionallyDown, ImageAlignment::center,
            { 40, 45, 20, 10 } },
        { { 20, 10 }, ImageFrameStyle::grayBezel, ImageScaling::axesIndependently, ImageAlignment::center,
            { 8, 8, 84, 84 } },
        { { 20, 10 }, ImageFrameStyle::groove, ImageScaling::none, ImageAlignment::bottomRight, { 78, 88, 20, 10 } },
        { { 20, 10 }, ImageFrameStyle::photo, ImageScaling::none, ImageAlignment::topLeft, { 1, 2, 20, 10 } },
        // Half points round away from zero, sizes up.
        { { 33, 10 }, ImageFrameStyle::none, ImageScaling::none, ImageAlignment::center, { 34, 45, 33, 10 } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(drawnImageRect(square, c.image, c.frame, c.scaling, c.alignment), c.expected)
            << c.image.width() << "x" << c.image.height();
}
