/*
 * Pins down how stored raw values become drawing enumerations and which mouse cursor a box handle
 * shows. The conversions are tried at and just past the ends of their ranges. The cursor tests
 * start from the plain lookup by anchor, then build BoundingBox objects and compare their cursors
 * with the shared ones from ResizeCursors, both upright and turned.
 */
#include "drawing/BoundingBox.h"
#include "drawing/BoundingBoxAnchor.h"
#include "drawing/DrawingObjectDrawType.h"
#include "drawing/DrawingObjectLineArrowType.h"
#include "drawing/DrawingObjectLineType.h"
#include "drawing/DrawingObjectPointerType.h"
#include "drawing/DrawingObjectSortingOrder.h"
#include "drawing/DrawingObjectTextAlignment.h"
#include "drawing/DrawingObjectType.h"
#include "drawing/DrawingObjectZoomShape.h"
#include "drawing/DrawingToolPosition.h"
#include "services/ResizeCursors.h"

#include <QImage>
#include <QPixmap>

#include <gtest/gtest.h>

#include <numbers>

TEST(DrawingEnumerations, rawValuesOutsideTheCasesGiveNothing)
{
    EXPECT_EQ(drawingObjectTypeFromRaw(13), DrawingObjectType::quadrant);
    EXPECT_EQ(drawingObjectTypeFromRaw(0), DrawingObjectType::none);
    // 13 is the highest type accepted, so 14 and -1 on either side of the range give an empty
    // result.
    EXPECT_FALSE(drawingObjectTypeFromRaw(14));
    EXPECT_FALSE(drawingObjectTypeFromRaw(-1));
    EXPECT_FALSE(drawingObjectSortingOrderFromRaw(3));
    EXPECT_EQ(drawingObjectLineTypeFromRaw(2), DrawingObjectLineType::hidden);
    EXPECT_EQ(drawingObjectLineArrowTypeFromRaw(3), DrawingObjectLineArrowType::both);
    EXPECT_FALSE(drawingObjectPointerTypeFromRaw(3));
    EXPECT_EQ(drawingObjectDrawTypeFromRaw(3), DrawingObjectDrawType::crossHatched);
    EXPECT_FALSE(drawingObjectZoomShapeFromRaw(2));
    EXPECT_EQ(drawingObjectTextAlignmentFromRaw(QStringLiteral("center")), DrawingObjectTextAlignment::center);
    // Text alignments are stored as words, and the match is case-sensitive.
    EXPECT_FALSE(drawingObjectTextAlignmentFromRaw(QStringLiteral("Center")));
    EXPECT_EQ(rawValue(DrawingObjectTextAlignment::right), QStringLiteral("right"));
    // Unlike the conversions above, an unknown position falls back to Default instead of giving
    // nothing.
    EXPECT_EQ(drawingToolPositionFromRaw(7), DrawingToolPosition::Default);
    EXPECT_EQ(drawingToolPositionFromRaw(2), DrawingToolPosition::Right);
}

TEST(DrawingEnumerations, theHandlesOfDrawingsHaveTheirCursors)
{
    for (const BoundingBoxAnchor anchor : { BoundingBoxAnchor::threeD, BoundingBoxAnchor::movePlayer }) {
        const QCursor cursor = boundingBoxAnchorCursor(anchor);
        // The hot spot is the middle of the 30 × 30 picture, so the click lands at its centre.
        EXPECT_EQ(cursor.hotSpot(), QPoint(15, 15));
        EXPECT_EQ(cursor.pixmap().size(), QSize(30, 30));
    }
    for (const BoundingBoxAnchor anchor :
        { BoundingBoxAnchor::startPoint, BoundingBoxAnchor::endPoint, BoundingBoxAnchor::controlPoint })
        EXPECT_EQ(boundingBoxAnchorCursor(anchor).shape(), Qt::CrossCursor);
}

TEST(DrawingEnumerations, theEightBoxHandlesTakeTheApplicationsResizeCursorsTheNearestWhenTurned)
{
    // Compares pixels and hot spot, so two cursors built separately from the same picture count as
    // equal.
    const auto same = [](const QCursor& shown, const QCursor& expected) {
        return shown.pixmap().toImage() == expected.pixmap().toImage() && shown.hotSpot() == expected.hotSpot();
    };
    constexpr double eighth = std::numbers::pi / 4;
    struct Case {
        BoundingBoxAnchor anchor;
        double rotation;
        const QCursor& expected;
    };
    // Rotations are in radians, and a positive one runs E, SE, S, SW and on round. 0.3 is about
    // 0.38 of an eighth and rounds to no step, while 0.6 rounds to one. Whole turns drop out: NE
    // plus nine steps is one step past NE, and SW minus eleven is three steps back, both E.
    const Case cases[] = {
        { BoundingBoxAnchor::E, 0, ResizeCursors::resizeEast() },
        { BoundingBoxAnchor::W, 0, ResizeCursors::resizeWest() },
        { BoundingBoxAnchor::N, 0, ResizeCursors::resizeNorth() },
        { BoundingBoxAnchor::S, 0, ResizeCursors::resizeSouth() },
        { BoundingBoxAnchor::NE, 0, ResizeCursors::resizeNorthEast() },
        { BoundingBoxAnchor::NW, 0, ResizeCursors::resizeNorthWest() },
        { BoundingBoxAnchor::SE, 0, ResizeCursors::resizeSouthEast() },
        { BoundingBoxAnchor::SW, 0, ResizeCursors::resizeSouthWest() },
        // Turned, the nearest of the eight: a little stays, past half an eighth takes the next, either way round.
        { BoundingBoxAnchor::E, 0.3, ResizeCursors::resizeEast() },
        { BoundingBoxAnchor::E, 0.6 * eighth, ResizeCursors::resizeSouthEast() },
        { BoundingBoxAnchor::E, 2 * eighth, ResizeCursors::resizeSouth() },
        { BoundingBoxAnchor::N, -eighth, ResizeCursors::resizeNorthWest() },
        { BoundingBoxAnchor::NE, 9 * eighth, ResizeCursors::resizeEast() },
        { BoundingBoxAnchor::SW, -11 * eighth, ResizeCursors::resizeEast() },
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(same(BoundingBox(c.anchor, QPointF(50, 50), c.rotation, QRectF(-3, -3, 6, 6)).cursor, c.expected))
            << int(c.anchor) << " turned " << c.rotation;
        // This constructor is not given c.rotation, so it can match the expected cursor just in
        // the unturned rows.
        if (c.rotation == 0) {
            EXPECT_TRUE(same(BoundingBox(QRectF(0, 0, 6, 6), c.anchor, 0).cursor, c.expected)) << int(c.anchor);
        }
    }
    // A handle that does not resize has no direction to turn, so the lookup gives nothing; its
    // cursor comes from boundingBoxAnchorCursor.
    EXPECT_FALSE(boundingBoxResizeCursor(BoundingBoxAnchor::threeD, 0));
}
