/*
 * Ties a file panel to the settings key that holds the last export folder.
 */
#include "widgets/ExportFolder.h"

#include "services/PreferenceIdentifier.h"
#include "widgets/PanelFolder.h"

#include <QString>

namespace ExportFolder {

void follow(QFileDialog* panel)
{
    PanelFolder::follow(panel, QString::fromLatin1(PreferenceIdentifier::Export::lastExportFolder));
}

} // namespace ExportFolder
