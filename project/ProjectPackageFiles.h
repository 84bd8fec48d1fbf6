#pragma once

#include "platform/Expected.h"
#include "project/StoredProjectAngles.h"
#include "timeline/TimelineJsonFile.h"

#include <QStringList>
#include <QVariant>

#include <memory>
#include <optional>

// What reading a project package takes from disk before anything of the document changes, read in one pass that
// touches nothing but files: a worker does it for a project read in the background for a report, so that the main
// thread never waits on the disk for it.
struct ProjectPackageFiles {
    enum class Layout { notADirectory, noSettingsFile, emptySettingsFile, read };
    Layout layout = Layout::notADirectory;
    // The timeline files' names, sorted; read unless the package is no folder or has no settings file.
    QStringList timelineFiles;
    // The settings file as read, when `read`; a failure names the project, the file and the reader's reason.
    std::optional<Expected<QVariant>> settings;
    // The angles the settings name with their videos' files opened, read as for a project read for a report:
    // missing files go on without a question, nothing is checked. Only from `readForExternalUse`.
    std::optional<StoredProjectAngles> angles;
    // The timeline the project opens on (`currentTimelineName`) and its file as read and scanned, for a project
    // read for a report: the worker goes on to it without waiting for the main thread's turn.
    QString currentTimeline;
    std::shared_ptr<const Expected<TimelineJsonContents>> currentTimelineContents;

    static ProjectPackageFiles read(const QString& package);
    // The same, the angles and the current timeline's file, for a project read for a report.
    static ProjectPackageFiles readForExternalUse(const QString& package);
    // The timeline a project opens on: the settings' "lastLoadedTimeline" when it is one of `sortedTimelines`,
    // else the first; none without any.
    static std::optional<QString> currentTimelineName(const QStringList& sortedTimelines, const QVariantMap& settings);
};
