/*
 * Takes playlists through their life in the tool view's tabs: one made by answering a question,
 * one made by dropping a file, then the choice between them and their return when the project is
 * reopened. The single test uses the shared fixture's document and gets its tool view from the
 * document's window, so the window has to be shown before anything else. Tabs and their contents
 * arrive through the event loop, which is why steps wait on a condition before reading results.
 * The stored `lastplaylist` value links both halves: it names the tab expected to be current after
 * reopening.
 */
#include "tests/scheme/ui/ToolViewTestSupport.h"

#include "playlist/Playlist.h"
#include "playlist/PlaylistHighlight.h"
#include "playlist/ui/PlaylistOutlineView.h"
#include "playlist/ui/ToolViewPlaylistViewController.h"
#include "tests/project/ProjectPackageSupport.h"

#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QUrl>

namespace {

struct ToolViewPlaylistTabsTest : ToolViewFixture {
    ToolView* tools = nullptr;

    void openWindow()
    {
        document->makeWindowControllers();
        document->showWindows();
        tools = qobject_cast<ToolView*>(document->toolView());
        ASSERT_NE(tools, nullptr);
    }
    ToolViewPlaylistViewController* selectedTab() const
    {
        // Null while the current tab is not a playlist tab, so the waits test it before they use
        // it.
        return tools->playlistTab(tools->tabView()->currentIndex());
    }
    QString lastPlaylist() const { return document->setting(QStringLiteral("lastplaylist")).toString(); }
};

TEST_F(ToolViewPlaylistTabsTest, aNewPlaylistGetsASelectedTabAndComesBackWithTheProject)
{
    openWindow();
    EXPECT_EQ(tools->playlistsMenu()->actions().size(), 2) << "New and Import only";
    // The name question is answered with its first button: the proposed name "Playlist".
    tools->splashNewPlaylist();
    ASSERT_TRUE(waitUntil([&] { return selectedTab() && selectedTab()->playlist(); }));
    const auto first = document->playlists().front();
    EXPECT_EQ(first->name(), "Playlist");
    EXPECT_EQ(selectedTab()->playlist(), first);
    EXPECT_EQ(tools->currentSelectedPlaylist(), first);
    EXPECT_EQ(lastPlaylist(), first->filename);
    EXPECT_FALSE(document->setting(QStringLiteral("lasthighlightscheme")).isValid());

    // A dropped playlist file becomes a playlist with its own selected tab.
    const QString corners = writeFile(QStringLiteral("Corners.Qorlplaylist"),
        R"({"name":"Corners","highlights":[{"name":"Set pieces","type":1,"state":1,"children":[]}]})");
    QMimeData drop;
    drop.setUrls({ QUrl::fromLocalFile(corners) });
    EXPECT_TRUE(tools->performDrop(&drop));
    // The tab of `first` stays selected until the import has finished, so the wait compares
    // playlists instead of only asking for a tab.
    ASSERT_TRUE(waitUntil([&] { return selectedTab() && selectedTab()->playlist() != first; }));
    const auto imported = selectedTab()->playlist();
    EXPECT_EQ(imported->name(), "Corners");
    ASSERT_TRUE(waitUntil([&] { return selectedTab()->outlineView()->model()->rowCount() == 1; }));

    // Escape clears the outline's selection.
    selectedTab()->outlineView()->selectAll();
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    EXPECT_TRUE(tools->handleKeyDown(escape));
    EXPECT_FALSE(selectedTab()->outlineView()->selectedItems());

    // Chosen last: the first playlist; the menu lists both tabs by name.
    tools->toggleTabViewItem(tools->indexOfPlaylist(first), QString::fromLatin1(ToolView::playlistKind));
    EXPECT_EQ(lastPlaylist(), first->filename);
    QStringList titles;
    for (QAction* action : tools->playlistsMenu()->actions())
        titles << action->text();
    EXPECT_EQ(titles.mid(12), (QStringList { "Corners", "Playlist" }));

    // Read before the document is closed and released, as the reopening below needs the path.
    const QString package = document->fileUrl();
    document->close();
    document.reset();
    spinEventLoop(50);
    projecttest::Opened opened = projecttest::open(package);
    ASSERT_TRUE(opened.document);
    document = opened.document;
    // Gives `tools` the view of the reopened document; until here it still holds the pointer taken
    // from the closed one.
    openWindow();
    // Each playlist's tab comes as its playlist has loaded.
    const auto playlistTabs = [&] {
        // A tab that is not a playlist tab gives null here and adds 0.
        int tabs = 0;
        for (int index = 0; index < tools->tabView()->count(); ++index)
            tabs += tools->playlistTab(index) ? 1 : 0;
        return tabs;
    };
    ASSERT_TRUE(waitUntil([&] { return document->playlists().size() == 2 && selectedTab() && playlistTabs() == 2; }));
    EXPECT_EQ(selectedTab()->playlist()->name(), "Playlist");
}

} // namespace
