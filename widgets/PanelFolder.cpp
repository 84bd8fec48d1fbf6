#include "widgets/PanelFolder.h"

#include "services/Functions.h"
#include "services/Preferences.h"

#include <QFileDialog>
#include <QFileInfo>

namespace PanelFolder {

void follow(QFileDialog* panel, const QString& key)
{
    if (!panel)
        return;
    const QString last = Preferences::getString(key, QString());
    panel->setDirectory(!last.isEmpty() && QFileInfo(last).isDir() ? last : Functions::userDocumentsFolder());
    QObject::connect(panel, &QFileDialog::accepted, panel, [panel, key] {
        const QStringList chosen = panel->selectedFiles();
        QString folder = panel->directory().absolutePath();
        if (!chosen.isEmpty())
            folder = panel->fileMode() == QFileDialog::Directory ? chosen.constFirst()
                                                                 : QFileInfo(chosen.constFirst()).absolutePath();
        if (QFileInfo(folder).isDir())
            Preferences::set(key, folder);
    });
}

} // namespace PanelFolder
