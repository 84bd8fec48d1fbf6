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

#include <QImage>
#include <QPixmap>

#include <gtest/gtest.h>

#include <numbers>

TEST(DrawingEnumerations, rawValuesOutsideTheCasesGiveNothing)
{
    EXPECT_EQ(drawingObjectTypeFromRaw(13), DrawingObjectType::quadrant);
    EXPECT_EQ(drawingObjectTypeFromRaw(0), DrawingObjectType::none);
    EXPECT_FALSE(drawingObjectTypeFromRaw(14));
    EXPECT_FALSE(drawingObjectTypeFromRaw(-1));
    EXPECT_FALSE(drawingObjectSortingOrderFromRaw(3));
    EXPECT_EQ(drawingObjectLineTypeFromRaw(2), DrawingObjectLineType::hidden);
    EXPECT_EQ(drawingObjectLineArrowTypeFromRaw(3), DrawingObjectLineArrowType::both);
    EXPECT_FALSE(drawingObjectPointerTypeFromRaw(3));
    EXPECT_EQ(drawingObjectDrawTypeFromRaw(3), DrawingObjectDrawType::crossHatched);
    EXPECT_FALSE(drawingObjectZoomShapeFromRaw(2));
    EXPECT_EQ(drawingObjectTextAlignmentFromRaw(QStringLiteral("center")), DrawingObjectTextAlignment::center);
    EXPECT_FALSE(drawingObjectTextAlignmentFromRaw(QStringLiteral("Center")));
    EXPECT_EQ(rawValue(DrawingObjectTextAlignment::right), QStringLiteral("right"));
    EXPECT_EQ(drawingToolPositionFromRaw(7), DrawingToolPosition::Default);
    EXPECT_EQ(drawingToolPositionFromRaw(2), DrawingToolPosition::Right);
}

TEST(DrawingEnumerations, theHandlesOfDrawingsHaveTheirCursors)
{
    for (const BoundingBoxAnchor anchor : { BoundingBoxAnchor::threeD, BoundingBoxAnchor::movePlayer }) {
        const QCursor cursor = boundingBoxAnchorCursor(anchor);
        EXPECT_EQ(cursor.hotSpot(), QPoint(15, 15));
        EXPECT_EQ(cursor.pixmap().size(), QSize(30, 30));
    }
    for (const BoundingBoxAnchor anchor :
        { BoundingBoxAnchor::startPoint, BoundingBoxAnchor::endPoint, BoundingBoxAnchor::controlPoint })
        EXPECT_EQ(boundingBoxAnchorCursor(anchor).shape(), Qt::CrossCursor);
    EXPECT_FALSE(boundingBoxAnchorCursor(BoundingBoxAnchor::NE).pixmap().isNull());
    // A turned handle's cursor turns with it, whichever turn was asked for before.
    const auto turned = [](double radians) {
        return BoundingBox(BoundingBoxAnchor::E, QPointF(50, 50), radians, QRectF(-3, -3, 6, 6))
            .cursor.pixmap()
            .toImage();
    };
    const QImage quarter = turned(std::numbers::pi / 2);
    EXPECT_NE(turned(0.3), quarter);
    EXPECT_EQ(turned(std::numbers::pi / 2), quarter);
}
