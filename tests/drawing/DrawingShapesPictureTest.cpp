/*
 * Puts single shapes on a 960 by 540 canvas, renders them and judges the result by the alpha of
 * the pixels. A Scene owns the root layer and the tool whose layer hangs in it; a test adds a
 * shape, renders at a chosen media time and then measures the extent, the stripes or the number of
 * painted pixels.
 */
#include "drawing/DrawingObjectOval.h"
#include "drawing/DrawingObjectRect.h"
#include "drawing/DrawingTool.h"
#include "platform/Layer.h"
#include "platform/LayerRenderer.h"
#include "platform/MediaClock.h"
#include "tests/common/DrawingTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr int canvasWidth = 960;
constexpr int canvasHeight = 540;

struct Scene {
    std::shared_ptr<Layer> root = Layer::make();
    std::shared_ptr<DrawingTool> tool = DrawingTool::make();

    Scene()
    {
        root->setFrame(QRectF(0, 0, canvasWidth, canvasHeight));
        root->setBounds(QRectF(0, 0, canvasWidth, canvasHeight));
        tool->setVideoRect(QRectF(0, 0, canvasWidth, canvasHeight));
        root->addSublayer(tool->layer());
    }

    // The box is in canvas units here, not in fractions of the canvas as in the stored forms.
    // Colour, draw type and line width are all set before updateLayers runs, so the layers are
    // brought up to date with the final values.
    template <class Kind>
    std::shared_ptr<Kind> add(const QRectF& box, DrawingObjectDrawType drawType, bool threeD = false)
    {
        auto shape = Kind::make();
        shape->setDrawingTool(tool);
        shape->setRectBounds(box);
        shape->color = QColor(255, 128, 0);
        shape->alpha = 1;
        shape->drawType = drawType;
        shape->threeD = threeD;
        shape->setLineWidthFraction(0.004);
        shape->finishInitialization();
        showOnTool(*tool, shape);
        shape->updateLayers(false);
        return shape;
    }

    QImage render(double time) const
    {
        return LayerRenderer::renderImage(*root, QSize(canvasWidth, canvasHeight), time);
    }
};

bool isPainted(const QImage& picture, int x, int y, int threshold = 128)
{
    return qAlpha(picture.pixel(x, y)) > threshold;
}

// The painted rows and columns of the picture: its extent, y down.
QRect paintedExtent(const QImage& picture)
{
    // A default QRect is null, and uniting it with another gives the other, so the first painted
    // pixel starts the extent. A blank picture leaves it null, with a width of 0.
    QRect extent;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            if (isPainted(picture, x, y))
                extent = extent.united(QRect(x, y, 1, 1));
        }
    }
    return extent;
}

int paintedPixels(const QImage& picture)
{
    int count = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x)
            count += isPainted(picture, x, y) ? 1 : 0;
    }
    return count;
}

} // namespace

TEST(DrawingShapesPicture, anOvalLaidOnTheGroundIsFlattenedByTheCosineOfItsTilt)
{
    Scene scene;
    const auto ring = scene.add<DrawingObjectOval>(QRectF(380, 170, 200, 200), DrawingObjectDrawType::filled, true);
    const QRect extent = paintedExtent(scene.render(currentMediaTime() + 1));
    EXPECT_NEAR(extent.width(), 200, 3);
    EXPECT_NEAR(extent.height(), 200 * std::cos(ring->threeDPerspective()), 3);
    // About the box's centre.
    EXPECT_NEAR(extent.center().y(), canvasHeight - 270, 2);
}

TEST(DrawingShapesPicture, aCrossHatchedRectangleHasStripes)
{
    Scene scene;
    scene.add<DrawingObjectRect>(QRectF(280, 170, 400, 200), DrawingObjectDrawType::crossHatched);
    const QImage picture = scene.render(currentMediaTime() + 1);
    // Across the middle, inside the outline: the faint stripes and the clear ground by turns.
    const int row = canvasHeight - 270;
    const auto striped = [&](int x) { return isPainted(picture, x, row, 40); };
    int changes = 0;
    // The scan starts 20 units inside the left edge at 280, and its last x + 1 is 660, 20 short of
    // the right edge at 680, so the outline adds no changes.
    for (int x = 300; x < 660; ++x)
        changes += striped(x) != striped(x + 1) ? 1 : 0;
    EXPECT_GE(changes, 20);
    // Nothing outside the rectangle.
    EXPECT_FALSE(isPainted(picture, 270, row, 0));
    EXPECT_FALSE(isPainted(picture, 690, row, 0));
}

TEST(DrawingShapesPicture, anEntryAnimationIsHalfDrawnAtHalfItsTime)
{
    Scene scene;
    const auto frame = scene.add<DrawingObjectRect>(QRectF(280, 170, 400, 200), DrawingObjectDrawType::stroke);
    // Counted before the animation is added, so this is the whole outline. The assertion that
    // follows keeps a blank picture out of the division at the end.
    const int full = paintedPixels(scene.render(currentMediaTime()));
    ASSERT_GT(full, 1000);
    const double begin = currentMediaTime();
    frame->addInAnimation(false);
    const int half = paintedPixels(scene.render(begin + frame->inAnimationTime() / 2));
    EXPECT_NEAR(static_cast<double>(half) / full, 0.5, 0.1);
}
