/*
 * Runs sub-video windows that play a playlist and checks the result from the picture on screen as
 * well as from the view's state. The fixture builds a document whose angles show the same numbered
 * stripes, one plain and one yellow, so a grabbed picture tells both its frame and its angle. A
 * test lists items, opens a window by playing them from the playlist tab, waits until the player
 * is ready and then seeks, switches layouts or sends keys. Seeks and switches finish later, so
 * their results are polled with a timeout. Expected frames come from item start plus offset, at 24
 * frames a second.
 */
#include "app/ui/SubVideoWindowController.h"
#include "media/Player.h"
#include "platform/UndoManager.h"
#include "playlist/Playlist.h"
#include "playlist/PlaylistEvent.h"
#include "playlist/PlaylistHighlight.h"
#include "playlist/ui/PlaylistOutlineModel.h"
#include "playlist/ui/PlaylistOutlineView.h"
#include "playlist/ui/ToolViewPlaylistViewController.h"
#include "project/ProjectWindows.h"
#include "scheme/HighlightButton.h"
#include "scheme/Highlightscheme.h"
#include "scheme/ui/ToolView.h"
#include "scheme/ui/ToolViewHighlightscheme.h"
#include "scheme/ui/ToolViewHighlightschemeView.h"
#include "subvideo/SubVideoHighlight.h"
#include "subvideo/ui/SampleBufferDisplayLayer.h"
#include "subvideo/ui/SubVideoVideoControlsViewController.h"
#include "subvideo/ui/SubVideoView.h"
#include "subvideo/ui/SubVideoViewController.h"
#include "tests/app/SubVideoWindowFixture.h"
#include "video/Angle.h"
#include "video/AngleVideo.h"
#include "video/Angles.h"
#include "video/ui/MultiAngleButton.h"
#include "video/ui/OverlayTextField.h"
#include "widgets/SkinnedAlert.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QMenu>
#include <QTest>
#include <QToolButton>

namespace {

using P = PreferenceIdentifier;

// The close angle shows the same stripes in yellow: a picture tells its angle by its blue.
QString yellow16s()
{
    // Zeroing blue turns white stripes yellow and leaves black ones black, so the frame number
    // stays readable. Full yellow still has a qGray of (255*11 + 255*16) / 32 = 215, above the 192
    // that counts as light in yellowIn. A keyframe every 24 frames and no B-frames keep seeks
    // short and frames in display order.
    return MediaFixtures::generated(QStringLiteral("indexed-16s-320x180-yellow.mp4"),
        { "-i", indexed16s(), "-vf", "lutrgb=b=0", "-c:v", "libx264", "-pix_fmt", "yuv420p", "-g", "24", "-bf", "0" });
}

// Whether the light stripes of `picture` are yellow; nothing without a light stripe.
std::optional<bool> yellowIn(const QImage& picture)
{
    // One row is enough because the first light pixel from the left decides for the whole picture.
    // A white stripe has blue near 255 and a yellow one near 0, so the limit of 100 leaves room
    // for encoding and scaling losses.
    const int y = picture.height() / 2;
    for (int x = 0; x < picture.width(); ++x) {
        const QColor pixel = picture.pixelColor(x, y);
        if (qGray(pixel.rgb()) > 192)
            return pixel.blue() < 100;
    }
    // An empty result equals neither true nor false, so a picture without a light stripe fails the
    // comparison in shows() whichever colour is expected.
    return std::nullopt;
}

// Adds one empty playlist and a playlist tab to the window fixture. The tab is how the tests open
// windows, so selection and item filtering are exercised along the same path a user takes.
struct SubVideoPlaylists : SubVideoWindows {
    std::shared_ptr<Playlist> list;
    std::unique_ptr<ToolViewPlaylistViewController> tab;

    QString angleVideo(int index) const override { return index == 0 ? indexed16s() : yellow16s(); }
    void SetUp() override
    {
        SubVideoWindows::SetUp();
        // A skip or fatal failure in the base set-up only ends that function, so it has to be
        // checked here before the document is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        // With auto-play off a new window stays paused, which the tests rely on when they compare
        // a still frame or expect a rate of 0.
        Preferences::set(QString::fromLatin1(P::Playback::Sub::subVideoAutoPlay), false);
        Preferences::set(QString::fromLatin1(P::Playback::showMultiAngleDots), 1);
        list = document->createPlaylist(QStringLiteral("Set pieces"));
        ASSERT_TRUE(list);
        tab = std::make_unique<ToolViewPlaylistViewController>();
        tab->resize(400, 300);
        tab->loadViewIfNeeded();
    }
    void TearDown() override
    {
        // The tab has been given a playlist of the document, so it goes before the base fixture
        // takes its own things down.
        tab.reset();
        SubVideoWindows::TearDown();
    }

    std::shared_ptr<PlaylistHighlight> listed(const QString& name, double start, double end)
    {
        return appendPlaylistItem(*document, *list, name, start, end);
    }
    // The layout that shows only angle `index`.
    std::shared_ptr<AngleLayout> only(int index) const
    {
        // The index must be that of an existing angle. A layout matches only if it has exactly one
        // position, so a side-by-side layout containing the angle is passed over; without a match
        // the result is null, which callers assert against.
        const auto& angle = document->projectAngles().angles()->items[size_t(index)];
        for (const auto& layout : document->projectAngles().angles()->layouts()->items)
            if (layout->positions.size() == 1 && layout->positions.front().angle.lock() == angle)
                return layout;
        return nullptr;
    }
    int indexOf(const std::shared_ptr<AngleLayout>& layout) const
    {
        // The index is what the angle dots carry as their tag. A layout that is not in the list
        // gives the list's size, so pass only layouts of this document.
        const auto& layouts = document->projectAngles().angles()->layouts()->items;
        return int(std::find(layouts.begin(), layouts.end(), layout) - layouts.begin());
    }
    void play(std::initializer_list<std::shared_ptr<PlaylistHighlight>> selected)
    {
        // The outline has to be loaded before items can be looked up in its model. Clearing the
        // selection first makes an empty argument mean that nothing is selected, in which case the
        // tab plays the items enabled for presentation.
        tab->setPlaylist(list);
        tab->reloadNow();
        PlaylistOutlineView& outline = *tab->outlineView();
        outline.clearSelection();
        for (const auto& item : selected)
            outline.selectionModel()->select(
                outline.outlineModel()->indexOf(item.get()), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        tab->playItems();
    }
    // Each play() opens a further window, so the last sub-video belongs to the latest call. At
    // least one must be open.
    SubVideoView* lastView() const { return windowOf(*document->subVideos().back())->subVideoView(); }
    static bool shows(SubVideoView* view, int index, bool sideBySide, bool yellow)
    {
        // While a switch is pending the layer may still hold the old layout's picture, so that
        // counts as not shown yet.
        const QImage& shown = view->customVideoLayer()->image();
        if (shown.isNull() || view->layoutSwitchPending())
            return false;
        // Only a side-by-side picture carries the frame number in both halves. A single angle must
        // therefore fail this test and be read as a whole; the yellow argument is ignored for side
        // by side.
        const bool halves = indexIn(shown, 0) == index && indexIn(shown, 1) == index;
        if (sideBySide)
            return halves;
        return !halves && MediaFixtures::frameIndex(shown) == index && yellowIn(shown) == yellow;
    }
};

} // namespace

TEST_F(SubVideoPlaylists, PlayingFromTheTabOpensTheSelectedOrThePresentedItems)
{
    document->setCurrentSubVideoAngleLayout(sideBySide());
    auto corner = listed(QStringLiteral("Corner"), 2, 6);
    auto freeKick = listed(QStringLiteral("Free kick"), 8, 12);
    auto hidden = listed(QStringLiteral("Throw-in"), 13, 14);
    hidden->presentationEnabled = false;
    // Nothing is selected, so the item disabled for presentation is left out: two entries from
    // three items.
    play({});
    ASSERT_EQ(document->subVideos().size(), 1u);
    SubVideoView* all = lastView();
    ASSERT_EQ(all->highlights().size(), 2u);
    EXPECT_EQ(all->highlights()[0]->highlight(), corner);
    EXPECT_EQ(all->highlights()[1]->highlight(), freeKick);
    // An explicit selection wins over the presentation flag, and it opens a second window beside
    // the first.
    play({ hidden });
    ASSERT_EQ(document->subVideos().size(), 2u);
    ASSERT_EQ(lastView()->highlights().size(), 1u);
    EXPECT_EQ(lastView()->highlights()[0]->highlight(), hidden);
}

TEST_F(SubVideoPlaylists, ALayoutSwitchResumesAtTheSameTimeInTheOtherLayout)
{
    const auto both = sideBySide(), wide = only(0), close = only(1);
    ASSERT_TRUE(both && wide && close);
    document->setCurrentSubVideoAngleLayout(both);
    Preferences::set(QString::fromLatin1(P::Playback::showAngleNameOnVideo), true);
    listed(QStringLiteral("Corner"), 2, 6);
    listed(QStringLiteral("Free kick"), 8, 12);
    play({});
    SubVideoView* view = lastView();
    SubVideoVideoControlsViewController* controls = windowOf(*document->subVideos().back())->videoControls();
    ASSERT_TRUE(waitUntil([&] { return view->playerReadyToPlay() && view->playerLayersReadyToPlay(); }, 10000));
    // 3 s into the first item is 5 s of the video: frame 120.
    view->setPosition(3.0);
    ASSERT_TRUE(waitUntil([&] { return shows(view, 120, true, false); }, 10000));
    const auto names = [&] {
        QStringList shown;
        for (OverlayTextField* label : view->angleNames())
            shown.append(label->text());
        return shown;
    };
    const auto& angles = document->projectAngles().angles()->items;
    EXPECT_EQ(names(), QStringList({ angles[0]->title, angles[1]->title }));

    // The menu: the close angle alone, still paused at the same time.
    QAction* closeItem = nullptr;
    // The action is looked up by title on every poll, since the menu may not hold its layouts yet.
    ASSERT_TRUE(waitUntil([&] {
        for (QAction* item : controls->angleLayoutMenu()->actions())
            if (item->text() == close->title)
                closeItem = item;
        return closeItem != nullptr;
    }));
    closeItem->trigger();
    ASSERT_TRUE(waitUntil([&] { return shows(view, 120, false, true); }, 10000));
    // shows() has already required the switch to be finished, so rate and time are read in their
    // settled state here.
    EXPECT_EQ(view->player()->rate(), 0);
    EXPECT_NEAR(view->player()->currentTime().seconds(), 3.0, 1e-3);
    EXPECT_EQ(view->highlights()[0]->angleLayout(), close);
    EXPECT_TRUE(waitUntil([&] { return names() == QStringList({ angles[1]->title }); }));
    Preferences::remove(QString::fromLatin1(P::Playback::showAngleNameOnVideo));

    // The dots: the wide angle.
    ASSERT_TRUE(waitUntil([&] { return !view->angleDots().empty(); }));
    MultiAngleButton* wideDot = nullptr;
    for (MultiAngleButton* dot : view->angleDots())
        if (dot->tag == indexOf(wide))
            wideDot = dot;
    ASSERT_NE(wideDot, nullptr);
    wideDot->click();
    ASSERT_TRUE(waitUntil([&] { return shows(view, 120, false, false); }, 10000));
    EXPECT_NEAR(view->player()->currentTime().seconds(), 3.0, 1e-3);

    // The next-layout key, while playing: playback goes on at its rate in the layout after the wide one.
    const auto& layouts = document->projectAngles().angles()->layouts()->items;
    // The modulo wraps from the last layout to the first: with three layouts and the wide one at
    // index 2, (2 + 1) % 3 gives 0.
    const auto next = layouts[size_t(indexOf(wide) + 1) % layouts.size()];
    view->togglePlayback();
    ASSERT_TRUE(waitUntil([&] { return view->player()->rate() > 0; }));
    const int switches = view->layoutSwitchCount();
    auto* key
        = windowOf(*document->subVideos().back())->window()->findChild<QAction*>(QStringLiteral("switchToNextAngle"));
    ASSERT_NE(key, nullptr);
    // Taken before the key is triggered, so that a switch that jumped back to an earlier time
    // would fail the wait below until playback caught up.
    const double before = view->player()->currentTime().seconds();
    key->trigger();
    // While playing, the switch is counted within the trigger call itself. After a paused seek it
    // is held back instead, as the next test checks.
    EXPECT_EQ(view->layoutSwitchCount(), switches + 1);
    EXPECT_EQ(view->highlights()[0]->angleLayout(), next);
    // Playback goes on from where it was, in the new layout.
    ASSERT_TRUE(waitUntil(
        [&] {
            return !view->layoutSwitchPending() && view->player()->rate() > 0
                && view->player()->currentTime().seconds() >= before;
        },
        10000));
    view->togglePlayback();
}

TEST_F(SubVideoPlaylists, ALayoutAskedForDuringASeekFollowsItAndShowsItsFrame)
{
    const auto wide = only(0), close = only(1);
    ASSERT_TRUE(wide && close);
    document->setCurrentSubVideoAngleLayout(wide);
    listed(QStringLiteral("Corner"), 2, 6);
    listed(QStringLiteral("Free kick"), 8, 12);
    play({});
    SubVideoView* view = lastView();
    ASSERT_TRUE(waitUntil([&] { return view->playerReadyToPlay() && view->playerLayersReadyToPlay(); }, 10000));
    view->setPosition(3.0);
    ASSERT_TRUE(waitUntil([&] { return shows(view, 120, false, false); }, 10000));

    // Paused, a switch asked for right after a move waits for it: 3.5 s into the item is frame 132, now close.
    const int switches = view->layoutSwitchCount();
    // No events are processed between the seek and the checks that follow, so the seek is still
    // under way when the layout is asked for. The frame is (2 + 3.5) * 24 = 132.
    view->setPosition(3.5);
    view->switchToLayout(close);
    EXPECT_TRUE(view->layoutSwitchPending());
    EXPECT_EQ(view->layoutSwitchCount(), switches);
    EXPECT_TRUE(waitUntil([&] { return shows(view, 132, false, true); }, 10000))
        << "shows frame " << MediaFixtures::frameIndex(view->customVideoLayer()->image());
    EXPECT_EQ(view->layoutSwitchCount(), switches + 1);
    EXPECT_EQ(view->player()->rate(), 0);
    EXPECT_NEAR(view->player()->currentTime().seconds(), 3.5, 1e-3);
    EXPECT_EQ(view->highlights()[0]->angleLayout(), close);
    // A switch changes the layout of the current item only; the second item keeps the one it was
    // opened with.
    EXPECT_EQ(view->highlights()[1]->angleLayout(), wide);
}

TEST_F(SubVideoPlaylists, LateInALongListTheCurrentItemIsTheOneOnScreen)
{
    const auto wide = only(0);
    ASSERT_TRUE(wide);
    document->setCurrentSubVideoAngleLayout(wide);
    // Fifty half-second items, item k from 0.25·k s of the video: its first frame is 6·k (the stripes count to 256).
    std::vector<std::shared_ptr<PlaylistHighlight>> items;
    for (int k = 0; k < 50; ++k)
        items.push_back(listed(QStringLiteral("Item %1").arg(k + 1), 0.25 * k, 0.25 * k + 0.5));
    play({});
    SubVideoView* view = lastView();
    ASSERT_TRUE(waitUntil([&] { return view->playerReadyToPlay() && view->playerLayersReadyToPlay(); }, 10000));
    ASSERT_EQ(view->highlights().size(), 50u);
    const auto& entry = view->highlights()[45];
    EXPECT_EQ(entry->highlight(), items[45]);
    // Forty-five items of 0.5 s come before this one, so it starts at 22.5 s of the list, while
    // its video starts at 0.25 * 45 = 11.25 s.
    EXPECT_NEAR(entry->start(), 22.5, 1e-6);

    // Just after the boundary and at the item's own start, the window's item and the picture agree.
    for (const double at : { 22.51, entry->start() }) {
        view->setPosition(at);
        EXPECT_TRUE(waitUntil([&] { return shows(view, 270 % 256, false, false); }, 10000))
            << "at " << at << " shows frame " << MediaFixtures::frameIndex(view->customVideoLayer()->image());
        ASSERT_TRUE(view->currentHighlight());
        EXPECT_EQ(view->currentHighlight()->highlight(), items[45]) << "at " << at;
    }
    // The end of the list is the end of the player's item.
    EXPECT_NEAR(view->highlights().back()->end(), view->player()->currentItem()->duration().seconds(), 1e-3);
}

TEST_F(SubVideoPlaylists, AMissingVideoIsToldAndTheOtherItemsPlay)
{
    const auto wide = only(0), close = only(1);
    ASSERT_TRUE(wide && close);
    auto fine = listed(QStringLiteral("Corner"), 2, 6);
    // Each item gets its own layout, so that removing the close angle's file affects one item and
    // leaves the other playable.
    fine->setAngleLayout(wide);
    auto lost = listed(QStringLiteral("Free kick"), 8, 12);
    lost->setAngleLayout(close);
    const auto& angle = document->projectAngles().angles()->items[1];
    ASSERT_FALSE(angle->videos().empty());
    // The file has to be gone before play(), as the window is expected to tell of it on opening.
    ASSERT_TRUE(QFile::remove(angle->videos().front()->url));

    play({});
    ASSERT_EQ(document->subVideos().size(), 1u);
    QWidget* window = windowOf(*document->subVideos().back())->window();
    ASSERT_TRUE(waitUntil([&] { return SkinnedAlert::attachedSheet(window) != nullptr; }));
    EXPECT_TRUE(SkinnedAlert::attachedSheet(window)->text().contains(QStringLiteral("Free kick")));
    EXPECT_FALSE(SkinnedAlert::attachedSheet(window)->text().contains(QStringLiteral("Corner")));
    SkinnedAlert::endSheet(window, 0);
    SubVideoView* view = lastView();
    // The item without its video keeps its entry in the window, and further down the playlist and
    // the item's layout are checked to be unchanged.
    ASSERT_EQ(view->highlights().size(), 2u);
    view->setPosition(1.0); // 3 s of the video
    EXPECT_TRUE(waitUntil([&] { return shows(view, 72, false, false); }, 10000));
    EXPECT_TRUE(windowOf(*document->subVideos().back())->isVisible());
    EXPECT_EQ(list->highlights().size(), 2u);
    EXPECT_EQ(lost->angleLayout(), close);
}

// A window without a board of its own hands its hot keys to the project window's board, which tags the playing
// item and nothing of the project's: no highlight, no running button.
TEST_F(SubVideoPlaylists, AHotKeyWithoutABoardOfItsOwnTagsThePlayingItemThroughTheProjectsBoard)
{
    const QString path = folder.filePath(QStringLiteral("panel.Qorlhighlightscheme"));
    // The scheme is opened from a copy in the test's folder, so the shared fixture file is left
    // alone.
    ASSERT_TRUE(QFile::copy(fixturesDir() + QStringLiteral("/schemes/panel.Qorlhighlightscheme"), path));
    auto* tools = dynamic_cast<ToolView*>(ProjectWindows::shared()->toolPane(*document));
    ASSERT_TRUE(tools);
    tools->addHighlightschemeTab(path, false);
    // The keys need a loaded scheme in the selected tab, and its buttons are read right after this
    // wait.
    ASSERT_TRUE(waitUntil([&] {
        return tools->selectedHighlightschemeTool() && tools->selectedHighlightschemeTool()->highlightscheme();
    }));
    const auto buttons = tools->selectedHighlightschemeTool()->highlightscheme()->highlightButtons();
    listed(QStringLiteral("Corner"), 2, 6);
    auto freeKick = listed(QStringLiteral("Free kick"), 8, 12);
    play({});
    SubVideoView* view = lastView();
    SubVideoViewController* keys = windowOf(*document->subVideos().back())->subVideoViewController();
    ASSERT_TRUE(waitUntil([&] { return view->playerReadyToPlay(); }, 10000));
    // 1.5 s into the second item: 9.5 s of the video.
    ASSERT_TRUE(seekIntoEntry(view, 1, 1.5));
    // Clears the steps left by building the playlist, so that the undo below can only take back a
    // tag.
    document->undoManager()->removeAllActions();
    for (Qt::Key key : { Qt::Key_P, Qt::Key_T, Qt::Key_G, Qt::Key_R }) {
        QTest::keyClick(keys, key);
        QCoreApplication::processEvents();
    }
    const auto& events = freeKick->events();
    // Four keys leave two events on the playing item. One has no time; the other carries the time
    // in the video, 8 + 1.5 = 9.5 s, not the position in the list. The tolerance of 0.05 s is a
    // little over one frame.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0]->name, QStringLiteral("Pass"));
    EXPECT_FALSE(events[0]->time);
    EXPECT_EQ(events[1]->name, QStringLiteral("Shot on target"));
    ASSERT_TRUE(events[1]->time);
    EXPECT_NEAR(*events[1]->time, 9.5, 0.05);
    // The first item is in the same window but not playing, so it must stay without events.
    EXPECT_TRUE(list->highlights()[0]->events().empty());
    for (const auto& row : document->timeline()->rows())
        EXPECT_TRUE(row->highlights().empty()) << row->name().toStdString();
    for (const auto& button : buttons)
        EXPECT_FALSE(button->active()) << button->name().toStdString();
    // Each tag is one step back.
    ASSERT_TRUE(document->undoManager()->undo());
    EXPECT_EQ(freeKick->events().size(), 1u);

    // Without a scheme tab in the project window the key tags nothing.
    ASSERT_TRUE(tools->closeTab(1));
    // Wait until the scheme is no longer selected; a key sent earlier could still reach it. The
    // count then stays at the one event left by the undo.
    ASSERT_TRUE(waitUntil([&] { return !tools->selectedHighlightschemeTool(); }));
    QTest::keyClick(keys, Qt::Key_P);
    EXPECT_EQ(freeKick->events().size(), 1u);
}

// With QUORLANE_SCREENSHOT_DIR set, a window playing a playlist with its overlays is written there.
TEST_F(SubVideoPlaylists, AScreenshotOfAPlayingPlaylist)
{
    const QString shots = qEnvironmentVariable("QUORLANE_SCREENSHOT_DIR");
    if (shots.isEmpty())
        GTEST_SKIP() << "QUORLANE_SCREENSHOT_DIR is not set";
    document->setCurrentSubVideoAngleLayout(sideBySide());
    auto corner = listed(QStringLiteral("Corner"), 2, 6);
    // Comment, mark, repeat and pause are set before the window opens, so they are there for the
    // overlays to show.
    corner->setCommentValue(QStringLiteral("Near post run"));
    corner->important = true;
    corner->presentationPlaybackMode = PlaylistHighlightPlaybackMode::RepeatOnce;
    corner->presentationPauseAfterHighlight = true;
    listed(QStringLiteral("Free kick"), 8, 12);
    play({});
    SubVideoView* view = lastView();
    QWidget* window = windowOf(*document->subVideos().back())->window();
    window->resize(1100, 560);
    ASSERT_TRUE(waitUntil([&] { return view->playerReadyToPlay() && view->playerLayersReadyToPlay(); }, 10000));
    // Starting at 1.5 s and playing for about 1.2 s ends near 2.7 s, well inside the first item's
    // 4 s, so the picture is taken while that item is still playing.
    view->setPosition(1.5);
    view->togglePlayback();
    spinEventLoop(1200);
    ASSERT_TRUE(view->overlays()[0]->isVisible());
    QDir().mkpath(shots);
    EXPECT_TRUE(window->grab().save(QDir(shots).filePath(QStringLiteral("sub-video-playlist.png"))));
    view->togglePlayback();
}
