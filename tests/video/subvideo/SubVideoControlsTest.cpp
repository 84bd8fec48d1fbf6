#include "services/Functions.h"
#include "tests/common/TestSupport.h"
#include "video/AngleLayout.h"
#include "subvideo/ui/NSSliderCellSubVideo.h"
#include "subvideo/ui/SubVideoVideoControlsViewController.h"
#include "video/ui/VideoScrollView.h"
#include "video/ui/ZoomIndicatorButton.h"

#include <QLabel>
#include <QMenu>
#include <QSignalSpy>
#include <QToolButton>

#include <gtest/gtest.h>

#include <thread>

TEST(SubVideoControls, ShowWhatTheViewTellsFromAnyThread)
{
    SubVideoVideoControlsViewController bar;
    // From another thread: shown once the main thread runs.
    std::thread([&] {
        bar.setTickMarks({ 0, 10.001, 15.002, 23.003 }, 23.003);
        bar.updatePosition(12.5);
        bar.updatePlayPauseButton(true);
    }).join();
    ASSERT_TRUE(waitUntil([&] { return bar.slider()->value() == 12500; }));
    EXPECT_EQ(bar.slider()->maximum(), 23003);
    EXPECT_EQ(bar.slider()->tickMarks().size(), 4u);
    EXPECT_EQ(bar.playedTimeLabel()->text(), Functions::timeString(12.5f));
    EXPECT_EQ(bar.unplayedTimeLabel()->text(), QStringLiteral("-") + Functions::timeString(10.503f));
    EXPECT_EQ(bar.playPauseButton()->property("imageName").toString(), QStringLiteral("pause.fill"));
    EXPECT_EQ(bar.playPauseButton()->toolTip(), QStringLiteral("Pause video"));

    // A move of the slider is the user's: the view hears of it; a position from the view is not echoed.
    QSignalSpy chosen(&bar, &SubVideoVideoControlsViewController::positionChosen);
    bar.slider()->setValue(5000);
    ASSERT_EQ(chosen.size(), 1);
    EXPECT_DOUBLE_EQ(chosen.front().front().toDouble(), 5.0);
    bar.updatePosition(7);
    spinEventLoop(10);
    EXPECT_EQ(chosen.size(), 1);

    auto a = std::make_shared<AngleLayout>(QStringLiteral("Wide"), std::vector<AnglePosition> {});
    auto b = std::make_shared<AngleLayout>(QStringLiteral("2 angles horizontal"), std::vector<AnglePosition> {});
    bar.updateLayoutMenu({ a, b }, b);
    spinEventLoop(10);
    const auto items = bar.angleLayoutSelectorButton()->menu()->actions();
    ASSERT_EQ(items.size(), 2);
    EXPECT_FALSE(items[0]->isChecked());
    EXPECT_TRUE(items[1]->isChecked());
}

TEST(SubVideoControls, ResizeRangeAndItsHandles)
{
    SubVideoVideoControlsViewController bar;
    bar.setResizeRange(6, 26, 10, 20);
    spinEventLoop(10);
    EXPECT_TRUE(bar.resizingMode());
    EXPECT_EQ(bar.rangeSelection(), std::make_pair(10.0, 20.0));
    QSignalSpy chosen(&bar, &SubVideoVideoControlsViewController::positionChosen);
    bar.toggleActiveRangeHandle(); // to the end handle: 20 s, 14 s after the range's minimum
    ASSERT_EQ(chosen.size(), 1);
    EXPECT_DOUBLE_EQ(chosen.front().front().toDouble(), 14.0);
    bar.setTickMarks({ 0 }, 10);
    spinEventLoop(10);
    EXPECT_FALSE(bar.resizingMode());
    bar.toggleActiveRangeHandle(); // no active handle: nothing
    EXPECT_EQ(chosen.size(), 1);
}

TEST(SubVideoControls, ZoomIndicatorShowsTheMagnification)
{
    VideoScrollView scrollView;
    ZoomIndicatorButton button(&scrollView);
    EXPECT_EQ(button.text(), QStringLiteral("--"));
    button.attach(&scrollView);
    EXPECT_EQ(button.text(), QStringLiteral("1x"));
    EXPECT_TRUE(button.isHidden());
    button.reset();
    EXPECT_EQ(button.text(), QStringLiteral("--"));
    EXPECT_FALSE(button.scrollView());
}
