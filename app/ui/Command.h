#pragma once

#include "services/AnalyticsManager.h"

#include <QAction>
#include <QKeySequence>
#include <QList>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

class MainWindowController;

// One user command, described once in CommandTable: the name its menu items and toolbar item carry as their
// objectName, its menu title, its toolbar label where it differs, its keys, where it appears and the handler that
// calls the document's or the window's operation.
struct Command {
    // The project window's menus (in the menu bar's order), the start window's menu and the project window's toolbar.
    enum class Place { fileMenu, editMenu, viewMenu, timelineMenu, videoMenu, reportsMenu, windowMenu, helpMenu,
        startMenu, toolbar };

    QString id;
    // Localised with `titleComment`; an ampersand marks the menu bar's mnemonic.
    const char* title = nullptr;
    const char* titleComment = "Menu item";
    // The toolbar item's label where it differs from the title ("toolbar item"), and its tool tip.
    const char* toolbarTitle = nullptr;
    const char* toolTip = nullptr;
    // The first is the one menus show.
    QList<QKeySequence> shortcuts;
    std::vector<Place> places;
    QAction::MenuRole menuRole = QAction::TextHeuristicRole;
    // Usage statistics count a click on the command's menu item as this.
    std::optional<AnalyticsManager::Action> counted;
    // `window` is the project window the command was chosen in; null in the start window.
    std::function<void(MainWindowController* window)> run;
    // The menu item's tag (Functions::menuItemTagProperty) by which the window retitles it; 0: none.
    int menuTag = 0;
};
