/*
 * Tests the commands around a sub-video window: when its toolbar shows, how the playing entry gets
 * into a playlist, how a hot key changes its angle layout and where the field-colour warning
 * leads. Most tests start from openTwo(), which puts a Goal and a Shot highlight into one paused
 * window, so the playing entry is the Goal at position 0. They then use the menus, keys or signals
 * of that window and look for the effect in the document, its playlists or a newly opened window.
 * Effects that may arrive later are waited for with waitUntil().
 */
#include "app/ui/AngleVideoFieldColorsWindowController.h"
#include "app/ui/FieldColorWizardWindowController.h"
#include "app/ui/SubVideoWindowController.h"
#include "platform/KeyCodes.h"
#include "platform/UndoManager.h"
#include "playlist/Playlist.h"
#include "playlist/PlaylistHighlight.h"
#include "project/SubVideo.h"
#include "services/HotKey.h"
#include "subvideo/SubVideoHighlight.h"
#include "subvideo/ui/SubVideoVideoControlsViewController.h"
#include "subvideo/ui/SubVideoView.h"
#include "subvideo/ui/SubVideoViewController.h"
#include "video/AngleVideo.h"
#include "video/ui/FieldColorWizardViewController.h"
#include "tests/app/MenuContents.h"
#include "tests/app/SubVideoWindowFixture.h"

#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

using P = PreferenceIdentifier;

struct SubVideoToolbar : SubVideoWindows {
    void SetUp() override
    {
        SubVideoWindows::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Keeps the window paused at its start, so the playing entry does not change from Goal to
        // Shot while a test runs.
        Preferences::set(QString::fromLatin1(P::Playback::Sub::subVideoAutoPlay), false);
    }

    // Goal 1–4.1 and Shot 10–11.1 in one window, ready to play.
    SubVideoWindowController* openTwo()
    {
        // The entries last 3.1 s and 1.1 s, so Shot starts at 3.1 s in the window.
        tag(goal, 1, 4.1);
        tag(shot, 10, 11.1);
        document->playSelectedHighlights(false);
        // Both highlights must share one window. Problems are reported as null because
        // googletest's ASSERT macros need a function returning void; callers assert on the
        // pointer.
        if (document->subVideos().size() != 1)
            return nullptr;
        SubVideoWindowController* window = windowOf(*document->subVideos().front());
        SubVideoView* view = window->subVideoView();
        // Also waits for a current entry, since tests dereference currentHighlight() right after
        // this returns.
        if (!waitUntil([&] { return view->playerReadyToPlay() && view->currentHighlight(); }, 20000))
            return nullptr;
        return window;
    }
    // A failed creation is recorded with the name and null is returned, so the caller still has to
    // check the pointer before using it.
    std::shared_ptr<Playlist> playlist(const QString& name)
    {
        const auto made = document->createPlaylist(name);
        EXPECT_TRUE(made) << name.toStdString();
        return made;
    }
};

// The toolbar is there for a window of highlights, not for one that resizes a highlight.
TEST_F(SubVideoToolbar, ShownForHighlightsAndHiddenWhileResizing)
{
    SubVideoWindowController* window = openTwo();
    ASSERT_NE(window, nullptr);
    ASSERT_NE(window->toolbar(), nullptr);
    EXPECT_TRUE(window->toolbar()->isVisible());
    // The first window goes before the second is made, so the list of sub-videos is known to be
    // empty when the resizing one is created.
    document->subVideos().front()->windowController()->close();
    ASSERT_TRUE(waitUntil([&] { return document->subVideos().empty(); }));

    // The final `true` makes this a window that resizes its single highlight, here the Goal one.
    // `resized` keeps the sub-video alive for the checks below.
    const auto resized = SubVideo::create(*document, SubVideo::Highlights { goal->highlights().front() }, true);
    ASSERT_TRUE(resized);
    auto* resizing = windowOf(*resized);
    ASSERT_NE(resizing, nullptr);
    EXPECT_FALSE(resizing->toolbar()->isVisible());
}

// The menu: the selected playlist first, then the others by name, each group header as a submenu entry; choosing
// one adds the playing entry there as one undo step; with nothing to add to there is no menu.
TEST_F(SubVideoToolbar, TheAddToPlaylistMenuListsTheProjectsPlaylistsWithTheirGroups)
{
    SubVideoWindowController* window = openTwo();
    ASSERT_NE(window, nullptr);
    // Checked before the first playlist is created, the only moment at which the project has
    // nothing to add to.
    EXPECT_EQ(window->addToPlaylistMenu(), nullptr) << "no playlist anywhere";

    const auto beta = playlist(QStringLiteral("beta"));
    const auto alpha = playlist(QStringLiteral("Alpha"));
    const auto corners = playlist(QStringLiteral("Corners"));
    ASSERT_TRUE(beta && alpha && corners);
    const auto header = PlaylistHighlight::initHeader(QStringLiteral("Set pieces"), 1, QColor(Qt::red), corners);
    corners->addHighlights(header);
    // The menu puts the selected playlist first, so the selection has to have arrived before the
    // menu is asked for.
    document->showPlaylistTab(beta, true);
    ASSERT_TRUE(waitUntil([&] { return document->currentSelectedPlaylist() == beta; }));

    auto menu = window->addToPlaylistMenu();
    ASSERT_NE(menu, nullptr);
    // "beta" leads because it is selected, although "Alpha" sorts before it. "Corners" has a
    // submenu, shown in brackets, because it holds a group header: first an entry for the playlist
    // itself, then a separator and the header.
    EXPECT_EQ(menuTitles(*menu),
        (QStringList { "Add to playlist", "beta", "-", "Alpha", "Corners [Corners,-,Set pieces]" }));
    EXPECT_FALSE(menu->actions().front()->isEnabled()) << "the title is no command";

    const QString playing = QStringLiteral("Goal");
    QAction* group = menuEntry(*menu, QStringLiteral("Corners"));
    ASSERT_TRUE(group && group->menu());
    menuEntry(*group->menu(), QStringLiteral("Set pieces"))->trigger();
    // The new item becomes a child of the header. The playlist's own list counts the header alone,
    // so it stays at 1.
    ASSERT_TRUE(waitUntil([&] { return header->children().size() == 1; }));
    EXPECT_EQ(header->children().front()->name(), playing);
    EXPECT_EQ(corners->highlights().size(), 1u) << "inside the group, not beside it";

    menuEntry(*menu, QStringLiteral("Alpha"))->trigger();
    ASSERT_TRUE(waitUntil([&] { return alpha->highlights().size() == 1; }));
    EXPECT_EQ(document->undoManager()->undoActionName(), QStringLiteral("Add highlight"));
    // One undo must empty "Alpha" again, which shows that adding an entry is a single step.
    ASSERT_TRUE(document->undoManager()->undo());
    EXPECT_TRUE(alpha->highlights().empty());
    EXPECT_TRUE(beta->highlights().empty()) << "the selected playlist gets only what segment 0 sends";

    // Segment 0 adds to the selected playlist directly, without the menu.
    window->playlistSegmentedControl(0);
    ASSERT_TRUE(waitUntil([&] { return beta->highlights().size() == 1; }));
}

// An angle layout's hot key in the window switches the playing entry's layout.
TEST_F(SubVideoToolbar, AnAngleLayoutsHotKeyChoosesItsLayout)
{
    const auto side = sideBySide();
    ASSERT_NE(side, nullptr);
    // The key is set on the layout before the window opens, so the window meets it from the start.
    side->hotkey = HotKey(QStringLiteral("k"), KeyCodes::Key::K, 0);
    SubVideoWindowController* window = openTwo();
    ASSERT_NE(window, nullptr);
    SubVideoView* view = window->subVideoView();
    // If the entry already had this layout, the check after the key press would pass without the
    // key doing anything.
    ASSERT_NE(view->currentHighlight()->angleLayout(), side);
    ASSERT_TRUE(waitUntil([&] { return !window->videoControls()->angleLayoutMenu()->isEmpty(); }))
        << "the layouts of the playing entry in the menu";
    QTest::keyClick(window->subVideoViewController(), Qt::Key_K);
    // Compares by uuid, so the test does not depend on the entry holding the very same layout
    // object.
    ASSERT_TRUE(waitUntil([&] {
        const auto shown = view->currentHighlight()->angleLayout();
        return shown && shown->uuid == side->uuid;
    }));
    // Stays null when no entry is checked, which the assertion below catches. If several were
    // checked, the last would be taken.
    QAction* chosen = nullptr;
    for (QAction* item : window->videoControls()->angleLayoutMenu()->actions())
        if (item->isChecked())
            chosen = item;
    ASSERT_NE(chosen, nullptr);
    EXPECT_EQ(chosen->text(), side->title);
}

// The field-colour warning's link opens the project's field colours and their wizard with the first video of the
// playing entry's angles chosen.
TEST_F(SubVideoToolbar, TheFieldColourWarningOpensTheFieldColourWizardForTheVideo)
{
    SubVideoWindowController* window = openTwo();
    ASSERT_NE(window, nullptr);
    // None exists yet, so the controller found further down must come from the link.
    ASSERT_EQ(document->findChild<AngleVideoFieldColorsWindowController*>(), nullptr);
    // Emits the label's own signal in place of a click, so the link's position in the text does
    // not matter.
    emit window->subVideoViewController()->fieldColourWarningView()->linkActivated(QStringLiteral("fieldColours"));
    AngleVideoFieldColorsWindowController* colours = nullptr;
    // The assignment inside the condition is intended: it stores the controller and ends the wait
    // once the pointer is not null.
    ASSERT_TRUE(waitUntil([&] { return (colours = document->findChild<AngleVideoFieldColorsWindowController*>()); }));
    ASSERT_TRUE(colours->window());
    EXPECT_TRUE(colours->window()->isVisible());
    // One row for each angle video the fixture imports, wide.mp4 first and close.mp4 second.
    ASSERT_EQ(colours->sidebar()->count(), 2);
    EXPECT_EQ(colours->sidebar()->currentRow(), 0);
    EXPECT_EQ(colours->sidebar()->currentItem()->text(), QStringLiteral("wide.mp4"));
    FieldColorWizardWindowController* wizard = colours->fieldColorWizardWindowController();
    ASSERT_NE(wizard, nullptr);
    EXPECT_TRUE(wizard->window()->isVisible());
    FieldColorWizardViewController* content = wizard->contentViewController();
    ASSERT_NE(content->preferredAngleVideo(), nullptr);
    EXPECT_EQ(content->preferredAngleVideo()->fileName(), QStringLiteral("wide.mp4"));
    EXPECT_EQ(content->assetPopUpButton()->currentText(), QStringLiteral("wide.mp4"));
}
