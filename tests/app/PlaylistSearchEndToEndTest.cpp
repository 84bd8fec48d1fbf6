/*
 * Exercises find, replace and undo in a playlist, once in a project window's tab and once in the
 * window of a stand-alone package. Each fixture prepares items whose names and events both contain
 * "Goal" and waits until the outline shows them. The tests then work the search panel through its
 * own fields and buttons, trigger menu actions, and compare names and events with the playlist's
 * stored items. The stand-alone test also reopens the package to see what was saved. Two disabled
 * tests only take pictures of the screen.
 */
#include "app/ui/AnalyserViewController.h"
#include "app/ui/StandalonePlaylistWindowController.h"
#include "playlist/Playlist.h"
#include "playlist/PlaylistHighlight.h"
#include "playlist/PlaylistSearchReplace.h"
#include "playlist/ui/PlaylistOutlineView.h"
#include "playlist/ui/PlaylistSearchReplaceController.h"
#include "playlist/ui/StandalonePlaylistViewController.h"
#include "playlist/ui/ToolViewPlaylistViewController.h"
#include "project/PlaylistDocument.h"
#include "scheme/ui/ToolView.h"
#include "tests/app/SavedProjectWindow.h"
#include "tests/project/PlaylistDocumentSupport.h"
#include "widgets/ToolViewController.h"

#include <QAbstractItemModel>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QToolButton>

namespace {

// Names in stored order, read from the playlist and not from the view, so the comparison does not
// depend on which rows a search shows.
QStringList playlistSearchNames(const Playlist& playlist)
{
    QStringList names;
    for (const auto& item : playlist.storedHighlights())
        names << item->name();
    return names;
}

// The events of all items in one flat list. An item without events adds nothing, so three items
// with a single event between them give just { "Goal" }.
QStringList playlistSearchEvents(const Playlist& playlist)
{
    QStringList names;
    for (const auto& item : playlist.storedHighlights()) {
        for (const auto& event : item->events())
            names << event->name;
    }
    return names;
}

// The menu bar's command `name` of `window`.
QAction* playlistSearchMenuItem(QWidget* window, const char* name)
{
    // Null when the window is not a main window or its menu bar has no such action; callers check
    // before they trigger it.
    auto* main = qobject_cast<QMainWindow*>(window);
    return main ? main->menuBar()->findChild<QAction*>(QString::fromLatin1(name)) : nullptr;
}

// The panel's query typed and Find pressed, as the analyst does; the panel afterwards.
void playlistSearchFind(PlaylistSearchReplaceController& panel, const QString& query)
{
    panel.searchField()->setText(query);
    panel.findChild<QPushButton*>(QStringLiteral("findBtn"))->click();
}

// Works on the query of the preceding playlistSearchFind, so that has to run first. Whether the
// replacement is done on return depends on the window: a project asks for confirmation, and its
// test waits.
void playlistSearchReplace(PlaylistSearchReplaceController& panel, const QString& replacement)
{
    panel.replaceField()->setText(replacement);
    panel.findChild<QPushButton*>(QStringLiteral("replaceBtn"))->click();
}

// The screen around `window`, popups included.
QImage playlistSearchScreenArea(QWidget* window)
{
    // The window's frame widened by ten pixels on each side: a frame of 1280 by 720 gives a
    // picture of 1300 by 740. It is cut from the screen, so anything lying over that area is in it
    // too.
    const QRect area = window->frameGeometry().adjusted(-10, -10, 10, 10);
    return QGuiApplication::primaryScreen()->grabWindow(0, area.x(), area.y(), area.width(), area.height()).toImage();
}

// A project window with a playlist tab of three items: "Goal kick", "Corner" (event "Goal") and "Pass".
struct ProjectPlaylistSearch : SavedProjectWindow {
    ToolViewPlaylistViewController* tab = nullptr;
    std::shared_ptr<Playlist> playlist;

    void SetUp() override
    {
        SavedProjectWindow::SetUp();
        // A skip or fatal failure in the base only returns from the base's SetUp, so without this
        // check the code below would go on without a usable window.
        if (IsSkipped() || HasFatalFailure())
            return;
        const auto tools = [&] {
            auto* content = controller() ? controller()->contentViewController() : nullptr;
            return content ? qobject_cast<ToolView*>(content->toolPane()->toolView()) : nullptr;
        };
        ASSERT_TRUE(waitUntil([&] { return tools(); }));
        tools()->splashNewPlaylist();
        ASSERT_TRUE(waitUntil([&] {
            tab = tools()->playlistTab(tools()->tabView()->currentIndex());
            return tab && tab->playlist();
        }));
        playlist = tab->playlist();
        PlaylistHighlight::ItemList items;
        // Each item lasts one second, from 0, 2 and 4. The order counts: the tests address "Goal
        // kick" as item 0, "Corner" as 1 and "Pass" as 2.
        for (const auto& [name, start] : { std::pair { "Goal kick", 0.0 }, { "Corner", 2.0 }, { "Pass", 4.0 } })
            items.push_back(PlaylistHighlight::initHighlight(QString::fromLatin1(name), QColor(220, 60, 60),
                std::nullopt, nullptr, start, start + 1, playlist->document(), nullptr, playlist));
        items[1]->addEventNamed(QStringLiteral("Goal"));
        playlist->setHighlights(items);
        // The outline has to have caught up with the new items before a test starts to search in
        // them.
        ASSERT_TRUE(waitUntil([&] { return tab->outlineView()->model()->rowCount() == 3; }));
    }
};

// Find "goal" in the tab's panel, Replace with "Shot", Undo from the Edit menu: every name as before.
TEST_F(ProjectPlaylistSearch, FindReplaceAndUndoFromTheEditMenu)
{
    tab->searchReplaceBtn()->click();
    PlaylistSearchReplaceController* panel = tab->searchReplaceHover();
    ASSERT_TRUE(panel && panel->isVisible());
    playlistSearchFind(*panel, "goal");
    EXPECT_EQ(panel->resultLabel()->text(), "Searching for goal");
    EXPECT_TRUE(tab->searchReplaceBtn()->property("searching").toBool());
    // A search hides an item without taking it out of the playlist, so "Pass" can still be reached
    // at index 2.
    EXPECT_FALSE(playlist->highlights()[2]->isVisible) << "Pass does not match";

    playlistSearchReplace(*panel, "Shot");
    // The replacement follows a question that is answered first, hence the wait. Just the matching
    // part changes, whatever its case: "goal" finds "Goal kick", which becomes "Shot kick".
    ASSERT_TRUE(waitUntil([&] { return playlistSearchNames(*playlist)[0] == "Shot kick"; }));
    EXPECT_EQ(playlistSearchEvents(*playlist), QStringList({ "Shot" }));
    EXPECT_TRUE(alerts.last().startsWith("Are you sure you want to replace goal with Shot"))
        << alerts.join('\n').toStdString();
    // Replacing also ends the search, so the button no longer shows one as active.
    EXPECT_FALSE(tab->searchReplaceBtn()->property("searching").toBool());

    QAction* undo = playlistSearchMenuItem(window(), "undo");
    ASSERT_TRUE(undo);
    // One undo must bring back the item's name and the event's name together, as both belong to
    // one step.
    undo->trigger();
    EXPECT_EQ(playlistSearchNames(*playlist), QStringList({ "Goal kick", "Corner", "Pass" }));
    EXPECT_EQ(playlistSearchEvents(*playlist), QStringList({ "Goal" }));
}

// Pictures for the documentation, made on request only, under a display with a window manager:
//   QUORLANE_SCREENSHOT_DIR=docs/screenshots xvfb-run -a -s '-screen 0 1366x768x24' env QT_QPA_PLATFORM=xcb
//   tests_app --gtest_also_run_disabled_tests --gtest_filter='*PlaylistSearch.DISABLED_*'
TEST_F(ProjectPlaylistSearch, DISABLED_TheTabWithItsOpenPanel)
{
    const QString shots = qEnvironmentVariable("QUORLANE_SCREENSHOT_DIR");
    ASSERT_FALSE(shots.isEmpty());
    QDir().mkpath(shots);
    window()->resize(1280, 720);
    // At (20, 20) the ten-pixel margin of the picture still lies on the screen, starting at (10,
    // 10).
    window()->move(20, 20);
    spinEventLoop(400);
    tab->searchReplaceBtn()->click();
    PlaylistSearchReplaceController* panel = tab->searchReplaceHover();
    ASSERT_TRUE(panel);
    playlistSearchFind(*panel, "goal");
    spinEventLoop(500);
    EXPECT_TRUE(playlistSearchScreenArea(window()).save(QDir(shots).filePath("playlist-search-replace.png")));
}

// A stand-alone package of two clips, "Goal kick" and "Corner" (event "Goal"), opened in its window.
struct StandalonePlaylistSearch : playlisttest::PlaylistDocumentFixture {
    QString path;
    std::shared_ptr<PlaylistDocument> document;
    StandalonePlaylistWindowController* window = nullptr;

    // Builds the package, gives the second clip its event, saves and closes it, then opens it
    // again from its path. The tests so start from a document read from disk, not from the one
    // that created it.
    void SetUp() override
    {
        PlaylistDocumentFixture::SetUp();
        const auto created = createPackage("Review", { "Goal kick.mp4", "Corner.mp4" });
        if (!created)
            GTEST_SKIP() << "ffmpeg made no video";
        created->playlist()->storedHighlights()[1]->addEventNamed(QStringLiteral("Goal"));
        save(*created);
        path = created->fileUrl();
        created->setShouldCleanupOnClose(false);
        created->close();
        // Pending writes have to end before openWindow() reads the same package.
        created->waitForWrites();
        // An assertion inside openWindow() leaves only that function; this wrapper makes its
        // failure end SetUp as well.
        ASSERT_NO_FATAL_FAILURE(openWindow());
    }
    // Sets `document` and `window` for the package at `path`. It runs again after a test has
    // closed the document, and pointers taken from the earlier window must not be used from then
    // on.
    void openWindow()
    {
        document = open(path, true).document;
        ASSERT_TRUE(document);
        window = dynamic_cast<StandalonePlaylistWindowController*>(document->window());
        ASSERT_TRUE(window);
        ASSERT_TRUE(
            waitUntil([&] { return window->playlistViewController()->outlineView()->model()->rowCount() == 2; }));
    }
    // Edit ▸ Find and Replace…, then Find "goal".
    PlaylistSearchReplaceController* findGoal()
    {
        QAction* find = playlistSearchMenuItem(window->window(), "findReplace");
        // ASSERT macros return without a value and so cannot stand in a function that returns a
        // pointer; the check is recorded here and the null case handled separately.
        EXPECT_TRUE(find);
        if (!find)
            return nullptr;
        EXPECT_EQ(find->shortcut(), QKeySequence(QKeySequence::Find));
        find->trigger();
        PlaylistSearchReplaceController* panel = window->searchReplaceHover();
        EXPECT_TRUE(panel);
        if (panel)
            playlistSearchFind(*panel, "goal");
        return panel;
    }
};

// Unlike in the project window, the results are compared directly after each click, without
// waiting for a question.
TEST_F(StandalonePlaylistSearch, FindReplaceUndoAndEventsRemovedForGood)
{
    PlaylistSearchReplaceController* panel = findGoal();
    ASSERT_TRUE(panel);
    const auto playlist = document->playlist();
    EXPECT_EQ(panel->resultLabel()->text(), "Searching for goal");
    EXPECT_TRUE(window->searchReplaceToolbarItem()->property("searching").toBool());

    playlistSearchReplace(*panel, "Shot");
    EXPECT_EQ(playlistSearchNames(*playlist), QStringList({ "Shot kick", "Corner" }));
    EXPECT_EQ(playlistSearchEvents(*playlist), QStringList({ "Shot" }));
    EXPECT_FALSE(window->searchReplaceToolbarItem()->property("searching").toBool());
    QAction* undo = playlistSearchMenuItem(window->window(), "undo");
    ASSERT_TRUE(undo);
    undo->trigger();
    EXPECT_EQ(playlistSearchNames(*playlist), QStringList({ "Goal kick", "Corner" }));
    EXPECT_EQ(playlistSearchEvents(*playlist), QStringList({ "Goal" }));

    // Playlist ▸ Remove Events with nothing selected: saved, so the package opened again has none.
    window->playlistViewController()->outlineView()->clearSelection();
    QAction* removeEvents = playlistSearchMenuItem(window->window(), "playlistRemoveEvents");
    ASSERT_TRUE(removeEvents);
    removeEvents->trigger();
    EXPECT_TRUE(playlistSearchEvents(*playlist).isEmpty());
    spinEventLoop(50);
    // Writes are awaited before closing and again after it, so that the package is complete when
    // it is opened below.
    document->waitForWrites();
    document->close();
    document->waitForWrites();
    ASSERT_NO_FATAL_FAILURE(openWindow());
    // The playlist is taken from the reopened document; the local `playlist` still belongs to the
    // closed one and would prove nothing about the disk. The names must have survived the removal
    // of the events.
    EXPECT_TRUE(playlistSearchEvents(*document->playlist()).isEmpty());
    EXPECT_EQ(playlistSearchNames(*document->playlist()), QStringList({ "Goal kick", "Corner" }));
}

TEST_F(StandalonePlaylistSearch, DISABLED_TheWindowWithItsOpenPanel)
{
    const QString shots = qEnvironmentVariable("QUORLANE_SCREENSHOT_DIR");
    ASSERT_FALSE(shots.isEmpty());
    QDir().mkpath(shots);
    QWidget* shown = window->window();
    shown->resize(760, 460);
    shown->move(300, 140);
    spinEventLoop(400);
    // The panel must be open and searching before the picture is taken; the pause after it gives
    // the window time to paint.
    ASSERT_TRUE(findGoal());
    spinEventLoop(500);
    EXPECT_TRUE(playlistSearchScreenArea(shown).save(QDir(shots).filePath("standalone-playlist-search.png")));
}

} // namespace
