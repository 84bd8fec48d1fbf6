// The project window's Reports menu and its event viewer item.

#include "app/ui/MainWindowController.h"

#include "platform/Localized.h"
#include "project/ProjectDocument.h"

#include <QAction>
#include <QMenu>

void MainWindowController::openEventViewer()
{
    if (ProjectDocument* document = project())
        document->displayEventViewerWindow();
}

void MainWindowController::buildReportsMenu(QMenu* reports)
{
    const auto addItem
        = [this](QMenu* menu, const QString& name, const QString& title, void (ProjectDocument::*command)()) {
              QAction* action = menu->addAction(title);
              action->setObjectName(name);
              connect(action, &QAction::triggered, this, [this, command] {
                  if (ProjectDocument* document = project())
                      (document->*command)();
              });
              return action;
          };
    addItem(reports, QStringLiteral("displayEventViewerWindow"), localized("Event Viewer", "Menu item"),
        &ProjectDocument::displayEventViewerWindow);
    addItem(reports, QStringLiteral("showSimpleReport"), localized("Simple Report", "Menu item"),
        &ProjectDocument::showSimpleReport);
    reports->addSeparator();
    addItem(reports, QStringLiteral("csvTimelineReport"), localized("Timeline Report as CSV…", "Menu item"),
        &ProjectDocument::csvTimelineReport);
    addItem(reports, QStringLiteral("csvHighlightReport"), localized("Highlight Report as CSV…", "Menu item"),
        &ProjectDocument::csvHighlightReport);
    addItem(reports, QStringLiteral("csvEventViewerReport"), localized("Event Viewer Report as CSV…", "Menu item"),
        &ProjectDocument::csvEventViewerReport);

    if (QMenu* view = mainMenu(MainMenu::view)) {
        view->addSeparator();
        addItem(view, QStringLiteral("expandAllRows"), localized("Expand All Rows", "Menu item"),
            &ProjectDocument::expandAllRows);
        addItem(view, QStringLiteral("collapseAllRows"), localized("Collapse All Rows", "Menu item"),
            &ProjectDocument::collapseAllRows);
    }
}
