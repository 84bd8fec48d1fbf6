/*
 * Places a zoom lens on a paused highlight with simulated mouse events, then judges it by the
 * frames the video layer shows and by the project read back from its package. The shared window
 * helper opens the project and turns canvas fractions into overlay points. Order matters: the
 * plain picture and the frame count are taken before the first click, as later frames go through
 * the lens. The first project is closed and released before the package is opened again, so the
 * last checks rest on what was stored.
 */
#include "drawing/AnimatedDrawing.h"
#include "drawing/AnimatedDrawingObject.h"
#include "drawing/DrawingObjectZoom.h"
#include "drawing/DrawingTool.h"
#include "drawing/ui/DrawingToolMainToolbar.h"
#include "drawing/ui/DrawingView.h"
#include "subvideo/ui/SampleBufferDisplayLayer.h"
#include "tests/app/DrawingWindowSupport.h"
#include "tests/project/ProjectPackageSupport.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Takes the first zoom in the tool's list, or null when there is none, so a caller that expects
// one has to check.
std::shared_ptr<DrawingObjectZoom> shownZoom(const DrawingTool& tool)
{
    for (const auto& object : tool.objects()) {
        if (auto zoom = std::dynamic_pointer_cast<DrawingObjectZoom>(object))
            return zoom;
    }
    return nullptr;
}

} // namespace

// A lens drawn with a click (200 × 200 points), moved by dragging, the picture on screen changed by it, the
// highlight played with it, and the lens kept in the timeline file.
TEST(DrawingZoomEndToEnd, ALensDrawnMovedAndPlayedChangesThePictureAndIsKept)
{
    SKIP_WITHOUT_FFMPEG();
    QTemporaryDir folder;
    const QString package = folder.filePath(QStringLiteral("Zoom.Qorlproject"));
    // Outlives the inner block, since the position is compared after the window and its project
    // have gone.
    QRectF movedRect;
    {
        // A detailed picture, so the lens and the blur around it show.
        const QString video = MediaFixtures::generated(QStringLiteral("testsrc2-1280x720-16s.mp4"),
            { "-f", "lavfi", "-i", "testsrc2=s=1280x720:r=25:d=16", "-c:v", "libx264", "-preset", "ultrafast",
                "-pix_fmt", "yuv420p" });
        ASSERT_FALSE(video.isEmpty());
        DrawingWindow window;
        window.open(folder, package, video);
        // A failed ASSERT inside open() returns only from open(), so the test has to stop here
        // itself before it uses pointers that may still be null.
        if (::testing::Test::HasFatalFailure())
            return;
        DrawingView* overlay = window.overlay;
        auto tool = overlay->drawingTool();
        EXPECT_TRUE(window.toolbar->buttonForType(DrawingObjectType::zoom)->isEnabled());
        const int framesBefore = window.view->customVideoLayer()->enqueuedCount();
        const QImage plain = window.view->customVideoLayer()->image();

        window.useTool(DrawingObjectType::zoom);
        QTest::mouseClick(overlay, Qt::LeftButton, {}, window.at(0.3, 0.62));
        auto zoom = shownZoom(*tool);
        ASSERT_TRUE(zoom);
        EXPECT_NEAR(zoom->rectBounds().width(), 200, 1);
        EXPECT_NEAR(zoom->rectBounds().height(), 200, 1);
        EXPECT_EQ(zoom->zoomLevel(), 2);

        // Moved with the cursor by its middle.
        window.useTool(DrawingObjectType::none);
        const QRectF placed = zoom->rect();
        QTest::mousePress(overlay, Qt::LeftButton, {}, window.at(placed.center().x(), placed.center().y()));
        // Four steps of 0.05 across and 0.02 up end at 0.2 and 0.08, the place of the release
        // below.
        for (int step = 1; step <= 4; ++step)
            QTest::mouseMove(overlay, window.at(placed.center().x() + 0.05 * step, placed.center().y() + 0.02 * step));
        QTest::mouseRelease(
            overlay, Qt::LeftButton, {}, window.at(placed.center().x() + 0.2, placed.center().y() + 0.08));
        zoom = shownZoom(*tool);
        ASSERT_TRUE(zoom);
        movedRect = zoom->rect();
        EXPECT_NEAR(movedRect.x(), placed.x() + 0.2, 0.01);

        // The frame on screen went through the lens: blurred and darkened around it.
        ASSERT_TRUE(waitUntil([&] { return window.view->customVideoLayer()->enqueuedCount() > framesBefore; }));
        const QImage lensed = window.view->customVideoLayer()->image();
        ASSERT_EQ(lensed.size(), plain.size());
        // The top band lies outside the lens: blurred (which keeps its mean) and darkened (which lowers it).
        const auto bandMean = [](const QImage& picture) {
            double sum = 0;
            int count = 0;
            // Every second pixel both ways in the top tenth: a picture 720 high gives rows 0 to
            // 70, so 36 rows. The inner loop's step also counts the pixel, which keeps the count
            // in line with the sum.
            for (int y = 0; y < picture.height() / 10; y += 2)
                for (int x = 0; x < picture.width(); x += 2, ++count)
                    sum += qGray(picture.pixel(x, y));
            return sum / count;
        };
        // The margin is 3 grey levels out of 255, so rounding alone can't pass for darkening.
        EXPECT_LT(bandMean(lensed), bandMean(plain) - 3);
        EXPECT_NE(lensed, plain);
        tool->deselectAll();
        overlay->update();

        const QString screenshots = qEnvironmentVariable("QUORLANE_SCREENSHOTS");
        if (!screenshots.isEmpty()) {
            spinEventLoop(300);
            window.windowController->window()->grab().save(
                QDir(screenshots).filePath(QStringLiteral("drawing-zoom.png")));
        }

        // It plays with the lens.
        const int framesPlayed = window.view->customVideoLayer()->enqueuedCount();
        window.view->togglePlayback();
        EXPECT_TRUE(waitUntil([&] { return window.view->customVideoLayer()->enqueuedCount() > framesPlayed + 3; }));
        window.view->togglePlayback();
        window.closeSaved();
    }
    spinEventLoop(50);

    auto reopened = projecttest::open(package);
    ASSERT_TRUE(reopened.document);
    ASSERT_TRUE(reopened.timelineLoaded);
    auto drawing
        = reopened.document->timeline()->storedRows().front()->highlights().front()->animatedDrawingInCurrentAngle();
    ASSERT_TRUE(drawing);
    ASSERT_FALSE(drawing->objects.empty());
    const auto stored = std::dynamic_pointer_cast<DrawingObjectZoom>(drawing->objects.front()->objects.back());
    ASSERT_TRUE(stored);
    // Far tighter than the 0.01 allowed for the drag: no rounding to whole pixels comes between
    // these two values.
    EXPECT_NEAR(stored->rect().x(), movedRect.x(), 1e-6);
    reopened.document->close();
    spinEventLoop(50);
}
