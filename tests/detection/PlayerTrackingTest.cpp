/*
 * Pins the per-sport tracking numbers and the geometry derived from them, using hand-computed
 * rectangles, and checks the settings a highlight without a project falls back to.
 */
#include "detection/PlayerTracking.h"
#include "timeline/Highlight.h"

#include <gtest/gtest.h>

TEST(PlayerTracking, eachSportGetsItsNumbers)
{
    struct Case {
        SportDetectorType sport;
        QPointF anchor;
        int widthStepAt30;
        int heightStepAt30;
    };
    // Soccer, rugby and netball share one set of numbers; ice hockey differs from the default only
    // in its anchor.
    const Case cases[] = {
        {SportDetectorType::Default, {0.5, 0.5}, 15, 6},
        {SportDetectorType::Tennis, {0.5, 0.5}, 15, 6},
        {SportDetectorType::Soccer, {0.5, 0.4}, 10, 7},
        {SportDetectorType::Rugby, {0.5, 0.4}, 10, 7},
        {SportDetectorType::Netball, {0.5, 0.4}, 10, 7},
        {SportDetectorType::IceHockey, {0.5, 0.75}, 15, 6},
    };
    for (const auto& c : cases) {
        const PlayerTracking tracking(c.sport);
        EXPECT_EQ(tracking.settings().anchor(), c.anchor) << rawValue(c.sport).toStdString();
        EXPECT_EQ(tracking.settings().widthStep(30), c.widthStepAt30) << rawValue(c.sport).toStdString();
        EXPECT_EQ(tracking.settings().heightStep(30), c.heightStepAt30) << rawValue(c.sport).toStdString();
        EXPECT_EQ(tracking.settings().sampleCount(), 15);
    }
}

TEST(PlayerTracking, markerGeometryAndTrackedPosition)
{
    const QRectF rect(10, 20, 30, 60);
    const PlayerTracking soccer(SportDetectorType::Soccer);
    // The marker is centred on the middle of the rectangle's bottom edge, (25, 80): 20 + 10 / 2
    // and 60 + 40 / 2. The ice hockey marker below has another size but the same centre.
    EXPECT_EQ(soccer.settings().markerRect(rect), QRectF(20, 60, 10, 40));
    EXPECT_EQ(soccer.settings().markerOffset(rect), QPointF(10, 12));
    const PlayerTracking iceHockey(SportDetectorType::IceHockey);
    EXPECT_EQ(iceHockey.settings().markerRect(rect), QRectF(17.5, 50, 15, 60));
    EXPECT_EQ(iceHockey.settings().markerOffset(rect), QPointF(7.5, 15));

    // Here x is the rectangle's left edge minus 2. For y, 0.3 lies midway between the two samples;
    // the rectangle's height is subtracted and 3 added. Without samples that term is 0.
    const QPointF position = soccer.settings().trackedPosition({2, 3}, {0.2, 0.4}, QRectF(0.5, 0.1, 0.2, 0.25));
    EXPECT_DOUBLE_EQ(position.x(), 0.5 - 2);
    EXPECT_DOUBLE_EQ(position.y(), 0.3 - 0.25 + 3);
    EXPECT_DOUBLE_EQ(soccer.settings().trackedPosition({0, 0}, {}, QRectF(0, 0, 1, 1)).y(), -1) << "no samples";
}

TEST(PlayerTracking, aHighlightWithoutProjectTracksWithTheDefaults)
{
    const auto highlight = std::make_shared<Highlight>(nullptr, 1.0, 2.0, std::optional<QUuid> {});
    EXPECT_EQ(highlight->playerTrackingSettings()->anchor(), QPointF(0.5, 0.5));
}
