// The item canvas of the designer over a report of a document with its real undo manager: the snapping of moves and
// resizes, the handles, and the mouse's selection, band, move, duplicate and commit rules.
#include "platform/UndoManager.h"
#include "reports/Report.h"
#include "reports/ReportDocument.h"
#include "reports/ReportItemLabel.h"
#include "reports/ReportItemVariableSelector.h"
#include "reports/ui/ReportView.h"
#include "tests/reports/ReportCanvasSupport.h"

#include <QCoreApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QPen>
#include <QPixmap>
#include <QRegion>

#include <gtest/gtest.h>

#include <cmath>

namespace {

using Items = std::vector<std::shared_ptr<ReportItem>>;

std::vector<bool> selection(const Items& items)
{
    std::vector<bool> selected;
    for (const auto& item : items)
        selected.push_back(item->selected());
    return selected;
}

// --- snapping of a move: a target item at (0, 0, 100, 50) and a selected item 100 wide and 20 high
struct MoveCase {
    const char* name;
    double top; // where the moving item's top lands unsnapped
    double expected;
    // The horizontal guides expected after the move, empty where nothing snaps. A guide need not
    // lie on the coordinate the item lands on: in the first case the top lands on 50 and the guide
    // is at 51.
    std::vector<double> guides;
};

TEST(ReportItemCanvas, MoveSnapsEdgesWithinOnePointAndSpacingToTen)
{
    // The target's bottom is at 50, and it attracts the top both to itself and to a gap of 10
    // below it, within one point, limit included. At 59 the gap is 9, so the top lands on 60; at
    // 61 it comes back to 60. At 51.5 and 61.5 the nearest candidate is 1.5 away, so the item
    // stays where the pointer put it.
    const MoveCase cases[] = {
        { "edge at 0.8", 50.8, 50, { 51 } },
        { "edge at 1 point", 51, 50, { 51 } },
        { "nothing at 1.5", 51.5, 51.5, {} },
        { "spacing at 9", 59, 60, { 60 } },
        { "spacing at 10.6", 60.6, 60, { 60 } },
        { "spacing at 11", 61, 60, { 60 } },
        { "nothing at 11.5", 61.5, 61.5, {} },
    };
    for (const MoveCase& c : cases) {
        ReportItemCanvasFixture canvas;
        canvas.add(QRectF(0, 0, 100, 50));
        auto moving = canvas.add(QRectF(200, 300, 100, 20), true);
        const QPointF to = canvas.view->moveSelection(QPointF(0, 0), QPointF(0, c.top - 300));
        // The returned point is the pointer's target before snapping. In the first case it is 50.8
        // - 300 = -249.2, while the item itself travels -250.
        EXPECT_EQ(to, QPointF(0, c.top - 300)) << c.name;
        EXPECT_DOUBLE_EQ(moving->position().y(), c.expected) << c.name;
        EXPECT_DOUBLE_EQ(moving->position().x(), 200) << c.name;
        EXPECT_EQ(canvas.view->snapLinesY(), c.guides) << c.name;
        EXPECT_TRUE(canvas.view->snapLinesX().empty()) << c.name;
    }
}

TEST(ReportItemCanvas, MoveTiesGoToTheLaterCandidateAndEdgesBeatSpacing)
{
    struct Case {
        const char* name;
        std::vector<QRectF> others; // in stacking order
        double top;
        double expected;
    };
    // A top at 51 is one point from both 50 and 52, so only the order decides. A top at 50.5 is
    // half a point from the edge at 50 and from the gap position 41 + 10 = 51; the last case shows
    // that 51 does attract once the edge is absent.
    const Case cases[] = {
        { "tie: the later item", { { 0, 0, 100, 50 }, { 0, 0, 100, 52 } }, 51, 52 },
        { "tie the other way", { { 0, 0, 100, 52 }, { 0, 0, 100, 50 } }, 51, 50 },
        // The spacing below the second target would put the top at 51; the edge of the first wins in both orders.
        { "edge, then spacing refused", { { 0, 0, 100, 50 }, { 400, 0, 50, 41 } }, 50.5, 50 },
        { "spacing, then edge wins", { { 400, 0, 50, 41 }, { 0, 0, 100, 50 } }, 50.5, 50 },
        { "spacing alone", { { 400, 0, 50, 41 } }, 50.5, 51 },
    };
    for (const Case& c : cases) {
        ReportItemCanvasFixture canvas;
        for (const QRectF& frame : c.others)
            canvas.add(frame);
        auto moving = canvas.add(QRectF(150, 300, 100, 20), true);
        canvas.view->moveSelection(QPointF(0, 0), QPointF(0, c.top - 300));
        EXPECT_DOUBLE_EQ(moving->position().y(), c.expected) << c.name;
    }
}

TEST(ReportItemCanvas, TurnedLabelSnapsByItsTurnedBox)
{
    ReportItemCanvasFixture canvas;
    canvas.add(QRectF(0, 0, 100, 159.5));
    // Turned by a quarter, 100 x 20 about (250, 210) covers (240, 160)-(260, 260).
    auto moving = canvas.add(QRectF(200, 200, 100, 20), true);
    moving->setRotation(M_PI / 2);
    // The turned top goes from 160 to 160.3, which is 0.8 from the other's bottom at 159.5, so it
    // snaps there. That is half a point up from the start, and position(), which belongs to the
    // unturned frame, follows from 200 to 199.5.
    canvas.view->moveSelection(QPointF(0, 0), QPointF(0, 0.3));
    EXPECT_NEAR(moving->position().y(), 199.5, 1e-9) << "the turned top meets the other's bottom";
    canvas.view->setSnap(false);
    // This move starts from the snapped 199.5, and without snapping the full 0.3 is added.
    canvas.view->moveSelection(QPointF(0, 0), QPointF(0, 0.3));
    EXPECT_NEAR(moving->position().y(), 199.8, 1e-9);
    EXPECT_TRUE(canvas.view->snapLinesY().empty());
}

TEST(ReportItemCanvas, ResizeSnapsTheDraggedEdgeUnlessShiftOrSnapOff)
{
    struct Case {
        const char* name;
        bool snap;
        bool shift;
        double height;
    };
    const Case cases[] = {
        { "snapped to the other's bottom", true, false, 50 },
        { "shift keeps the ratio, no snap", true, true, 49.3 },
        { "snap off", false, false, 49.3 },
    };
    for (const Case& c : cases) {
        ReportItemCanvasFixture canvas;
        canvas.add(QRectF(0, 0, 100, 150));
        auto moving = canvas.add(QRectF(200, 100, 100, 20), true);
        canvas.view->setSnap(c.snap);
        // The bottom edge starts at 120 and the pointer travels 29.3, so the edge would lie at
        // 149.3 and the height would be 49.3. The other item's bottom at 150 is 0.7 away, so with
        // snapping the height becomes 50.
        canvas.view->resizeSelection(BoundingBoxAnchor::S, c.shift, QPointF(250, 120), QPointF(250, 149.3));
        EXPECT_NEAR(moving->size().height(), c.height, 1e-9) << c.name;
        EXPECT_EQ(canvas.view->snapLinesY().empty(), !c.snap || c.shift) << c.name;
    }
}

TEST(ReportItemCanvas, TurnedLabelResizesInItsOwnAxesOnlyWhileSnapping)
{
    for (const bool snap : { true, false }) {
        ReportItemCanvasFixture canvas;
        auto moving = canvas.add(QRectF(200, 200, 100, 20), true);
        moving->setRotation(M_PI / 2);
        canvas.view->setSnap(snap);
        // Down the screen is along the label's own width.
        canvas.view->resizeSelection(BoundingBoxAnchor::E, false, QPointF(250, 260), QPointF(250, 270));
        // The pointer goes 10 down and not sideways. With snapping on, that travel is turned into
        // the label's axes and widens it from 100 to 110; with snapping off, the width stays 100.
        EXPECT_NEAR(moving->size().width(), snap ? 110 : 100, 1e-9) << snap;
    }
}

// --- the mouse
TEST(ReportItemCanvas, ClicksSettleTheSelectionAtRelease)
{
    struct Case {
        const char* name;
        std::vector<bool> before;
        QPointF at;
        Qt::KeyboardModifiers modifiers;
        bool doubleClick;
        // A plain press on an item that is already selected changes nothing yet, because it may be
        // the start of a drag of the whole selection. A press on an unselected item, on empty
        // space, or with ctrl or shift on an item takes effect at once.
        std::vector<bool> afterPress;
        // Without a drag, the release settles what the press left open: a click on the only
        // selected item deselects it, and a click on one of several leaves that one alone
        // selected.
        std::vector<bool> afterRelease;
    };
    // Items at x = 0, 200 and 400, each 100 x 50.
    const Case cases[] = {
        { "plain click on the only selected", { true, false, false }, { 50, 25 }, {}, false, { true, false, false },
            { false, false, false } },
        { "plain click on one of several", { true, true, false }, { 50, 25 }, {}, false, { true, true, false },
            { true, false, false } },
        { "ctrl-click on one of several", { true, true, false }, { 50, 25 }, Qt::ControlModifier, false,
            { false, true, false }, { false, true, false } },
        { "shift-click adds", { true, false, false }, { 250, 25 }, Qt::ShiftModifier, false, { true, true, false },
            { true, true, false } },
        { "plain click on another", { true, false, false }, { 250, 25 }, {}, false, { false, true, false },
            { false, true, false } },
        { "empty space deselects at once", { true, true, false }, { 50, 300 }, {}, false, { false, false, false },
            { false, false, false } },
        { "ctrl on empty space keeps", { true, true, false }, { 50, 300 }, Qt::ControlModifier, false,
            { true, true, false }, { true, true, false } },
        { "double click on the only selected", { false, false, false }, { 50, 25 }, {}, true, { true, false, false },
            { true, false, false } },
    };
    for (const Case& c : cases) {
        ReportItemCanvasFixture canvas;
        Items items;
        for (int index = 0; index < 3; ++index)
            items.push_back(canvas.add(QRectF(200 * index, 0, 100, 50), c.before[index]));
        if (c.doubleClick) {
            // The first click selects it, the second (the double click) must not deselect it at its release.
            canvas.click(c.at);
            canvas.view->grab();
            canvas.send(QEvent::MouseButtonDblClick, c.at, Qt::LeftButton);
            EXPECT_EQ(selection(items), c.afterPress) << c.name;
            canvas.release(c.at);
        } else {
            canvas.press(c.at, c.modifiers);
            EXPECT_EQ(selection(items), c.afterPress) << c.name;
            canvas.release(c.at, c.modifiers);
        }
        EXPECT_EQ(selection(items), c.afterRelease) << c.name;
        EXPECT_FALSE(canvas.undo().canUndo()) << c.name << ": selecting is no edit";
    }
}

TEST(ReportItemCanvas, BandSelectsWhatItTouchesInEitherDirection)
{
    for (const bool backwards : { false, true }) {
        ReportItemCanvasFixture canvas;
        auto a = canvas.add(QRectF(0, 0, 100, 50));
        // Turned by a quarter its box reaches down to y = 120 although its frame ends at 70.
        auto turned = canvas.add(QRectF(200, 50, 100, 20));
        // The turn is about the centre (250, 60), so the box covers (240, 10)-(260, 110). The band
        // spans y 100 to 150 and meets only that lower end; the frame's own rows, 50 to 70, lie
        // outside it.
        turned->setRotation(M_PI / 2);
        // Starts selected and lies outside the band, so it also shows that a plain band replaces
        // the old selection instead of adding to it.
        auto far = canvas.add(QRectF(600, 400, 50, 50), true);
        const QPointF start = backwards ? QPointF(400, 150) : QPointF(150, 100);
        const QPointF end = backwards ? QPointF(150, 100) : QPointF(400, 150);
        canvas.press(start);
        canvas.drag(end);
        canvas.release(end);
        EXPECT_EQ(selection({ a, turned, far }), (std::vector<bool> { false, true, false })) << backwards;
    }
}

TEST(ReportItemCanvas, MoveOfTwoUndoesInOneStepAndGrowsTheCanvas)
{
    ReportItemCanvasFixture canvas;
    auto a = canvas.add(QRectF(0, 0, 100, 50), true);
    auto b = canvas.add(QRectF(300, 300, 100, 50), true);
    canvas.press(QPointF(50, 25));
    canvas.drag(QPointF(60, 45));
    // Positions follow the whole travel since the press: 500 - 50 = 450 across and 45 - 25 = 20
    // down, whatever the steps between.
    canvas.drag(QPointF(500, 45));
    canvas.release(QPointF(500, 45));
    EXPECT_EQ(selection({ a, b }), (std::vector<bool> { true, true })) << "a drag never deselects";
    EXPECT_EQ(a->position(), QPointF(450, 20));
    EXPECT_EQ(b->position(), QPointF(750, 320));
    EXPECT_EQ(canvas.view->width(), 855) << "grown to the right-most edge + 5";
    EXPECT_TRUE(canvas.view->snapLinesX().empty() && canvas.view->snapLinesY().empty());
    EXPECT_EQ(canvas.undo().undoActionName().toStdString(), "change rect");
    ASSERT_TRUE(canvas.undo().undo());
    EXPECT_EQ(a->position(), QPointF(0, 0));
    EXPECT_EQ(b->position(), QPointF(300, 300));
    // Two drag steps and a release leave a single action, and nothing from setting up the items
    // lies below it.
    EXPECT_FALSE(canvas.undo().canUndo());
}

TEST(ReportItemCanvas, AltDragDuplicatesOncePerPress)
{
    ReportItemCanvasFixture canvas;
    auto source = canvas.add(QRectF(0, 0, 100, 50), true);
    canvas.press(QPointF(50, 25), Qt::AltModifier);
    canvas.drag(QPointF(60, 25), Qt::AltModifier);
    canvas.drag(QPointF(70, 25), Qt::AltModifier);
    canvas.drag(QPointF(250, 25), Qt::AltModifier);
    canvas.release(QPointF(250, 25), Qt::AltModifier);
    // A copy of the list, taken before the undos, so the duplicate can still be examined after the
    // report has dropped it.
    const auto items = canvas.report().reportItems();
    ASSERT_EQ(items.size(), 2u);
    const auto& copy = items.back();
    EXPECT_EQ(source->position(), QPointF(0, 0));
    EXPECT_FALSE(source->selected());
    EXPECT_TRUE(copy->selected());
    // Only the third drag moves the copy: the second recorded x 70, and 250 - 70 = 180.
    EXPECT_EQ(copy->position(), QPointF(180, 0)) << "the first drag copies, the second only records the pointer";
    // The move, then the copy.
    ASSERT_TRUE(canvas.undo().undo());
    EXPECT_EQ(copy->position(), QPointF(0, 0));
    EXPECT_EQ(canvas.undo().undoActionName().toStdString(), "copy item");
    ASSERT_TRUE(canvas.undo().undo());
    EXPECT_EQ(canvas.report().reportItems(), Items { source });
}

TEST(ReportItemCanvas, ACopyMadeMidDragSnapsToTheItemItLeavesBehind)
{
    ReportItemCanvasFixture canvas;
    auto source = canvas.add(QRectF(0, 0, 100, 50), true);
    canvas.add(QRectF(0, 300, 100, 50));
    canvas.press(QPointF(50, 25));
    canvas.drag(QPointF(250, 25));
    ASSERT_EQ(source->position(), QPointF(200, 0));
    // Alt now: the copy takes the selection and the source stays where it is, a new item to snap to.
    canvas.drag(QPointF(250.5, 25), Qt::AltModifier);
    canvas.drag(QPointF(250.5, 25), Qt::AltModifier);
    // The previous drag recorded 250.5, so this one moves the copy by 0.3 to about 200.3, within a
    // point of the source's left edge at 200. Had the items to snap to been fixed at the press,
    // the source, selected at that time, would not be among them.
    canvas.drag(QPointF(250.8, 25), Qt::AltModifier);
    const auto items = canvas.report().reportItems();
    ASSERT_EQ(items.size(), 3u);
    const auto& copy = items.back();
    EXPECT_TRUE(copy->selected());
    EXPECT_FALSE(source->selected());
    EXPECT_EQ(copy->position(), QPointF(200, 0)) << "snapped back onto the source's edges";
    EXPECT_FALSE(canvas.view->snapLinesX().empty());
    canvas.release(QPointF(250.8, 25), Qt::AltModifier);
}

// A drag step repaints its area part by part: each part must show what a paint of the whole canvas shows there,
// the guides and the frames that cross it included, and the handles are kept once.
TEST(ReportItemCanvas, ADragStepPaintedInPartsMatchesTheWholeCanvas)
{
    ReportItemCanvasFixture canvas;
    canvas.add(QRectF(0, 0, 100, 50));
    canvas.add(QRectF(200, 100, 100, 20), true);
    canvas.add(QRectF(400, 220, 80, 30), true);
    canvas.host.show();
    canvas.press(QPointF(250, 110));
    // The first selected item goes from 200 to 200 + 50.3 - 250 = 0.3 and snaps to 0. It is as
    // wide as the unselected item, so left side, centre and right side line up together and give
    // guides at 0, 50 and 100.
    canvas.drag(QPointF(50.3, 110));
    ASSERT_EQ(canvas.view->snapLinesX(), (std::vector<double> { 0, 50, 100 }));

    const QImage whole = canvas.view->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const auto handles = canvas.view->boundingBoxes().size();
    // Eight for each of the two selected items. The count is compared again after each partial
    // render, since a paint that goes through its parts one by one could otherwise add the handles
    // once per part.
    ASSERT_EQ(handles, 16u);
    // A step's own area, with the three guides come and one gone across the selection: the rows over the
    // selection whole, the guides' stripes beside them.
    const QRect selection = canvas.view->selectionArea().toAlignedRect();
    const QRegion step
        = canvas.view->changedArea(canvas.view->selectionArea(), {}, { 150 }).intersected(canvas.view->rect());
    QRect rows;
    for (const QRect& part : step) {
        if (part.intersects(selection))
            rows |= part;
    }
    // The parts that meet the selection must fill their common bounding rectangle without a gap.
    EXPECT_TRUE(QRegion(rows).subtracted(step).isEmpty());
    ASSERT_GT(step.rectCount(), 4);
    // Then scattered parts: a band across the moved items and the guides, a stripe down one guide and one across
    // an item's frame edge.
    const QRegion scattered
        = QRegion(0, 95, 800, 30) + QRegion(45, 0, 11, 600) + QRegion(190, 215, 300, 9) + QRegion(395, 0, 4, 300);
    ASSERT_GT(scattered.rectCount(), 4);
    for (const QRegion& parts : { step, scattered }) {
        QImage inParts(whole.size(), QImage::Format_RGB32);
        // A pixel the partial paint misses stays magenta and so counts as different.
        inParts.fill(Qt::magenta);
        // render() places the top left of the region's bounds at the given offset. The scattered
        // parts begin at x 0 with the first band and at y 0 with the stripes, so the pixels keep
        // their canvas coordinates and can be compared one to one.
        canvas.view->render(&inParts, QPoint(), parts);
        EXPECT_EQ(canvas.view->boundingBoxes().size(), handles);
        int differing = 0;
        for (const QRect& part : parts) {
            for (int y = part.top(); y <= part.bottom(); ++y) {
                for (int x = part.left(); x <= part.right(); ++x)
                    differing += whole.pixel(x, y) != inParts.pixel(x, y);
            }
        }
        EXPECT_EQ(differing, 0) << parts.rectCount();
    }
    canvas.release(QPointF(50.3, 110));
}

// The guides look as lines of the guide colour across the whole canvas, dashed 1 on, 1 off from phase 1.
TEST(ReportItemCanvas, GuidesAreDashedLinesAcrossTheCanvas)
{
    for (const bool across : { false, true }) {
        ReportItemCanvasFixture canvas;
        canvas.add(QRectF(0, 0, 100, 50));
        canvas.add(QRectF(300, 300, 100, 50), true);
        // The pointer then travels 250.3 left or up. Upwards, the top comes to 49.7, 0.3 from the
        // first item's bottom at 50; leftwards, the centre comes to 99.7, 0.3 from its right side
        // at 100.
        canvas.press(QPointF(350, 325));
        // Left or up to within 0.3 of the first item's edges.
        canvas.drag(across ? QPointF(350, 74.7) : QPointF(99.7, 325));
        const auto lines = across ? canvas.view->snapLinesY() : canvas.view->snapLinesX();
        // Without a guide the loops below would compare nothing and the test would pass on an
        // empty result.
        ASSERT_FALSE(lines.empty()) << across;
        const QImage drawn = canvas.view->grab().toImage().convertToFormat(QImage::Format_RGB32);
        QImage expected(drawn.size(), QImage::Format_RGB32);
        expected.fill(canvas.view->palette().color(QPalette::Base));
        QPainter painter(&expected);
        QPen pen(canvas.view->palette().color(QPalette::Highlight).lighter(130), 1);
        pen.setCosmetic(true);
        pen.setDashPattern({ 1, 1 });
        // Starting one unit into a pattern of one on and one off makes each line begin with a gap.
        pen.setDashOffset(1);
        painter.setPen(pen);
        for (const double at : lines)
            painter.drawLine(across ? QLineF(0, at, drawn.width(), at) : QLineF(at, 0, at, drawn.height()));
        painter.end();
        // Compared along each guide's stripe where no item or frame lies.
        int differing = 0;
        for (const double at : lines) {
            // The moved item still ends at x 400 or y 350, so the stripes start past it at 420 or
            // 370. Three pixels across also catch a guide drawn one pixel off or too thick.
            const QRect stripe = across ? QRect(420, int(at) - 1, drawn.width() - 420, 3)
                                        : QRect(int(at) - 1, 370, 3, drawn.height() - 370);
            for (int y = stripe.top(); y <= stripe.bottom(); ++y) {
                for (int x = stripe.left(); x <= stripe.right(); ++x)
                    differing += drawn.pixel(x, y) != expected.pixel(x, y);
            }
        }
        EXPECT_EQ(differing, 0) << across;
        canvas.release(across ? QPointF(350, 74.7) : QPointF(99.7, 325));
    }
}

TEST(ReportItemCanvas, HandlesFollowWhatTheItemOffersAndResize)
{
    ReportItemCanvasFixture canvas;
    auto selector = ReportItemVariableSelector::create();
    selector->setPosition(QPointF(100, 100));
    selector->setSize(QSizeF(200, 30));
    canvas.report().appendItem(selector);
    selector->setSelected(true);
    canvas.view->grab();
    std::vector<BoundingBoxAnchor> anchors;
    for (const BoundingBox& box : canvas.view->boundingBoxes())
        anchors.push_back(box.anchor);
    EXPECT_EQ(anchors, (std::vector<BoundingBoxAnchor> { BoundingBoxAnchor::E, BoundingBoxAnchor::W }));

    // Its E handle at (300, 115) widens it; one undo step brings it back.
    canvas.press(QPointF(300, 115));
    canvas.drag(QPointF(340, 115));
    canvas.release(QPointF(340, 115));
    EXPECT_EQ(selector->frame(), QRectF(100, 100, 240, 30));
    // The release after a handle drag must not be taken for a plain click, which would deselect
    // the only selected item.
    EXPECT_TRUE(selector->selected());
    ASSERT_TRUE(canvas.undo().undo());
    EXPECT_EQ(selector->frame(), QRectF(100, 100, 200, 30));
}

} // namespace
