/*
 * Drives the playlist's quick preview through a real project window with synthetic mouse and key
 * events, and checks that the main video is left alone. The fixture builds on the saved project:
 * it adds two generated camera clips, opens a playlist tab and fills it with three items, which
 * the tests then reach by clicking their rows. Each step depends on the one before, because the
 * tab, the layout and the outline rows must exist before a key press can find an item. Results
 * that arrive through the event loop are polled with waitUntil, while closing is checked straight
 * after the key.
 */
#include "app/ui/AnalyserViewController.h"
#include "app/ui/QuickView.h"
#include "app/ui/QuickViewPlayerView.h"
#include "app/ui/QuickViewWindowController.h"
#include "media/Player.h"
#include "playlist/Playlist.h"
#include "playlist/PlaylistHighlight.h"
#include "playlist/PlaylistTitleSlidePreset.h"
#include "playlist/PlaylistTitleSlideStyle.h"
#include "playlist/ui/PlaylistOutlineModel.h"
#include "playlist/ui/PlaylistOutlineView.h"
#include "playlist/ui/PlaylistViewController.h"
#include "playlist/ui/ToolViewPlaylistViewController.h"
#include "scheme/ui/ToolView.h"
#include "tests/app/SavedProjectWindow.h"
#include "video/AngleLayout.h"
#include "video/AngleLayouts.h"
#include "video/MainVideo.h"
#include "widgets/ToolViewController.h"

#include <QApplication>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

namespace {

// A project of two angles made by ffmpeg, in its real window, with a playlist tab holding a highlight over the
// two-angle layout, an image and a title slide.
struct QuickViewEndToEnd : SavedProjectWindow {
    ToolViewPlaylistViewController* tab = nullptr;
    std::shared_ptr<PlaylistHighlight> attack, board, intro;
    std::shared_ptr<AngleLayout> both;

    void SetUp() override
    {
        SavedProjectWindow::SetUp();
        // A return or fatal assertion inside the base SetUp leaves only that function, so its
        // outcome has to be tested here before the document is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        QuickView::install();
        // Two cameras of their own look, so that a picture shows both.
        const QString tribune = MediaFixtures::generated(QStringLiteral("quickview-tribune.mp4"),
            { "-f", "lavfi", "-i", "testsrc2=s=320x240:r=24:d=4", "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt",
                "yuv420p" });
        const QString goal = MediaFixtures::generated(QStringLiteral("quickview-goal.mp4"),
            { "-f", "lavfi", "-i", "smptehdbars=s=320x240:r=24:d=4", "-c:v", "libx264", "-preset", "ultrafast",
                "-pix_fmt", "yuv420p" });
        ASSERT_FALSE(tribune.isEmpty() || goal.isEmpty());
        addAngle(tribune, QStringLiteral("tribune.mp4"));
        addAngle(goal, QStringLiteral("goal.mp4"));
        // There is no break, so if several layouts have two positions the last one is kept; if
        // none has, the pointer stays null and the assertion below stops the setup.
        for (const auto& layout : document->angleLayouts()->items)
            if (layout->positions.size() == 2)
                both = layout;
        ASSERT_TRUE(both) << "a layout of the two angles";

        ToolView* tools = nullptr;
        // The lambda writes to the captured pointer, so once the wait succeeds the tool view it
        // found is ready for use below.
        ASSERT_TRUE(waitUntil([&] {
            tools = qobject_cast<ToolView*>(controller()->contentViewController()->toolPane()->toolView());
            return tools != nullptr;
        }));
        tools->splashNewPlaylist();
        ASSERT_TRUE(waitUntil([&] {
            tab = tools->playlistTab(tools->tabView()->currentIndex());
            return tab && tab->playlist();
        }));
        const auto playlist = tab->playlist();
        attack = PlaylistHighlight::initHighlight(
            "Attack", Qt::red, std::nullopt, nullptr, 0.5, 3, document.get(), nullptr, playlist);
        attack->setAngleLayout(both);
        QImage picture(640, 360, QImage::Format_RGB32);
        picture.fill(QColor(30, 140, 60));
        board = PlaylistHighlight::initImage(picture, std::nullopt, "Board", Qt::green, playlist, 3);
        const auto style = std::make_shared<PlaylistTitleSlideConfiguration>(PlaylistTitleSlideStyle::makeDefault());
        intro = PlaylistHighlight::initTitleSlide("Intro", PlaylistTitleSlidePreset::builtInLayouts(style).front(),
            PlaylistTitleSlideData::makePlaceholder(), Qt::black, playlist, 3);
        for (const auto& item : { attack, board, intro })
            playlist->addHighlights(item);
        // spaceOn clicks at the centre of a row's rectangle, so the outline must already list all
        // three items before a test body starts.
        ASSERT_TRUE(waitUntil([&] { return outline()->model()->rowCount() == 3; }));
    }
    void TearDown() override
    {
        // The preview is closed and its hook cleared while the project window still exists; the
        // base class tears down last.
        quick().close();
        PlaylistViewController::installQuickView({});
        SavedProjectWindow::TearDown();
    }

    static QuickViewWindowController& quick() { return *QuickView::shared().windowController(); }
    PlaylistOutlineView* outline() const { return tab->outlineView(); }
    // A click on the item's row, then Space, as the analyst does.
    void spaceOn(const std::shared_ptr<PlaylistHighlight>& item)
    {
        // visualRect gives viewport coordinates, which is why the click goes to the viewport while
        // the key goes to the outline itself.
        const QRect row = outline()->visualRect(outline()->outlineModel()->indexOf(item.get()));
        QTest::mouseClick(outline()->viewport(), Qt::LeftButton, {}, row.center());
        outline()->setFocus();
        QTest::keyClick(outline(), Qt::Key_Space);
    }
};

} // namespace

TEST_F(QuickViewEndToEnd, SpacePlaysAHighlightAndShowsATitleSlideWithoutTouchingTheMainVideo)
{
    MainVideo* video = document->mainVideo();
    // Without this starting state, the later checks that the video is not playing would say
    // nothing about the preview.
    ASSERT_FALSE(video->playing());

    spaceOn(attack);
    ASSERT_TRUE(waitUntil([&] { return quick().window()->isVisible(); }));
    QuickViewPlayerView* player = quick().videoView();
    ASSERT_TRUE(player->isVisible());
    // The spy counts only signals sent after it is made. Asking for both five pictures and a clock
    // past 0.3 s rules out a clock that runs without new pictures, and repaints of a stopped one.
    QSignalSpy frames(player, &PlayerViewCustom::imageChanged);
    ASSERT_TRUE(waitUntil([&] { return frames.count() >= 5 && player->player()->currentTime().seconds() > 0.3; }))
        << "the preview's frames advance";
    const QImage shown = player->currentImage();
    const QSize layoutSize = both->renderSize();
    // Only the proportions are compared, so the preview may render at another scale than the
    // layout. The casts keep the division from truncating: 640 / 360 in integers would be 1, not
    // 1.78.
    EXPECT_NEAR(double(shown.width()) / shown.height(), double(layoutSize.width()) / layoutSize.height(), 0.02)
        << "the picture of the two-angle layout";
    EXPECT_FALSE(video->playing()) << "the main video was not started";

    // Space closes the preview, wherever the focus is; the main video stays paused.
    QTest::keyClick(outline(), Qt::Key_Space);
    EXPECT_FALSE(quick().window()->isVisible());
    // The view outlives the closing and can still be asked, but it must have let go of its player.
    EXPECT_EQ(player->player(), nullptr);
    // Runs the event loop for a moment, so that a start of the main video queued by the key press
    // would show up in the next check.
    spinEventLoop(100);
    EXPECT_FALSE(video->playing());

    // The title slide whole, at full size; Escape closes it.
    spaceOn(intro);
    ASSERT_TRUE(waitUntil([&] { return quick().window()->isVisible(); }));
    // The image keeps its full size; only the rectangle it is drawn in shrinks to the view. A
    // fitted 960 by 540, for example, gives 1.778 and passes the ratio check below.
    EXPECT_EQ(quick().image().size(), QSize(1920, 1080));
    const QSize fitted = quick().imageView()->pictureRect().size();
    EXPECT_LE(fitted.width(), quick().imageView()->width());
    EXPECT_LE(fitted.height(), quick().imageView()->height());
    EXPECT_NEAR(double(fitted.width()) / fitted.height(), 16.0 / 9, 0.02);
    // This key goes to the preview window itself, whereas the Space above was sent to the outline.
    QTest::keyClick(quick().window(), Qt::Key_Escape);
    EXPECT_FALSE(quick().window()->isVisible());
    EXPECT_FALSE(video->playing());

    // Space once more, with no preview open: the main video's own play and pause.
    outline()->clearSelection();
    outline()->setFocus();
    QTest::keyClick(outline(), Qt::Key_Space);
    EXPECT_TRUE(waitUntil([&] { return video->playing(); }));
    // Stops the playback this step started, so that the teardown does not begin with the video
    // running.
    video->pausePlayback();
}

// Pictures for the documentation, made on request only:
//   QUORLANE_SCREENSHOT_DIR=docs/screenshots xvfb-run -a tests_app --gtest_also_run_disabled_tests
//   --gtest_filter='QuickViewEndToEnd.DISABLED_*'
TEST_F(QuickViewEndToEnd, DISABLED_Screenshots)
{
    const QString folder = qEnvironmentVariable("QUORLANE_SCREENSHOT_DIR");
    // An unset variable reads as an empty string, so the run stops here instead of writing
    // pictures into the working directory.
    ASSERT_FALSE(folder.isEmpty());
    QDir().mkpath(folder);
    spaceOn(attack);
    // The player is tested for null first, since the view has none while no highlight is open.
    ASSERT_TRUE(waitUntil(
        [&] { return quick().videoView()->player() && quick().videoView()->player()->currentTime().seconds() > 1; }));
    // Pausing holds one picture still, and the event loop then gets time to paint it before the
    // window is grabbed.
    quick().videoView()->player()->pause();
    spinEventLoop(300);
    EXPECT_TRUE(quick().window()->grab().save(QDir(folder).filePath(QStringLiteral("quick-view-highlight.png"))));
    // Closing first makes the next visibility wait meaningful: a window left open from the
    // highlight would satisfy it at once.
    quick().close();
    spaceOn(intro);
    ASSERT_TRUE(waitUntil([&] { return quick().window()->isVisible(); }));
    spinEventLoop(300);
    EXPECT_TRUE(quick().window()->grab().save(QDir(folder).filePath(QStringLiteral("quick-view-title-slide.png"))));
}
