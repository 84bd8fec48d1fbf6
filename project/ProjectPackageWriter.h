#pragma once

#include "platform/Error.h"

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>
#include <sys/types.h>
#include <utility>
#include <vector>

// What the saves of one project know of its playlist files, kept from save to save and touched only on the
// project's write queue: the last generation whose timeline was written (the package's) and the generation each
// playlist file written since carries.
struct ProjectPlaylistGenerations {
    qint64 committed = 0;
    QHash<QString, qint64> written;
};

// Writes project packages to disk. Everything here runs on any thread and touches no document: the document
// takes its snapshot on the main thread (ProjectPackageContents) and hands it over.
//
// Every file is replaced atomically (a temporary file beside it, flushed to disk, renamed over it, then the
// folder flushed), so that a crash at any moment leaves either the old or the new file. A failure keeps the
// previous file and says which file could not be written.
class ProjectPackageWriter {
public:
    struct Contents {
        QVariantMap settings; // becomes "project.plist" (XML property list)
        QString timelineFileName; // "<name>.json", already made safe
        std::function<QByteArray()> encodeTimeline; // run on the writing thread
        // The save's generation ("fileVersion"), which the timeline, the settings and every playlist written carry.
        qint64 generation = 0;
        // Playlist files changed since the last save (name inside "playlists", record), written before the timeline.
        std::vector<std::pair<QString, QJsonObject>> playlists;
        std::shared_ptr<ProjectPlaylistGenerations> playlistGenerations;
    };

    // The package folders that every package has.
    static const QStringList& packageFolders();

    // Updates the package at `packagePath` in place, creating it (with its folders) when missing: only
    // "project.plist", the timeline file and the playlists given change; other timelines, folders and foreign
    // entries stay. The playlists go first, then the timeline (which commits the save), then the settings: before a
    // playlist file of a committed generation is replaced it is kept beside (Playlist::keptCopyPath), so that a
    // save cut short after its playlists can be rolled back to one consistent save when the package is read.
    static std::optional<Error> writeInPlace(const QString& packagePath, const Contents& contents);

    // Writes a complete package at `targetPath`: the entries of `sourcePackage` (empty for none; videos,
    // playlists, images, still frames, title slides, the other timelines) are copied, then the contents
    // written. The new package is built beside the target under a hidden name and takes the target's place
    // only when complete; an item already at the target is moved to the Trash afterwards (kept under a hidden
    // name beside it, and logged, when there is no Trash). A target that is the source package itself, or lies
    // inside it, is refused.
    static std::optional<Error> writeCopy(
        const QString& sourcePackage, const QString& targetPath, const Contents& contents);

    // Flushes a folder's entries (renames, new files) to disk; false when it could not.
    static bool syncFolder(const QString& path);
};
