#include "services/Functions.h"
#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"
#include "tests/common/TestSupport.h"
#include "video/AngleLayout.h"
#include "subvideo/ui/NSSliderCellSubVideo.h"
#include "subvideo/ui/SubVideoVideoControlsViewController.h"
#include "video/ui/VideoScrollView.h"
#include "video/ui/ZoomIndicatorButton.h"
#include "widgets/RangeSlider.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QMouseEvent>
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
    EXPECT_FALSE(bar.rangeSlider()->isHidden());
    EXPECT_TRUE(bar.slider()->isHidden());
    QSignalSpy chosen(&bar, &SubVideoVideoControlsViewController::positionChosen);
    bar.toggleActiveRangeHandle(); // to the end handle: 20 s, 14 s after the range's minimum
    ASSERT_EQ(chosen.size(), 1);
    EXPECT_DOUBLE_EQ(chosen.front().front().toDouble(), 14.0);
    // The dragged knob leads playback and the shown times.
    bar.rangeSlider()->resize(200, 20);
    bar.rangeSlider()->moveDraggedKnob({ 150, 10 }); // 0.75 of 6 to 26 s: 21 s
    ASSERT_EQ(chosen.size(), 2);
    EXPECT_DOUBLE_EQ(chosen.back().front().toDouble(), 15.0);
    EXPECT_EQ(bar.rangeSelection(), std::make_pair(10.0, 21.0));
    EXPECT_EQ(bar.unplayedTimeLabel()->text(), Functions::timeString(21.0f));
    bar.setTickMarks({ 0 }, 10);
    spinEventLoop(10);
    EXPECT_FALSE(bar.resizingMode());
    EXPECT_TRUE(bar.rangeSlider()->isHidden());
    EXPECT_FALSE(bar.slider()->isHidden());
    bar.toggleActiveRangeHandle(); // no active handle: nothing
    EXPECT_EQ(chosen.size(), 2);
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

TEST(SubVideoControls, RateVolumeOverlayAndLayoutChoices)
{
    SubVideoVideoControlsViewController bar;
    for (auto [volume, icon] : { std::pair { 0.0f, "speaker.slash" }, std::pair { 0.25f, "speaker" },
             std::pair { 0.5f, "speaker.wave.1" }, std::pair { 0.75f, "speaker.wave.2" },
             std::pair { 1.0f, "speaker.wave.2" } })
        EXPECT_EQ(SubVideoVideoControlsViewController::volumeIconName(volume), QString::fromLatin1(icon)) << volume;

    bar.showPlaybackRate(0.5f);
    spinEventLoop(10);
    EXPECT_EQ(bar.playbackRatePopUpButton()->currentText(), QStringLiteral("0.5x"));
    bar.showPlaybackRate(1.25f); // not offered: unchanged
    bar.showPlaybackRate(8);
    spinEventLoop(10);
    EXPECT_EQ(bar.playbackRatePopUpButton()->currentText(), QStringLiteral("8x"));

    // A timeline highlight: both play-mode buttons off, showing once and play on.
    bar.updatePauseAfterButton(false, false);
    bar.updatePlaybackModeButton(false, PlaylistHighlightPlaybackMode::Normal);
    spinEventLoop(10);
    EXPECT_FALSE(bar.pauseAfterButton()->isEnabled());
    EXPECT_EQ(bar.pauseAfterButton()->property("imageName").toString(), QStringLiteral("forward.end"));
    EXPECT_FALSE(bar.playbackModeButton()->isEnabled());
    EXPECT_EQ(bar.playbackModeButton()->property("imageName").toString(), QStringLiteral("arrow.turn.up.right"));
    bar.updatePlaybackModeButton(true, PlaylistHighlightPlaybackMode::RepeatOnce);
    spinEventLoop(10);
    EXPECT_TRUE(bar.playbackModeButton()->isEnabled());
    EXPECT_EQ(bar.playbackModeButton()->property("imageName").toString(), QStringLiteral("repeat.1"));

    // The overlay switch writes the setting and says so.
    const QString key = QString::fromLatin1(PreferenceIdentifier::Playback::Sub::showOverlaySubVideo);
    Preferences::remove(key); // shown by default
    QSignalSpy toggled(&bar, &SubVideoVideoControlsViewController::overlayToggled);
    bar.toggleOverlayText();
    EXPECT_EQ(toggled.size(), 1);
    EXPECT_FALSE(Preferences::getBool(key, true));
    EXPECT_EQ(bar.showHideOverlayButton()->property("imageName").toString(), QStringLiteral("slash.rectangle"));
    Preferences::remove(key);

    // A layout chosen in the menu is checked alone and handed on by its identity; the picture layout is no choice.
    auto a = std::make_shared<AngleLayout>(QStringLiteral("Wide"), std::vector<AnglePosition> {});
    auto b = std::make_shared<AngleLayout>(QStringLiteral("Close"), std::vector<AnglePosition> {});
    bar.updateLayoutMenu({ a, b, AngleLayout::imageLayout() }, a);
    spinEventLoop(10);
    const auto items = bar.angleLayoutMenu()->actions();
    ASSERT_EQ(items.size(), 2);
    QSignalSpy chosen(&bar, &SubVideoVideoControlsViewController::angleLayoutChosen);
    items[1]->trigger();
    ASSERT_EQ(chosen.size(), 1);
    EXPECT_EQ(chosen.front().front().toUuid(), b->uuid);
    EXPECT_FALSE(items[0]->isChecked());
    EXPECT_TRUE(items[1]->isChecked());
}

TEST(SubVideoControls, PositionSliderGeometryAndTickLimit)
{
    NSSliderCellSubVideo slider;
    slider.resize(400, 22);
    // No length yet: the knob at the left end of its travel, two points in from the bar's ends.
    EXPECT_EQ(slider.barRect(), QRectF(2, 9.5, 396, 3));
    EXPECT_EQ(slider.knobRect(), QRectF(2.5, 3, 3, 16));
    EXPECT_EQ(slider.tickRect(0), QRectF());

    slider.setRange(0, 10000);
    slider.setValue(5000);
    EXPECT_EQ(slider.knobRect(), QRectF(198.5, 3, 3, 16));
    slider.setValue(10000);
    EXPECT_DOUBLE_EQ(slider.knobRect().center().x(), 396);
    // Ticks sit above the bar, the first at its left end, one at the end flush with its right end.
    slider.setTickMarks({ 0, 10 });
    EXPECT_EQ(slider.tickRect(0), QRectF(2, 0, 3, 6));
    EXPECT_DOUBLE_EQ(slider.tickRect(1).right(), slider.barRect().right());
    EXPECT_EQ(slider.tickRect(2), QRectF());
    EXPECT_EQ(slider.tickMarkValue(1), 10);
    EXPECT_EQ(slider.tickMarkValue(2), 0);
    EXPECT_EQ(slider.stillFrameRect({ 0.5, 0.5 }).width(), 0);
    EXPECT_EQ(slider.stillFrameRect({ 0.25, 0.5 }), QRectF(101, 9.5, 99, 3));
    EXPECT_EQ(slider.markerRect(0.5, true), QRectF(192, -7, 18, 18));
    EXPECT_EQ(slider.markerRect(0.5, false), QRectF(192, 9, 18, 18));

    // A press on the track puts the knob there, not a page step further; a drag follows the pointer to its release.
    const auto send = [&](QEvent::Type type, double x, Qt::MouseButtons buttons) {
        QMouseEvent event(type, QPointF(x, 11), slider.mapToGlobal(QPointF(x, 11)), Qt::LeftButton, buttons, {});
        QCoreApplication::sendEvent(&slider, &event);
    };
    slider.setValue(0);
    QSignalSpy moved(&slider, &QSlider::valueChanged);
    send(QEvent::MouseButtonPress, 298, Qt::LeftButton);
    EXPECT_EQ(slider.value(), 7500);
    EXPECT_TRUE(slider.isSliderDown());
    send(QEvent::MouseMove, 102, Qt::LeftButton);
    EXPECT_EQ(slider.value(), 2500);
    send(QEvent::MouseButtonRelease, 4, Qt::NoButton);
    EXPECT_EQ(slider.value(), 0);
    EXPECT_FALSE(slider.isSliderDown());
    EXPECT_EQ(moved.size(), 3);
    EXPECT_EQ(slider.valueAt(-50), 0);
    EXPECT_EQ(slider.valueAt(1000), 10000);

    // 300 ticks are drawn, 301 none.
    const QColor text = slider.palette().color(QPalette::WindowText);
    const auto firstTickDrawn = [&](size_t count) {
        slider.setTickMarks(std::vector<double>(count, 0.0));
        return slider.grab().toImage().pixelColor(3, 3).rgb() == text.rgb();
    };
    EXPECT_TRUE(firstTickDrawn(300));
    EXPECT_FALSE(firstTickDrawn(301));
}
