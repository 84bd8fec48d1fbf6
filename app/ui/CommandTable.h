#pragma once

#include "app/ui/Command.h"

class QAction;
class QMenu;
class QToolBar;

// The table of user commands, from which the menus and the toolbar take their items: a menu or toolbar refers to a
// command by its id, and the item gets the table's title, keys and handler. Commands of the application as a whole
// (new documents, the windows, help, preferences, quit) come first, then the project window's
// (MainWindowController::commands()). Main thread only.
class CommandTable {
public:
    static const std::vector<Command>& all();
    // The command of that id; null when the table has none.
    static const Command* find(const QString& id);

    // The command's item appended to `menu` at `place`, its handler called with `window` (may be null). The start
    // window's menu has no menu bar: its items show neither mnemonic nor keys.
    static QAction* addMenuItem(QMenu* menu, const QString& id, Command::Place place, MainWindowController* window);
    // The command's toolbar item, with its toolbar label and tool tip, before `before` (null: at the end).
    static QAction* addToolbarItem(
        QToolBar* toolbar, const QString& id, MainWindowController* window, QAction* before = nullptr);
};
