#include "widgets/ExportFolder.h"

#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"

#include <QFileDialog>
#include <QFileInfo>

namespace ExportFolder {

void follow(QFileDialog* panel)
{
    if (!panel)
        return;
    const QString key = QString::fromLatin1(PreferenceIdentifier::Export::lastExportFolder);
    const QString last = Preferences::getString(key, QString());
    if (!last.isEmpty() && QFileInfo(last).isDir())
        panel->setDirectory(last);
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

} // namespace ExportFolder
