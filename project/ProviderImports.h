#pragma once

#include "project/ProjectWindows.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class ProjectDocument;

// The readers of the sports-data providers' formats of File ▸ Import (registered in ImportFormats): the football
// event data of one provider (with the team and player colours and the half starts of its panel, read on a
// background thread under a progress window) and the video-review export of another. Each reads its files before
// the Replace or Append question, so that a file that gives nothing never replaces a timeline. Main thread; alerts
// go through Functions, the progress window through the installed ProjectWindows.
class ProviderImports {
public:
    // What a provider's reader gives the import.
    struct Result {
        // The alert of a file that was refused; then `timeline` is empty.
        std::optional<QString> error;
        // The dictionary the timeline's JSON reader merges ({"rows": [...]}, with "info" and "globalMarkers" where
        // the reader gives them).
        QJsonObject timeline;
        // What the reader left out, for the import's report.
        std::optional<QString> summary;
    };

    // The two feeds read in the background, then (unless they give no event: their reason) the import choice and
    // the merge; the rows end sorted by colour, the project is saved, and events of unnamed types are reported.
    static void importOptaSoccerFiles(
        ProjectDocument& project, const QStringList& paths, const ProjectWindows::ProviderImportSettings& settings);
    // The reading in the background, then (unless it gives no highlight) the import choice and the merge; the rows
    // end sorted by colour.
    static void importSciSportsFile(
        ProjectDocument& project, const QString& path, const ProjectWindows::ProviderImportSettings& settings);
    // Shows the reader's error or refuses a file without a usable event; else asks Replace, Append or Cancel when
    // the timeline has content, then merges.
    static void importHawkEyeFile(ProjectDocument& project, const QString& path);

    // The readers' results (any thread); `progress` (may be empty) gets 0-100.
    static Result readSciSports(const QString& path, const ProjectWindows::ProviderImportSettings& settings,
        const std::function<void(double)>& progress = {});
    static Result readOptaSoccer(const QStringList& paths, const ProjectWindows::ProviderImportSettings& settings,
        const std::function<void(double)>& progress = {});
    static Result readHawkEye(const QString& path);
};
