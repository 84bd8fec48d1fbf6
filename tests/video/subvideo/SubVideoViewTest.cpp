/*
 * Runs a real SubVideoView with its control bar and checks what it shows and where its player
 * goes. Entries are laid end to end on one playback timeline, the player moves along it, and the
 * view derives the current entry, the frame on screen, the overlays and the repeat, pause and
 * speed behaviour from that time. Seeks, frames and control updates arrive through the event loop,
 * so the tests poll for them and reserve direct checks for what must hold at once. The fixture
 * puts temporary settings in place before it builds the widgets, and most playback tests switch
 * autoplay off before they load entries.
 */
#include "subvideo/ui/SubVideoView.h"
#include "video/ui/PlayerViewCustom.h"
#include "drawing/DrawingToolObjectTracking.h"
#include "drawing/DrawingToolObjectTrackingFrames.h"
#include "media/Player.h"
#include "media/PlayerItem.h"
#include "platform/NotificationCenter.h"
#include "platform/NotificationName.h"
#include "platform/UserDefaults.h"
#include "playlist/PlaylistEvent.h"
#include "playlist/PlaylistHighlight.h"
#include "playlist/PlaylistTitleSlideData.h"
#include "playlist/PlaylistTitleSlideLayout.h"
#include "playlist/PlaylistTitleSlidePreset.h"
#include "services/PlaylistTitleSlideConfiguration.h"
#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"
#include "subvideo/DisplayLink.h"
#include "subvideo/SubVideoHighlight.h"
#include "subvideo/SubVideoPresentation.h"
#include "subvideo/ui/SampleBufferDisplayLayer.h"
#include "video/ui/OverlayTextField.h"
#include "subvideo/ui/SubVideoPictureView.h"
#include "subvideo/ui/SubVideoVideoControlsViewController.h"
#include "subvideo/ui/SubVideoViewController.h"
#include "tests/common/TestSupport.h"
#include "tests/media/MediaFixtures.h"
#include "timeline/Highlight.h"
#include "video/Angle.h"
#include "video/AngleLayout.h"
#include "video/AngleVideo.h"
#include "video/AngleVideoFieldColor.h"

#include <QComboBox>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

using P = PreferenceIdentifier;

// The video has 24 frames a second and each picture carries its own index, so a time can be
// checked on screen: 5 s is frame 120.
QString indexed30s()
{
    return MediaFixtures::indexedMp4(30, QSize(160, 120));
}

// Builds timeline entries from start and end times in seconds; the entries are not laid out until
// layOut or the view does it.
SubVideoView::Entries entriesOf(std::initializer_list<std::pair<double, double>> ranges)
{
    SubVideoView::Entries entries;
    for (auto [start, end] : ranges)
        entries.push_back(std::make_shared<SubVideoHighlight>(std::make_shared<Highlight>(nullptr, start, end), 0));
    return entries;
}

// A view and its control bar in a window, with settings of their own.
struct SubVideoViewFixture : ::testing::Test {
    // A fresh directory for each test, so that no setting carries over from one test to the next.
    QTemporaryDir settings;
    std::unique_ptr<QWidget> window;
    // Both widgets belong to the window as its Qt children; these pointers are dead once the
    // window is reset.
    SubVideoView* view = nullptr;
    SubVideoVideoControlsViewController* controls = nullptr;

    void SetUp() override
    {
        // The replacement must come before the defaults are registered and the widgets are built,
        // or they would work on the settings of the machine.
        UserDefaults::setStandardForTesting(
            std::make_shared<UserDefaults>(QDir(settings.path()).filePath(QStringLiteral("Quorlane.defaults"))));
        Preferences::registerDefaults();
        window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        view = new SubVideoView(window.get());
        controls = new SubVideoVideoControlsViewController(window.get());
        layout->addWidget(view, 1);
        layout->addWidget(controls);
        // The view reports to the control bar, which is how the buttons come to show the playback
        // state.
        view->setDelegate(controls);
        window->resize(640, 420);
        // Widgets count as visible only inside a shown window, and several tests check isVisible.
        window->show();
    }
    void TearDown() override
    {
        // The widgets go first, while the settings they were built with are still in place.
        window.reset();
        UserDefaults::setStandardForTesting(nullptr);
    }

    // Playlist items over the indexed video, end to end: their composition times show the video's frames.
    SubVideoView::Entries playlistEntries(const std::vector<double>& lengths)
    {
        // Item i ends up at items[i] and entries[i] alike, as long as a test calls this once;
        // tests change an item's presentation fields through items.
        SubVideoView::Entries entries;
        for (size_t i = 0; i < lengths.size(); ++i) {
            items.push_back(PlaylistHighlight::initHighlight(QStringLiteral("Item %1").arg(i + 1), Qt::red,
                std::nullopt, nullptr, 0, lengths[i], nullptr, nullptr, nullptr));
            entries.push_back(std::make_shared<SubVideoHighlight>(items.back(), 0));
        }
        return entries;
    }
    void load(const SubVideoView::Entries& entries, const QString& video = indexed30s())
    {
        // Autoplay has to be off before the entries are set, so that the player is still paused
        // when loading is done.
        Preferences::set(P::Playback::Sub::subVideoAutoPlay, false);
        view->setHighlights(entries, PlayerItem::create(video));
        // A failed assertion here ends just this helper; the calling test goes on to its next
        // line.
        ASSERT_TRUE(waitUntil([&] { return view->playerReadyToPlay() && view->spinner()->isHidden(); }));
    }
    // The times the player passes while `until` is false; false when it stays false.
    bool playUntil(const std::function<bool()>& until, std::vector<double>* times = nullptr)
    {
        // Starts playback if it is paused, records a time about every 10 ms, and stops observing
        // before it returns; playback itself is left running unless the view has paused it.
        Player* player = view->player();
        const int token = player->addPeriodicTimeObserver(MediaTime(1, 100), [times](const MediaTime& time) {
            if (times)
                times->push_back(time.seconds());
        });
        // Toggling a player that already runs would pause it.
        if (player->rate() == 0)
            view->togglePlayback();
        // Waiting for a positive rate first matters for conditions such as "rate is 0", which
        // would otherwise hold before playback has begun.
        const bool reached = waitUntil([&] { return player->rate() > 0; }) && waitUntil(until);
        // The observer writes through a pointer to the caller's vector, so it must go on success
        // and failure alike.
        player->removeTimeObserver(token);
        return reached;
    }
    // Counts steps back of more than half a second: 1.45 to 0.02 is a jump, 1.00 to 0.95 is not.
    // Fewer than two times give 0.
    static int backwardJumps(const std::vector<double>& times)
    {
        int jumps = 0;
        for (size_t i = 1; i < times.size(); ++i)
            jumps += times[i] < times[i - 1] - 0.5;
        return jumps;
    }

    // Shared with the entries, so a change made here after loading is seen by the view's item too.
    std::vector<std::shared_ptr<PlaylistHighlight>> items;

    bool playerTimeIs(double seconds)
    {
        // Seeks finish later, so this polls until the player is within a millisecond of the time;
        // without a player it stays false.
        return waitUntil(
            [&] { return view->player() && std::abs(view->player()->currentTime().seconds() - seconds) < 1e-3; });
    }
};

} // namespace

TEST(SubVideoTimeline, EntriesLieEndToEndAsThePlayerPlaysThem)
{
    // Only the lengths 10, 5 and 8 count; where the highlights lie in their own videos, and in
    // what order, does not.
    auto entries = entriesOf({ { 100, 110 }, { 40, 45 }, { 200, 208 } });
    const auto starts = SubVideoView::layOut(entries);
    // One value more than there are entries: the last is the end of the whole timeline.
    ASSERT_EQ(starts.size(), 4u);
    const double expected[] = { 0, 10, 15, 23 };
    for (size_t i = 0; i < 4; ++i)
        EXPECT_NEAR(starts[i], expected[i], 1e-9) << i;
    // The call also moves the entries themselves, so start() is a playback time from here on.
    EXPECT_NEAR(entries[1]->start(), 10, 1e-9);
    EXPECT_NEAR(entries[2]->start(), 15, 1e-9);
    // A highlight that starts before its video counts with its end.
    auto early = entriesOf({ { -2, 5 }, { 10, 12 } });
    // The part before 0 has no picture: -2 to 5 takes 5 s on the timeline, not 7.
    EXPECT_NEAR(SubVideoView::layOut(early)[1], 5, 1e-9);
}

TEST_F(SubVideoViewFixture, FollowsThePlayHeadAndAnswersThePreviousHighlight)
{
    SKIP_WITHOUT_FFMPEG();
    Preferences::set(P::Playback::Sub::subVideoAutoPlay, false);
    auto entries = entriesOf({ { 100, 110 }, { 40, 45 }, { 200, 208 } });
    view->setHighlights(entries, PlayerItem::create(indexed30s()));
    ASSERT_EQ(view->highlights().size(), 3u);
    EXPECT_EQ(view->currentHighlight(), entries[0]);

    // A boundary belongs to the entry it opens (its first frame is on screen there); the end to the last one.
    for (const auto& [time, index] : std::vector<std::pair<double, size_t>> {
             { 9.99, 0 }, { 10.0, 1 }, { 10.2, 1 }, { 14.99, 1 }, { 15.0, 2 }, { 23.0, 2 }, { 0.0, 0 } }) {
        // Feeds the time straight to the view, without moving the player, so each boundary is hit
        // exactly; the last step checks going back to the first entry.
        view->updateTime(time, false);
        EXPECT_EQ(view->currentHighlight(), entries[index]) << "at " << time;
    }

    view->setPosition(10.501);
    ASSERT_TRUE(playerTimeIs(10.501));
    // At 10.501 the entry that began at 10 has run for half a second, so the step goes to the
    // entry before it; at 13.001 it has run for three seconds and is restarted instead.
    EXPECT_EQ(view->previousHighlight(), entries[0]);
    view->setPosition(13.001);
    ASSERT_TRUE(playerTimeIs(13.001));
    EXPECT_EQ(view->previousHighlight(), entries[1]); // back to its own start first
    view->setPosition(0.5);
    ASSERT_TRUE(playerTimeIs(0.5));
    EXPECT_EQ(view->currentHighlight(), entries[0]);
    // There is nothing before the first entry, so it answers with itself.
    EXPECT_EQ(view->previousHighlight(), entries[0]);
}

TEST_F(SubVideoViewFixture, DrawsTheFramesItselfAndSuspendsWhenNoneCome)
{
    SKIP_WITHOUT_FFMPEG();
    Preferences::set(P::Playback::Sub::subVideoAutoPlay, false);
    view->setHighlights(entriesOf({ { 0, 20 } }), PlayerItem::create(indexed30s()));
    ASSERT_TRUE(view->didSetupDisplayLink());
    ASSERT_TRUE(waitUntil([&] { return !view->customVideoLayer()->image().isNull(); }));
    EXPECT_EQ(MediaFixtures::frameIndex(view->customVideoLayer()->image()), 0);
    ASSERT_TRUE(waitUntil([&] { return view->spinner()->isHidden(); }));
    EXPECT_TRUE(view->playerReadyToPlay());
    EXPECT_TRUE(view->playerLayersReadyToPlay());
    // The player and the picture layer each became ready, yet the follow-up work was scheduled a
    // single time.
    EXPECT_EQ(view->readinessScheduledCount(), 1);
    EXPECT_EQ(view->player()->rate(), 0); // no autoplay
    // Paused: the link stops itself, and a move brings the new frame.
    ASSERT_TRUE(waitUntil([&] { return !view->displayLink()->isRunning(); }));
    view->setPosition(5);
    // 5 s at 24 frames a second is frame 120; the stopped link has to be woken by the seek for it
    // to appear.
    ASSERT_TRUE(waitUntil([&] { return MediaFixtures::frameIndex(view->customVideoLayer()->image()) == 120; }));
    // A seek while paused has its frame on screen when it completes, not at the display link's next start.
    std::optional<int> onScreen;
    // The picture is read inside the completion, so a frame that comes later would be noticed. An
    // unfinished seek leaves the value empty and the wait below fails.
    view->seek(8, [&](bool finished) {
        if (finished)
            onScreen = MediaFixtures::frameIndex(view->customVideoLayer()->image());
    });
    ASSERT_TRUE(waitUntil([&] { return onScreen.has_value(); }));
    // 8 s at 24 frames a second.
    EXPECT_EQ(*onScreen, 192);

    // Playing starts the link again; the controls show it.
    view->togglePlayback();
    ASSERT_TRUE(waitUntil([&] { return view->player()->rate() > 0 && view->displayLink()->isRunning(); }));
    ASSERT_TRUE(
        waitUntil([&] { return controls->playPauseButton()->property("imageName") == QStringLiteral("pause.fill"); }));
    view->togglePlayback();
    // Pausing takes effect within the call, so no wait is needed.
    EXPECT_EQ(view->player()->rate(), 0);
}

TEST_F(SubVideoViewFixture, ReadinessIsScheduledOnceInEitherOrder)
{
    // No entries are loaded: the two readiness flags are set by hand. Setting one of them, even
    // twice, is not enough.
    view->setPlayerReadyToPlay(true);
    view->setPlayerReadyToPlay(true);
    EXPECT_EQ(view->readinessScheduledCount(), 0);
    view->setPlayerLayersReadyToPlay(true);
    view->setPlayerLayersReadyToPlay(true);
    EXPECT_EQ(view->readinessScheduledCount(), 1);
    // The scheduled work runs from the event loop and takes the spinner away.
    ASSERT_TRUE(waitUntil([&] { return view->spinner()->isHidden(); }));

    // A second view gets the flags the other way round. Its count reaches 2 because readiness is
    // lost and regained, not because of the order.
    SubVideoView other;
    other.setPlayerLayersReadyToPlay(true);
    EXPECT_EQ(other.readinessScheduledCount(), 0);
    other.setPlayerReadyToPlay(true);
    other.setPlayerReadyToPlay(false);
    other.setPlayerReadyToPlay(true); // false to true again: once more
    EXPECT_EQ(other.readinessScheduledCount(), 2);
}

TEST_F(SubVideoViewFixture, AnUnloadedStillSeeksTwoFramesBeforeItFirst)
{
    SKIP_WITHOUT_FFMPEG();
    Preferences::set(P::Playback::Sub::subVideoAutoPlay, false);
    auto highlight = std::make_shared<Highlight>(nullptr, 2, 12);
    // A still 3 s long at 4 s into the clip, whose picture file does not exist.
    auto still = std::make_shared<StillFrameTimeRange>(MediaTime(4, 1), MediaTime(3, 1), QUuid::createUuid(),
        settings.filePath(QStringLiteral("missing.qorlproject")));
    // The still adds its length to playback: the 10 s highlight now takes 13 s, and the still
    // covers 4 to 7 on the timeline.
    highlight->setStillFramesInAngle({ { QUuid::createUuid(), { still } } });
    SubVideoView::Entries entries { std::make_shared<SubVideoHighlight>(highlight, 0) };
    view->setHighlights(entries, PlayerItem::create(indexed30s()));
    ASSERT_TRUE(waitUntil([&] { return view->playerReadyToPlay(); }));
    std::vector<double> shown;
    Player* player = view->player();
    // Registered before the move, so that the stop on the way is recorded and not just the final
    // time.
    const int token = player->addPeriodicTimeObserver(
        MediaTime(1, 100), [&](const MediaTime& time) { shown.push_back(time.seconds()); });
    // 5.5 lies inside the still, whose picture cannot be loaded, so a video frame has to stand in
    // for it.
    view->setPosition(5.5);
    // One skipped slider update for each of the two seeks, so the slider does not show the detour.
    EXPECT_EQ(view->sliderSkipNextUpdate(), 2);
    // The result is kept and the observer removed before the assertion, which could leave the test
    // while the callback still refers to a local vector.
    const bool arrived = playerTimeIs(5.5);
    player->removeTimeObserver(token);
    ASSERT_TRUE(arrived);
    ASSERT_FALSE(shown.empty());
    // Two frames before the still at 24 frames a second: 4 - 0.083 = 3.917.
    EXPECT_NEAR(shown.front(), 4 - 2.0 / 24, 1e-3);
}

TEST_F(SubVideoViewFixture, TransportRules)
{
    // A seek without an item uses the timescale 2500.
    EXPECT_EQ(view->seekTarget(1.5).timescale(), 2500);
    // 1.5 s times 2500 is 3750. No video is needed for this, so it runs ahead of the FFmpeg check.
    EXPECT_EQ(view->seekTarget(1.5), MediaTime(3750, 2500));

    // A rate notice without both values does nothing.
    SKIP_WITHOUT_FFMPEG();
    Preferences::set(P::Playback::Sub::subVideoAutoPlay, false);
    view->setHighlights(entriesOf({ { 0, 20 } }), PlayerItem::create(indexed30s()));
    // The link must have come to rest first, or its own starts would disturb the count taken next.
    ASSERT_TRUE(waitUntil([&] { return !view->displayLink()->isRunning(); }));
    const int started = view->displayLink()->timesStarted();
    view->rateDidChange(std::nullopt, 1);
    view->rateDidChange(1, std::nullopt);
    // Both values are there but equal, which also leaves the link alone; the pair that differs,
    // below, starts it.
    view->rateDidChange(1, 1);
    EXPECT_EQ(view->displayLink()->timesStarted(), started);
    view->rateDidChange(0, 1);
    EXPECT_EQ(view->displayLink()->timesStarted(), started + 1);

    // Toggling while a tracking job runs only cancels the job.
    DrawingToolObjectTrackingObject spotlight;
    spotlight.spotlightRect = QRectF(0.4, 0.3, 0.1, 0.05);
    // The test holds the job as well, so its cancel flag can still be read after the view has let
    // go of it.
    std::shared_ptr<DrawingToolObjectTracking> job = DrawingToolObjectTracking::make(
        DrawingToolObjectTrackingFileFrames::open(indexed30s(), 0), { spotlight }, nullptr, {});
    ASSERT_TRUE(job);
    view->setDrawingToolObjectTracking(job);
    view->togglePlayback();
    EXPECT_TRUE(job->cancelRequested);
    // The view drops the job on the first toggle, so the second one reaches the player and starts
    // playback.
    EXPECT_FALSE(view->drawingToolObjectTracking());
    EXPECT_EQ(view->player()->rate(), 0);
    view->togglePlayback();
    EXPECT_TRUE(waitUntil([&] { return view->player()->rate() > 0; }));
}

TEST_F(SubVideoViewFixture, TearDownLetsGoOfEverything)
{
    SKIP_WITHOUT_FFMPEG();
    view->setHighlights(entriesOf({ { 0, 5 }, { 7, 9 } }), PlayerItem::create(indexed30s()));
    ASSERT_TRUE(waitUntil([&] { return view->playerReadyToPlay(); }));
    // Taken now because the link is used again after the view has been torn down.
    DisplayLink* link = view->displayLink();
    view->tearDown();
    EXPECT_TRUE(view->highlights().empty());
    EXPECT_FALSE(view->currentHighlight());
    EXPECT_FALSE(view->player());
    EXPECT_FALSE(view->didSetupDisplayLink());
    // Frames counted so far; a late tick or a restart of the link must not add another one.
    const int shown = view->customVideoLayer()->enqueuedCount();
    link->tick();
    link->start();
    // Gives anything still queued 50 ms to run, as a stray frame would come through the event
    // loop.
    spinEventLoop(50);
    EXPECT_EQ(view->customVideoLayer()->enqueuedCount(), shown);
    // A notification for the dots reaches a closed view and does nothing.
    NotificationCenter::defaultCenter().post(QString::fromLatin1(NotificationName::toggleAngleLayoutDots));
    spinEventLoop(20);
    EXPECT_FALSE(view->currentHighlight());
}

TEST_F(SubVideoViewFixture, DrawingUnderIsMeasuredOnceForTheLayout)
{
    SKIP_WITHOUT_FFMPEG();
    Preferences::set(P::Playback::Sub::subVideoAutoPlay, false);
    // One angle whose field is green: the test pattern shows little of it in the band (a black frame would count).
    auto video = AngleVideo::placeholder(0, 60, 0, 0);
    // Field colours are what the measurement compares the picture with; without them the view
    // could not tell a lack of green from a lack of colours.
    video->fieldColor = std::make_shared<AngleVideoFieldColor>();
    video->fieldColor->items = { { 5, { QColor(40, 140, 50) } } };
    auto angle = Angle::create(QStringLiteral("/videos"), QStringLiteral("A"), QUuid::createUuid(), { video });
    // Detection finishes later, and the angle's colour cubes have to exist before the layout is
    // shown.
    angle->detectFieldColorsAsync();
    ASSERT_TRUE(waitUntil([&] { return !angle->colorCubes().empty(); }));
    auto layout = std::make_shared<AngleLayout>(
        QStringLiteral("A"), std::vector { AnglePosition::withNewTrackIDs(angle, 0, 0, true) });
    auto highlight = std::make_shared<Highlight>(nullptr, 0, 20);
    // A still at the end keeps the layout pinned to the highlight.
    highlight->setStillFramesInAngle({ { layout->uuid,
        { std::make_shared<StillFrameTimeRange>(MediaTime(20, 1), MediaTime(1, 1), std::nullopt, QString()) } } });
    highlight->setPinnedAngleLayout(layout);

    // The warning label belongs to this pane, so the test uses the pane's own view and leaves the
    // fixture's idle.
    SubVideoViewController pane;
    SubVideoView* inPane = pane.subVideoView();
    pane.resize(480, 270);
    pane.show();
    // Attached before the entries are set, so the first signal cannot be missed.
    QSignalSpy warnings(inPane, &SubVideoView::fieldColourWarningChanged);
    inPane->setHighlights(
        { std::make_shared<SubVideoHighlight>(highlight, 0) }, PlayerItem::create(MediaFixtures::keyFramesMp4(30, 24)));
    // The value is empty until a frame has been measured, which is different from a measured "no".
    ASSERT_TRUE(waitUntil([&] { return inPane->drawingUnderAvailable().has_value(); }));
    EXPECT_FALSE(*inPane->drawingUnderAvailable());
    ASSERT_EQ(warnings.size(), 1);
    // The first argument of the first signal.
    EXPECT_TRUE(warnings.front().front().toBool());
    EXPECT_TRUE(waitUntil([&] { return pane.fieldColourWarningView()->isVisible(); }));
    // The colours are known: the warning says the picture shows too little of them, not that they are missing.
    EXPECT_TRUE(inPane->fieldColoursKnown());
    EXPECT_TRUE(pane.fieldColourWarningView()->text().startsWith(QStringLiteral(
        "Too little of this picture shows the field colours of this video: drawings show only where it does.")))
        << pane.fieldColourWarningView()->text().toStdString();
    // Measured once: later frames do not ask again.
    inPane->setPosition(3);
    // Nothing is expected to happen, so there is no condition to wait for: the new frame gets 300
    // ms in which a second warning would show up.
    spinEventLoop(300);
    EXPECT_EQ(warnings.size(), 1);
    // The warning is about the drawing tool: off, it goes.
    pane.setDrawingToolEnabled(false);
    EXPECT_FALSE(pane.fieldColourWarningView()->isVisible());

    // Space toggles playback.
    QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    // Sent directly to the pane, so the test does not depend on which widget has the keyboard
    // focus.
    QCoreApplication::sendEvent(&pane, &space);
    EXPECT_TRUE(waitUntil([&] { return inPane->player()->rate() > 0; }));
}

using Mode = PlaylistHighlightPlaybackMode;

TEST_F(SubVideoViewFixture, RepeatOnceAnItemPlaysItTwiceAndGoesOn)
{
    SKIP_WITHOUT_FFMPEG();
    auto entries = playlistEntries({ 1.5, 1.5 });
    items[0]->presentationPlaybackMode = Mode::RepeatOnce;
    load(entries);
    // Starting at 1.0 shortens the first pass: the player runs 1.0 to 1.5, jumps to 0, runs to 1.5
    // again and enters the second item.
    view->setPosition(1.0);
    ASSERT_TRUE(playerTimeIs(1.0));
    std::vector<double> times;
    ASSERT_TRUE(playUntil([&] { return view->currentHighlight() == entries[1]; }, &times));
    // Exactly one jump: none would mean no repeat, two would mean the count was not respected.
    EXPECT_EQ(backwardJumps(times), 1);
    // The repeat went back to the item's start, from close before its end.
    const auto jump = std::adjacent_find(times.begin(), times.end(), [](double a, double b) { return b < a - 0.5; });
    // Uses the same half-second limit as backwardJumps and points at the last time before the
    // jump.
    ASSERT_NE(jump, times.end());
    EXPECT_GT(*jump, 1.3);
    // The item ends at 1.5, but the repeat follows a tick that may come a little late.
    EXPECT_LT(*jump, 2.0);
    EXPECT_LT(*std::next(jump), 0.2);
    EXPECT_EQ(view->highlightPlaybackCount(), 0); // the next item starts afresh
    EXPECT_GT(view->player()->rate(), 0);
}

TEST_F(SubVideoViewFixture, RepeatLoopsTheItemUntilPlaybackMovesElsewhere)
{
    SKIP_WITHOUT_FFMPEG();
    auto entries = playlistEntries({ 1.0, 2.0 });
    items[0]->presentationPlaybackMode = Mode::Repeat;
    load(entries);
    view->setPosition(0.6);
    ASSERT_TRUE(playerTimeIs(0.6));
    // A tick may come as far past the item's end as the main thread was busy: the view stays on the item all the
    // while, and each jump goes back to the item's start.
    int ticksOnAnotherItem = 0;
    // Runs beside the observer in playUntil and adds 1 for each tick at which the view has left
    // the first item, even briefly.
    const int token = view->player()->addPeriodicTimeObserver(
        MediaTime(1, 100), [&](const MediaTime&) { ticksOnAnotherItem += view->currentHighlight() != entries[0]; });
    std::vector<double> times;
    // Two repeats show a loop, since RepeatOnce would stop counting at one.
    ASSERT_TRUE(playUntil([&] { return view->highlightPlaybackCount() >= 2; }, &times));
    view->player()->removeTimeObserver(token);
    EXPECT_EQ(view->currentHighlight(), entries[0]);
    EXPECT_EQ(ticksOnAnotherItem, 0);
    // One is enough here: the count may reach 2 before a tick after the second jump has been
    // recorded.
    EXPECT_GE(backwardJumps(times), 1);
    for (size_t i = 1; i < times.size(); ++i) {
        if (times[i] < times[i - 1] - 0.5) {
            EXPECT_LT(times[i], 0.2) << "a jump from " << times[i - 1];
        }
    }
    // 1.5 is in the second item, which starts at 1.0. The move leaves the loop at once, without
    // waiting for the seek, and clears the count.
    view->setPosition(1.5);
    EXPECT_EQ(view->currentHighlight(), entries[1]);
    EXPECT_EQ(view->highlightPlaybackCount(), 0);
}

TEST_F(SubVideoViewFixture, RepeatHoldsWhenTheFirstTickAfterTheItemsEndComesLate)
{
    SKIP_WITHOUT_FFMPEG();
    auto entries = playlistEntries({ 1.0, 2.0 });
    items[0]->presentationPlaybackMode = Mode::Repeat;
    load(entries);
    view->setPosition(0.6);
    ASSERT_TRUE(playerTimeIs(0.6));
    Player* player = view->player();
    // Playback has to be running before the main thread is held, or the play head would never get
    // to 1.8.
    ASSERT_TRUE(playUntil([&] { return player->currentTime().seconds() > 0.7; }));
    // The main thread is busy until the play head is well into the next item: the first tick after the end
    // comes there.
    ASSERT_TRUE(holdMainThreadUntil([&] { return player->currentTime().seconds() >= 1.8; }));
    // At 1.8 the play head is 0.8 s into the second item. The end of the first must still be
    // noticed, and the repeat chosen over simply following the time.
    ASSERT_TRUE(waitUntil([&] { return view->highlightPlaybackCount() >= 1; }));
    EXPECT_EQ(view->currentHighlight(), entries[0]);
}

TEST_F(SubVideoViewFixture, PauseAfterStopsAtTheItemsLastFramesAndPlayGoesOn)
{
    SKIP_WITHOUT_FFMPEG();
    auto entries = playlistEntries({ 1.5, 1.5 });
    items[0]->presentationPauseAfterHighlight = true;
    load(entries);
    view->setPosition(1.0);
    ASSERT_TRUE(playerTimeIs(1.0));
    // The view itself has to stop the player; playUntil has made sure that it was running.
    ASSERT_TRUE(playUntil([&] { return view->player()->rate() == 0; }));
    // Play resumes just before the same end, so the view must remember to pass it once without
    // pausing. The mark is gone again in the next item.
    EXPECT_TRUE(view->ignoreNextPresentationSettings());
    EXPECT_EQ(view->currentHighlight(), entries[0]);
    // Frame 36 begins the next item: the pause shows one of the last three of this one.
    const double stopped = view->player()->currentTime().seconds();
    // Three frames before the end: 1.5 - 0.125 = 1.375.
    EXPECT_GE(stopped, 1.5 - 3.0 / 24);
    EXPECT_LE(stopped, 1.5);
    // The frame may be drawn after the rate has dropped to 0. Frame 36 would be the first picture
    // of the next item, so 33 to 35 are accepted.
    ASSERT_TRUE(waitUntil([&] {
        const int shown = MediaFixtures::frameIndex(view->customVideoLayer()->image());
        return shown >= 33 && shown <= 35;
    }));
    ASSERT_TRUE(
        waitUntil([&] { return controls->pauseAfterButton()->property("imageName") == QStringLiteral("playpause"); }));
    // Play continues into the next item without stopping again.
    ASSERT_TRUE(playUntil([&] { return view->currentHighlight() == entries[1]; }));
    EXPECT_FALSE(view->ignoreNextPresentationSettings());
    EXPECT_GT(view->player()->rate(), 0);
}

TEST_F(SubVideoViewFixture, TheLastItemRepeatsWithoutSeekingPastTheEnd)
{
    SKIP_WITHOUT_FFMPEG();
    // The two items fill the 2 s video: the composition ends with the last one.
    auto entries = playlistEntries({ 1.0, 0.999 });
    items[1]->presentationPlaybackMode = Mode::Repeat;
    items[1]->presentationPauseAfterHighlight = true; // the repeat comes first
    // The 2 s video rather than the 30 s one, so that no material follows the last item.
    load(entries, MediaFixtures::indexedMp4());
    view->setPosition(1.6);
    ASSERT_TRUE(playerTimeIs(1.6));
    std::vector<double> times;
    // Playback starts at 1.6, so a recorded time below 1.5 can only come after the jump back. The
    // emptiness check guards back() before the first tick.
    ASSERT_TRUE(
        playUntil([&] { return view->highlightPlaybackCount() >= 1 && !times.empty() && times.back() < 1.5; }, &times));
    EXPECT_EQ(view->currentHighlight(), entries[1]);
    EXPECT_TRUE(waitUntil([&] { return view->player()->rate() > 0; }));
    // 1.0 + 0.999 = 1.999; no recorded time may pass it by more than a millisecond.
    const double end = entries[1]->start() + entries[1]->playbackDuration();
    for (double t : times)
        ASSERT_LE(t, end + 1e-3);
    // The jump lands in the last item and not in the one before it.
    EXPECT_GE(times.back(), entries[1]->start() - 1e-3);
}

TEST_F(SubVideoViewFixture, EachItemPlaysAtItsOwnSpeed)
{
    SKIP_WITHOUT_FFMPEG();
    // One item per offered speed, then one with a speed no menu offers, which plays at 1x.
    std::vector<float> speeds { 0.5f, 1, 1.5f, 2, 4, 6, 8, 3 };
    // Eight items of 3 s take 24 s, which fits into the 30 s video.
    auto entries = playlistEntries(std::vector<double>(speeds.size(), 3.0));
    for (size_t i = 0; i < speeds.size(); ++i)
        items[i]->presentationSpeed = speeds[i];
    load(entries);
    for (size_t i = 0; i < speeds.size(); ++i) {
        // 3 is the one speed in the list that is not offered, so it is expected as 1.
        const float expected = speeds[i] == 3 ? 1 : speeds[i];
        SCOPED_TRACE(testing::Message() << "speed " << speeds[i]);
        view->setPosition(entries[i]->start() + 0.5);
        EXPECT_EQ(view->currentHighlight(), entries[i]);
        // Paused, it stays paused; the rate waits for play.
        EXPECT_EQ(view->player()->rate(), 0);
        // The chosen speed is kept apart from the player's rate, which stays 0 while paused.
        EXPECT_EQ(view->subVideoPlayer()->playbackRate(), expected);
        EXPECT_TRUE(waitUntil([&] {
            return controls->playbackRatePopUpButton()->currentText() == SubVideoPresentation::rateTitle(expected);
        }));
    }
    // Playing at 1x into an item of speed 2 goes on at 2.
    items[2]->presentationSpeed = 2;
    // 0.3 s before the boundary at 6 s. The speed of the next item was changed after loading, so
    // it has to be read when playback enters the item.
    view->setPosition(entries[1]->start() + 2.7);
    ASSERT_TRUE(playUntil([&] { return view->currentHighlight() == entries[2] && view->player()->rate() == 2; }));
}

TEST_F(SubVideoViewFixture, OverlayTextsFollowTheEntryAndTheSettings)
{
    // No video is loaded: the overlays depend on the entry and the settings alone, so this test
    // runs without FFmpeg.
    auto entries = playlistEntries({ 2, 2 });
    items[0]->setCommentValue(QStringLiteral("Press higher"));
    items[0]->setEvents({ std::make_shared<PlaylistEvent>(QStringLiteral("Pass"), std::nullopt, items[0]),
        std::make_shared<PlaylistEvent>(QStringLiteral("Shot"), std::nullopt, items[0]) });
    items[1]->important = true;
    // A hidden label is written as a dash, so one comparison covers text, order and visibility.
    const auto texts = [&] {
        QStringList shown;
        for (OverlayTextField* label : view->overlays())
            shown.append(label->isVisible() ? label->text() : QStringLiteral("-"));
        return shown;
    };
    using O = P::Overlay;
    // Without the index the title is just the item's name.
    Preferences::set(QString::fromLatin1(P::General::playlistDisplayIndex), false);
    view->setCurrentHighlight(entries[0]);
    ASSERT_TRUE(waitUntil([&] { return texts() == QStringList({ "Press higher", "Pass, Shot", "Item 1" }); }))
        << texts().join(QStringLiteral(" | ")).toStdString();
    Preferences::set(QString::fromLatin1(O::Comment::overlayCommentEnabled), false);
    Preferences::set(QString::fromLatin1(O::Event::overlayShowEventsWhen), 1);
    // Of the two events, Pass and Shot, only the listed one remains.
    Preferences::set(QString::fromLatin1(O::Event::overlayShowEventsList), QStringList({ "Shot" }));
    Preferences::set(QString::fromLatin1(O::Highlight::overlayHighlightTextColor), QColor(Qt::yellow));
    view->refreshOverlays(entries[0]);
    // The texts close up: with the comment off, the events take the first label, the title the
    // second, and the third is hidden.
    EXPECT_EQ(texts(), QStringList({ "Shot", "Item 1", "-" }));
    // The title has moved to the second label and its colour has to move with it.
    EXPECT_EQ(view->overlays()[1]->textColor(), QColor(Qt::yellow));
    // A change of a watched setting refreshes at once.
    const double medium = view->overlays()[0]->font().pixelSize();
    Preferences::set(QString::fromLatin1(O::overlayFontSize), QStringLiteral("Large"));
    // No refresh is called here; the larger font must come from the view watching the setting.
    EXPECT_TRUE(waitUntil([&] { return view->overlays()[0]->font().pixelSize() > medium; }));
    // Nothing selected by the filter: only the title; the important item's shield goes with it.
    Preferences::set(QString::fromLatin1(O::Event::overlayShowEventsList), QStringList());
    view->refreshOverlays(entries[1]);
    EXPECT_EQ(texts(), QStringList({ "Item 2", "-", "-" }));
    // This item has neither comment nor events, so its title is in the first label and the icon
    // must be there too.
    EXPECT_TRUE(view->overlays()[0]->showsIcon());
    // The master switch hides them all.
    Preferences::set(P::Playback::Sub::showOverlaySubVideo, false);
    view->refreshOverlays(entries[1]);
    EXPECT_EQ(texts(), QStringList({ "-", "-", "-" }));
}

TEST_F(SubVideoViewFixture, ImageAndTitleSlideItemsShowTheirPicture)
{
    SKIP_WITHOUT_FFMPEG();
    // One flat colour, so a single pixel is enough to recognise the picture.
    QImage picture(64, 36, QImage::Format_RGB32);
    picture.fill(QColor(200, 30, 30));
    auto image = PlaylistHighlight::initImage(picture, std::nullopt, QStringLiteral("Board"), Qt::red, nullptr, 2);
    const auto layouts = PlaylistTitleSlidePreset::builtInLayouts(std::make_shared<PlaylistTitleSlideConfiguration>());
    ASSERT_FALSE(layouts.empty());
    auto slide = PlaylistHighlight::initTitleSlide(QStringLiteral("Second half"), layouts.front(),
        PlaylistTitleSlideData { false, "Second half", "", "", {}, {} }, Qt::blue, nullptr, 2);
    auto clip = playlistEntries({ 2 });
    // Image, slide and clip follow each other at 0, 2 and 4 s, so moving through them crosses each
    // kind of change.
    SubVideoView::Entries entries { std::make_shared<SubVideoHighlight>(image, 0),
        std::make_shared<SubVideoHighlight>(slide, 0), clip.front() };
    load(entries);
    ASSERT_TRUE(waitUntil([&] { return view->overlayImageView()->isVisible(); }));
    EXPECT_EQ(view->overlayImageView()->image().pixelColor(10, 10), QColor(200, 30, 30));
    // A picture item takes the place of the video layer and also hides the overlay texts.
    EXPECT_FALSE(view->customVideoLayer()->isVisible());
    EXPECT_FALSE(view->overlays()[0]->isVisible());
    // One second into the slide, well away from both boundaries.
    view->setPosition(entries[1]->start() + 1);
    ASSERT_TRUE(waitUntil([&] { return view->titleSlideView()->isVisible(); }));
    EXPECT_FALSE(view->overlayImageView()->isVisible());
    EXPECT_FALSE(view->titleSlideView()->image().isNull());
    // Back to video: the pictures go and the picture of the clip shows.
    view->setPosition(entries[2]->start() + 0.5);
    // Both conditions are awaited together, as the slide has to go and the video layer has to come
    // back.
    ASSERT_TRUE(
        waitUntil([&] { return !view->titleSlideView()->isVisible() && view->customVideoLayer()->isVisible(); }));
    EXPECT_FALSE(view->overlayImageView()->isVisible());
    EXPECT_TRUE(view->overlays()[0]->isVisible());
}
