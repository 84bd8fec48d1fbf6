#include "widgets/PanelFolder.h"

#include "services/Functions.h"
#include "services/Preferences.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace PanelFolder {

void follow(QFileDialog* panel, const QString& key, const QString& own)
{
    if (!panel)
        return;
    const QString last = Preferences::getString(key, QString());
    if (!own.isEmpty() && QFileInfo(own).isDir())
        panel->setDirectory(own);
    else
        panel->setDirectory(!last.isEmpty() && QFileInfo(last).isDir() ? last : Functions::userDocumentsFolder());
    QObject::connect(panel, &QFileDialog::accepted, panel, [panel, key] {
        const QStringList chosen = panel->selectedFiles();
        QString folder = panel->directory().absolutePath();
        // A folder panel that lists files too chooses packages: the next one opens beside them, not inside.
        const bool folderItself
            = panel->fileMode() == QFileDialog::Directory && panel->testOption(QFileDialog::ShowDirsOnly);
        if (!chosen.isEmpty())
            folder
                = folderItself ? chosen.constFirst() : QFileInfo(QDir::cleanPath(chosen.constFirst())).absolutePath();
        if (QFileInfo(folder).isDir())
            Preferences::set(key, folder);
    });
}

} // namespace PanelFolder
