#include "drawing/AnimatedDrawing.h"
#include "drawing/AnimatedDrawingObject.h"
#include "drawing/DrawingObjectSpotlight.h"
#include "drawing/DrawingToolObjectTracking.h"
#include "drawing/DrawingToolObjectTrackingFrames.h"
#include "tests/common/TestSupport.h"
#include "tests/media/MediaFixtures.h"

#include <QUuid>

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr int trackedWidth = 640;
constexpr int trackedHeight = 360;
constexpr double playerLeft = 100;
constexpr double playerTop = 200;

// A red 16 × 36 player running right over a green field at `speed` pixels a second, 25 frames a second for 4 s.
QString runningPlayer(int speed)
{
    return MediaFixtures::generated(QStringLiteral("running-player-%1.mp4").arg(speed),
        { "-f", "lavfi", "-i", "color=c=0x288c32:s=640x360:r=25:d=4", "-f", "lavfi", "-i",
            "color=c=0xdc1e1e:s=16x36:r=25:d=4", "-filter_complex",
            QStringLiteral("[0][1]overlay=x='%1+%2*t':y=%3").arg(playerLeft).arg(speed).arg(playerTop), "-c:v",
            "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", "-g", "25" });
}

// The player's box at `seconds` in canvas fractions (y up).
QRectF playerAt(int speed, double seconds)
{
    return QRectF((playerLeft + speed * seconds) / trackedWidth, 1 - (playerTop + 36) / trackedHeight,
        16.0 / trackedWidth, 36.0 / trackedHeight);
}

// A spotlight at the player's feet, as the overlay places one on a player.
QRectF spotlightUnder(const QRectF& player)
{
    // Measured in pixels, as the overlay measures on its canvas.
    const double w = player.width() * trackedWidth;
    return QRectF(player.center().x() - 1.2 * w / trackedWidth, player.top() - w / 3 / trackedHeight,
        2.4 * w / trackedWidth, w / 1.3 / trackedHeight);
}

struct TrackingRun {
    std::unique_ptr<DrawingToolObjectTracking> run;
    QRectF spotlight;
};

TrackingRun trackingFrom(int speed, double start)
{
    TrackingRun made;
    auto frames = DrawingToolObjectTrackingFileFrames::open(runningPlayer(speed), start);
    EXPECT_TRUE(frames);
    DrawingToolObjectTrackingObject object;
    object.identity = QUuid::createUuid();
    made.spotlight = spotlightUnder(playerAt(speed, start));
    object.spotlightRect = made.spotlight;
    made.run = DrawingToolObjectTracking::make(std::move(frames), { object }, nullptr, {});
    return made;
}

// Every keyframe's origin lies within 2 % of the canvas of where the spotlight stands under the player then.
void expectFollows(const TrackingRun& made, int speed, double start)
{
    const auto& object = made.run->objects().front();
    for (const auto& keyframe : object.keyframes) {
        SCOPED_TRACE(keyframe.seconds);
        const QPointF expected = made.spotlight.topLeft() + QPointF(speed * (keyframe.seconds - start) / trackedWidth, 0);
        EXPECT_NEAR(keyframe.origin.x(), expected.x(), 0.02);
        EXPECT_NEAR(keyframe.origin.y(), expected.y(), 0.02);
    }
}

} // namespace

// A run on its own thread: the spotlight's keyframes follow the player to the video's end; applied to the drawing
// they move the spotlight with it, its size kept.
TEST(DrawingTrackingThreads, TheSpotlightFollowsThePlayerToTheEnd)
{
    SKIP_WITHOUT_FFMPEG();
    auto made = trackingFrom(60, 0.5);
    ASSERT_TRUE(made.run);
    bool finished = false;
    int advances = 0;
    QObject::connect(made.run.get(), &DrawingToolObjectTracking::finished, [&] { finished = true; });
    QObject::connect(made.run.get(), &DrawingToolObjectTracking::advanced, [&] { ++advances; });
    made.run->start();
    ASSERT_TRUE(waitUntil([&] { return finished; }, 120000));
    EXPECT_GT(advances, 0);
    EXPECT_FALSE(made.run->wasCancelled());
    const auto& object = made.run->objects().front();
    ASSERT_GE(object.keyframes.size(), 10u);
    EXPECT_GT(object.keyframes.back().seconds, 3.5);
    ASSERT_TRUE(object.endSeconds);
    EXPECT_NEAR(*object.endSeconds, 4.0, 0.05);
    expectFollows(made, 60, 0.5);

    auto spotlight = DrawingObjectSpotlight::make();
    spotlight->uniqueID = object.identity;
    spotlight->setRect(made.spotlight);
    spotlight->finishInitialization();
    AnimatedDrawing drawing;
    drawing.add(spotlight, 0, 4);
    made.run->applyTo(drawing);
    ASSERT_EQ(drawing.objects.size(), 1u);
    const auto& animated = drawing.objects.front();
    const auto at3 = animated->displayObject(3.0);
    ASSERT_TRUE(at3);
    EXPECT_NEAR(at3->rect().x(), made.spotlight.x() + 60 * 2.5 / trackedWidth, 0.02);
    EXPECT_NEAR(at3->rect().width(), made.spotlight.width(), 1e-9);
    EXPECT_LT(animated->end, 4.0);
    EXPECT_GT(animated->end, 3.9);
}

// A player who runs out of the picture ends the track there; what was found before stays right.
TEST(DrawingTrackingThreads, APlayerLeavingThePictureEndsTheTrack)
{
    SKIP_WITHOUT_FFMPEG();
    auto made = trackingFrom(300, 0.2);
    ASSERT_TRUE(made.run);
    made.run->track();
    const auto& object = made.run->objects().front();
    ASSERT_TRUE(object.endSeconds);
    // The player is gone from about 1.8 s on.
    EXPECT_LT(*object.endSeconds, 2.0);
    EXPECT_GT(*object.endSeconds, 1.2);
    ASSERT_FALSE(object.keyframes.empty());
    EXPECT_LE(object.keyframes.back().seconds, *object.endSeconds);
    expectFollows(made, 300, 0.2);
}

// Cancelled half-way the run keeps what it found and ends the spotlight where it stopped; a run dropped while it
// works (its window closed) stops and joins its thread, and reports nothing after.
TEST(DrawingTrackingThreads, CancelKeepsWhatWasFoundAndADroppedRunStopsCleanly)
{
    SKIP_WITHOUT_FFMPEG();
    auto made = trackingFrom(60, 0.5);
    ASSERT_TRUE(made.run);
    bool finished = false;
    double latest = 0;
    QObject::connect(made.run.get(), &DrawingToolObjectTracking::finished, [&] { finished = true; });
    QObject::connect(made.run.get(), &DrawingToolObjectTracking::advanced,
        [&](double seconds, const std::vector<DrawingToolObjectTrackingRect>& boxes) {
            latest = seconds;
            EXPECT_EQ(boxes.size(), 1u);
            if (seconds >= 1.5)
                made.run->cancelRequested = true;
        });
    made.run->start();
    ASSERT_TRUE(waitUntil([&] { return finished; }, 120000));
    EXPECT_TRUE(made.run->wasCancelled());
    const auto& object = made.run->objects().front();
    ASSERT_FALSE(object.keyframes.empty());
    ASSERT_TRUE(object.endSeconds);
    EXPECT_LT(*object.endSeconds, 3.5);
    EXPECT_GE(*object.endSeconds, latest);
    expectFollows(made, 60, 0.5);

    auto dropped = trackingFrom(60, 0.5);
    ASSERT_TRUE(dropped.run);
    bool reported = false;
    bool advanced = false;
    QObject::connect(dropped.run.get(), &DrawingToolObjectTracking::finished, [&] { reported = true; });
    QObject::connect(dropped.run.get(), &DrawingToolObjectTracking::advanced, [&] { advanced = true; });
    dropped.run->start();
    ASSERT_TRUE(waitUntil([&] { return advanced; }, 120000));
    dropped.run.reset();
    spinEventLoop(200);
    EXPECT_FALSE(reported);
}

// Nothing to track, or nothing to read, gives no run.
TEST(DrawingTrackingThreads, ARunNeedsSpotlightsAndFrames)
{
    SKIP_WITHOUT_FFMPEG();
    EXPECT_FALSE(DrawingToolObjectTracking::make(
        DrawingToolObjectTrackingFileFrames::open(runningPlayer(60), 0.5), {}, nullptr, {}));
    EXPECT_FALSE(DrawingToolObjectTrackingFileFrames::open(QStringLiteral("/nonexistent/video.mp4"), 0));
    DrawingToolObjectTrackingObject outside;
    outside.spotlightRect = QRectF(2, 2, 0.1, 0.1);
    EXPECT_FALSE(DrawingToolObjectTracking::make(
        DrawingToolObjectTrackingFileFrames::open(runningPlayer(60), 0.5), { outside }, nullptr, {}));
}
