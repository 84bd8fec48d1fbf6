#pragma once

class QFileDialog;

// Exports of one session usually go to one folder: every export panel opens where the last export went, kept in
// the application's settings ("lastExportFolder"). Main thread.
namespace ExportFolder {

// Opens `panel` in the remembered folder, when it still exists (else the documents folder), and remembers the folder of what it accepts: the
// chosen folder itself for a folder panel, else the chosen file's folder.
void follow(QFileDialog* panel);

} // namespace ExportFolder
