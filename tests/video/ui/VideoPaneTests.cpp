/*
 * Plays a two second video whose pictures carry their own index, 24 to the second, and reads that
 * index back from what the pane shows. A test calls showPane() first, since the player exists only
 * after that. Commands then go in through keys, wheel, sliders, buttons or MainVideo, pass through
 * the pane to the player and come back as a picture, while the player's own time flows the other
 * way into MainVideo. Settings are shared beyond a single test, so SetUp puts the ones that matter
 * into a known state.
 */
#include "media/Player.h"
#include "project/ProjectAngles.h"
#include "project/ProjectDocument.h"
#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"
#include "tests/common/TestSupport.h"
#include "tests/video/VideoTestSupport.h"
#include "video/Angle.h"
#include "video/AngleLayouts.h"
#include "video/Angles.h"
#include "video/MainVideo.h"
#include "video/ui/PlayerViewCustom.h"
#include "video/ui/VideoViewController.h"
#include "widgets/SkinnedAlert.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QEnterEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QSlider>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace {

using P = PreferenceIdentifier;

// Both events go straight to the widget and are handled before the function returns, so neither
// keyboard focus nor a turn of the event loop is needed.
void keyClick(QWidget* widget, int key)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &release);
}

// A project with one angle playing the frame-index video, its pane in a window of its own.
struct VideoPane : PackageFixture {
    std::unique_ptr<ProjectDocument> document;
    std::unique_ptr<QWidget> window;
    // Null until showPane() has run. The window owns it through its layout.
    VideoViewController* pane = nullptr;

    void SetUp() override
    {
        PackageFixture::SetUp();
        if (!MediaFixtures::ffmpegAvailable())
            GTEST_SKIP() << "the ffmpeg program is missing";
        // The tests below write these settings, so they are cleared to keep one test's rate,
        // volume or rewind choice out of the next.
        for (const char* key : { P::Playback::Main::playbackRateMainVideo, P::Playback::Main::volumeMainVideo,
                 P::Playback::autoRewindVideo })
            Preferences::remove(QString::fromLatin1(key));
        // The picture then fills the pane, whatever the pointer does.
        Preferences::set(QString::fromLatin1(P::General::showVideoControls), QStringLiteral("Never"));
        addVideoFile(MediaFixtures::mp4WithAudio(), QStringLiteral("match.mp4"));
        document = std::make_unique<ProjectDocument>();
        auto angle = Angle::create(videos, QStringLiteral("Main"), QUuid::createUuid());
        ASSERT_TRUE(angle->appendVideoFile(QStringLiteral("match.mp4")));
        const auto& angles = document->projectAngles().angles();
        angles->append(angle);
        // Appending the angle must have produced a layout, because the next line takes the first
        // one.
        ASSERT_FALSE(angles->layouts()->items.empty());
        document->setCurrentAngleLayout(angles->layouts()->items.front());
    }

    void TearDown() override
    {
        // The window goes first: it deletes the pane, which holds a raw pointer to the document.
        window.reset();
        document.reset();
        PackageFixture::TearDown();
    }

    // Shows the pane at the video's own size and waits for its first picture.
    void showPane(std::optional<double> seekFirst = std::nullopt)
    {
        window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        // Without margins the pane gets the full 320x240 of the window, so the picture is drawn
        // unscaled and its index can be read from a grab.
        layout->setContentsMargins(0, 0, 0, 0);
        pane = new VideoViewController(document.get());
        layout->addWidget(pane);
        // Asked before the window is shown, while there is no player yet. The pane has to remember
        // the time and apply it later.
        if (seekFirst)
            pane->seekToSeconds(*seekFirst);
        window->resize(320, 240);
        window->show();
        ASSERT_TRUE(waitUntil([&] { return !pane->mainVideoPlayer()->currentImage().isNull(); }));
    }

    // Valid only after showPane(), which waits for a picture and so for a player.
    Player& player() { return *pane->mainVideoPlayer()->player(); }
    MainVideo& mainVideo() { return *document->mainVideo(); }

    // The index of the picture the pane shows.
    int shownIndex() { return MediaFixtures::frameIndex(pane->mainVideoPlayer()->currentImage()); }
    // Gives back the index that is shown at the end, not whether the wait succeeded, so a failed
    // check prints the wrong picture's number.
    int waitForShown(int index)
    {
        waitUntil([&] { return shownIndex() == index; });
        return shownIndex();
    }
};

TEST_F(VideoPane, RendersTheFirstFrameAndReportsItsLength)
{
    showPane();
    // The leading :: picks the program's own VideoPane type, as the plain name means the fixture
    // here. The cast turns the pane into that base, so that like pointers are compared.
    EXPECT_EQ(document->videoPane(), static_cast<::VideoPane*>(pane));
    // Drawn on screen, not only decoded.
    EXPECT_EQ(MediaFixtures::frameIndex(pane->grab().toImage()), 0);
    EXPECT_DOUBLE_EQ(pane->duration(), 2.0);
    // The slider runs in fixed units per second, and two seconds of video give twice that number.
    EXPECT_EQ(pane->timeSlider()->maximum(), 2 * VideoViewController::sliderUnitsPerSecond);
    EXPECT_DOUBLE_EQ(mainVideo().maxVideoTime(), 2.0);
    // Counts down with a minus sign: at time zero the whole length is still to come.
    EXPECT_EQ(pane->unplayedTime()->text(), QStringLiteral("-00:00:02.000"));
    EXPECT_FALSE(pane->volumeBox()->isHidden()); // the video has sound

    // The control bar: "Never" keeps it hidden when the pointer comes, "Always" shown when it leaves, "Auto"
    // follows the pointer.
    auto enter = [&] {
        // A made-up event, so the result does not depend on where the real pointer is.
        QEnterEvent event(QPointF(10, 10), QPointF(10, 10), pane->mapToGlobal(QPointF(10, 10)));
        QCoreApplication::sendEvent(pane, &event);
    };
    auto leave = [&] {
        QEvent event(QEvent::Leave);
        QCoreApplication::sendEvent(pane, &event);
    };
    enter();
    EXPECT_TRUE(pane->videoControls()->isHidden());
    Preferences::set(QString::fromLatin1(P::General::showVideoControls), QStringLiteral("Always"));
    ASSERT_TRUE(waitUntil([&] { return !pane->videoControls()->isHidden(); })); // the setting is observed
    leave();
    EXPECT_FALSE(pane->videoControls()->isHidden());
    Preferences::set(QString::fromLatin1(P::General::showVideoControls), QStringLiteral("Auto"));
    // The last event sent was a leave, so "Auto" has to hide the bar as soon as the setting
    // arrives.
    ASSERT_TRUE(waitUntil([&] { return pane->videoControls()->isHidden(); }));
    enter();
    EXPECT_FALSE(pane->videoControls()->isHidden());
    leave();
    EXPECT_TRUE(pane->videoControls()->isHidden());
}

// A view given a paused player that shows a picture already (the pane of a new project, made after its video
// was ready) shows that picture at once instead of black until Play.
TEST_F(VideoPane, AViewTakingAPausedPlayerShowsItsPictureAtOnce)
{
    showPane(1.0);
    ASSERT_EQ(waitForShown(24), 24);
    // Local to the test, so it is gone before TearDown deletes the pane and the player it borrows.
    PlayerViewCustom later;
    // The pane keeps owning the player; the second view only borrows it for the test.
    later.setPlayer(std::shared_ptr<Player>(std::shared_ptr<Player>(), &player()));
    // Checked without a wait, since the picture has to be there when setPlayer returns.
    ASSERT_FALSE(later.currentImage().isNull());
    EXPECT_EQ(MediaFixtures::frameIndex(later.currentImage()), 24);
}

TEST_F(VideoPane, SeekAskedBeforeThePlayerExistsIsAppliedOnce)
{
    showPane(1.0);
    // The remembered time is cleared once it has been used; otherwise it could be applied again
    // later.
    EXPECT_FALSE(pane->pendingSeekToVideoTime());
    EXPECT_EQ(waitForShown(24), 24);
    // Compared as an exact fraction, so a seek that lands merely near one second fails.
    EXPECT_EQ(player().currentTime(), MediaTime(1, 1));
}

TEST_F(VideoPane, PeriodicTimeReachesMainVideoAndItsSeeksReachThePlayer)
{
    showPane();
    // From elsewhere (the timeline): the player follows.
    mainVideo().moveToTime(0.5, false);
    // MainVideo's own time changes at once, while the picture follows later: 0.5 s x 24 = picture
    // 12.
    EXPECT_DOUBLE_EQ(mainVideo().currentTime(), 0.5);
    EXPECT_EQ(waitForShown(12), 12);
    // From the player itself: stored, no seek back.
    mainVideo().setCurrentTime(1.5, true);
    // Gives a wrong seek time to show itself. A seek back to 1.5 s would bring up picture 36
    // instead of 12.
    spinEventLoop(100);
    EXPECT_DOUBLE_EQ(mainVideo().currentTime(), 1.5);
    EXPECT_EQ(shownIndex(), 12);

    // Playing: the 0.1 s observer carries the player's time to MainVideo.
    pane->togglePlayPause();
    ASSERT_TRUE(waitUntil([&] { return mainVideo().currentTime() > 0.7; }));
    EXPECT_TRUE(mainVideo().playing());
    EXPECT_EQ(pane->playButton()->property("imageName").toString(), QStringLiteral("pause.fill"));
    // The observer reports every 0.1 s, so the stored time may trail the player by that much; 0.15
    // leaves a little room.
    EXPECT_NEAR(mainVideo().currentTime(), player().currentTime().seconds(), 0.15);
    pane->togglePlayPause();
    EXPECT_FALSE(mainVideo().playing());
    EXPECT_EQ(pane->playButton()->property("imageName").toString(), QStringLiteral("play-fill"));

    // In capture mode the time stands still and the pane does not seek.
    document->setCaptureMode(true);
    // Neither an explicit move nor a jump to the end of the video may change this time during
    // capture.
    double before = mainVideo().currentTime();
    mainVideo().moveToTime(0.1, false);
    mainVideo().syncToMaxVideoTime(false);
    EXPECT_DOUBLE_EQ(mainVideo().currentTime(), before);
    document->setCaptureMode(false);
}

TEST_F(VideoPane, KeysStepFramesAndPlayPause)
{
    showPane(1.0);
    ASSERT_EQ(waitForShown(24), 24);
    keyClick(pane, Qt::Key_Right);
    EXPECT_EQ(waitForShown(25), 25);
    keyClick(pane, Qt::Key_Left);
    // Sent without waiting for the first step to show, so the two must add up: 25 - 2 = 23.
    keyClick(pane, Qt::Key_Left);
    EXPECT_EQ(waitForShown(23), 23);
    EXPECT_EQ(player().currentTime(), MediaTime(23, 24));
    keyClick(pane, Qt::Key_Space);
    EXPECT_TRUE(waitUntil([&] { return player().rate() > 0; }));
    keyClick(pane, Qt::Key_Space);
    // Pausing takes effect within the key press and is checked at once, whereas starting is waited
    // for.
    EXPECT_EQ(player().rate(), 0);
}

TEST_F(VideoPane, RateAndVolumeControlsReachThePlayerAndTheSettings)
{
    showPane();
    struct Case {
        QString written;
        // The rate as a number, expected both in the settings and in the player view.
        float stored;
        QString readBack;
    };
    // "fast" is not a rate and falls back to 1, also when read back. The order matters: the last
    // case leaves 1.5 behind, and that is the rate Play starts with below.
    for (const Case& c : { Case { "0.5x", 0.5f, "0.5x" }, Case { "2x", 2.0f, "2x" }, Case { "fast", 1.0f, "1x" },
             Case { "1.5x", 1.5f, "1.5x" } }) {
        SCOPED_TRACE(c.written.toStdString());
        pane->setPlaybackRate(c.written);
        // The default of 0 is a value that no case expects, so a setting that was never written
        // fails the check.
        EXPECT_FLOAT_EQ(
            Preferences::getFloat(QString::fromLatin1(P::Playback::Main::playbackRateMainVideo), 0), c.stored);
        EXPECT_EQ(pane->playbackRate(), c.readBack);
        EXPECT_FLOAT_EQ(pane->mainVideoPlayer()->playbackRate(), c.stored);
        EXPECT_EQ(player().rate(), 0); // a paused player stays paused
    }
    // Play starts at the chosen rate; a new choice applies at once while playing.
    pane->playButton()->click();
    ASSERT_TRUE(waitUntil([&] { return player().rate() == 1.5; }));
    // Setting the text from code does not send textActivated, which Qt keeps for a user's choice,
    // so the signal is sent by hand.
    pane->rateControl()->setCurrentText(QStringLiteral("2x"));
    emit pane->rateControl()->textActivated(QStringLiteral("2x"));
    ASSERT_TRUE(waitUntil([&] { return player().rate() == 2; }));
    pane->playButton()->click();
    EXPECT_EQ(player().rate(), 0);

    // The slider counts in percent, the player from 0 to 1: 25 becomes 0.25.
    pane->volumeSlider()->setValue(25);
    EXPECT_FLOAT_EQ(player().volume(), 0.25f);
    EXPECT_FLOAT_EQ(pane->currentVolume(), 0.25f);
    EXPECT_FLOAT_EQ(Preferences::getFloat(QString::fromLatin1(P::Playback::Main::volumeMainVideo), 0), 0.25f);
}

TEST_F(VideoPane, DraggingTheTimeSliderPausesSeeksAndResumes)
{
    showPane();
    pane->setPlaybackRate(QStringLiteral("1x"));
    pane->togglePlayPause();
    ASSERT_TRUE(waitUntil([&] { return player().rate() == 1; }));
    QSlider* slider = pane->timeSlider();
    // Holding the slider down makes the position changes below count as a drag.
    slider->setSliderDown(true);
    slider->setSliderPosition(1500);
    // The first move pauses the player, before any seek has to finish.
    EXPECT_EQ(player().rate(), 0);
    // A second move in the same drag, and the last one counts: 1000 units are 1.0 s, which is
    // picture 24.
    slider->setSliderPosition(1000);
    EXPECT_EQ(pane->sliderSkipNextUpdate(), 2);
    EXPECT_DOUBLE_EQ(mainVideo().currentTime(), 1.0);
    EXPECT_EQ(pane->playedTime()->text(), QStringLiteral("00:00:01.000"));
    EXPECT_EQ(waitForShown(24), 24);
    slider->setSliderDown(false); // released: plays on at the rate from before the drag
    ASSERT_TRUE(waitUntil([&] { return player().rate() == 1; }));
    keyClick(pane, Qt::Key_Shift); // any key clears the skip count
    EXPECT_EQ(pane->sliderSkipNextUpdate(), 0);
}

TEST_F(VideoPane, ScrollWheelScrubsAndResumesAfterTheWheelRests)
{
    showPane(1.0);
    ASSERT_EQ(waitForShown(24), 24);
    PlayerViewCustom* view = pane->mainVideoPlayer();
    // Set on the view directly, without going through the pane's rate menu.
    view->setPlaybackRate(1);
    view->play();
    ASSERT_TRUE(waitUntil([&] { return player().rate() == 1; }));
    // A wheel without phases, 50 points down: half a second back.
    QPointF centre(view->width() / 2.0, view->height() / 2.0);
    // Only the pixel distance is filled in, the angle is zero, so the scrub has to work from
    // points: 50 of them make half a second, or 100 to the second.
    QWheelEvent wheel(centre, view->mapToGlobal(centre), QPoint(0, 50), QPoint(0, 0), Qt::NoButton, Qt::NoModifier,
        Qt::NoScrollPhase, false);
    double before = player().currentTime().seconds();
    QCoreApplication::sendEvent(view, &wheel);
    EXPECT_EQ(player().rate(), 0);
    // Holds the rate from before the gesture while the player is paused for it. It is also the
    // sign that a scrub is under way, and is empty again once playback has resumed.
    ASSERT_TRUE(view->oldRate());
    EXPECT_EQ(*view->oldRate(), 1.0f);
    // First waits until the seek has clearly happened, then the next line checks how far it went.
    ASSERT_TRUE(waitUntil([&] { return player().currentTime().seconds() < before - 0.4; }));
    EXPECT_NEAR(player().currentTime().seconds(), before - 0.5, 0.02);
    // Idle for 300 ms ends the gesture.
    ASSERT_TRUE(waitUntil([&] { return player().rate() == 1; }));
    EXPECT_FALSE(view->oldRate());

    view->setCanScrub(false);
    player().pause();
    before = player().currentTime().seconds();
    // The same event as before, now with scrubbing turned off: the time must stay exactly where it
    // was.
    QCoreApplication::sendEvent(view, &wheel);
    spinEventLoop(100);
    EXPECT_DOUBLE_EQ(player().currentTime().seconds(), before);
}

// The transport bar hands the wheel to the picture's scrub, over its slider and menus too, which would otherwise
// take it for themselves.
TEST_F(VideoPane, AWheelStepOverTheTransportBarScrubsAsOneOverThePictureDoes)
{
    // Replaces the "Never" from SetUp before the pane is made; a hidden bar could not be tested.
    Preferences::set(QString::fromLatin1(P::General::showVideoControls), QStringLiteral("Always"));
    showPane(1.0);
    ASSERT_EQ(waitForShown(24), 24);
    ASSERT_TRUE(pane->videoControls()->isVisible());
    // Kept for the end of the test: a menu that took the wheel for itself would have moved to
    // another entry.
    const int rate = pane->findChild<QComboBox*>(QStringLiteral("playbackRate"))->currentIndex();
    const auto wheelStepOver = [&](QWidget* target) {
        const QPointF centre(target->width() / 2.0, target->height() / 2.0);
        // Ten points are a tenth of a second. The event carries the end phase, so it is a whole
        // gesture and the next step needs no wait for the wheel to rest.
        QWheelEvent wheel(centre, target->mapToGlobal(centre), QPoint(0, 10), QPoint(0, 0), Qt::NoButton,
            Qt::NoModifier, Qt::ScrollEnd, false);
        // Read anew for each step, because the steps add up. Five of them take the time from 1.0 s
        // to about 0.5 s, well clear of the start, where a step would be cut short.
        const double before = player().currentTime().seconds();
        QCoreApplication::sendEvent(target, &wheel);
        EXPECT_TRUE(waitUntil([&] { return player().currentTime().seconds() < before - 0.05; }));
        return before - player().currentTime().seconds();
    };
    const double overPicture = wheelStepOver(pane->mainVideoPlayer());
    EXPECT_NEAR(overPicture, 0.1, 0.03);
    // Looked up by object name, so these names in the pane have to stay as they are.
    for (const char* name : { "videoControls", "timeSlider", "playbackRate", "playButton" }) {
        QWidget* target = pane->findChild<QWidget*>(QString::fromLatin1(name));
        ASSERT_NE(target, nullptr) << name;
        EXPECT_NEAR(wheelStepOver(target), overPicture, 0.03) << name;
    }
    EXPECT_EQ(pane->findChild<QComboBox*>(QStringLiteral("playbackRate"))->currentIndex(), rate)
        << "the rate menu did not turn";
}

TEST_F(VideoPane, FullScreenKeepsTheRateAndGivesThePaneBack)
{
    showPane();
    pane->setPlaybackRate(QStringLiteral("1.5x"));
    pane->togglePlayPause();
    ASSERT_TRUE(waitUntil([&] { return player().rate() == 1.5; }));
    pane->toggleFullscreen();
    EXPECT_TRUE(pane->isInFullScreenMode());
    // Full screen moves the pane itself into another window; it does not make a second pane.
    EXPECT_NE(pane->window(), window.get());
    EXPECT_EQ(player().rate(), 1.5);
    keyClick(pane, Qt::Key_Escape);
    EXPECT_FALSE(pane->isInFullScreenMode());
    EXPECT_EQ(pane->parentWidget(), window.get());
    // The pane returns to its old place in the layout, not just to its old parent.
    EXPECT_EQ(window->layout()->indexOf(pane), 0);
    // Checked without a wait: neither change of window may pause the player, even briefly.
    EXPECT_EQ(player().rate(), 1.5);

    // Set on the pane alone, not through the document, and taken back at the end.
    pane->setCaptureMode(true);
    pane->toggleFullscreen();
    EXPECT_FALSE(pane->isInFullScreenMode()); // refused in capture mode
    pane->setCaptureMode(false);
}

TEST_F(VideoPane, AtTheEndPlayRewindsUnlessTurnedOff)
{
    showPane(2.0);
    // At 24 a second, two seconds hold 48 pictures counted from 0, so a seek to the very end shows
    // number 47.
    ASSERT_EQ(waitForShown(47), 47);
    Preferences::set(QString::fromLatin1(P::Playback::autoRewindVideo), false);
    pane->mainVideoPlayer()->play();
    // Leaves time for a rewind that must not come; the player stays at the end with a rate of 0.
    spinEventLoop(100);
    EXPECT_EQ(player().rate(), 0);
    Preferences::set(QString::fromLatin1(P::Playback::autoRewindVideo), true);
    pane->mainVideoPlayer()->play();
    ASSERT_TRUE(waitUntil([&] { return player().rate() > 0; }));
    // The time must be back near the start. Playing on from the end would leave it close to 2.0.
    EXPECT_LT(player().currentTime().seconds(), 1.0);
}

TEST_F(VideoPane, AVideoRemovedWhilePlayingIsReportedOnceWithItsName)
{
    QStringList alerts;
    // Stands in for the user: it notes the text and presses the first button. The press waits for
    // the next turn of the event loop, after the responder has returned, and is dropped if the
    // alert is gone by then.
    SkinnedAlert::setTestResponder([&](SkinnedAlert& alert) {
        alerts << alert.text();
        QTimer::singleShot(0, &alert, [&alert] { alert.pressButton(0); });
    });
    showPane();
    ASSERT_TRUE(QFile::remove(QDir(videos).filePath(QStringLiteral("match.mp4"))));
    // The file is gone by now, so this seek makes the player read again and run into the failure.
    pane->seekToSeconds(1.0);
    ASSERT_TRUE(waitUntil([&] { return !alerts.isEmpty(); }));
    EXPECT_TRUE(alerts.front().contains("can no longer be played")) << alerts.front().toStdString();
    EXPECT_TRUE(alerts.front().contains("match.mp4")) << alerts.front().toStdString();
    // The failure stays with the player, and the rate of 0 shows that it does not go on trying to
    // play.
    EXPECT_EQ(player().status(), PlayerItem::Status::Failed);
    EXPECT_EQ(player().rate(), 0);
    // Playing or seeking again reads nothing more and asks nothing more.
    keyClick(pane->mainVideoPlayer(), Qt::Key_Space);
    pane->seekToSeconds(1.5);
    // Gives a second alert time to appear before the count is checked.
    spinEventLoop(200);
    EXPECT_EQ(alerts.size(), 1) << alerts.join('|').toStdString();
    // The responder refers to the local list of alerts, so it has to be taken away before the test
    // returns.
    SkinnedAlert::setTestResponder({});
}

} // namespace
