// The project window's commands on the timeline as a whole: the Timeline menu's moves, growing and shrinking,
// combining, playlists and removals, the JSON exports of the File menu, and the editing items of the toolbar.

#include "app/ui/MainWindowController.h"

#include "app/ui/CommandTable.h"
#include "app/ui/MainPlaylistButton.h"

#include "app/ui/PreferencesTimelineViewController.h"
#include "platform/Localized.h"
#include "project/ProjectDocument.h"
#include "project/ProjectExports.h"
#include "services/Functions.h"
#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"
#include "services/SelectableMenuItem.h"
#include "timeline/GlobalMarker.h"
#include "timeline/Timeline.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QToolBar>

#include <algorithm>

namespace {

// The items whose titles say whether they act on the selection or on everything.
struct SelectionTitle {
    // Compared with the number stored on a menu item under Functions::menuItemTagProperty; this is
    // how showMoveMenu pairs an item with its titles.
    int tag;
    const char* selected;
    const char* all;
};

// The texts stay untranslated here because the table is built at compile time; showMoveMenu passes
// the chosen one through localized each time it sets a title. An item whose tag is not in this
// table keeps the title it was built with, so a new command with two titles needs a row here as
// well as its tag.
constexpr SelectionTitle selectionTitles[] = {
    { MainWindowController::moveLeftMenuTag, "Move selected highlights/global markers left",
        "Move all highlights/global markers left" },
    { MainWindowController::moveRightMenuTag, "Move selected highlights/global markers right",
        "Move all highlights/global markers right" },
    { MainWindowController::moveCustomMenuTag, "Move selected highlights/global markers with custom amount of seconds",
        "Move all highlights/global markers with custom amount of seconds" },
    { MainWindowController::removeAllEventsMenuTag, "Remove all events in the selected highlights",
        "Remove all events" },
    { MainWindowController::growShrinkMenuTag, "Grow/shrink all selected highlights", "Grow/shrink all highlights" },
};

// Decides which of the two titles showMoveMenu uses. One selected highlight is enough, and the
// markers are looked at just when no highlight is selected.
bool hasSelectedHighlightsOrMarkers(Timeline& timeline)
{
    if (!timeline.selectedHighlights().empty())
        return true;
    const auto& markers = timeline.globalMarkers();
    // A marker counts when it is both visible and selected. With no highlight selected and two
    // selected markers that are hidden, the result is false and the titles speak of all highlights
    // and markers.
    return std::any_of(
        markers.begin(), markers.end(), [](const auto& marker) { return marker->isVisible && marker->selected; });
}

} // namespace

// Call this once the File menu has its video exports and the window knows its Timeline menu: the
// position of the XML and JSON exports is worked out from the File menu's present actions, and
// showMoveMenu looks the Timeline menu up again through mainMenu.
void MainWindowController::buildTimelineCommands(QMenu* timeline)
{
    // The separator comes before the group, so the first group is also set apart from whatever the
    // menu already holds.
    const auto addItems = [this, timeline](std::initializer_list<const char*> ids) {
        timeline->addSeparator();
        for (const char* id : ids)
            CommandTable::addMenuItem(timeline, QString::fromLatin1(id), Command::Place::timelineMenu, this);
    };
    addItems({ "timelineMoveHighlightsLeft", "timelineMoveHighlightsRight", "timelineMoveHighlights",
        "timelineMoveToPlayhead", "timelineGrowShrinkHighlights", "timelineCombineHighlightsToNewRow" });
    addItems({ "addSelectedToPlaylist", "resizeSelectedHighlight" });
    addItems({ "cleanTimeline", "removeAllEvents", "removeAllGlobals", "removeAllRows", "removeEmptyRows" });
    // Called once directly so the titles are right before the menu is first opened, then again at
    // each opening, because the selection can change in between without anything here being told.
    showMoveMenu();
    connect(timeline, &QMenu::aboutToShow, this, &MainWindowController::showMoveMenu);

    // The XML and JSON exports follow the video exports of the File menu.
    QMenu* file = mainMenu(MainMenu::file);
    QAction* parts = file->findChild<QAction*>(QStringLiteral("exportVideoParts"));
    // Finds the action that follows exportVideoParts. If that item is at index 4 of 9 actions, the
    // exports go in front of index 5. If it is missing, indexOf is skipped and after is -1; in
    // that case, and when it is the last action, before stays null and insertAction appends to the
    // end of the menu.
    const QList<QAction*> actions = file->actions();
    const qsizetype after = parts ? actions.indexOf(parts) : -1;
    QAction* before = after >= 0 && after + 1 < actions.size() ? actions[after + 1] : nullptr;
    using Export = void (*)(ProjectDocument&, bool);
    // Each export is inserted in front of the same fixed action, so the four end up in the order
    // of the calls below.
    const auto addExport
        = [this, file, before](const QString& name, const QString& title, Export command, bool selectedOnly) {
              auto* action = new QAction(title, file);
              action->setObjectName(name);
              file->insertAction(before, action);
              // The project is looked up at the moment of the click, not when the menu is built.
              // The flag tells one export function whether to write the selection or the whole
              // timeline, so each format needs a single function.
              connect(action, &QAction::triggered, this, [this, command, selectedOnly] {
                  if (ProjectDocument* document = project())
                      command(*document, selectedOnly);
              });
          };
    addExport(QStringLiteral("exportXML"), localized("Export timeline as XML…", "Menu item"), &ProjectExports::exportXML,
        false);
    addExport(QStringLiteral("exportXMLSelected"), localized("Export selection as XML…", "Menu item"),
        &ProjectExports::exportXML, true);
    addExport(QStringLiteral("exportJSON"), localized("Export timeline as JSON…", "Menu item"),
        &ProjectExports::exportJSON, false);
    addExport(QStringLiteral("exportJSONSelected"), localized("Export selection as JSON…", "Menu item"),
        &ProjectExports::exportJSON, true);
}

void MainWindowController::buildTimelineDisplayItems(QMenu* view)
{
    // Check marks that follow the timeline's display settings, wherever they are changed.
    const auto addToggle = [this, view](const QString& name, const QString& title, const char* key) {
        auto* item = new SelectableMenuItem(title, view);
        item->setObjectName(name);
        item->setCheckable(true);
        item->setPreference(QString::fromLatin1(key));
        view->addAction(item);
        // The lambda keeps the bare key pointer for as long as the item lives, so key must be a
        // constant with static lifetime. The new value is the inverse of the stored preference,
        // not the item's own check state; a preference that was never set reads as false and
        // becomes true on the first click. The timelines are refreshed after the write so that
        // they read the new value.
        connect(item, &QAction::triggered, this, [key] {
            const QString name = QString::fromLatin1(key);
            Preferences::set(name, !Preferences::getBool(name, false));
            PreferencesTimelineViewController::refreshOpenTimelines();
        });
    };
    view->addSeparator();
    addToggle(QStringLiteral("timelineShowHighlightIndex"), localized("Show Highlight Numbers", "Menu item"),
        PreferenceIdentifier::Timeline::timelineShowHighlightIndex);
    addToggle(QStringLiteral("timelineShowHighlightCount"), localized("Show Highlight Counts", "Menu item"),
        PreferenceIdentifier::Timeline::timelineShowHighlightCount);
}

void MainWindowController::showMoveMenu()
{
    ProjectDocument* document = project();
    // Without a project nothing counts as selected, and the items get their titles for everything.
    const bool selected = document && hasSelectedHighlightsOrMarkers(*document->timeline());
    QMenu* timeline = mainMenu(MainMenu::timeline);
    if (!timeline)
        return;
    for (QAction* item : timeline->actions()) {
        // An item without the property gives an invalid QVariant, which toInt turns into 0.
        const int tag = item->property(Functions::menuItemTagProperty).toInt();
        for (const SelectionTitle& title : selectionTitles) {
            if (title.tag != tag)
                continue;
            item->setText(selected ? localized(title.selected, "Menu item when selected highlights")
                                   : localized(title.all, "Menu item when no selected highlights"));
        }
    }
}

// Needs the toolbar to hold showVideo and videoStatesToolbarItem already, since both new items are
// placed relative to these two.
void MainWindowController::addEditingToolbarItems()
{
    QAction* before = toolbarItem(QStringLiteral("videoStatesToolbarItem"));
    // The playlist button: its click adds to the selected playlist, its menu to the one chosen there. It sits
    // beside "Video", where the toolbar has room at every window width.
    const QList<QAction*> items = m_toolbar->actions();
    // The button goes in front of the action after showVideo: with showVideo at index 2, that is
    // the action at index 3. If showVideo is missing or last, the place before the video states
    // item is used instead.
    const qsizetype video = items.indexOf(toolbarItem(QStringLiteral("showVideo")));
    QAction* afterVideo = video >= 0 && video + 1 < items.size() ? items.at(video + 1) : before;
    auto* playlistButton = new MainPlaylistButton(project(), m_toolbar);
    const QString playlistIdentifier = QStringLiteral("addToPlaylistToolbarItem");
    playlistButton->setObjectName(playlistIdentifier);
    playlistButton->setText(localized("Add to playlist", "toolbar item"));
    playlistButton->setToolTip(localized(
        "Add the selected highlights and global markers to the playlist; its arrow chooses the playlist",
        "toolbar tool tip"));
    playlistButton->setToolButtonStyle(m_toolbar->toolButtonStyle());
    playlistButton->setAutoRaise(true);
    // insertWidget wraps the button in an action and returns it. That action, not the button, is
    // what the toolbar lists and what m_toolbarItems keeps, so it gets the same name and text.
    QAction* playlistItem = m_toolbar->insertWidget(afterVideo, playlistButton);
    playlistItem->setObjectName(playlistIdentifier);
    playlistItem->setText(playlistButton->text());
    connect(playlistItem, &QAction::triggered, this, &MainWindowController::addToPlaylist);
    // A click on the button triggers the action, and the action calls addToPlaylist. Both ways in
    // thus share one path, and the command runs once per click; connecting the button to
    // addToPlaylist as well would run it twice.
    connect(playlistButton, &QToolButton::clicked, playlistItem, &QAction::trigger);
    m_toolbarItems.insert(playlistIdentifier, playlistItem);
    const QString resize = QStringLiteral("resizeToolbarItem");
    m_toolbarItems.insert(resize, CommandTable::addToolbarItem(m_toolbar, resize, this, before));
}

void MainWindowController::addToPlaylist()
{
    if (ProjectDocument* document = project())
        document->addSelectedToPlaylist();
}

void MainWindowController::resizeButton()
{
    if (ProjectDocument* document = project())
        document->resizeSelectedHighlight();
}
