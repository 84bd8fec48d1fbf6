// A zoom lens over a line and a rectangle in the review window: the picture under the lens is shown enlarged,
// and the line and the rectangle stay as sharp as they were.
// QUORLANE_SCREENSHOTS=FOLDER keeps the window's picture as zoom-lens.png.

#include "drawing/DrawingObjectZoom.h"
#include "drawing/DrawingTool.h"
#include "drawing/ui/DrawingToolMainToolbar.h"
#include "drawing/ui/DrawingView.h"
#include "subvideo/ui/SampleBufferDisplayLayer.h"
#include "tests/app/DrawingWindowSupport.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

void dragAcross(QWidget* view, const QPoint& from, const QPoint& to, int steps = 4)
{
    QTest::mousePress(view, Qt::LeftButton, {}, from);
    for (int step = 1; step <= steps; ++step)
        QTest::mouseMove(view, from + (to - from) * step / steps);
    QTest::mouseRelease(view, Qt::LeftButton, {}, to);
}

// The pixels outside `skip` in the drawings' orange, strong enough to be a drawn line and not a smear of one.
int orangeOutside(const QImage& picture, const QRect& skip)
{
    int count = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            if (skip.contains(x, y))
                continue;
            const QColor pixel = picture.pixelColor(x, y);
            if (pixel.red() > 200 && pixel.green() > 90 && pixel.green() < 170 && pixel.blue() < 60)
                ++count;
        }
    return count;
}

} // namespace

TEST(DrawingLensEndToEnd, ALensEnlargesThePictureUnderItAndLeavesTheOtherDrawingsSharp)
{
    SKIP_WITHOUT_FFMPEG();
    QTemporaryDir folder;
    DrawingWindow window;
    // A detailed picture, so that what the lens enlarges shows.
    const QString video = MediaFixtures::generated(QStringLiteral("testsrc2-1280x720-16s.mp4"),
        { "-f", "lavfi", "-i", "testsrc2=s=1280x720:r=25:d=16", "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt",
            "yuv420p" });
    ASSERT_FALSE(video.isEmpty());
    window.open(folder, folder.filePath(QStringLiteral("Lens.Qorlproject")), video);
    if (::testing::Test::HasFatalFailure())
        return;
    DrawingView* overlay = window.overlay;
    auto tool = overlay->drawingTool();

    window.useTool(DrawingObjectType::rect);
    dragAcross(overlay, window.at(0.55, 0.2), window.at(0.85, 0.45));
    window.useTool(DrawingObjectType::line);
    dragAcross(overlay, window.at(0.1, 0.25), window.at(0.45, 0.35));
    window.useTool(DrawingObjectType::none);
    tool->deselectAll();
    overlay->update();
    spinEventLoop(300);
    const QImage before = overlay->grab().toImage();
    const QImage plainFrame = window.view->customVideoLayer()->image();

    window.useTool(DrawingObjectType::zoom);
    // Between the two, over the line's end and the rectangle's corner.
    QTest::mouseClick(overlay, Qt::LeftButton, {}, window.at(0.5, 0.4));
    window.useTool(DrawingObjectType::none);
    tool->deselectAll();
    overlay->update();
    std::shared_ptr<DrawingObjectZoom> lens;
    for (const auto& object : tool->objects())
        if (auto zoom = std::dynamic_pointer_cast<DrawingObjectZoom>(object))
            lens = zoom;
    ASSERT_TRUE(lens);
    spinEventLoop(300);
    const QImage with = overlay->grab().toImage();
    if (const QString folderOfShots = qEnvironmentVariable("QUORLANE_SCREENSHOTS"); !folderOfShots.isEmpty())
        window.windowController->window()->grab().save(QDir(folderOfShots).filePath(QStringLiteral("zoom-lens.png")));

    // Outside the lens the line and the rectangle keep their strokes: nothing of them is blurred or darkened.
    const QRectF bounds = lens->rect();
    const QPoint corner = window.at(bounds.left(), bounds.bottom());
    const QPoint opposite = window.at(bounds.right(), bounds.top());
    const QRect lensArea = QRect(corner, opposite).normalized().adjusted(-4, -4, 4, 4);
    const int strokes = orangeOutside(before, lensArea);
    ASSERT_GT(strokes, 500) << "the line and the rectangle show";
    EXPECT_GE(orangeOutside(with, lensArea), strokes * 9 / 10);
    // Inside it the picture shows enlarged: the frame on screen differs there from the plain frame.
    EXPECT_NE(window.view->customVideoLayer()->image(), plainFrame);

}
