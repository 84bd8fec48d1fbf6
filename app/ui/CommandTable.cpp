/*
 * Builds the list of user commands once and turns its entries into menu and toolbar actions. The
 * list is made on first use, application commands before those of the project window, and then
 * stays unchanged until the program exits, so the actions' handlers can hold plain pointers into
 * it. Adding an item looks its id up, aborts if the id or the requested place is missing, then
 * copies the entry's localised title and other properties onto a new QAction. A click calls the
 * entry's handler with a guarded pointer to the window the item was made for.
 */
#include "app/ui/CommandTable.h"

#include "app/ui/MainWindowController.h"
#include "cloud/HeskApi.h"
#include "platform/Localized.h"
#include "services/Functions.h"
#include "widgets/ApplicationCommands.h"
#include "widgets/DocumentCommands.h"

#include <QApplication>
#include <QMenu>
#include <QPointer>
#include <QToolBar>

#include <algorithm>

namespace {

using Place = Command::Place;
using Action = AnalyticsManager::Action;

// A title without its mnemonic marks: each "&" goes, but the first of "&&" (a literal ampersand) stays. A plain
// scan: a regular expression here was compiled for every item of the start window's menu before that window showed.
QString withoutMnemonicMarks(const QString& title)
{
    QString plain;
    plain.reserve(title.size());
    // In "&Save && Close" the first mark is dropped because "S" follows it, the second is kept
    // because another mark follows, and the third is dropped before the space, giving "Save &
    // Close". A mark at the very end has no successor and is dropped too.
    for (qsizetype at = 0; at < title.size(); ++at) {
        if (title[at] != QLatin1Char('&') || (at + 1 < title.size() && title[at + 1] == QLatin1Char('&')))
            plain.append(title[at]);
    }
    return plain;
}

std::function<void(MainWindowController*)> document(std::function<void(DocumentCommands&)> operation)
{
    // The shared object is looked up at each click, not when the table is built, so the table may
    // exist before it; while shared() returns null the click does nothing. The window argument is
    // ignored.
    return [operation = std::move(operation)](MainWindowController*) {
        if (DocumentCommands* controller = DocumentCommands::shared())
            operation(*controller);
    };
}

std::function<void(MainWindowController*)> application(std::function<void(ApplicationCommands&)> operation)
{
    return [operation = std::move(operation)](MainWindowController*) {
        if (ApplicationCommands* shared = ApplicationCommands::shared())
            operation(*shared);
    };
}

// The commands of the application as a whole: every window's File menu, the Window and Help menus' fixed items and
// the start window's menu.
std::vector<Command> applicationCommands()
{
    const std::vector<Place> newDocument { Place::fileMenu, Place::startMenu };
    std::vector<Command> commands;
    // Entries are filled by position, in the order of Command's fields. Neighbours of one type,
    // such as the toolbar title and the tool tip, would swap without a compile error. The last
    // field, menuTag, is left out and stays 0. Titles are kept untranslated here; addMenuItem and
    // addToolbarItem localise them when an item is made.
    commands.push_back({ QStringLiteral("newDocument"), "&New Project…", "Menu item", nullptr, nullptr,
        QKeySequence::keyBindings(QKeySequence::New), newDocument, QAction::TextHeuristicRole, Action::createProject,
        document([](DocumentCommands& shared) { shared.newDocument(); }) });
    commands.push_back({ QStringLiteral("openHighlightschemeBuilderWindow"), "New Highlight Scheme", "Menu item",
        nullptr, nullptr, {}, newDocument, QAction::TextHeuristicRole, Action::createHighlightscheme,
        document([](DocumentCommands& shared) { shared.openHighlightschemeBuilder(); }) });
    commands.push_back({ QStringLiteral("openMultiProjectReportBuilder"), "New Multi-Project Report", "Menu item",
        nullptr, nullptr, {}, newDocument, QAction::TextHeuristicRole, std::nullopt,
        document([](DocumentCommands& shared) { shared.openMultiProjectReportBuilder(); }) });
    commands.push_back({ QStringLiteral("newStandalonePlaylist"), "New Standalone Playlist…", "Menu item", nullptr,
        nullptr, {}, newDocument, QAction::TextHeuristicRole, Action::createStandalonePlaylist,
        document([](DocumentCommands& shared) { shared.newStandalonePlaylist(); }) });
    commands.push_back({ QStringLiteral("synergyImport"), "Import Synergy Export…", "Menu item", nullptr, nullptr, {},
        newDocument, QAction::TextHeuristicRole, std::nullopt, document([](DocumentCommands& shared) { shared.synergyImport(); }) });
    commands.push_back({ QStringLiteral("combineProjects"), "Combine Projects…", "Menu item", nullptr, nullptr, {},
        newDocument, QAction::TextHeuristicRole, std::nullopt,
        application([](ApplicationCommands& shared) { shared.combineProjects(); }) });
    commands.push_back({ QStringLiteral("convertSportsCodeToProject"), "Convert SportsCode Package to Project…",
        "Menu item", nullptr, nullptr, {}, newDocument, QAction::TextHeuristicRole, std::nullopt,
        application([](ApplicationCommands& shared) { shared.convertSportsCode(false); }) });
    // Shares its operation with the entry above; the flag alone tells them apart, false there for
    // a project and true here for a standalone playlist.
    commands.push_back({ QStringLiteral("convertSportsCodeToStandalonePlaylist"),
        "Convert SportsCode Package to Standalone Playlist…", "Menu item", nullptr, nullptr, {}, newDocument,
        QAction::TextHeuristicRole, std::nullopt,
        application([](ApplicationCommands& shared) { shared.convertSportsCode(true); }) });
    commands.push_back({ QStringLiteral("downloadHeskAProject"), "Download project from Hestavel…", "Menu item",
        nullptr, nullptr, {}, newDocument, QAction::TextHeuristicRole, std::nullopt,
        [](MainWindowController*) { HeskApi::shared().showDownloadProjectWindow(); } });
    commands.push_back({ QStringLiteral("openDocument"), "&Open…", "Menu item", nullptr, nullptr,
        QKeySequence::keyBindings(QKeySequence::Open), newDocument, QAction::TextHeuristicRole, Action::openDocument,
        document([](DocumentCommands& shared) { shared.openDocument(); }) });
    commands.push_back({ QStringLiteral("openReportBuilder"), "New Report", "Menu item", nullptr, nullptr, {},
        newDocument, QAction::TextHeuristicRole, Action::createReport,
        document([](DocumentCommands& shared) { shared.openReportBuilder(); }) });
    commands.push_back({ QStringLiteral("startNewCapturingProject"), "New Capture…", "Menu item", nullptr, nullptr,
        {}, newDocument, QAction::TextHeuristicRole, Action::startCapture,
        document([](DocumentCommands& shared) { shared.startNewCapturingProject(); }) });
    const std::vector<Place> windows { Place::windowMenu, Place::startMenu };
    commands.push_back({ QStringLiteral("showProgressWindow"), "Show video export progress", "Menu item", nullptr,
        nullptr, {}, windows, QAction::TextHeuristicRole, std::nullopt,
        application([](ApplicationCommands& shared) { shared.showProgressWindow(); }) });
    commands.push_back({ QStringLiteral("showAngleLayoutEditor"), "Angle Layout Editor…", "Menu item", nullptr,
        nullptr, {}, windows, QAction::TextHeuristicRole, std::nullopt,
        application([](ApplicationCommands& shared) { shared.showAngleLayoutEditor(); }) });
    const std::vector<Place> help { Place::helpMenu, Place::startMenu };
    commands.push_back({ QStringLiteral("showAutoUpdateWindow"), "Check for Updates…", "Menu item", nullptr, nullptr,
        {}, help, QAction::TextHeuristicRole, std::nullopt,
        application([](ApplicationCommands& shared) { shared.showAutoUpdateWindow(); }) });
    commands.push_back({ QStringLiteral("showGeneralAgreement"), "General Conditions…", "Menu item", nullptr, nullptr,
        {}, help, QAction::TextHeuristicRole, std::nullopt,
        application([](ApplicationCommands& shared) { shared.showGeneralAgreement(); }) });
    commands.push_back({ QStringLiteral("reportIssue"), "Report an Issue…", "Menu item", nullptr, nullptr, {}, help,
        QAction::TextHeuristicRole, std::nullopt,
        application([](ApplicationCommands& shared) { shared.reportIssue(); }) });
    commands.push_back({ QStringLiteral("orderFrontStandardAboutPanel"), "About Quorlane", "Menu item", nullptr,
        nullptr, {}, help, QAction::AboutRole, std::nullopt,
        application([](ApplicationCommands& shared) { shared.showAboutWindow(); }) });
    // Qt maps Qt::CTRL to the Command key on macOS, so one sequence serves there too.
    // PreferencesRole lets Qt move the item from the menu bar's Edit menu into the macOS
    // application menu; AboutRole and QuitRole do the same for their items.
    commands.push_back({ QStringLiteral("showPreferencesWindow"), "Preferences…", "Menu item", nullptr, nullptr,
        { QKeySequence(Qt::CTRL | Qt::Key_Comma) }, { Place::editMenu, Place::startMenu }, QAction::PreferencesRole,
        std::nullopt, application([](ApplicationCommands& shared) { shared.showPreferencesWindow(); }) });
    // The quit is queued, so it runs from the event loop after the click has been handled, not
    // from inside the menu action's signal.
    commands.push_back({ QStringLiteral("terminate"), "&Quit Quorlane", "Menu item that quits the application",
        nullptr, nullptr, { QKeySequence(Qt::CTRL | Qt::Key_Q) }, { Place::fileMenu, Place::startMenu },
        QAction::QuitRole, std::nullopt,
        [](MainWindowController*) { QMetaObject::invokeMethod(qApp, &QApplication::quit, Qt::QueuedConnection); } });
    return commands;
}

std::vector<Command> registeredCommands()
{
    std::vector<Command> commands = applicationCommands();
    // Appended after the application's entries, so find(), which returns the first match, prefers
    // the application's command if an id occurs in both lists.
    for (Command& command : MainWindowController::commands())
        commands.push_back(std::move(command));
    return commands;
}

// The command of that id, which must name the place it is put in: the table's places are where the test looks.
const Command& placed(const QString& id, Place place)
{
    // Both checks end the program through qFatal, so a caller that gets a reference back can rely
    // on it. For example, "newDocument" lists the File menu and the start menu; asking for it in
    // the toolbar stops here.
    const Command* command = CommandTable::find(id);
    if (!command)
        qFatal("no command \"%s\" in the command table", qPrintable(id));
    if (std::find(command->places.begin(), command->places.end(), place) == command->places.end())
        qFatal("the command \"%s\" does not list the place it is put in", qPrintable(id));
    return *command;
}

void countMenuClick(Action action)
{
    AnalyticsManager::shared().track(
        AnalyticsManager::Event::buttonClicked(action, AnalyticsManager::ButtonLocation::menu));
}

} // namespace

const std::vector<Command>& CommandTable::all()
{
    // Initialised on the first call. Nothing that registeredCommands() calls may call all() or
    // find() in turn: entering a static's initialisation again from within itself is undefined
    // behaviour.
    static const std::vector<Command> commands = registeredCommands();
    return commands;
}

const Command* CommandTable::find(const QString& id)
{
    for (const Command& command : all()) {
        if (command.id == id)
            return &command;
    }
    return nullptr;
}

QAction* CommandTable::addMenuItem(QMenu* menu, const QString& id, Command::Place place, MainWindowController* window)
{
    const Command* command = &placed(id, place);
    QString title = localized(command->title, command->titleComment);
    QAction* action = menu->addAction(QString());
    if (place == Place::startMenu) {
        title = withoutMnemonicMarks(title);
    } else {
        action->setShortcuts(command->shortcuts);
    }
    action->setText(title);
    action->setObjectName(command->id);
    action->setMenuRole(command->menuRole);
    if (command->menuTag)
        action->setProperty(Functions::menuItemTagProperty, command->menuTag);
    QPointer<MainWindowController> guarded(window);
    // The menu is the connection's context, so the handler goes away with it. hadWindow separates
    // two kinds of null: an item made without a window runs its command with null, while an item
    // whose window has since been destroyed does nothing and is not counted.
    QObject::connect(action, &QAction::triggered, menu, [command, guarded, hadWindow = window != nullptr] {
        if (hadWindow && !guarded)
            return;
        // Counted before the handler runs, so the click is recorded whatever the handler then does
        // to the window.
        if (command->counted)
            countMenuClick(*command->counted);
        command->run(guarded.data());
    });
    return action;
}

QAction* CommandTable::addToolbarItem(
    QToolBar* toolbar, const QString& id, MainWindowController* window, QAction* before)
{
    const Command* command = &placed(id, Place::toolbar);
    auto* action = new QAction(command->toolbarTitle ? localized(command->toolbarTitle, "toolbar item")
                                                     : localized(command->title, command->titleComment),
        toolbar);
    // insertAction does not take ownership; the toolbar, passed as the parent above, deletes the
    // action.
    toolbar->insertAction(before, action);
    // The command's keys are not set on this action: the same keys on a second action in the
    // window would be ambiguous to Qt, and neither action would fire.
    action->setObjectName(command->id);
    if (command->toolTip)
        action->setToolTip(localized(command->toolTip, "toolbar tool tip"));
    QPointer<MainWindowController> guarded(window);
    // Unlike a menu item, a toolbar item made with a null window does nothing when clicked,
    // because the guard does not tell that case from a destroyed window. Clicks are not counted
    // here, even for a command that has a counted action.
    QObject::connect(action, &QAction::triggered, toolbar, [command, guarded] {
        if (guarded)
            command->run(guarded.data());
    });
    return action;
}
