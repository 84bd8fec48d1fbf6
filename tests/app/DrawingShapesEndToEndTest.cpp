/*
 * Draws shapes in a live window with simulated mouse events, saves the project, then opens the
 * package again and compares what was stored. Positions are written as fractions such as 0.24, and
 * window.at() turns them into points of the view. Preferences are set before the window opens, and
 * the window lives in an inner scope that ends before the package is reopened. The stored kinds
 * are compared with the same list before and after that round trip, while resizedRect carries the
 * measured rectangle size across it.
 */
#include "drawing/AnimatedDrawing.h"
#include "drawing/AnimatedDrawingObject.h"
#include "drawing/DrawingObjectArea.h"
#include "drawing/DrawingObjectFreehand.h"
#include "drawing/DrawingObjectRect.h"
#include "drawing/DrawingTool.h"
#include "drawing/ui/DrawingToolMainToolbar.h"
#include "drawing/ui/DrawingView.h"
#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"
#include "tests/app/DrawingWindowSupport.h"
#include "tests/project/ProjectPackageSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using P = PreferenceIdentifier;

// Presses at the start, moves in equal parts and releases at the end. With the default 4 steps the
// moves land at 1/4, 2/4, 3/4 and 4/4 of the way, so the last move is already at the release
// point. steps must be at least 1, or the release comes without a move before it.
void drag(QWidget* view, const QPoint& from, const QPoint& to, int steps = 4)
{
    QTest::mousePress(view, Qt::LeftButton, {}, from);
    for (int step = 1; step <= steps; ++step)
        QTest::mouseMove(view, from + (to - from) * step / steps);
    QTest::mouseRelease(view, Qt::LeftButton, {}, to);
}

// Takes the type of the first stored state of each animated object and sorts the types by enum
// value. The result doesn't depend on drawing order, but duplicates stay, so an extra shape makes
// a comparison fail. An entry with no stored state would break front().
std::vector<DrawingObjectType> storedKinds(const AnimatedDrawing& drawing)
{
    std::vector<DrawingObjectType> kinds;
    for (const auto& object : drawing.objects)
        kinds.push_back(object->objects.front()->type());
    std::sort(kinds.begin(), kinds.end());
    return kinds;
}

} // namespace

// One drawing of each kind made with the mouse in a sub-video window, one moved and one resized, saved when the
// window closes and all there when the project opens again.
TEST(DrawingShapesEndToEnd, EachKindDrawnWithTheMouseIsKeptInTheTimelineFile)
{
    SKIP_WITHOUT_FFMPEG();
    QTemporaryDir folder;
    Preferences::set(QString::fromLatin1(P::DrawingTool::Shape::Oval::DrawingToolShapeOval3DV2), true);
    // The rectangle read back at the end is expected to be crossHatched, so this value and that
    // expectation have to change together.
    Preferences::set(QString::fromLatin1(P::DrawingTool::Shape::Rect::DrawingToolShapeRectDrawTypeV2), 3);
    Preferences::set(QString::fromLatin1(P::DrawingTool::Pointer::DrawingToolPointerTypeV2), 0);
    // A white outline and a second tinted quarter, to show on a dark picture.
    Preferences::set(QString::fromLatin1(P::DrawingTool::Quadrant::DrawingToolQuadrantColor), QColor(Qt::white));
    Preferences::set(QString::fromLatin1(P::DrawingTool::Quadrant::DrawingToolQuadrantColor3), QColor(66, 165, 245));
    const QString package = folder.filePath(QStringLiteral("Shapes.Qorlproject"));
    // Compared directly with the sorted result of storedKinds, so the entries must stay in
    // ascending enum order. The drawing steps below follow a different order, which is fine.
    const std::vector<DrawingObjectType> drawn { DrawingObjectType::oval, DrawingObjectType::rect,
        DrawingObjectType::area, DrawingObjectType::freehand, DrawingObjectType::pointer, DrawingObjectType::quadrant };
    // Declared outside the window's scope because the size is compared again once the window is
    // gone.
    QRectF resizedRect;
    {
        DrawingWindow window;
        window.open(folder, package);
        // A failed ASSERT inside a helper returns from that helper alone, so the test has to stop
        // here itself before it uses pointers that open() may not have set.
        if (::testing::Test::HasFatalFailure())
            return;
        DrawingView* overlay = window.overlay;
        DrawingToolMainToolbar* toolbar = window.toolbar;
        const auto tagged = window.tagged;
        for (DrawingObjectType kind : drawn)
            EXPECT_TRUE(toolbar->buttonForType(kind)->isEnabled()) << static_cast<int>(kind);
        auto tool = overlay->drawingTool();
        const auto useTool = [&](DrawingObjectType kind) { window.useTool(kind); };
        const auto at = [&](double x, double y) { return window.at(x, y); };
        useTool(DrawingObjectType::oval);
        drag(overlay, at(0.08, 0.12), at(0.24, 0.3));
        useTool(DrawingObjectType::rect);
        drag(overlay, at(0.32, 0.6), at(0.5, 0.85));
        useTool(DrawingObjectType::quadrant);
        drag(overlay, at(0.6, 0.1), at(0.72, 0.3));
        useTool(DrawingObjectType::pointer);
        QTest::mouseClick(overlay, Qt::LeftButton, {}, at(0.85, 0.2));
        useTool(DrawingObjectType::freehand);
        QTest::mousePress(overlay, Qt::LeftButton, {}, at(0.6, 0.7));
        // A zigzag: x runs from 0.625 to 0.9 in steps of 0.025, while y is 0.71 on odd steps and
        // 0.79 on even ones. The changes of direction give the stroke a shape that a straight line
        // would not have.
        for (int step = 1; step <= 12; ++step)
            QTest::mouseMove(overlay, at(0.6 + step * 0.025, 0.75 + (step % 2 == 0 ? 0.04 : -0.04)));
        QTest::mouseRelease(overlay, Qt::LeftButton, {}, at(0.9, 0.75));
        // Corner by corner; a click on the first corner closes the area.
        useTool(DrawingObjectType::area);
        // The fifth entry repeats the first to close the outline, which is why 4 points are
        // expected below and not 5.
        const QPointF corners[] = { { 0.05, 0.45 }, { 0.25, 0.4 }, { 0.3, 0.55 }, { 0.1, 0.62 }, { 0.05, 0.45 } };
        for (const QPointF& corner : corners) {
            // The cursor goes to the corner before the click, as a real mouse would.
            QTest::mouseMove(overlay, at(corner.x(), corner.y()));
            QTest::mouseClick(overlay, Qt::LeftButton, {}, at(corner.x(), corner.y()));
        }
        auto drawing = tagged->animatedDrawingInCurrentAngle();
        ASSERT_TRUE(drawing);
        EXPECT_EQ(storedKinds(*drawing), drawn);
        // Looks in the tool's live objects, not in the stored drawing, and gives the first one of
        // the kind or an empty pointer. It is called again after each edit to read the current
        // rectangle.
        const auto find = [&](DrawingObjectType kind) {
            for (const auto& object : tool->objects()) {
                if (object->type() == kind)
                    return object;
            }
            return std::shared_ptr<DrawingObject>();
        };
        const auto area = std::dynamic_pointer_cast<DrawingObjectArea>(find(DrawingObjectType::area));
        ASSERT_TRUE(area);
        EXPECT_TRUE(area->isClosed());
        EXPECT_EQ(area->points.size(), 4u);

        // With the cursor: the quadrant moves, the rectangle grows by its top-right handle.
        useTool(DrawingObjectType::none);
        // A copy of the rectangle taken before the drag, so it still holds the old place when the
        // new one is compared with it.
        const QRectF placed = find(DrawingObjectType::quadrant)->rect();
        drag(overlay, at(placed.center().x(), placed.center().y()), at(placed.center().x() - 0.1, placed.center().y()));
        // Mouse events land on whole pixels, so the move of 0.1 is checked to within 0.01.
        EXPECT_NEAR(find(DrawingObjectType::quadrant)->rect().x(), placed.x() - 0.1, 0.01);
        const QRectF box = find(DrawingObjectType::rect)->rect();
        // The click on the middle comes before the drag, so the rectangle is picked before its
        // corner is pulled.
        QTest::mouseClick(overlay, Qt::LeftButton, {}, at(box.center().x(), box.center().y()));
        // bottom() is y + height, so this is the corner with the largest x and y, and pulling it
        // by 0.05 both ways enlarges both sides. Drawn about 0.18 by 0.25, the rectangle should
        // end near 0.23 by 0.30.
        drag(overlay, at(box.right(), box.bottom()), at(box.right() + 0.05, box.bottom() + 0.05));
        resizedRect = find(DrawingObjectType::rect)->rect();
        EXPECT_NEAR(resizedRect.width(), box.width() + 0.05, 0.01);
        EXPECT_NEAR(resizedRect.height(), box.height() + 0.05, 0.01);
        // The selection is cleared before the window is grabbed below.
        tool->deselectAll();
        overlay->update();

        // The picture is saved just when this environment variable names a folder; no expectation
        // depends on it.
        const QString screenshots = qEnvironmentVariable("QUORLANE_SCREENSHOTS");
        if (!screenshots.isEmpty())
            window.windowController->window()->grab().save(
                QDir(screenshots).filePath(QStringLiteral("drawing-shapes.png")));
        window.closeSaved();
    }
    // Gives events still queued from the closed window time to run before the same package is
    // opened again.
    spinEventLoop(50);

    auto reopened = projecttest::open(package);
    ASSERT_TRUE(reopened.document);
    ASSERT_TRUE(reopened.timelineLoaded);
    auto row = reopened.document->timeline()->storedRows().front();
    auto drawing = row->highlights().front()->animatedDrawingInCurrentAngle();
    ASSERT_TRUE(drawing);
    EXPECT_EQ(storedKinds(*drawing), drawn);
    for (const auto& object : drawing->objects) {
        // The last stored state is read here, whereas storedKinds looks at the first; for the
        // rectangle it must hold the size after the resize.
        const auto& last = object->objects.back();
        if (const auto rect = std::dynamic_pointer_cast<DrawingObjectRect>(last)) {
            // Both numbers describe the same stored size, with no mouse rounding between them, so
            // the tolerance is far tighter than the 0.01 used while drawing.
            EXPECT_NEAR(rect->rect().width(), resizedRect.width(), 1e-6);
            EXPECT_EQ(rect->drawType, DrawingObjectDrawType::crossHatched);
        }
        if (const auto line = std::dynamic_pointer_cast<DrawingObjectFreehand>(last)) {
            // The stroke was fed 12 moves; the lower bound leaves room for fewer points to be
            // kept, but not for a stroke reduced to its ends.
            EXPECT_GE(line->points.size(), 5u);
        }
    }
    reopened.document->close();
    spinEventLoop(50);
}
