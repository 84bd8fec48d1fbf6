/*
 * Drives the search and replace panel and the clearing menu of a playlist tab through their
 * widgets, then checks the playlist, the labels and the undo stack. A test builds items, hands
 * them to top(), calls show() to load the tab, and only then opens the panel or selects rows. The
 * panel's fields take effect when Find or Replace runs. The search itself lives in the playlist's
 * engine, so it outlasts a closed panel. The clearing tests add a notification log and a listening
 * server to see which items are saved and which are sent.
 */
#include "platform/NotificationName.h"
#include "playlist/PlaylistItemTree.h"
#include "playlist/PlaylistSearchReplace.h"
#include "playlist/ui/PlaylistOutlineModel.h"
#include "playlist/ui/PlaylistOutlineView.h"
#include "playlist/ui/PlaylistSearchReplaceController.h"
#include "playlist/ui/ToolViewPlaylistViewController.h"
#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"
#include "tests/common/AlertAnswerer.h"
#include "tests/playlist/PlaylistTestSupport.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

namespace {

using ItemList = PlaylistHighlight::ItemList;

// Reads isVisible from the playlist's own items, so a test sees what the search marked, not which
// rows the outline happens to draw.
QStringList visibleNames(const Playlist& playlist)
{
    ItemList all;
    flattenPlaylistItems(playlist.highlights(), true, all);
    QStringList shown;
    for (const auto& item : all) {
        if (item->isVisible)
            shown << item->name();
    }
    return shown;
}

void playlistSearchFindAgain(PlaylistSearchReplaceController& panel, const char* query)
{
    // The field has to be filled first, because find() takes no argument and reads its query from
    // the panel.
    panel.searchField()->setText(QString::fromLatin1(query));
    panel.find();
}

// "-" stands for an item without a comment, which keeps it apart from one whose comment is an
// empty string.
QStringList comments(const ItemList& items)
{
    QStringList texts;
    for (const auto& item : items)
        texts << item->comment().value_or("-");
    return texts;
}

// A project playlist in the tool pane's tab, with settings of the test's own and every alert answered Yes.
class PlaylistSearchPanel : public PlaylistFixture {
protected:
    // Before the fixture's playlist, whose engine reads them.
    OwnSettings settings;

    void SetUp() override
    {
        PlaylistFixture::SetUp();
        // The tab starts without a playlist; show() hands it over once the test has built its
        // items.
        tab = std::make_unique<ToolViewPlaylistViewController>();
        tab->resize(520, 600);
        tab->loadViewIfNeeded();
        tab->show();
    }
    void TearDown() override
    {
        // The observers capture this and append to saved, so they must be gone before the fixture
        // is destroyed.
        for (const auto token : tokens)
            NotificationCenter::defaultCenter().removeObserver(token);
        // Destroying the tab before the event loop turns lets what it left queued be handled
        // inside this test and not during the next.
        tab.reset();
        spinEventLoop(5);
    }
    void show()
    {
        tab->setPlaylist(playlist);
        // An immediate reload means the rows exist when select() asks for their indexes.
        tab->reloadNow();
    }
    PlaylistSearchReplaceController* open()
    {
        tab->searchReplaceBtn()->click();
        return tab->searchReplaceHover();
    }
    static void click(QWidget* panel, const char* name)
    {
        // A failed ASSERT leaves only this helper, not the calling test, which carries on with the
        // button never clicked.
        auto* button = panel->findChild<QPushButton*>(QString::fromLatin1(name));
        ASSERT_TRUE(button) << name;
        button->click();
    }
    // A property that was never set reads as an invalid QVariant, so the button then counts as
    // untinted.
    bool tinted() const { return tab->searchReplaceBtn()->property("searching").toBool(); }
    void select(const ItemList& items)
    {
        PlaylistOutlineView& outline = *tab->outlineView();
        outline.clearSelection();
        for (const auto& item : items) {
            const QModelIndex index = outline.outlineModel()->indexOf(item.get());
            ASSERT_TRUE(index.isValid()) << item->name().toStdString();
            // Select adds to what is selected already, so the items gather one by one after the
            // single clearSelection(); Rows takes in every column of the row.
            outline.selectionModel()->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
    }
    void runClearing(const char* command)
    {
        auto* clear = tab->findChild<QToolButton*>("clearButton");
        ASSERT_TRUE(clear && clear->menu());
        // The action is found by its object name and triggered directly, so no popup has to open
        // and wait for input.
        QAction* entry = clear->menu()->findChild<QAction*>(QString::fromLatin1(command));
        ASSERT_TRUE(entry) << command;
        entry->trigger();
    }
    // The items that "updateAndSavePlaylist" names from now on, in order.
    QStringList& recordSaves()
    {
        // Delivery on the posting thread keeps the names in the order of posting. The cast holds
        // only while this notification carries a highlight as its object. The token is kept so
        // that TearDown() can unsubscribe.
        tokens.push_back(NotificationCenter::defaultCenter().addObserver(
            QString::fromLatin1(NotificationName::updateAndSavePlaylist), nullptr,
            NotificationCenter::Delivery::PostingThread,
            [this](const Notification& note) { saved << static_cast<const PlaylistHighlight*>(note.object)->name(); }));
        return saved;
    }

    std::unique_ptr<ToolViewPlaylistViewController> tab;
    AlertAnswerer alerts { [](const QString&, const QStringList&) { return 0; } };
    std::vector<ObserverToken> tokens;
    QStringList saved;
};

TEST_F(PlaylistSearchPanel, FindMarksTheMatchesTintsTheButtonAndAReopenedPanelShowsTheSameSearch)
{
    const auto goal = clip("Goal", 0, 1), pass = clip("Pass", 1, 2);
    top({ goal, pass });
    show();
    EXPECT_FALSE(tinted());
    PlaylistSearchReplaceController* panel = open();
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->resultLabel()->text(), "Not searching");
    panel->searchField()->setText("goal");
    // One box is changed and the highlight names box is left alone, so the reopened panel has to
    // bring back both states.
    panel->searchEvents()->setChecked(false);
    click(panel, "findBtn");
    EXPECT_EQ(panel->resultLabel()->text(), "Searching for goal");
    EXPECT_TRUE(tinted());
    EXPECT_EQ(visibleNames(*playlist), QStringList({ "Goal" }));

    panel->close();
    spinEventLoop(5);
    // The pointer is fetched again, because the closed panel need not exist any more once the
    // event loop has run.
    panel = open();
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->searchField()->text(), "goal");
    EXPECT_EQ(panel->resultLabel()->text(), "Searching for goal");
    EXPECT_FALSE(panel->searchEvents()->isChecked());
    EXPECT_TRUE(panel->searchHighlightNames()->isChecked());

    // Find with an empty field ends the search and untints the button.
    panel->searchField()->clear();
    click(panel, "findBtn");
    EXPECT_EQ(panel->resultLabel()->text(), "Not searching");
    EXPECT_FALSE(tinted());
    EXPECT_EQ(visibleNames(*playlist), QStringList({ "Goal", "Pass" }));

    // The button follows the search, also when the panel is gone.
    playlistSearchFindAgain(*panel, "pass");
    panel->close();
    spinEventLoop(5);
    EXPECT_TRUE(tinted());
    // Stopping the engine directly, with no panel open, must still reach the button.
    playlist->searchReplace()->stop();
    EXPECT_FALSE(tinted());
}

TEST_F(PlaylistSearchPanel, ACheckBoxCountsOnlyFromFindAndIsThenTheStartOfALaterPlaylist)
{
    const auto item = clip("Shot", 0, 1);
    item->setCommentValue(QString("far post"));
    top({ item });
    show();
    PlaylistSearchReplaceController* panel = open();
    ASSERT_TRUE(panel);
    // "far" occurs in the comment "far post" but not in the name "Shot", so a match depends on the
    // comments box alone.
    panel->searchField()->setText("far");
    click(panel, "findBtn");
    EXPECT_EQ(visibleNames(*playlist), QStringList()) << "comments are not searched by default";

    panel->searchHighlightComments()->setChecked(true);
    // Ticking the box alone leaves both the engine and the stored preference as they were; the
    // next find carries the value to both.
    EXPECT_FALSE(playlist->searchReplace()->searchHighlightComments);
    EXPECT_FALSE(Preferences::getBool(
        PreferenceIdentifier::SearchReplace::Playlist::PlaylistSearchReplaceSearchHighlightComments, false));
    // Return in the search field has to run the same find as the button.
    emit panel->searchField()->returnPressed();
    EXPECT_EQ(visibleNames(*playlist), QStringList({ "Shot" }));
    // Created after the find, this playlist shows that the setting was stored and not just kept in
    // the first engine.
    const auto later = Playlist::initWithDocument("Later.Qorlplaylist", "Later", project.get());
    EXPECT_TRUE(later->searchReplace()->searchHighlightComments);
}

TEST_F(PlaylistSearchPanel, ResetAndAnEmptyReplaceEndTheSearch)
{
    const auto item = clip("Goal", 0, 1);
    top({ item });
    show();
    PlaylistSearchReplaceController* panel = open();
    ASSERT_TRUE(panel);
    panel->searchField()->setText("goal");
    panel->replaceField()->setText("Shot");
    click(panel, "findBtn");
    ASSERT_TRUE(tinted());
    click(panel, "resetBtn");
    EXPECT_EQ(panel->searchField()->text(), "");
    EXPECT_EQ(panel->replaceField()->text(), "");
    EXPECT_EQ(panel->resultLabel()->text(), "Not searching");
    EXPECT_FALSE(playlist->searchReplace()->searching());
    EXPECT_FALSE(tinted());

    // Replace with an empty query: the search ends first, then the warning.
    panel->searchField()->setText("goal");
    click(panel, "findBtn");
    panel->searchField()->clear();
    click(panel, "replaceBtn");
    EXPECT_FALSE(playlist->searchReplace()->searching());
    // Comparing the whole list also shows that the finds and the reset before it raised no alert.
    EXPECT_EQ(alerts.texts, QStringList({ "Please fill in the query to find." }));

    // Replace from the panel: one step, the search over, the button plain.
    panel->searchField()->setText("goal");
    panel->replaceField()->setText("Shot");
    // No Find comes before this: Replace takes the query by itself, and "goal" matches "Goal"
    // because case is ignored.
    click(panel, "replaceBtn");
    EXPECT_EQ(item->name(), "Shot");
    EXPECT_FALSE(tinted());
    EXPECT_EQ(undo().undoActionName(), "replace");
}

// One group of three highlights with comments and a loose commented highlight.
class PlaylistClearing : public PlaylistSearchPanel {
protected:
    void SetUp() override
    {
        PlaylistSearchPanel::SetUp();
        group = header("Attack");
        children = { clip("A", 0, 1), clip("B", 1, 2), clip("C", 2, 3) };
        loose = clip("Loose", 3, 4);
        // Each comment carries its item's name, as in "A note", so an expected list shows exactly
        // whose comment is gone.
        for (const auto& item : { group, children[0], children[1], children[2], loose }) {
            item->setCommentValue(item->name() + " note");
            item->addEventNamed("Goal");
        }
        top({ group, loose });
        adopt(group, { children[0], children[1], children[2] });
        show();
    }
    // This order, group, children, loose item, is the one the expected comment lists rely on.
    ItemList all() const { return { group, children[0], children[1], children[2], loose }; }

    std::shared_ptr<PlaylistHighlight> group;
    ItemList children;
    std::shared_ptr<PlaylistHighlight> loose;
};

TEST_F(PlaylistClearing, CommentsOfASelectedGroupGoInOneStepThatOneUndoGivesBack)
{
    recordSaves();
    select({ group });
    runClearing("playlistRemoveComments");
    EXPECT_EQ(comments(all()), QStringList({ "-", "-", "-", "-", "Loose note" }));
    EXPECT_EQ(saved, QStringList({ "A", "B", "C", "Attack" })) << "the children first, then the group";
    EXPECT_EQ(undo().undoActionName(), "Change highlight comment");
    // The setup leaves nothing on the undo stack, so a stack that is empty after this one undo
    // means the four edits formed a single step.
    ASSERT_TRUE(undo().undo());
    EXPECT_EQ(comments(all()), QStringList({ "Attack note", "A note", "B note", "C note", "Loose note" }));
    EXPECT_FALSE(undo().canUndo()) << "one step for the four";
    ASSERT_TRUE(undo().redo());
    EXPECT_EQ(comments(all()), QStringList({ "-", "-", "-", "-", "Loose note" }));
}

TEST_F(PlaylistClearing, WithNothingSelectedOnlyTheTopLevelItemsAreClearedAndSharedOnesAreSent)
{
    const auto server = listen();
    // All five items are shared, so only the command's own choice of items can limit the messages
    // to two.
    for (const auto& item : all())
        item->remoteDispatchEnabled = true;
    tab->outlineView()->clearSelection();
    runClearing("playlistRemoveComments");
    EXPECT_EQ(comments(all()), QStringList({ "-", "A note", "B note", "C note", "-" }));
    // The messages arrive while the event loop runs, so their number is awaited before the texts
    // are compared.
    ASSERT_TRUE(waitUntil([&] { return server->log.filter("edited").size() == 2; }));
    EXPECT_EQ(server->log.filter("edited"), QStringList({ "edited Attack", "edited Loose" }));
}

TEST_F(PlaylistClearing, EventsGoWithoutUndoOrCompanionAppsAndAreSaved)
{
    const auto server = listen();
    // With sharing switched on, silence from the server cannot be put down to items that are not
    // shared.
    for (const auto& item : all())
        item->remoteDispatchEnabled = true;
    recordSaves();
    // A highlight selected with its group is treated once, as the group's child.
    select({ group, children[1] });
    runClearing("playlistRemoveEvents");
    for (const auto& item : { group, children[0], children[1], children[2] })
        EXPECT_TRUE(item->events().empty()) << item->name().toStdString();
    EXPECT_EQ(loose->events().size(), 1u);
    EXPECT_EQ(saved, QStringList({ "A", "B", "C", "Attack" }));
    EXPECT_FALSE(undo().canUndo());
    // Leaves time for a message to arrive; checked at once, the log could be empty merely because
    // one was still under way.
    spinEventLoop(20);
    EXPECT_TRUE(server->log.filter("edited").isEmpty()) << server->log.join(", ").toStdString();
}

} // namespace
