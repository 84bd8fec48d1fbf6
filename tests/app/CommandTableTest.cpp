// The command table against the menus and the toolbar built from it.

#include "app/ui/AnalyserViewController.h"
#include "app/ui/ApplicationMenus.h"
#include "app/ui/CommandTable.h"
#include "tests/app/SavedProjectWindow.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QSet>
#include <QSplitter>
#include <QToolBar>

#include <algorithm>
#include <map>
#include <memory>

namespace {

using Place = Command::Place;

// Every item of `menu` and its submenus.
QList<QAction*> itemsOf(const QMenu& menu)
{
    // Depth first: a submenu's own action comes before the items inside it, so both can be found
    // by object name.
    QList<QAction*> items;
    for (QAction* action : menu.actions()) {
        items << action;
        if (action->menu())
            items += itemsOf(*action->menu());
    }
    return items;
}

// A menu's items in order: their names, "-" for a separator, a submenu as its title and ">"; the open windows'
// items are left out.
QString layoutOf(const QMenu& menu)
{
    // Separators and submenus are told apart before the name is read. Window items depend on what
    // is open when the test runs, so they are skipped, and the Window menu's layout can end in a
    // bare "-".
    QStringList items;
    for (const QAction* action : menu.actions()) {
        if (action->isSeparator())
            items << QStringLiteral("-");
        else if (action->menu())
            items << action->text() + QLatin1Char('>');
        else if (action->objectName() != QLatin1String("windowItem"))
            items << action->objectName();
    }
    return items.join(QLatin1Char(' '));
}

// Adds to the saved project's window a lookup from a command's place to the menu that shows it.
struct CommandTableTest : SavedProjectWindow {
    // Knows the menus of the menu bar only. For the toolbar and the start menu at() would throw,
    // so callers have to handle those two places first. The result is null when the window has no
    // menu of that name.
    QMenu* menuAt(Place place) const
    {
        static const std::map<Place, const char*> names { { Place::fileMenu, "fileMenu" },
            { Place::editMenu, "editMenu" }, { Place::viewMenu, "viewMenu" }, { Place::timelineMenu, "timelineMenu" },
            { Place::videoMenu, "videoMenu" }, { Place::reportsMenu, "reportsMenu" },
            { Place::windowMenu, "windowMenu" }, { Place::helpMenu, "helpMenu" } };
        return window()->menuBar()->findChild<QMenu*>(QString::fromLatin1(names.at(place)));
    }
};

} // namespace

// Goes from the table to the user interface: for each place a command names, an item with its id
// must be there, with the right label and keys.
TEST_F(CommandTableTest, everyCommandHasATitleAndAnIdAndIsInEachPlaceItNames)
{
    // Created without a parent, so the unique_ptr is its only owner.
    std::unique_ptr<QMenu> start(ApplicationMenus::startWindowMenu(nullptr));
    auto* toolbar = window()->findChild<QToolBar*>(QStringLiteral("toolbar"));
    ASSERT_NE(toolbar, nullptr);
    QSet<QString> ids;
    for (const Command& command : CommandTable::all()) {
        // Adds the command's id to a failure message, since the checks below are shared by the
        // whole table.
        SCOPED_TRACE(command.id.toStdString());
        EXPECT_FALSE(command.id.isEmpty());
        // The title is a C string, and both a null pointer and an empty text fail.
        EXPECT_TRUE(command.title && *command.title);
        EXPECT_FALSE(ids.contains(command.id)) << "two commands of one id";
        ids << command.id;
        EXPECT_FALSE(command.places.empty());
        EXPECT_TRUE(command.run);
        for (const Place place : command.places) {
            // Stays empty when the window lacks the menu, and the search below then reports the
            // command as not in that place.
            QList<QAction*> items;
            if (place == Place::toolbar)
                items = toolbar->actions();
            else if (place == Place::startMenu)
                items = itemsOf(*start);
            else if (QMenu* menu = menuAt(place))
                items = itemsOf(*menu);
            const auto found = std::find_if(
                items.begin(), items.end(), [&](const QAction* item) { return item->objectName() == command.id; });
            // A fatal check, because the iterator is dereferenced next; it ends the whole test at
            // the first command that is missing.
            ASSERT_NE(found, items.end()) << "not in place " << static_cast<int>(place);
            // The toolbar's own title counts only in the toolbar and only if the command has one;
            // otherwise the common title is used.
            const char* label = place == Place::toolbar && command.toolbarTitle ? command.toolbarTitle : command.title;
            // Mnemonic marks are taken out on both sides, so "&File" and "File" would count as
            // equal.
            EXPECT_EQ(QString((*found)->text()).remove(QLatin1Char('&')), QString::fromUtf8(label).remove('&'));
            // Keys are compared for the menu bar only. The start menu must have none, which the
            // next test checks.
            if (place != Place::toolbar && place != Place::startMenu && !command.shortcuts.isEmpty()) {
                EXPECT_EQ((*found)->shortcuts(), command.shortcuts);
            }
        }
    }
    // A lower bound, because a loop over an empty or much shortened table would pass without
    // checking much.
    EXPECT_GE(ids.size(), 60);
}

TEST_F(CommandTableTest, theMenusAndTheToolbarKeepTheirTitlesAndOrder)
{
    // Pairs of menu title and layout as layoutOf() writes it. A layout is split over several
    // literals that the compiler joins, so each piece but the last needs its closing space.
    // Submenus appear by title, which may itself hold a space, as in "Open Recent>".
    const QList<std::pair<QString, QString>> expected {
        { "&File",
            "newDocument openHighlightschemeBuilderWindow openMultiProjectReportBuilder newStandalonePlaylist "
            "synergyImport combineProjects convertSportsCodeToProject convertSportsCodeToStandalonePlaylist "
            "downloadHeskAProject openDocument Open Recent> openReportBuilder startNewCapturingProject - saveDocument "
            "saveDocumentAs performClose - Import> exportVideo exportVideoParts exportXML exportXMLSelected "
            "exportJSON exportJSONSelected exportVideoPerRow uploadHeskE uploadHeskA - terminate" },
        { "&Edit", "undo redo - editComment delete selectAll findReplace globalSearch - showPreferencesWindow" },
        { "&View",
            "showVideo showToolview showTimeline showReport - toggleTop showBottom - timelineShowHighlightIndex "
            "timelineShowHighlightCount - expandAllRows collapseAllRows" },
        { "&Timeline",
            "Sort Rows> - addGlobalMarker addEmptyRow editTags - timelineMoveHighlightsLeft "
            "timelineMoveHighlightsRight timelineMoveHighlights timelineMoveToPlayhead timelineGrowShrinkHighlights "
            "timelineCombineHighlightsToNewRow - addSelectedToPlaylist resizeSelectedHighlight - cleanTimeline "
            "removeAllEvents removeAllGlobals removeAllRows removeEmptyRows" },
        { "V&ideo",
            "playButton playSelectedHighlights - zoomIn zoomOut actualSize switchToNextAngle - showVideoAngleEditor "
            "showVideoInformationWindow showAngleColorSelector showVideoStatesWindowController flipAngleHorizontal "
            "captureMode Sport>" },
        { "&Reports",
            "displayEventViewerWindow showSimpleReport - csvTimelineReport csvHighlightReport csvEventViewerReport" },
        { "&Window", "performMiniaturize showProgressWindow showAngleLayoutEditor togglePresentationMode -" },
        { "&Help",
            "Quorlane QorlRemote QorlWatch - showAutoUpdateWindow showGeneralAgreement reportIssue "
            "orderFrontStandardAboutPanel" },
    };
    QList<std::pair<QString, QString>> menus;
    for (QAction* top : window()->menuBar()->actions()) {
        ASSERT_NE(top->menu(), nullptr);
        // Sent by hand, as no menu is opened here: a menu that fills or updates itself on showing
        // then has its items before they are read.
        emit top->menu()->aboutToShow();
        menus.append({ top->text(), layoutOf(*top->menu()) });
    }
    // Compares titles, their order and the layouts in one go, so a new menu item has to be entered
    // above at its exact position.
    EXPECT_EQ(menus, expected);

    QStringList toolbarItems;
    for (const QAction* item : window()->findChild<QToolBar*>(QStringLiteral("toolbar"))->actions())
        toolbarItems << (item->objectName().startsWith(QLatin1String("Quorlane.mainViewSplit.")) ? QStringLiteral("|")
                                                                                                : item->objectName());
    // A double space stands for an item without a name, which adds an empty string between two
    // blanks. Around the first "|" there is one such item on either side, and one more after
    // timelineEventViewer. The bars are the items named after the main view's split.
    EXPECT_EQ(toolbarItems.join(QLatin1Char(' ')),
        "showVideo addToPlaylistToolbarItem  |  highlightschemesToolbarItem playlistsToolbarItem reportsToolbarItem "
        "timelineEventViewer  resizeToolbarItem videoStatesToolbarItem showToolview toggleTop");

    std::unique_ptr<QMenu> start(ApplicationMenus::startWindowMenu(nullptr));
    EXPECT_EQ(layoutOf(*start),
        "newDocument startNewCapturingProject openHighlightschemeBuilderWindow openReportBuilder "
        "openMultiProjectReportBuilder newStandalonePlaylist synergyImport combineProjects convertSportsCodeToProject "
        "convertSportsCodeToStandalonePlaylist downloadHeskAProject openDocument - showProgressWindow "
        "showAngleLayoutEditor togglePresentationMode - Quorlane QorlRemote QorlWatch - showAutoUpdateWindow "
        "showGeneralAgreement reportIssue orderFrontStandardAboutPanel - showPreferencesWindow terminate");
    // The start window has no menu bar: no mnemonic, no keys.
    for (const QAction* item : start->actions()) {
        // Separators and items from outside the table are left out of this check.
        if (CommandTable::find(item->objectName())) {
            EXPECT_FALSE(item->text().contains(QLatin1Char('&'))) << item->text().toStdString();
            EXPECT_TRUE(item->shortcuts().isEmpty()) << item->text().toStdString();
        }
    }
}

// The keys of the project window's menus, which the keyboard page lists, are the table's: only Undo and Redo (bound
// to the window's undo manager), the help book and the global marker (a setting) carry keys of their own.
TEST_F(CommandTableTest, everyKeyOfTheMenusIsACommandOfTheTable)
{
    // The items allowed to have keys that the table does not know. An entry here takes the item
    // out of the comparison altogether.
    const QSet<QString> ownKeys { "undo", "redo", "Quorlane", "addGlobalMarker" };
    int keyed = 0;
    for (QAction* top : window()->menuBar()->actions()) {
        for (const QAction* item : itemsOf(*top->menu())) {
            // Goes the opposite way to the first test, from the menus to the table, and so finds
            // keys that were set on an item directly.
            if (item->shortcuts().isEmpty() || ownKeys.contains(item->objectName()))
                continue;
            ++keyed;
            const Command* command = CommandTable::find(item->objectName());
            // Fatal, because `command` is dereferenced in the next check.
            ASSERT_NE(command, nullptr) << item->text().toStdString() << " has keys outside the table";
            EXPECT_EQ(item->shortcuts(), command->shortcuts) << item->text().toStdString();
        }
    }
    // Shows that the loop did compare items; with no keys in the menus at all it would otherwise
    // pass.
    EXPECT_GE(keyed, 15);
}

// One command, two items: the View menu's and the toolbar's show and hide the same pane.
TEST_F(CommandTableTest, aMenuItemAndItsToolbarItemRunTheOneCommand)
{
    auto* toolbar = window()->findChild<QToolBar*>(QStringLiteral("toolbar"));
    ASSERT_NE(toolbar, nullptr);
    QAction* fromToolbar = nullptr;
    // Searched through the action list, because a toolbar can show an action without being its
    // parent.
    for (QAction* action : toolbar->actions()) {
        if (action->objectName() == QLatin1String("toggleTop"))
            fromToolbar = action;
    }
    QAction* fromMenu = menuAt(Place::viewMenu)->findChild<QAction*>(QStringLiteral("toggleTop"));
    ASSERT_NE(fromToolbar, nullptr);
    ASSERT_NE(fromMenu, nullptr);
    // Lets the window settle first, so that the state read as `before` is not one that is still
    // changing.
    spinEventLoop(50);
    // Looks up the controller and the split view at each call and so gives the current state, not
    // a remembered one.
    const auto topShown = [&] {
        auto* controller = SkinnedProjectWindows::mainWindowController(*document);
        return controller->contentViewController()->topSplitView()->isVisible();
    };
    const bool before = topShown();
    // The toolbar item has to flip the pane and the menu item has to flip it back. If the two kept
    // separate states, the second trigger could ask for what is already shown and the last wait
    // would run out.
    fromToolbar->trigger();
    EXPECT_TRUE(waitUntil([&] { return topShown() != before; }));
    fromMenu->trigger();
    EXPECT_TRUE(waitUntil([&] { return topShown() == before; }));
}
