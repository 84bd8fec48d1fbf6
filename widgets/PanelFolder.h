#pragma once

#include <QString>

#include <functional>

class QFileDialog;
class QObject;
class QWidget;

// Where a file panel opens: in the folder last used for its kind of file, kept in the application's settings under
// the kind's key, or in the documents folder at first and when that folder is gone; never in the folder Quorlane
// was started from. Main thread.
namespace PanelFolder {

// Opens `panel` in `own` when that is a folder (a window's own location field, the file the panel replaces), else
// in the folder remembered under `key`, and remembers the folder of what it accepts: the chosen folder itself for
// a panel that shows only folders, else the folder of the chosen file or package.
void follow(QFileDialog* panel, const QString& key, const QString& own = QString());

// What a chooser panel opens on: one existing file, or a folder (only folders shown).
enum class Choice { file, folder };

// Opens a window-modal chooser named `objectName` over `parent`, gone once closed, that follows `key` (and `own`)
// as `follow` does and hands the chosen path to `chosen` while `receiver` lives.
void openChooser(QWidget* parent, const QObject* receiver, const QString& title, Choice choice, const QString& filter,
    const QString& objectName, const QString& key, const QString& own, std::function<void(const QString&)> chosen);

} // namespace PanelFolder
