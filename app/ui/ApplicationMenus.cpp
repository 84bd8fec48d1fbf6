/*
 * Fills menus handed in by the windows, or newly made for the start window, with the application's
 * shared commands. Entries that have a command id go through `item()`, which lets CommandTable
 * make them for a given place; the help books, the undo pair, the recent documents and
 * Presentation Mode are built by hand and get their object names here. `addFileItems` and
 * `startWindowMenu` are put together from the smaller helpers, so a change in
 * `addNewDocumentItems` shows in both. No state is kept here: the hand-made entries look up the
 * shared objects when they are triggered.
 */
#include "app/ui/ApplicationMenus.h"

#include "app/ui/CommandTable.h"
#include "app/ui/HelpWindowController.h"
#include "platform/DocumentController.h"
#include "platform/Localized.h"
#include "platform/UndoActionBinding.h"
#include "services/AnalyticsManager.h"
#include "subvideo/ui/SubVideoView.h"
#include "video/ui/PresentationMode.h"
#include "widgets/ApplicationCommands.h"
#include "widgets/DocumentCommands.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>

#include <functional>
#include <optional>

namespace {

void trackMenuClick(AnalyticsManager::Action action)
{
    AnalyticsManager::shared().track(
        AnalyticsManager::Event::buttonClicked(action, AnalyticsManager::ButtonLocation::menu));
}

// Turns a literal id into the QString the table takes. The ids are plain text, so the compiler
// does not notice a misspelt one.
QAction* item(QMenu* menu, const char* id, Command::Place place)
{
    return CommandTable::addMenuItem(menu, QString::fromLatin1(id), place, nullptr);
}

// The review window in front (or else any shown one) goes to the second screen, as its own button does; without
// one the screen starts blank.
void togglePresentationMode()
{
    PresentationMode& presentation = PresentationMode::shared();
    // Leaving is tested first, so a second trigger ends the presentation whichever window is in
    // front by then.
    if (presentation.isVisible()) {
        presentation.exit();
        return;
    }
    SubVideoView* shown = nullptr;
    // No window is active while another application has the focus, and the active one may hold no
    // SubVideoView. Both cases leave `shown` null, and the loop below searches the other windows.
    if (QWidget* front = QApplication::activeWindow())
        shown = front->findChild<SubVideoView*>();
    // Takes the first visible window with such a view, in whatever order Qt lists them. The test
    // at the top ends the loop once a view is found, and at once if the front window had one.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (shown)
            break;
        if (window->isVisible())
            shown = window->findChild<SubVideoView*>();
    }
    if (shown)
        shown->setPresentationMode(true);
    else
        presentation.enter();
}

} // namespace

QStringList ApplicationMenus::installedHelpBooks()
{
    QStringList books;
    // The order here becomes the order in the menu, and a type left out of this list gets no entry
    // even if its manual is present.
    for (HelpType type : { HelpType::Quorlane, HelpType::QorlRemote, HelpType::QorlWatch }) {
        // A book without its English manual has no window to open.
        if (HelpWindowController::helpPDFPath(type, QStringLiteral("en")))
            books.append(HelpWindowController::rawValue(type));
    }
    return books;
}

QMenu* ApplicationMenus::addHelpMenu(QMenuBar* bar)
{
    QMenu* help = bar->addMenu(localized("&Help", "Menu title"));
    help->setObjectName(QStringLiteral("helpMenu"));
    addHelpItems(help);
    return help;
}

void ApplicationMenus::addHelpItems(QMenu* menu, Command::Place place)
{
    for (const QString& book : installedHelpBooks()) {
        // The names were made by rawValue() in installedHelpBooks(), which is why the result is
        // dereferenced below without a test. A name from another source would need one.
        const auto type = HelpWindowController::fromRawValue(book);
        // Inside the loop this local hides the helper function `item()`; the calls after the
        // separator mean the function again.
        QAction* item = menu->addAction(localized("%@ Help", "Menu item", HelpWindowController::displayName(*type)));
        item->setObjectName(book);
        // `book` is captured by copy, as the list it comes from is gone once the loop ends.
        QObject::connect(item, &QAction::triggered, menu, [book] {
            trackMenuClick(AnalyticsManager::Action::help);
            if (ApplicationCommands* application = ApplicationCommands::shared())
                application->showHelp(book);
        });
        // Just one book gets the help key: Qt treats a shortcut shared by two active actions as
        // ambiguous and triggers neither.
        if (type == HelpType::Quorlane)
            item->setShortcut(QKeySequence::HelpContents);
    }
    menu->addSeparator();
    for (const char* id : { "showAutoUpdateWindow", "showGeneralAgreement", "reportIssue", "orderFrontStandardAboutPanel" })
        item(menu, id, place);
}

void ApplicationMenus::addWindowItems(QMenu* menu, Command::Place place)
{
    item(menu, "showProgressWindow", place);
    item(menu, "showAngleLayoutEditor", place);
    // The presented sub-video window's picture on the second screen.
    QAction* presentation = menu->addAction(localized("Presentation Mode", "Menu item"));
    presentation->setObjectName(QStringLiteral("togglePresentationMode"));
    presentation->setCheckable(true);
    // The mark starts from the present state and then follows visibilityChanged, so it stays right
    // when the presentation ends by other means than this entry. setChecked() emits toggled and
    // not triggered, so the update does not run togglePresentationMode() again.
    presentation->setChecked(PresentationMode::shared().isVisible());
    QObject::connect(presentation, &QAction::triggered, presentation, [] { togglePresentationMode(); });
    QObject::connect(&PresentationMode::shared(), &PresentationMode::visibilityChanged, presentation,
        &QAction::setChecked);
}

void ApplicationMenus::addNewDocumentItems(QMenu* menu, Command::Place place)
{
    for (const char* id : { "openMultiProjectReportBuilder", "newStandalonePlaylist", "synergyImport",
             "combineProjects", "convertSportsCodeToProject", "convertSportsCodeToStandalonePlaylist",
             "downloadHeskAProject" })
        item(menu, id, place);
}

UndoActionBinding* ApplicationMenus::addUndoItems(QMenu* edit, QObject* owner)
{
    QAction* undo = edit->addAction(localized("Undo", "Menu item"));
    undo->setObjectName(QStringLiteral("undo"));
    undo->setShortcut(QKeySequence::Undo);
    QAction* redo = edit->addAction(localized("Redo", "Menu item"));
    redo->setObjectName(QStringLiteral("redo"));
    redo->setShortcut(QKeySequence::Redo);
    return new UndoActionBinding(undo, redo, owner);
}

void ApplicationMenus::addFileItems(QMenu* menu)
{
    item(menu, "newDocument", Command::Place::fileMenu);
    item(menu, "openHighlightschemeBuilderWindow", Command::Place::fileMenu);
    addNewDocumentItems(menu, Command::Place::fileMenu);
    item(menu, "openDocument", Command::Place::fileMenu);
    QMenu* recent = menu->addMenu(localized("Open Recent", "Menu item"));
    recent->setObjectName(QStringLiteral("openRecentMenu"));
    // The list is built anew at each opening, so it needs no signal when the recent documents
    // change. Clearing first deletes the old actions and with them their connections; without it
    // the entries would pile up.
    QObject::connect(recent, &QMenu::aboutToShow, recent, [recent] {
        recent->clear();
        const QStringList urls = DocumentController::shared().recentDocumentUrls();
        for (const QString& url : urls) {
            // A single & in a menu text marks a mnemonic and is not drawn. A file "A&B" is
            // therefore passed as "A&&B" and reads "A&B" in the menu.
            QAction* item = recent->addAction(QFileInfo(url).fileName().replace(QLatin1Char('&'), QStringLiteral("&&")));
            item->setObjectName(QStringLiteral("recentDocument"));
            item->setToolTip(url);
            QObject::connect(item, &QAction::triggered, recent, [url] {
                if (DocumentCommands* controller = DocumentCommands::shared())
                    controller->openDocumentsAndShow({ url });
            });
        }
        // With no recent documents the menu holds just a disabled Clear Menu, with no separator
        // above it.
        if (!urls.isEmpty())
            recent->addSeparator();
        QAction* clear = recent->addAction(localized("Clear Menu", "Menu item"));
        clear->setObjectName(QStringLiteral("clearRecentDocuments"));
        clear->setEnabled(!urls.isEmpty());
        QObject::connect(clear, &QAction::triggered, recent, [] { DocumentController::shared().clearRecentDocuments(); });
    });
}

QMenu* ApplicationMenus::startWindowMenu(QWidget* parent)
{
    auto* menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("applicationMenu"));
    // Handed to each helper below, since their default places are those of the menu bar's menus; a
    // call without it would ask the table for another menu's entry.
    constexpr Command::Place start = Command::Place::startMenu;
    for (const char* id :
        { "newDocument", "startNewCapturingProject", "openHighlightschemeBuilderWindow", "openReportBuilder" })
        item(menu, id, start);
    addNewDocumentItems(menu, start);
    item(menu, "openDocument", start);
    menu->addSeparator();
    addWindowItems(menu, start);
    menu->addSeparator();
    addHelpItems(menu, start);
    menu->addSeparator();
    item(menu, "showPreferencesWindow", start);
    item(menu, "terminate", start);
    return menu;
}
