#include "drawing/AnimatedDrawing.h"
#include "drawing/AnimatedDrawingObject.h"
#include "drawing/DrawingObject.h"
#include "drawing/DrawingObjectType.h"
#include "media/Player.h"
#include "subvideo/ui/NSSliderCellSubVideo.h"
#include "subvideo/ui/SubVideoVideoControlsViewController.h"
#include "tests/app/DrawingWindowSupport.h"

#include <QInputDialog>
#include <QLabel>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The toolbar's still-frame button, its question answered with `seconds`; returns once the highlight holds it.
void addStillFrameWithButton(DrawingWindow& window, double seconds)
{
    QTest::mouseClick(window.toolbar->stillFrameButton(), Qt::LeftButton);
    QInputDialog* question = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        question = window.windowController->window()->findChild<QInputDialog*>(QStringLiteral("stillFrameDuration"));
        return question && question->isVisible();
    }));
    question->setDoubleValue(seconds);
    question->accept();
    ASSERT_TRUE(waitUntil([&] { return window.view->currentHighlight()->stillFrames().size() == 1; }));
}

} // namespace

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
    addStillFrameWithButton(window, 2);
    if (::testing::Test::HasFatalFailure())
        return;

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

// The composition rebuilt around a new still frame starts at 0 before it goes back to the play head: the slider and
// the played time show the play head's time at once, not that 0 until playback moves them.
TEST(DrawingStillFrameEndToEnd, TheTimeShownStaysAtThePlayHead)
{
    SKIP_WITHOUT_FFMPEG();
    QTemporaryDir folder;
    DrawingWindow window;
    window.open(folder, folder.filePath(QStringLiteral("Time.Qorlproject")));
    if (::testing::Test::HasFatalFailure())
        return;
    SubVideoVideoControlsViewController* controls = window.windowController->videoControls();
    ASSERT_TRUE(controls);
    // Where the user drags the slider to.
    controls->slider()->setValue(3000);
    ASSERT_TRUE(waitUntil([&] { return std::abs(window.view->player()->currentTime().seconds() - 3) < 0.05; }));
    EXPECT_EQ(controls->playedTimeLabel()->text().toStdString(), "00:00:03.000");

    addStillFrameWithButton(window, 2);
    if (::testing::Test::HasFatalFailure())
        return;
    // The new item loaded and sought.
    ASSERT_TRUE(waitUntil([&] {
        return std::abs(window.view->player()->currentTime().seconds() - 3) < 0.05
            && window.view->sliderSkipNextUpdate() == 0;
    }));
    spinEventLoop(200);
    EXPECT_NEAR(controls->slider()->value(), 3000, 50);
    EXPECT_EQ(controls->playedTimeLabel()->text().toStdString(), "00:00:03.000");
    EXPECT_NEAR(window.view->player()->currentTime().seconds(), 3, 0.05);

    window.closeSaved();
}

// The still-frame button pressed while the window plays: playback stops at once, so the question is asked over the
// picture the analyst chose and the hold is added there, not where playback had got to by the answer.
TEST(DrawingStillFrameEndToEnd, ChosenWhilePlayingPausesAndHoldsThePictureShown)
{
    SKIP_WITHOUT_FFMPEG();
    QTemporaryDir folder;
    DrawingWindow window;
    window.open(folder, folder.filePath(QStringLiteral("Playing.Qorlproject")));
    if (::testing::Test::HasFatalFailure())
        return;
    SubVideoVideoControlsViewController* controls = window.windowController->videoControls();
    ASSERT_TRUE(controls);
    Player* player = window.view->player();
    const double entryStart = window.view->currentHighlight()->start();
    QTest::mouseClick(controls->playPauseButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return player->rate() > 0 && player->currentTime().seconds() > entryStart + 1.3; }));

    const double chosenAt = player->currentTime().seconds();
    QTest::mouseClick(window.toolbar->stillFrameButton(), Qt::LeftButton);
    QInputDialog* question = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        question = window.windowController->window()->findChild<QInputDialog*>(QStringLiteral("stillFrameDuration"));
        return question && question->isVisible();
    }));
    EXPECT_EQ(player->rate(), 0) << "playback runs on under the question";
    // Time for playback to run on if it had not stopped; nothing may move.
    spinEventLoop(500);
    const double shown = player->currentTime().seconds();
    EXPECT_NEAR(shown, chosenAt, 0.1);
    question->setDoubleValue(2);
    question->accept();
    ASSERT_TRUE(waitUntil([&] { return window.view->currentHighlight()->stillFrames().size() == 1; }));
    EXPECT_NEAR(window.view->currentHighlight()->stillFrames().front()->start.seconds(), chosenAt - entryStart, 0.1);
    // The composition rebuilt around the hold has a player of its own.
    EXPECT_EQ(window.view->player()->rate(), 0);

    window.closeSaved();
}
