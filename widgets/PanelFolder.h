#pragma once

class QFileDialog;
class QString;

// Where a file panel opens: in the folder last used for its kind of file, kept in the application's settings under
// the kind's key, or in the documents folder at first and when that folder is gone; never in the folder Quorlane
// was started from. Main thread.
namespace PanelFolder {

// Opens `panel` in the folder remembered under `key` and remembers the folder of what it accepts: the chosen
// folder itself for a folder panel, else the chosen file's folder.
void follow(QFileDialog* panel, const QString& key);

} // namespace PanelFolder
