#include "drawing/AnimatedDrawing.h"
#include "drawing/AnimatedDrawingObject.h"
#include "drawing/DrawingObject.h"
#include "drawing/DrawingObjectType.h"
#include "tests/app/DrawingWindowSupport.h"

#include <QInputDialog>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

// In a sub-video window: a rectangle drawn 1 s in lasts to the end of the highlight; played again, a still frame of
// 2 s added with the toolbar's button at 3 s holds it, so that it lasts 2 s longer and is still there when the
// picture moves again.
TEST(DrawingStillFrameEndToEnd, ADrawingShownAtTheHoldLastsThroughIt)
{
    SKIP_WITHOUT_FFMPEG();
    QTemporaryDir folder;
    DrawingWindow window;
    window.open(folder, folder.filePath(QStringLiteral("Still.Qorlproject")));
    if (::testing::Test::HasFatalFailure())
        return;
    DrawingView* overlay = window.overlay;

    window.useTool(DrawingObjectType::rect);
    window.drag(window.at(0.2, 0.2), window.at(0.4, 0.5));
    window.useTool(DrawingObjectType::none);
    const auto drawing = window.tagged->animatedDrawingInCurrentAngle();
    ASSERT_TRUE(drawing);
    ASSERT_EQ(drawing->objects.size(), 1u);
    const auto animated = drawing->objects.front();
    ASSERT_EQ(animated->objects.size(), 1u);
    const double drawnEnd = animated->objects.front()->end;
    EXPECT_NEAR(animated->objects.front()->start, 1, 0.05);
    EXPECT_GT(drawnEnd, 3.5);

    // Played again, the window shows the stored drawing through copies of its own.
    window.windowController->close();
    ASSERT_TRUE(waitUntil([&] { return window.document->subVideos().empty(); }, 20000));
    window.play();
    if (::testing::Test::HasFatalFailure())
        return;
    overlay = window.overlay;
    const auto replayed = overlay->drawingTool();
    window.view->setPosition(window.view->currentHighlight()->start() + 3);
    ASSERT_TRUE(waitUntil([&] { return std::abs(replayed->currentTime - 3) < 0.05; }, 10000));
    ASSERT_FALSE(replayed->objects().empty()) << "the rectangle is shown at 3 s";
    QTest::mouseClick(window.toolbar->stillFrameButton(), Qt::LeftButton);
    QInputDialog* question = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        question = window.windowController->window()->findChild<QInputDialog*>(QStringLiteral("stillFrameDuration"));
        return question && question->isVisible();
    }));
    question->setDoubleValue(2);
    question->accept();
    ASSERT_TRUE(waitUntil([&] { return window.view->currentHighlight()->stillFrames().size() == 1; }));

    // The stored drawing, which the export and the next opening read, not only the copy the tool shows.
    const auto held = window.tagged->animatedDrawingInCurrentAngle();
    ASSERT_TRUE(held);
    ASSERT_EQ(held->objects.size(), 1u);
    const auto& keyframes = held->objects.front()->objects;
    ASSERT_FALSE(keyframes.empty());
    EXPECT_NEAR(keyframes.front()->start, 1, 0.05);
    EXPECT_NEAR(keyframes.back()->end, drawnEnd + 2, 0.01);
    EXPECT_NEAR(held->objects.front()->end, drawnEnd + 2, 0.01);

    window.closeSaved();
}
