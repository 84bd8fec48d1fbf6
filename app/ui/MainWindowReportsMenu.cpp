// The project window's Reports menu and its event viewer item.

#include "app/ui/MainWindowController.h"

#include "app/ui/CommandTable.h"
#include "project/ProjectDocument.h"

#include <QMenu>

void MainWindowController::openEventViewer()
{
    // project() can be null, and the command then does nothing.
    if (ProjectDocument* document = project())
        document->displayEventViewerWindow();
}

void MainWindowController::buildReportsMenu(QMenu* reports)
{
    const auto addItem = [this](QMenu* menu, const char* id, Command::Place place) {
        CommandTable::addMenuItem(menu, QString::fromLatin1(id), place, this);
    };
    addItem(reports, "displayEventViewerWindow", Command::Place::reportsMenu);
    addItem(reports, "showSimpleReport", Command::Place::reportsMenu);
    reports->addSeparator();
    // These three ids follow the separator in the order listed here, which is the order they get
    // in the menu.
    for (const char* id : { "csvTimelineReport", "csvHighlightReport", "csvEventViewerReport" })
        addItem(reports, id, Command::Place::reportsMenu);

    // The row commands belong to the View menu, behind a separator of their own. If mainMenu finds
    // no View menu they are left out, and the Reports menu is complete without them.
    if (QMenu* view = mainMenu(MainMenu::view)) {
        view->addSeparator();
        addItem(view, "expandAllRows", Command::Place::viewMenu);
        addItem(view, "collapseAllRows", Command::Place::viewMenu);
    }
}
