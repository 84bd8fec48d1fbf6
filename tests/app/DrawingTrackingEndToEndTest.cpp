#include "drawing/AnimatedDrawing.h"
#include "drawing/AnimatedDrawingObject.h"
#include "drawing/DrawingObjectSpotlight.h"
#include "drawing/DrawingToolObjectTracking.h"
#include "media/Player.h"
#include "tests/app/DrawingWindowSupport.h"

#include <QDir>
#include <QPointer>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The play head will stand 1 s into the highlight, 3 s into the video.
QRectF runnerAt(double videoSeconds)
{
    return QRectF((200 + 40 * videoSeconds) / 1280, 1 - 496.0 / 720, 24.0 / 1280, 96.0 / 720);
}

// The sub-video window over a player 24 × 96 pixels (red shirt, white shorts) running right at 40 pixels a second
// over a green field, with a spotlight placed on them by a click beside them.
struct RunnerWindow {
    QTemporaryDir folder;
    DrawingWindow window;
    std::shared_ptr<DrawingObjectSpotlight> spotlight;

    void open()
    {
        const QString video = MediaFixtures::generated(QStringLiteral("running-player-shorts-1280x720-16s.mp4"),
            { "-f", "lavfi", "-i", "color=c=0x288c32:s=1280x720:r=25:d=16", "-f", "lavfi", "-i",
                "color=c=0xdc1e1e:s=24x96:r=25:d=16", "-f", "lavfi", "-i", "color=c=0xf0f0f0:s=24x36:r=25:d=16",
                "-filter_complex", "[0][1]overlay=x='200+40*t':y=400[shirt];[shirt][2]overlay=x='200+40*t':y=460",
                "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", "-g", "25" });
        ASSERT_FALSE(video.isEmpty());
        window.open(folder, folder.filePath(QStringLiteral("Tracking.Qorlproject")), video);
        if (::testing::Test::HasFatalFailure())
            return;
        DrawingView* overlay = window.overlay;
        const QRectF player = runnerAt(3);
        // The picture follows the play head a little later than the clock: wait for the player to show there.
        ASSERT_TRUE(waitUntil(
            [&] {
                QWidget* top = window.windowController->window();
                const QImage shown = top->grab().toImage();
                const QPoint inside = overlay->mapTo(top, window.at(player.center().x(), player.center().y()));
                const QPoint before = overlay->mapTo(top, window.at(player.left() - 0.01, player.center().y()));
                return qRed(shown.pixel(inside)) > 150 && qRed(shown.pixel(before)) < 100;
            },
            10000));
        window.useTool(DrawingObjectType::spotlight);
        QTest::mouseClick(overlay, Qt::LeftButton, {}, window.at(player.right() + 0.01, player.center().y()));
        for (const auto& object : overlay->drawingTool()->objects())
            if (auto found = std::dynamic_pointer_cast<DrawingObjectSpotlight>(object))
                spotlight = found;
        ASSERT_TRUE(spotlight);
    }

    // The visible "Track" button pressed: the run starts.
    void track()
    {
        QToolButton* button = nullptr;
        for (auto* candidate : window.windowController->window()->findChildren<QToolButton*>(QStringLiteral("track")))
            if (candidate->isVisible())
                button = candidate;
        ASSERT_TRUE(button);
        QTest::mouseClick(button, Qt::LeftButton);
        ASSERT_TRUE(window.overlay->trackingRun());
    }
};

} // namespace

// A spotlight placed on a running player in the sub-video window and tracked with the spotlight bar's "Track":
// the progress shows over the video while the run works, and afterwards the spotlight's keyframes follow the player
// and the player stands again where tracking began.
TEST(DrawingTrackingEndToEnd, ATrackedSpotlightFollowsItsPlayer)
{
    SKIP_WITHOUT_FFMPEG();
    RunnerWindow runner;
    runner.open();
    if (::testing::Test::HasFatalFailure())
        return;
    DrawingWindow& window = runner.window;
    DrawingView* overlay = window.overlay;
    const auto tool = overlay->drawingTool();
    const auto spotlight = runner.spotlight;
    const double startTime = window.view->player()->currentTime().seconds();
    // Landed on the player beside the click: centred under them.
    EXPECT_NEAR(spotlight->rect().center().x(), runnerAt(3).center().x(), 0.01);
    const QRectF placed = spotlight->rect();

    runner.track();
    if (::testing::Test::HasFatalFailure())
        return;
    auto* progress = window.windowController->window()->findChild<QProgressBar*>(QStringLiteral("trackingProgress"));
    ASSERT_TRUE(progress);
    ASSERT_TRUE(waitUntil([&] { return !overlay->trackingRun() || progress->value() > 300; }, 120000));
    if (overlay->trackingRun()) {
        EXPECT_TRUE(progress->isVisible());
        EXPECT_TRUE(window.view->drawingToolObjectTracking());
        const QString screenshots = qEnvironmentVariable("QUORLANE_SCREENSHOTS");
        if (!screenshots.isEmpty())
            window.windowController->window()->grab().save(
                QDir(screenshots).filePath(QStringLiteral("drawing-tracking.png")));
    }
    ASSERT_TRUE(waitUntil([&] { return !overlay->trackingRun(); }, 240000));
    EXPECT_FALSE(progress->isVisible());
    EXPECT_FALSE(window.view->drawingToolObjectTracking());
    ASSERT_TRUE(waitUntil([&] { return std::abs(window.view->player()->currentTime().seconds() - startTime) < 0.05; }, 10000));

    const auto drawing = tool->animatedDrawing();
    ASSERT_TRUE(drawing);
    std::shared_ptr<AnimatedDrawingObject> animated;
    for (const auto& object : drawing->objects)
        if (object->objects.front()->uniqueID == spotlight->uniqueID)
            animated = object;
    ASSERT_TRUE(animated);
    EXPECT_GT(animated->objects.size(), 5u);
    // 5 s later (6 s into the highlight) the player ran 200 pixels on: the spotlight with them.
    const auto later = animated->displayObject(6.0);
    ASSERT_TRUE(later);
    EXPECT_NEAR(later->rect().x(), placed.x() + 200.0 / 1280, 0.02);
    EXPECT_NEAR(later->rect().y(), placed.y(), 0.02);
    window.closeSaved();
}

// The window closed while a run works: the run stops with it, the window goes and the project is saved.
TEST(DrawingTrackingEndToEnd, ClosingTheWindowEndsARun)
{
    SKIP_WITHOUT_FFMPEG();
    RunnerWindow runner;
    runner.open();
    if (::testing::Test::HasFatalFailure())
        return;
    runner.track();
    if (::testing::Test::HasFatalFailure())
        return;
    QPointer<DrawingView> overlay = runner.window.overlay;
    auto* progress = runner.window.windowController->window()->findChild<QProgressBar*>(QStringLiteral("trackingProgress"));
    ASSERT_TRUE(progress);
    ASSERT_TRUE(waitUntil([&] { return !overlay->trackingRun() || progress->value() > 0; }, 120000));
    std::weak_ptr<DrawingToolObjectTracking> run = overlay->trackingRun();
    runner.window.closeSaved();
    EXPECT_TRUE(waitUntil([&] { return overlay.isNull() && run.expired(); }, 20000));
}
