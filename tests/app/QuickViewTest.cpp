/*
 * Exercises the playlist's preview window from the outside: what Space opens for a selection, what
 * the window then shows, and what is left behind after it closes. The first and last tests put
 * items in a playlist, select rows and hand Space to the view controller, while the middle two
 * load the window directly with play() or showImage() and then call showWindow(). All of them look
 * at one shared window controller that outlives a single test, so a preview has to be closed
 * before the next check can be trusted to describe its own key press.
 */
#include "app/ui/QuickView.h"
#include "app/ui/QuickViewPlayerView.h"
#include "app/ui/QuickViewWindowController.h"
#include "media/Player.h"
#include "playlist/PlaylistTitleSlidePreset.h"
#include "playlist/PlaylistTitleSlideStyle.h"
#include "playlist/ui/PlaylistOutlineModel.h"
#include "playlist/ui/PlaylistOutlineView.h"
#include "playlist/ui/PlaylistViewController.h"
#include "playlist/ui/ToolViewPlaylistViewController.h"
#include "tests/common/TestSupport.h"
#include "tests/media/MediaFixtures.h"
#include "tests/playlist/PlaylistTestSupport.h"
#include "video/Angle.h"
#include "video/AngleLayouts.h"
#include "video/AngleVideo.h"
#include "video/Angles.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QUuid>

#include <gtest/gtest.h>

namespace {

// A project's playlist tab with the quick view installed, as the application installs it.
class QuickViewTest : public PlaylistFixture {
protected:
    void SetUp() override
    {
        PlaylistFixture::SetUp();
        QuickView::install();
        controller = std::make_unique<ToolViewPlaylistViewController>();
        controller->resize(500, 600);
        controller->loadViewIfNeeded();
        // The slide's expected picture size, 1920 by 1080, comes from this built-in layout;
        // front() needs the preset list to hold at least one.
        const auto style = std::make_shared<PlaylistTitleSlideConfiguration>(PlaylistTitleSlideStyle::makeDefault());
        layout = PlaylistTitleSlidePreset::builtInLayouts(style).front();
    }
    void TearDown() override
    {
        // The window controller is shared, so a preview left open here would make shown() true at
        // the start of the next test.
        quick().close();
        // Other tests of the program keep Space as it was.
        PlaylistViewController::installQuickView({});
        controller.reset();
        // Events queued while the controller was destroyed are handled here, not in the middle of
        // the next test.
        spinEventLoop(5);
    }

    static QuickViewWindowController& quick() { return *QuickView::shared().windowController(); }
    static bool shown() { return quick().window()->isVisible(); }

    void show(std::initializer_list<std::shared_ptr<PlaylistHighlight>> items)
    {
        // Fills the playlist before the controller gets it. The reload makes the rows exist at
        // once, which select() depends on when it asks the outline model for their indexes.
        top(items);
        controller->setPlaylist(playlist);
        controller->reloadNow();
    }
    void select(const std::vector<std::shared_ptr<PlaylistHighlight>>& items)
    {
        PlaylistOutlineView& outline = *controller->outlineView();
        // Rows are added one by one with Select, which keeps earlier ones, so the old selection
        // has to be cleared first or it would join the new one.
        outline.clearSelection();
        for (const auto& item : items)
            outline.selectionModel()->select(
                outline.outlineModel()->indexOf(item.get()), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    bool space()
    {
        // The key goes straight to the controller, past focus and event delivery. The result tells
        // whether the controller took it, which is separate from whether a preview opened.
        QKeyEvent key(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
        return controller->handleKey(key);
    }
    std::shared_ptr<PlaylistHighlight> slide(bool withLayout, bool withContent)
    {
        // A false argument leaves that part out: no layout is a null pointer, no content an empty
        // optional.
        return PlaylistHighlight::initTitleSlide("Intro", withLayout ? layout : nullptr,
            withContent ? std::optional(PlaylistTitleSlideData::makePlaceholder()) : std::nullopt, Qt::black, playlist,
            3);
    }
    std::shared_ptr<PlaylistHighlight> image(const std::optional<QImage>& picture)
    {
        // An empty optional makes an image item that has no picture to show; the fresh identifier
        // keeps two such items distinct.
        return PlaylistHighlight::initImage(picture, QUuid::createUuid(), "Board", Qt::black, playlist, 3);
    }

    std::unique_ptr<ToolViewPlaylistViewController> controller;
    std::shared_ptr<PlaylistTitleSlideLayout> layout;
};

} // namespace

TEST_F(QuickViewTest, SpaceOnOneRowPreviewsByTheItemsKind)
{
    // One item for each kind of row. The two headers differ in that "Group" is given a member and
    // "Empty" has none.
    const auto attack = clip("Attack", 1, 3);
    const auto board = image(picture(Qt::green, 40));
    const auto blank = image(std::nullopt);
    const auto intro = slide(true, true);
    const auto bare = slide(false, true);
    const auto empty = header("Empty");
    auto group = header("Group");
    adopt(group, { clip("Inside", 4, 5) });
    group->state = 0;
    show({ attack, board, blank, intro, bare, empty, group });
    // Collapsing needs the group's index in the model, so it comes after show() has loaded the
    // rows.
    controller->outlineView()->collapse(controller->outlineView()->outlineModel()->indexOf(group.get()));

    enum class Shows { nothing, video, picture };
    struct Case {
        const char* name;
        std::vector<std::shared_ptr<PlaylistHighlight>> selection;
        // Kept apart from the shown content because they can differ: the slide without a layout
        // takes the key (true) yet opens nothing.
        bool taken;
        Shows shows;
        // Compared for picture cases alone. The board is built with side 40, so 40 by 40 is
        // expected back, unscaled.
        QSize pictureSize;
    };
    const std::vector<Case> cases {
        { "a highlight plays", { attack }, true, Shows::video, {} },
        { "an image shows its picture", { board }, true, Shows::picture, QSize(40, 40) },
        { "an image without a picture", { blank }, false, Shows::nothing, {} },
        { "a title slide at full size", { intro }, true, Shows::picture, QSize(1920, 1080) },
        { "a title slide without a layout", { bare }, true, Shows::nothing, {} },
        { "a highlight and a title slide", { attack, intro }, false, Shows::nothing, {} },
        { "a collapsed group with a member", { group }, false, Shows::nothing, {} },
        { "an empty group", { empty }, false, Shows::nothing, {} },
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        // Starts the case from a closed window, so that what is shown comes from this case's key
        // and not from the one before.
        quick().close();
        select(each.selection);
        EXPECT_EQ(space(), each.taken);
        EXPECT_EQ(shown(), each.shows != Shows::nothing);
        if (each.shows == Shows::video) {
            EXPECT_TRUE(quick().videoView()->isVisible());
            EXPECT_FALSE(quick().visualFX()->isVisible());
            ASSERT_NE(quick().videoView()->player(), nullptr);
            EXPECT_TRUE(quick().videoView()->isKeyMonitorInstalled());
        }
        if (each.shows == Shows::picture) {
            EXPECT_TRUE(quick().visualFX()->isVisible());
            EXPECT_FALSE(quick().videoView()->isVisible());
            EXPECT_EQ(quick().image().size(), each.pictureSize);
            // The size above describes the stored image; this checks that the view has also given
            // it room on screen.
            EXPECT_FALSE(quick().imageView()->pictureRect().isEmpty());
        }
    }

    // Without an opener the key goes on as before.
    quick().close();
    PlaylistViewController::installQuickView({});
    select({ attack });
    EXPECT_FALSE(space());
    EXPECT_FALSE(shown());
}

TEST_F(QuickViewTest, SpaceWhilePlayingClosesThePreviewWhereverTheFocusIs)
{
    const auto attack = clip("Attack", 1, 3);
    show({ attack });
    // Elsewhere in the application: a button that Space would press.
    QPushButton elsewhere(QStringLiteral("Play"));
    elsewhere.show();
    // The spy counts over the whole test: 0 after the swallowed key, 1 once the preview is closed,
    // 2 after the monitor is stopped.
    QSignalSpy pressed(&elsewhere, &QPushButton::clicked);

    quick().play(attack);
    quick().showWindow();
    // A button clicks when Space is released after being pressed on it, so a press that is taken
    // away earlier leaves the count at 0.
    QTest::keyClick(&elsewhere, Qt::Key_Space);
    EXPECT_FALSE(shown());
    EXPECT_EQ(pressed.count(), 0) << "the key went no further";
    EXPECT_EQ(quick().videoView()->player(), nullptr);
    EXPECT_FALSE(quick().videoView()->isKeyMonitorInstalled());

    // A field being typed into keeps its space, and the preview plays on.
    quick().play(attack);
    quick().showWindow();
    QLineEdit field;
    field.show();
    QTest::keyClick(&field, Qt::Key_Space);
    EXPECT_EQ(field.text(), QStringLiteral(" "));
    EXPECT_TRUE(shown());
    quick().close();

    // Closed, Space is the button's again; so it is after a monitor started twice is stopped once.
    QTest::keyClick(&elsewhere, Qt::Key_Space);
    EXPECT_EQ(pressed.count(), 1);
    // Starting twice must not stack two watchers. If it did, the single stop would leave one that
    // could still take Space, and the count would stay at 1.
    quick().videoView()->startKeyMonitor();
    quick().videoView()->startKeyMonitor();
    quick().videoView()->stopKeyMonitor();
    QTest::keyClick(&elsewhere, Qt::Key_Space);
    EXPECT_EQ(pressed.count(), 2);
}

TEST_F(QuickViewTest, TheWindowsKeysAndItsWaysOfClosing)
{
    const auto attack = clip("Attack", 1, 3);
    show({ attack });

    // Escape closes a picture and a video alike; the picture is let go.
    quick().showImage(picture(Qt::red, 64));
    quick().showWindow();
    QTest::keyClick(quick().window(), Qt::Key_Escape);
    EXPECT_FALSE(shown());
    EXPECT_TRUE(quick().image().isNull());
    quick().play(attack);
    quick().showWindow();
    QTest::keyClick(quick().window(), Qt::Key_Escape);
    EXPECT_FALSE(shown());
    EXPECT_EQ(quick().videoView()->player(), nullptr);

    // A picture after a video: the video hidden, paused and no longer watching Space.
    quick().play(attack);
    quick().showWindow();
    // Remembered before the picture replaces the video, so that the rate read below is that of the
    // player which was running.
    Player* player = quick().videoView()->player();
    ASSERT_NE(player, nullptr);
    quick().showImage(picture(Qt::blue, 64));
    EXPECT_FALSE(quick().videoView()->isVisible());
    EXPECT_TRUE(quick().visualFX()->isVisible());
    EXPECT_EQ(player->rate(), 0);
    EXPECT_FALSE(quick().videoView()->isKeyMonitorInstalled());

    // Closed by the window manager: paused, the monitor gone, the player kept until the next preview.
    quick().play(attack);
    quick().showWindow();
    player = quick().videoView()->player();
    // Closes the widget itself instead of calling the controller's close(). The outcome differs:
    // Escape above leaves no player, while here the same one is still held.
    quick().window()->close();
    EXPECT_FALSE(shown());
    EXPECT_EQ(quick().videoView()->player(), player);
    EXPECT_EQ(player->rate(), 0);
    EXPECT_FALSE(quick().videoView()->isKeyMonitorInstalled());

    // The project of the played item closes: so does the preview, letting go of the player.
    quick().play(attack);
    quick().showWindow();
    // Nothing touches the preview directly here; it has to react to the project closing.
    project->close();
    EXPECT_FALSE(shown());
    EXPECT_EQ(quick().videoView()->player(), nullptr);
    EXPECT_FALSE(quick().videoView()->isKeyMonitorInstalled());
}

namespace {

QStringList& quickViewLoggedLines()
{
    // A Qt message handler is a plain function and cannot capture a test's variables, so the lines
    // live in a static list that the test clears before use.
    static QStringList lines;
    return lines;
}

void quickViewCaptureLine(QtMsgType, const QMessageLogContext&, const QString& line)
{
    // Lines are kept and not passed on, so nothing logged is printed while this handler is
    // installed.
    quickViewLoggedLines() << line;
}

} // namespace

TEST_F(QuickViewTest, AnItemWhoseVideoCannotBeReadShowsBlackWithOneLogLine)
{
    const QString unreadable = MediaFixtures::unreadableFile();
    ASSERT_FALSE(unreadable.isEmpty());
    // The highlight is given a layout made from this one angle, whose single video is the
    // unreadable file, so playback has to deal with the failure.
    auto angles = Angles::create(false);
    angles->append(Angle::create(folder.path(), QStringLiteral("Tribune"), QUuid::createUuid(),
        { AngleVideo::open(unreadable, 0, 0, 0, true) }));
    ASSERT_FALSE(angles->layouts()->items.empty());
    const auto attack = clip("Attack", 1, 3);
    attack->setAngleLayout(angles->layouts()->items.front());
    show({ attack });
    select({ attack });

    quickViewLoggedLines().clear();
    const QtMessageHandler previous = qInstallMessageHandler(quickViewCaptureLine);
    EXPECT_TRUE(space());
    spinEventLoop(200);
    // Put back before the next ASSERT, which could leave the test early and keep capturing what
    // later tests log.
    qInstallMessageHandler(previous);
    EXPECT_TRUE(shown());
    ASSERT_NE(quick().videoView()->player(), nullptr);
    const QImage picture = quick().videoView()->currentImage();
    // Either no frame or a black one will do. The null check comes first because a null image has
    // no centre pixel to read.
    EXPECT_TRUE(picture.isNull() || picture.pixelColor(picture.rect().center()) == QColor(Qt::black));
    QStringList told;
    // Other parts may log too, so lines are counted only if they name the item; on failure the
    // matching ones are printed.
    for (const QString& line : quickViewLoggedLines())
        if (line.contains(QStringLiteral("Attack")))
            told << line;
    EXPECT_EQ(told.size(), 1) << told.join('\n').toStdString();
}
