// Drawing in the review window as the analyst does: a zoom lens over a line and a rectangle (the picture under the
// lens shown enlarged, the line and the rectangle as sharp as they were), a pointer and a call-out player that show.
// QUORLANE_SCREENSHOTS=FOLDER keeps the window's picture with the lens as zoom-lens.png.

#include "drawing/DrawingObjectZoom.h"
#include "drawing/DrawingTool.h"
#include "drawing/ui/DrawingToolMainToolbar.h"
#include "drawing/ui/DrawingView.h"
#include "subvideo/ui/SampleBufferDisplayLayer.h"
#include "tests/app/DrawingWindowSupport.h"

#include <QApplication>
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

// The review window of a project with one tagged video, stopped where the overlay draws.
struct ReviewWindowDrawing : ::testing::Test {
    QTemporaryDir folder;
    DrawingWindow window;
    DrawingView* overlay = nullptr;
    std::shared_ptr<DrawingTool> tool;

    // The indexed video, or `video`.
    void open(const QString& video = QString())
    {
        window.open(folder, folder.filePath(QStringLiteral("Review.Qorlproject")), video);
        if (HasFatalFailure())
            return;
        overlay = window.overlay;
        tool = overlay->drawingTool();
    }
    void SetUp() override { SKIP_WITHOUT_FFMPEG(); }
};

} // namespace

TEST_F(ReviewWindowDrawing, ALensEnlargesThePictureUnderItAndLeavesTheOtherDrawingsSharp)
{
    // A detailed picture, so that what the lens enlarges shows.
    const QString video = MediaFixtures::generated(QStringLiteral("testsrc2-1280x720-16s.mp4"),
        { "-f", "lavfi", "-i", "testsrc2=s=1280x720:r=25:d=16", "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt",
            "yuv420p" });
    ASSERT_FALSE(video.isEmpty());
    ASSERT_NO_FATAL_FAILURE(open(video));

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

// A pointer and a call-out player, each made with a click, draw in the window (the overlay and, for the call-out,
// the picture), not only a selection frame.
TEST_F(ReviewWindowDrawing, APointerAndACalloutPlayerDrawInTheWindow)
{
    ASSERT_NO_FATAL_FAILURE(open());
    for (const auto& [kind, where] : { std::pair { DrawingObjectType::pointer, QPointF(0.3, 0.5) },
             std::pair { DrawingObjectType::calloutPlayer, QPointF(0.7, 0.5) } }) {
        SCOPED_TRACE(int(kind));
        window.useTool(DrawingObjectType::none);
        tool->deselectAll();
        overlay->update();
        spinEventLoop(200);
        const QImage before = overlay->grab().toImage();
        const QImage frameBefore = window.view->customVideoLayer()->image();
        const size_t objects = tool->objects().size();
        window.useTool(kind);
        QTest::mouseClick(overlay, Qt::LeftButton, {}, window.at(where.x(), where.y()));
        ASSERT_EQ(tool->objects().size(), objects + 1);
        window.useTool(DrawingObjectType::none);
        tool->deselectAll();
        overlay->update();
        spinEventLoop(300);
        const QImage after = overlay->grab().toImage();
        int changed = 0;
        for (int y = 0; y < after.height(); ++y)
            for (int x = 0; x < after.width(); ++x)
                changed += after.pixel(x, y) != before.pixel(x, y);
        const QImage frameAfter = window.view->customVideoLayer()->image();
        int inFrame = 0;
        for (int y = 0; y < frameAfter.height(); ++y)
            for (int x = 0; x < frameAfter.width(); ++x)
                inFrame += frameAfter.pixel(x, y) != frameBefore.pixel(x, y);
        // The call-out lights its player in the picture as well as drawing its ring.
        EXPECT_GT(changed + inFrame, 200) << "drawn with nothing selected";
        if (kind == DrawingObjectType::calloutPlayer)
            EXPECT_GT(inFrame, 100) << "the player lit in the picture";
    }
}

// Ctrl+Z in the window takes back each drawing edit made there, a new rectangle and its move, and Ctrl+Shift+Z
// does them again.
TEST_F(ReviewWindowDrawing, CtrlZUndoesAndRedoesTheDrawingEditsOfTheWindow)
{
    ASSERT_NO_FATAL_FAILURE(open());
    QWidget* shown = window.windowController->window();
    QApplication::setActiveWindow(shown);
    ASSERT_TRUE(QTest::qWaitForWindowActive(shown));
    const auto press = [&](QKeySequence::StandardKey key) {
        const QKeyCombination combination = QKeySequence(key)[0];
        spinEventLoop(5); // each edit ends with its event, as the analyst's do
        QTest::keyClick(shown, combination.key(), combination.keyboardModifiers());
        spinEventLoop(5);
    };
    const auto rects = [&] {
        std::vector<QRectF> found;
        for (const auto& object : tool->objects())
            if (object->type() == DrawingObjectType::rect)
                found.push_back(object->rect());
        return found;
    };

    window.useTool(DrawingObjectType::rect);
    dragAcross(overlay, window.at(0.2, 0.2), window.at(0.4, 0.4));
    ASSERT_EQ(rects().size(), 1u);
    const QRectF drawn = rects().front();
    window.useTool(DrawingObjectType::none);
    spinEventLoop(5);
    dragAcross(overlay, window.at(0.3, 0.3), window.at(0.5, 0.4));
    ASSERT_EQ(rects().size(), 1u);
    EXPECT_NEAR(rects().front().x(), drawn.x() + 0.2, 0.01) << "moved";

    press(QKeySequence::Undo);
    ASSERT_EQ(rects().size(), 1u);
    EXPECT_NEAR(rects().front().x(), drawn.x(), 0.001) << "the move undone";
    press(QKeySequence::Undo);
    EXPECT_TRUE(rects().empty()) << "the new rectangle undone";
    press(QKeySequence::Redo);
    press(QKeySequence::Redo);
    ASSERT_EQ(rects().size(), 1u);
    EXPECT_NEAR(rects().front().x(), drawn.x() + 0.2, 0.01) << "both redone";
}

// An oval is selected by a click on its outline (the stroke reaches outside its frame) and reshaped by its corner
// handles, each corner keeping the opposite one where it is.
TEST_F(ReviewWindowDrawing, AnOvalsOutlineSelectsItAndItsCornersReshapeIt)
{
    ASSERT_NO_FATAL_FAILURE(open());
    window.useTool(DrawingObjectType::oval);
    dragAcross(overlay, window.at(0.3, 0.3), window.at(0.6, 0.6));
    window.useTool(DrawingObjectType::none);
    ASSERT_EQ(tool->objects().size(), 1u);
    const auto oval = [&] { return tool->objects().front(); };
    for (int corner = 0; corner < 4; ++corner) {
        SCOPED_TRACE(corner);
        tool->deselectAll();
        spinEventLoop(5);
        const QRectF frame = oval()->rect();
        // On the outline's outer half, left of the frame's middle.
        QTest::mouseClick(overlay, Qt::LeftButton, {}, window.at(frame.left(), frame.center().y()) - QPoint(2, 0));
        ASSERT_TRUE(oval()->isSelected);
        spinEventLoop(5);
        const double x = corner % 2 ? frame.right() : frame.left();
        const double y = corner / 2 ? frame.bottom() : frame.top();
        // Outwards, so the oval grows.
        const double dx = corner % 2 ? 0.04 : -0.04;
        const double dy = corner / 2 ? 0.04 : -0.04;
        dragAcross(overlay, window.at(x, y), window.at(x + dx, y + dy));
        const QRectF reshaped = oval()->rect();
        EXPECT_NEAR(reshaped.width(), frame.width() + 0.04, 0.01);
        EXPECT_NEAR(reshaped.height(), frame.height() + 0.04, 0.01);
        // The opposite corner stays.
        EXPECT_NEAR(corner % 2 ? reshaped.left() : reshaped.right(), corner % 2 ? frame.left() : frame.right(), 0.005);
        EXPECT_NEAR(corner / 2 ? reshaped.top() : reshaped.bottom(), corner / 2 ? frame.top() : frame.bottom(), 0.005);
    }
}
