#include "widgets/ExportFolder.h"

#include "services/Functions.h"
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
    // The first export, or one whose folder is gone, starts in the documents folder, not in the folder Quorlane
    // was started from.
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

} // namespace ExportFolder
