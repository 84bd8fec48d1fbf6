/*
 * Checks how a button's rectangle answers to moves, rotation and handle drags. A drag reaches
 * resize as a handle number, a flag for keeping proportions, and the points where it starts and
 * ends. Handles 0 to 3 drag one side and 4 to 7 a corner, while 8 and 9 drag none.
 */
#include "scheme/HighlightButton.h"

#include "scheme/Highlightscheme.h"

#include <QTransform>

#include <gtest/gtest.h>

#include <numbers>

namespace {

// The button's rectangle is stored unrotated; this finds where one of its points appears after
// turning about the centre. QTransform applies the last call first: centre to origin, turn, then
// back.
QPointF onCanvas(const HighlightButton& button, const QPointF& point)
{
    const QPointF center = button.rect().center();
    QTransform transform;
    transform.translate(center.x(), center.y());
    transform.rotateRadians(button.rotation());
    transform.translate(-center.x(), -center.y());
    return transform.map(point);
}

void expectNear(const QPointF& actual, const QPointF& expected)
{
    EXPECT_NEAR(actual.x(), expected.x(), 1e-9);
    EXPECT_NEAR(actual.y(), expected.y(), 1e-9);
}

TEST(ButtonGeometry, CoordinatesNeverGoBelowZero)
{
    HighlightButton button;
    button.setPosition(QPointF(-5, 20));
    EXPECT_EQ(button.position(), QPointF(0, 20));
    button.setRect(QRectF(-1, -1, 10, 10));
    EXPECT_EQ(button.position(), QPointF(0, 0));
    // Only the origin is clamped: the rectangle is shifted, not cropped to 9 by 9.
    EXPECT_EQ(button.size(), QSizeF(10, 10));
}

TEST(ButtonGeometry, DrawingRectangleIsCachedPerRotation)
{
    HighlightButton button;
    button.setPosition(QPointF(10, 10));
    EXPECT_EQ(button.rectWithInset(), QRectF(0, 0, 170, 45));

    button.setRotation(std::numbers::pi / 2);
    const QRectF turned = button.rectWithInset();
    // 150 by 25 about (85, 22.5) turned upright: 25 by 150, then 10 points on every side.
    EXPECT_NEAR(turned.left(), 85 - 12.5 - 10, 1e-9);
    EXPECT_NEAR(turned.top(), 22.5 - 75 - 10, 1e-9);
    EXPECT_NEAR(turned.width(), 45, 1e-9);
    EXPECT_NEAR(turned.height(), 170, 1e-9);

    button.setRotation(0);
    EXPECT_EQ(button.rectWithInset(), QRectF(0, 0, 170, 45));
    // A move has to reach the cached rectangle too, although the rotation stays the same.
    button.setPosition(QPointF(20, 10));
    EXPECT_EQ(button.rectWithInset(), QRectF(10, 0, 170, 45));
}

TEST(ButtonGeometry, HandlesMoveTheDraggedSideOnly)
{
    struct Case {
        int handle;
        bool keepAspect;
        QPointF to; // dragged from (200, 200)
        QRectF expected; // from (100, 100, 100, 50)
    };
    // With proportions kept, the other side follows at 2 to 1: 30 more in width gives 130 by 65,
    // 20 more in height 140 by 70. The corner drag by (20, 10) already has that ratio, so its two
    // cases agree.
    const Case cases[] = {
        { 2, false, { 230, 200 }, { 100, 100, 130, 50 } },
        { 2, true, { 230, 200 }, { 100, 100, 130, 65 } },
        { 3, false, { 170, 200 }, { 70, 100, 130, 50 } },
        { 3, false, { 0, 200 }, { 0, 100, 300, 50 } }, // origin stops at the edge, width grows fully
        { 0, false, { 200, 180 }, { 100, 80, 100, 70 } },
        { 1, true, { 200, 220 }, { 100, 100, 140, 70 } },
        { 7, false, { 220, 210 }, { 100, 100, 120, 60 } },
        { 7, true, { 220, 210 }, { 100, 100, 120, 60 } },
        { 5, false, { 190, 190 }, { 90, 90, 110, 60 } },
        { 1, false, { 200, 154 }, { 100, 100, 100, 20 } }, // 4 points high becomes 20
        { 8, false, { 0, 0 }, { 100, 100, 100, 50 } },
    };
    for (const Case& item : cases) {
        auto scheme = Highlightscheme::create();
        auto button = std::make_shared<HighlightButton>();
        scheme->appendButton(button);
        button->setRect(QRectF(100, 100, 100, 50));
        // Read after appendButton and setRect so that only the resize is counted: one change per
        // call, even for handle 8, which leaves the rectangle as it was.
        const std::int64_t before = scheme->changeCounter();
        button->resize(item.handle, item.keepAspect, QPointF(200, 200), item.to);
        EXPECT_EQ(button->rect(), item.expected) << "handle " << item.handle << " keep " << item.keepAspect;
        EXPECT_EQ(scheme->changeCounter(), before + 1);
    }
}

TEST(ButtonGeometry, OtherHandlesOnlyMendTinySides)
{
    HighlightButton button;
    button.setSize(QSizeF(3, 40));
    button.resize(9, false, QPointF(0, 0), QPointF(50, 50));
    // The width of 3 is raised to the minimum of 20; the drag by (50, 50) adds nothing.
    EXPECT_EQ(button.size(), QSizeF(20, 40));
}

TEST(ButtonGeometry, RotatedCornerResizeKeepsTheOppositeCornerInPlace)
{
    for (int handle : { 4, 5, 6, 7 }) {
        HighlightButton button;
        button.setRect(QRectF(300, 300, 120, 40));
        button.setRotation(0.7);
        const QRectF before = button.rect();
        // Indexed by handle - 4: handle 4 drags the top right corner, so the bottom left one must
        // stay.
        const QPointF opposite[] = { before.bottomLeft(), before.bottomRight(), before.topRight(), before.topLeft() };
        const QPointF fixedBefore = onCanvas(button, opposite[handle - 4]);

        // Resizing shifts the centre the button turns about, so holding the corner of the
        // unrotated rectangle would not keep it in place on the canvas.
        button.resize(handle, false, QPointF(500, 500), QPointF(520, 490));
        const QRectF after = button.rect();
        const QPointF oppositeAfter[] = { after.bottomLeft(), after.bottomRight(), after.topRight(), after.topLeft() };
        expectNear(onCanvas(button, oppositeAfter[handle - 4]), fixedBefore);
    }
}

TEST(ButtonGeometry, KeepingProportionsOfAFlatButtonDoesNotBreakIt)
{
    HighlightButton button;
    button.setSize(QSizeF(100, 0));
    button.resize(2, true, QPointF(10, 10), QPointF(30, 10));
    // A height of 0 gives no usable ratio: the width still grows by 20 to 120, and the height
    // rises to the minimum of 20.
    EXPECT_EQ(button.size(), QSizeF(120, 20));
}

} // namespace
