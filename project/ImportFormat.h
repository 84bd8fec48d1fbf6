#pragma once

#include "project/ProjectWindows.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class ProjectDocument;

// One kind of outside file that File ▸ Import reads: its menu item, the panel that chooses it, the reader that takes
// the chosen files into the project and what that reader gives it. Registered once, in ImportFormats; the menu and
// its commands are built from the registry.
struct ImportFormat {
    // What the reader gives the project.
    enum class Produces {
        timelineRecords, // rows, instances and global markers merged by the XML timeline import
        timelineDictionary, // the dictionary the timeline's JSON reader (importData) merges
        columnMapping, // a CSV file for the column-mapping window, which then builds the rows
        angleVideo, // a video for the project's angles; the panel shows the project's video types
    };

    // A provider's panel: the file panel with the team and player colours and the half starts, kept in settings.
    struct ProviderPanel {
        const char* homeTeamColorKey;
        const char* awayTeamColorKey;
        const char* homePlayerColorKey;
        const char* awayPlayerColorKey;
        // How many files the reader needs; the panel takes several when more than one.
        int files = 1;
        // The warning when the panel gives another number of files, and its localisation comment.
        const char* missingFiles = nullptr;
        const char* missingFilesComment = nullptr;
    };

    using Reader = std::function<void(
        ProjectDocument& project, const QStringList& paths, const ProjectWindows::ProviderImportSettings& settings)>;

    // The command's name: the menu item's objectName.
    QString name;
    // The menu item's title, localised as a "Menu item".
    const char* title = nullptr;
    // The panel's message and its localisation comment.
    const char* panelMessage = nullptr;
    const char* panelComment = nullptr;
    // The MIME types the panel shows (for angleVideo the project's video types instead).
    QStringList fileTypes;
    std::optional<ProviderPanel> provider;
    Produces produces = Produces::timelineDictionary;
    // Reads the chosen files into the project, with the questions and alerts of the import. `settings` are the
    // provider panel's (stored already), default for the other formats.
    Reader read;
};
