// The project window's menu bar: the File, Edit, View, Timeline, Video, Reports and Window menus and the Help
// menu every window shares.

#include "app/ui/MainWindowController.h"

#include "app/ui/AnalyserViewController.h"
#include "app/ui/VideoStatesWindowController.h"
#include "app/ui/ApplicationMenus.h"
#include "app/ui/CommandTable.h"
#include "detection/SportDetectorType.h"
#include "platform/AlertStyle.h"
#include "platform/Dispatch.h"
#include "platform/KeyCodes.h"
#include "platform/Localized.h"
#include "platform/ModalResponse.h"
#include "platform/UndoActionBinding.h"
#include "project/ProjectAngles.h"
#include "project/ProjectDocument.h"
#include "project/ProjectWindows.h"
#include "project/ImportFormats.h"
#include "project/TimelineSorting.h"
#include "scheme/ui/ToolView.h"
#include "services/Functions.h"
#include "services/HotKey.h"
#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"
#include "timeline/Row.h"
#include "timeline/Timeline.h"
#include "video/AngleVideo.h"
#include "video/Angles.h"
#include "video/AssetError.h"
#include "video/MainVideo.h"
#include "video/ui/VideoViewController.h"
#include "widgets/ApplicationCommands.h"
#include "widgets/DocumentCommands.h"
#include "reports/ui/ReportAnalyserViewController.h"
#include "widgets/PaneContainer.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPainterPath>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>

namespace {

// Gives a row sort order its menu title in the user's language. The switch has no default branch,
// so a compiler that checks enum switches can report an order added without a title. A value
// outside the enum falls through to an empty title.
QString sortingTitle(TimelineSorting sorting)
{
    switch (sorting) {
    case TimelineSorting::manual:
        return localized("Manual", "Menu item: row sort order");
    case TimelineSorting::nameAsc:
        return localized("Name ascending", "Menu item: row sort order");
    case TimelineSorting::nameDesc:
        return localized("Name descending", "Menu item: row sort order");
    case TimelineSorting::colorAsc:
        return localized("Colour ascending", "Menu item: row sort order");
    case TimelineSorting::colorDesc:
        return localized("Colour descending", "Menu item: row sort order");
    }
    return {};
}

// The sequence here is the sequence of the Sort Rows submenu. An order missing from this list gets
// no menu item, even when sortingTitle knows its title.
constexpr TimelineSorting allSortings[] = { TimelineSorting::manual, TimelineSorting::nameAsc,
    TimelineSorting::nameDesc, TimelineSorting::colorAsc, TimelineSorting::colorDesc };

// Appends an item that is looked up by number and not by its text, which changes with the
// language. The tag is stored as a dynamic property on the action, and the menu owns the action.
QAction* taggedAction(QMenu* menu, const QString& title, int tag)
{
    QAction* action = menu->addAction(title);
    action->setProperty(Functions::menuItemTagProperty, tag);
    return action;
}

} // namespace

// Fills the bar from left to right; since items are appended, the order of the calls is the order
// the user sees. Run it once per window: a second run would add every menu again and make
// mainMenu() return the newer ones. Handlers ask for the project when they are triggered, so they
// act on the state at that moment and not at build time.
void MainWindowController::buildMainMenu()
{
    // The content must already exist and be a direct child of the main window, because the window
    // is reached through the content's parent.
    QMainWindow* window = qobject_cast<QMainWindow*>(m_content->parentWidget());
    QMenuBar* bar = window->menuBar();
    bar->setObjectName(QStringLiteral("mainMenu"));
    // Creates a top-level menu and registers it under its enum value. Until that has happened,
    // mainMenu() returns null for it, so a feature can add its items only afterwards.
    const auto addMenu = [this, bar](MainMenu which, const QString& name, const QString& title) {
        QMenu* menu = bar->addMenu(title);
        menu->setObjectName(name);
        m_menus.insert(static_cast<int>(which), menu);
        return menu;
    };

    QMenu* file = addMenu(MainMenu::file, QStringLiteral("fileMenu"), localized("&File", "Menu title"));
    ApplicationMenus::addFileItems(file);
    const auto addItem = [this](QMenu* menu, const char* id, Command::Place place) {
        return CommandTable::addMenuItem(menu, QString::fromLatin1(id), place, this);
    };
    constexpr Command::Place inFile = Command::Place::fileMenu;
    addItem(file, "openReportBuilder", inFile);
    addItem(file, "startNewCapturingProject", inFile);
    file->addSeparator();
    for (const char* id : { "saveDocument", "saveDocumentAs", "performClose" })
        addItem(file, id, inFile);
    file->addSeparator();
    QMenu* import = file->addMenu(localized("Import", "Menu item"));
    import->setObjectName(QStringLiteral("importMenu"));
    // Each handler keeps a reference to the list's own element, not a copy. The list must
    // therefore stay in place, unchanged, for as long as the menu items exist.
    for (const ImportFormat& format : ImportFormats::all()) {
        QAction* action = import->addAction(localized(format.title, "Menu item"));
        action->setObjectName(format.name);
        connect(action, &QAction::triggered, this, [this, &format] {
            if (ProjectDocument* document = project())
                ImportFormats::choose(format, *document);
        });
    }
    for (const char* id : { "exportVideo", "exportVideoParts", "exportVideoPerRow", "uploadHeskE", "uploadHeskA" })
        addItem(file, id, inFile);
    file->addSeparator();
    addItem(file, "terminate", inFile);

    QMenu* edit = addMenu(MainMenu::edit, QStringLiteral("editMenu"), localized("&Edit", "Menu title"));
    m_undoBinding = ApplicationMenus::addUndoItems(edit, this);
    edit->addSeparator();
    for (const char* id : { "editComment", "delete", "selectAll", "findReplace", "globalSearch" })
        addItem(edit, id, Command::Place::editMenu);
    edit->addSeparator();
    addItem(edit, "showPreferencesWindow", Command::Place::editMenu);

    QMenu* view = addMenu(MainMenu::view, QStringLiteral("viewMenu"), localized("&View", "Menu title"));
    for (const char* id : { "showVideo", "showToolview", "showTimeline", "showReport" })
        addItem(view, id, Command::Place::viewMenu);
    view->addSeparator();
    addItem(view, "toggleTop", Command::Place::viewMenu);
    addItem(view, "showBottom", Command::Place::viewMenu);
    buildTimelineDisplayItems(view);

    QMenu* timeline = addMenu(MainMenu::timeline, QStringLiteral("timelineMenu"), localized("&Timeline", "Menu title"));
    QMenu* sort = timeline->addMenu(localized("Sort Rows", "Menu item"));
    sort->setObjectName(QStringLiteral("sortMenu"));
    // The group makes the orders exclusive: checking one unchecks the one before. It belongs to
    // the controller, while the actions belong to the submenu.
    m_sortingGroup = new QActionGroup(this);
    m_sortingGroup->setExclusive(true);
    for (TimelineSorting sorting : allSortings) {
        const int raw = static_cast<int>(sorting);
        // The tag is the base plus the raw enum value, so a sorting with raw value 2 would be
        // found under 902. Changing the enum's values changes the tags with them.
        QAction* item = taggedAction(sort, sortingTitle(sorting), sortingMenuTagBase + raw);
        item->setCheckable(true);
        m_sortingGroup->addAction(item);
        // The triggered signal comes from the user's choice and not from setChecked, so code that
        // only updates the check mark does not sort again. Choosing the order that is already
        // checked does call sortBy again. The raw value is copied because the loop variable is
        // gone by then.
        connect(item, &QAction::triggered, this, [this, raw] { sortBy(raw); });
    }
    timeline->addSeparator();
    m_addGlobalMarkerItem = addItem(timeline, "addGlobalMarker", Command::Place::timelineMenu);
    // Set during building too, so that the key works before the Timeline menu has ever been
    // opened. An empty sequence leaves the item without a shortcut.
    m_addGlobalMarkerItem->setShortcut(globalMarkerShortcut());
    addItem(timeline, "addEmptyRow", Command::Place::timelineMenu);
    addItem(timeline, "editTags", Command::Place::timelineMenu);
    // The marker's key is a setting: the item shows the one set now.
    connect(
        timeline, &QMenu::aboutToShow, this, [this] { m_addGlobalMarkerItem->setShortcut(globalMarkerShortcut()); });
    buildTimelineCommands(timeline);

    QMenu* video = addMenu(MainMenu::video, QStringLiteral("videoMenu"), localized("V&ideo", "Menu title"));
    addItem(video, "playButton", Command::Place::videoMenu);
    addItem(video, "playSelectedHighlights", Command::Place::videoMenu);
    video->addSeparator();
    buildVideoPictureItems(video);
    video->addSeparator();
    buildToolWindowItems(video);
    addItem(video, "flipAngleHorizontal", Command::Place::videoMenu);
    // Capture mode opens the capture setup for this project; in capture mode it leaves it, asking first while
    // a recording runs.
    QAction* capture = taggedAction(video, localized("Capture mode", "Menu item"), captureModeMenuTag);
    capture->setObjectName(QStringLiteral("captureMode"));
    connect(capture, &QAction::triggered, this, [this] {
        if (ProjectDocument* document = project())
            document->startCapture();
    });
    buildSportMenu(video);

    buildReportsMenu(addMenu(MainMenu::reports, QStringLiteral("reportsMenu"), localized("&Reports", "Menu title")));

    QMenu* windows = addMenu(MainMenu::window, QStringLiteral("windowMenu"), localized("&Window", "Menu title"));
    // The list of open windows changes while this window lives, so the menu is filled anew at each
    // opening. fillWindowMenu must therefore replace the entries it added earlier, or they would
    // pile up.
    connect(windows, &QMenu::aboutToShow, this, [this] { fillWindowMenu(); });
    // The first fill gives the menu its entries before it is opened for the first time.
    fillWindowMenu();
    // Added last so that Help stands at the end of the bar. It is not entered in m_menus and has
    // no MainMenu value, so mainMenu() cannot return it.
    ApplicationMenus::addHelpMenu(bar);
}
