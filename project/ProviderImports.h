#pragma once

#include "project/ProjectWindows.h"

#include <QString>

class ProjectDocument;

// The commands that turn a sports-data provider's event file into timeline content of the project: the football
// event data of one provider (with the team and player colours and the half starts of its settings view, read on a
// background thread under a progress window) and the video-review export of another. Main thread; alerts go through
// Functions, panels and the progress window through the installed ProjectWindows. Every import reads its file
// before the Replace or Append question, so that a file that gives nothing never replaces a timeline.
class ProviderImports {
public:
    // --- the menu commands: a panel, then the file
    static void importOptaSoccer(ProjectDocument& project);
    static void importSciSportsEvents(ProjectDocument& project);
    static void hawkEyeImportVAR(ProjectDocument& project);

    // --- chosen files
    // Stores the panel's colours first; anything but two files gets only the warning.
    static void importOptaSoccerPanelAnswer(
        ProjectDocument& project, const QStringList& paths, const ProjectWindows::ProviderImportSettings& settings);
    // The two feeds read in the background, then (unless they give no event: their reason) the import choice and
    // the merge; the rows end sorted by colour, the project is saved, and events of unnamed types are reported.
    static void importOptaSoccerFiles(
        ProjectDocument& project, const QStringList& paths, const ProjectWindows::ProviderImportSettings& settings);
    // Stores the panel's colours (opaque sRGB) first; without a file only the warning.
    static void importSciSportsPanelAnswer(ProjectDocument& project, const std::optional<QString>& path,
        const ProjectWindows::ProviderImportSettings& settings);
    // The reading in the background, then (unless it gives no highlight) the import choice and the merge; the rows
    // end sorted by colour.
    static void importSciSportsFile(
        ProjectDocument& project, const QString& path, const ProjectWindows::ProviderImportSettings& settings);
    // Shows the reader's error or refuses a file without a usable event; else asks Replace, Append or Cancel when
    // the timeline has content, then merges.
    static void importHawkEyeFile(ProjectDocument& project, const QString& path);
};
