#pragma once

#include <QString>

class QFileDialog;

// Where a file panel opens: in the folder last used for its kind of file, kept in the application's settings under
// the kind's key, or in the documents folder at first and when that folder is gone; never in the folder Quorlane
// was started from. Main thread.
namespace PanelFolder {

// Opens `panel` in `own` when that is a folder (a window's own location field, the file the panel replaces), else
// in the folder remembered under `key`, and remembers the folder of what it accepts: the chosen folder itself for
// a panel that shows only folders, else the folder of the chosen file or package.
void follow(QFileDialog* panel, const QString& key, const QString& own = QString());

} // namespace PanelFolder
