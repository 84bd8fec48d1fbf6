// Drawing in the review window as the analyst does: a zoom lens beside three drawings (the picture under the lens
// shown enlarged, the drawings around it blurred and darkened like the picture), a pointer and a call-out player
// that show, the undo keys, and every handle of a rectangle and an oval.
// QUORLANE_SCREENSHOTS=FOLDER keeps the window's picture with the lens as zoom-lens.png.

#include "drawing/AnimatedDrawing.h"
#include "drawing/AnimatedDrawingObject.h"
#include "drawing/DrawingObjectZoom.h"
#include "drawing/DrawingTool.h"
#include "drawing/ui/DrawingToolMainToolbar.h"
#include "drawing/ui/DrawingView.h"
#include "media/Player.h"
#include "platform/UndoManager.h"
#include "services/Functions.h"
#include "subvideo/ui/SampleBufferDisplayLayer.h"
#include "subvideo/ui/SubVideoVideoControlsViewController.h"
#include "tests/app/DrawingWindowSupport.h"
#include "widgets/RangeSlider.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <set>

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

TEST_F(ReviewWindowDrawing, ALensEnlargesThePictureUnderItAndBlursAndDarkensTheOtherDrawings)
{
    // A detailed picture, so that what the lens enlarges shows.
    const QString video = MediaFixtures::generated(QStringLiteral("testsrc2-1280x720-16s.mp4"),
        { "-f", "lavfi", "-i", "testsrc2=s=1280x720:r=25:d=16", "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt",
            "yuv420p" });
    ASSERT_FALSE(video.isEmpty());
    ASSERT_NO_FATAL_FAILURE(open(video));

    // Three drawings away from the lens: a rectangle, a line and an oval.
    window.useTool(DrawingObjectType::rect);
    dragAcross(overlay, window.at(0.6, 0.1), window.at(0.9, 0.3));
    window.useTool(DrawingObjectType::line);
    dragAcross(overlay, window.at(0.05, 0.1), window.at(0.3, 0.2));
    window.useTool(DrawingObjectType::oval);
    dragAcross(overlay, window.at(0.05, 0.7), window.at(0.3, 0.9));
    window.useTool(DrawingObjectType::none);
    tool->deselectAll();
    overlay->update();
    spinEventLoop(300);
    const QImage before = overlay->grab().toImage();
    const QImage plainFrame = window.view->customVideoLayer()->image();

    const std::shared_ptr<DrawingObjectZoom> lens = window.clickLens(0.5, 0.5);
    ASSERT_TRUE(lens);
    lens->setBlur(0.05);
    lens->setDarken(1);
    overlay->frameRerender();
    overlay->update();
    spinEventLoop(300);
    const QImage with = overlay->grab().toImage();
    if (const QString folderOfShots = qEnvironmentVariable("QUORLANE_SCREENSHOTS"); !folderOfShots.isEmpty())
        window.windowController->window()->grab().save(QDir(folderOfShots).filePath(QStringLiteral("zoom-lens.png")));

    // Outside the lens the strokes lose their sharp, bright orange as the picture around them does.
    const QRectF bounds = lens->rect();
    const QRect lensArea
        = QRect(window.at(bounds.left(), bounds.bottom()), window.at(bounds.right(), bounds.top())).normalized();
    const int strokes = orangeOutside(before, lensArea.adjusted(-4, -4, 4, 4));
    ASSERT_GT(strokes, 500) << "the three drawings show";
    EXPECT_LT(orangeOutside(with, lensArea.adjusted(-4, -4, 4, 4)), strokes / 4);
    // Inside it the picture shows enlarged: the frame on screen differs there from the plain frame.
    EXPECT_NE(window.view->customVideoLayer()->image(), plainFrame);
    // Taking the lens away brings the drawings back sharp.
    lens->deleteObject();
    overlay->frameRerender();
    overlay->update();
    spinEventLoop(300);
    EXPECT_GE(orangeOutside(overlay->grab().toImage(), lensArea.adjusted(-4, -4, 4, 4)), strokes * 9 / 10);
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
        if (kind == DrawingObjectType::calloutPlayer) {
            EXPECT_GT(inFrame, 100) << "the player lit in the picture";
        }
    }
}

// Ctrl+Z and Ctrl+Shift+Z in the window undo and redo the highlight's own edit (its comment) and never the two
// rectangles drawn around it; after each key the picture shows the drawings the document holds.
TEST_F(ReviewWindowDrawing, UndoKeysTakeBackHighlightEditsAndLeaveTheDrawingsAsStored)
{
    ASSERT_NO_FATAL_FAILURE(open());
    QWidget* shown = window.windowController->window();
    QApplication::setActiveWindow(shown);
    ASSERT_TRUE(QTest::qWaitForWindowActive(shown));
    window.document->undoManager()->removeAllActions();
    const auto press = [&](QKeySequence::StandardKey key) {
        const QKeyCombination combination = QKeySequence(key)[0];
        spinEventLoop(5);
        QTest::keyClick(shown, combination.key(), combination.keyboardModifiers());
        spinEventLoop(300);
    };
    const auto stored = [&] {
        std::set<QUuid> ids;
        if (const auto drawing = tool->currentHighlight()->animatedDrawingInCurrentAngle())
            for (const auto& owner : drawing->objects)
                for (const auto& keyframe : owner->objects)
                    ids.insert(keyframe->uniqueID);
        return ids;
    };
    const auto listed = [&] {
        std::set<QUuid> ids;
        for (const auto& object : tool->objects())
            ids.insert(object->uniqueID);
        return ids;
    };
    std::vector<QRect> drawn;
    const auto draw = [&](QPointF from, QPointF to) {
        window.useTool(DrawingObjectType::rect);
        dragAcross(overlay, window.at(from.x(), from.y()), window.at(to.x(), to.y()));
        window.useTool(DrawingObjectType::none);
        drawn.push_back(QRect(window.at(from.x(), from.y()), window.at(to.x(), to.y())).normalized());
    };
    // Both rectangles' strokes in the window's picture, and the tool's drawings the document's.
    const auto showsTheDocument = [&](const char* step) {
        SCOPED_TRACE(step);
        EXPECT_EQ(stored().size(), 2u);
        EXPECT_EQ(listed(), stored());
        tool->deselectAll();
        overlay->update();
        spinEventLoop(100);
        const QImage picture = overlay->grab().toImage();
        for (const QRect& rect : drawn) {
            const QRect outside(0, 0, picture.width(), picture.height());
            // The orange of the rectangle's stroke inside its frame grown by the stroke.
            int strokes = 0;
            const QRect around = rect.adjusted(-6, -6, 6, 6);
            for (int y = around.top(); y <= around.bottom(); ++y)
                for (int x = around.left(); x <= around.right(); ++x) {
                    if (!outside.contains(x, y))
                        continue;
                    const QColor pixel = picture.pixelColor(x, y);
                    strokes += pixel.red() > 200 && pixel.green() > 90 && pixel.green() < 170 && pixel.blue() < 60;
                }
            EXPECT_GT(strokes, rect.width()) << "the rectangle at " << rect.x() << "," << rect.y() << " shows";
        }
    };

    draw(QPointF(0.1, 0.2), QPointF(0.35, 0.45));
    window.tagged->editComment(QStringLiteral("Pressing high"));
    draw(QPointF(0.55, 0.5), QPointF(0.85, 0.8));
    showsTheDocument("drawn");

    press(QKeySequence::Undo);
    EXPECT_FALSE(window.tagged->comment().has_value()) << "the comment undone";
    showsTheDocument("after Ctrl+Z");
    press(QKeySequence::Undo);
    showsTheDocument("after a second Ctrl+Z, with nothing left to undo");
    press(QKeySequence::Redo);
    EXPECT_EQ(window.tagged->comment(), QStringLiteral("Pressing high")) << "the comment redone";
    showsTheDocument("after Ctrl+Shift+Z");
}

// A highlight trimmed in its resize window, drawn on in a review window, then Ctrl+Z and Ctrl+Shift+Z there: the
// range goes back and forth, the window plays the range the highlight has after each key, and the rectangle drawn
// after the trim stays in the document and the picture, on its moment of the video.
TEST_F(ReviewWindowDrawing, UndoingATrimKeepsTheDrawingMadeAfterItAndTheWindowFollowsTheRange)
{
    ASSERT_NO_FATAL_FAILURE(open());
    window.windowController->close();
    ASSERT_TRUE(waitUntil([&] { return window.document->subVideos().empty(); }, 20000));
    window.document->undoManager()->removeAllActions();
    ASSERT_NO_FATAL_FAILURE(trimStartASecondEarlier(*window.document, window.tagged));
    ASSERT_NEAR(window.tagged->start(), 1, 1e-3);
    ASSERT_TRUE(window.document->undoManager()->canUndo());

    ASSERT_NO_FATAL_FAILURE(window.play());
    overlay = window.overlay;
    tool = overlay->drawingTool();
    QWidget* shown = window.windowController->window();
    QApplication::setActiveWindow(shown);
    ASSERT_TRUE(QTest::qWaitForWindowActive(shown));
    window.useTool(DrawingObjectType::rect);
    const QRect drawn = QRect(window.at(0.2, 0.3), window.at(0.6, 0.7)).normalized();
    dragAcross(overlay, drawn.topLeft(), drawn.bottomRight());
    window.useTool(DrawingObjectType::none);
    tool->deselectAll();
    // The rectangle's start on the video's clock, and whether the window's picture shows its stroke.
    const auto drawnAt = [&]() -> std::optional<double> {
        const auto drawing = window.tagged->animatedDrawingInCurrentAngle();
        if (!drawing || drawing->objects.size() != 1)
            return std::nullopt;
        return window.tagged->start() + drawing->objects.front()->start;
    };
    const auto showsIt = [&] {
        overlay->update();
        spinEventLoop(300);
        const QImage picture = overlay->grab().toImage();
        return orangeOutside(picture, QRect()) - orangeOutside(picture, drawn.adjusted(-6, -6, 6, 6)) > drawn.width();
    };
    const std::optional<double> moment = drawnAt();
    ASSERT_TRUE(moment.has_value());
    EXPECT_NEAR(*moment, 2, 0.06) << "drawn one second into the trimmed highlight";
    ASSERT_TRUE(showsIt());
    const auto press = [&](QKeySequence::StandardKey key) {
        const QKeyCombination combination = QKeySequence(key)[0];
        QTest::keyClick(shown, combination.key(), combination.keyboardModifiers());
        spinEventLoop(300);
    };

    for (const auto& step : { std::pair { QKeySequence::Undo, 2.0 }, std::pair { QKeySequence::Redo, 1.0 } }) {
        const QKeySequence::StandardKey key = step.first;
        const double start = step.second; // a named copy: clang 14 cannot capture a structured binding
        SCOPED_TRACE(start);
        press(key);
        EXPECT_NEAR(window.tagged->start(), start, 1e-3);
        EXPECT_TRUE(waitUntil([&] { return std::abs(window.view->duration() - (10 - start)) < 0.05; }, 10000))
            << "the window plays the highlight's range";
        const std::optional<double> kept = drawnAt();
        ASSERT_TRUE(kept.has_value()) << "the rectangle is kept";
        EXPECT_NEAR(*kept, *moment, 1e-6);
        const double offset = *moment - start;
        ASSERT_TRUE(waitUntil([&] { return std::abs(window.view->player()->currentTime().seconds() - offset) < 0.05; }, 10000))
            << "the play head stays on the moment drawn on";
        spinEventLoop(300);
        EXPECT_NEAR(tool->currentTime, offset, 0.05) << "the drawings shown are those of that moment";
        EXPECT_EQ(window.windowController->videoControls()->playedTimeLabel()->text().toStdString(),
            Functions::timeString(float(offset)).toStdString());
        tool->deselectAll();
        EXPECT_TRUE(showsIt());
    }
}

// A rectangle and an oval are selected by a click on their outline (the stroke reaches outside the frame) and
// reshaped by each of their eight handles, taken where the eye puts them: the handle's edges follow the pointer, the
// others stay, and the shape never moves as a whole.
TEST_F(ReviewWindowDrawing, EveryHandleOfARectangleAndAnOvalResizesIt)
{
    ASSERT_NO_FATAL_FAILURE(open());
    for (const auto& [kind, left] : { std::pair { DrawingObjectType::rect, 0.1 }, std::pair { DrawingObjectType::oval, 0.55 } }) {
        window.useTool(kind);
        tool->deselectAll();
        dragAcross(overlay, window.at(left, 0.3), window.at(left + 0.3, 0.6));
        window.useTool(DrawingObjectType::none);
        std::shared_ptr<DrawingObject> shape;
        for (const auto& object : tool->objects())
            if (object->type() == kind)
                shape = object;
        ASSERT_TRUE(shape);
        const auto current = [&] {
            for (const auto& object : tool->objects())
                if (object->uniqueID == shape->uniqueID)
                    return object;
            return shape;
        };
        // Each handle as the sides it moves: -1 the left or bottom edge, 1 the right or top edge (y up), 0 neither.
        for (const auto& [sx, sy] : { std::pair { -1, -1 }, std::pair { -1, 1 }, std::pair { 1, 1 },
                 std::pair { 1, -1 }, std::pair { 0, 1 }, std::pair { 0, -1 }, std::pair { -1, 0 },
                 std::pair { 1, 0 } }) {
            SCOPED_TRACE(testing::Message() << int(kind) << " handle " << sx << "," << sy);
            tool->deselectAll();
            spinEventLoop(5);
            const QRectF frame = current()->rect();
            // On the outline's outer half, left of the frame's middle.
            QTest::mouseClick(
                overlay, Qt::LeftButton, {}, window.at(frame.left(), frame.center().y()) - QPoint(2, 0));
            ASSERT_TRUE(current()->isSelected);
            spinEventLoop(5);
            const double x = sx < 0 ? frame.left() : sx > 0 ? frame.right() : frame.center().x();
            const double y = sy < 0 ? frame.top() : sy > 0 ? frame.bottom() : frame.center().y();
            // Outwards, so the shape grows; a side handle dragged aslant too, which moves only its own edge. Taken
            // a few pixels out, where the stroke's corner shows: the handle still wins over the stroke.
            const double dx = sx ? sx * 0.04 : 0.03;
            const double dy = sy ? sy * 0.04 : 0.03;
            const QPoint beside(sx * 4, -sy * 4);
            dragAcross(overlay, window.at(x, y) + beside, window.at(x + dx, y + dy) + beside);
            const QRectF reshaped = current()->rect();
            EXPECT_NEAR(reshaped.width(), frame.width() + (sx ? 0.04 : 0), 0.01);
            EXPECT_NEAR(reshaped.height(), frame.height() + (sy ? 0.04 : 0), 0.01);
            // The edges the handle does not hold stay.
            EXPECT_NEAR(sx > 0 ? reshaped.left() : reshaped.right(), sx > 0 ? frame.left() : frame.right(), 0.005);
            EXPECT_NEAR(sy > 0 ? reshaped.top() : reshaped.bottom(), sy > 0 ? frame.top() : frame.bottom(), 0.005);
            if (!sx) {
                EXPECT_NEAR(reshaped.left(), frame.left(), 0.005);
            }
            if (!sy) {
                EXPECT_NEAR(reshaped.top(), frame.top(), 0.005);
            }
        }
    }
}
