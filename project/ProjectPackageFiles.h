#pragma once

#include "platform/Expected.h"

#include <QStringList>
#include <QVariant>

#include <optional>

// What reading a project package takes from disk before anything of the document changes, read in one pass that
// touches nothing but files: a worker does it for a project read in the background for a report, so that the main
// thread never waits on the disk for it.
struct ProjectPackageFiles {
    enum class Layout { notADirectory, noSettingsFile, emptySettingsFile, read };
    Layout layout = Layout::notADirectory;
    // The timeline files' names, sorted; read unless the package is no folder or has no settings file.
    QStringList timelineFiles;
    // The settings file as its reader returned it, when `read`.
    std::optional<Expected<QVariant>> settings;

    static ProjectPackageFiles read(const QString& package);
};
