#pragma once

#include "app/ui/Command.h"

#include <QString>

class QMenu;
class QObject;
class UndoActionBinding;
class QMenuBar;
class QWidget;

// The commands of the application as a whole, for every window's menu bar and for the start window, which has
// none: the help books whose manuals are installed, the update check, the general conditions, the about box, the
// export queue and the new stand-alone playlist. The fixed items are the command table's (CommandTable), placed
// here by their ids; the help books, Open Recent and Presentation Mode follow what is installed, recent or shown.
// Main thread only.
class ApplicationMenus {
public:
    // Appends the Help menu to `bar`.
    static QMenu* addHelpMenu(QMenuBar* bar);
    // Fills `menu` with the help books, the update check, the general conditions and the about box.
    static void addHelpItems(QMenu* menu, Command::Place place = Command::Place::helpMenu);
    // "Show video export progress", the angle layout editor and presentation mode.
    static void addWindowItems(QMenu* menu, Command::Place place = Command::Place::windowMenu);
    // "New Standalone Playlist…", the Synergy import and the cloud project download.
    static void addNewDocumentItems(QMenu* menu, Command::Place place = Command::Place::fileMenu);
    // The File items every document window carries: New Project…, New Highlight Scheme, the new-document items
    // above, Open… and Open Recent (filled as it opens: the recent documents, then Clear Menu).
    static void addFileItems(QMenu* menu);
    // "Undo" and "Redo" with their shortcuts, bound (owned by `owner`) to the undo manager the window sets.
    static UndoActionBinding* addUndoItems(QMenu* edit, QObject* owner);
    // The whole application menu of the start window: new documents, open, the windows, help, preferences and quit.
    static QMenu* startWindowMenu(QWidget* parent);

    // The help books whose manual is installed, as menu identifiers, in the menu's order.
    static QStringList installedHelpBooks();
};
