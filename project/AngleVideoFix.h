#pragma once

#include "video/AssetError.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class AngleVideo;
class ProjectDocument;

// The repair of an angle video: its first video track and every audio track are written into a new file of the
// recording container (a QuickTime movie) through the export queue, beside the old file under a free name. A new
// file of the right length takes the old one's place (asking first when its own check still finds issues): the
// old file goes to the Trash and the new one is named "<name>.mov". The row status lives on the video (`tryingToFix`,
// `fixProgress` in percent, `fixError`); no step ever leaves the project naming a file that is not there.
//
// Main thread; the export runs in the export queue and the check on the check queue.
class AngleVideoFix {
public:
    // How a set of issues is exported: a session preset, or the exporter's own re-encoding ("FixAngleVideo").
    struct ExportChoice {
        QString preset;
        std::optional<QString> basedOn;
        bool operator==(const ExportChoice&) const = default;
    };
    // `videoFormat` is the format text of the first video track ("vide/hvc1").
    static ExportChoice exportChoice(const std::vector<AssetError>& issues, const QString& videoFormat);
    // The free name beside `path` the repair writes to: "<name>.tmp.mov", numbered when taken.
    static QString outputPath(const QString& path);
    // The name the repaired file takes once the old one is gone: "<name>.mov".
    static QString replacementPath(const QString& path);
    // Where the old file stays when the Trash does not take it: "<name> (before repair).<extension>" beside it, or
    // a numbered variant; empty when none is free.
    static QString keptOriginalPath(const QString& path);
    // A repaired file whose length differs from the original's by more than this (seconds) is not used.
    static constexpr double lengthTolerance = 5;

    // Called whenever the repair changed the video's status (main thread).
    using Changed = std::function<void()>;
    // Starts the repair of `video`, replacing a running one. A failure to begin is the video's `fixError`.
    static void start(ProjectDocument& document, const std::shared_ptr<AngleVideo>& video, Changed changed = {});
    // Whether the video's repair has an export job (waiting in the queue or running).
    static bool hasExporter(const AngleVideo& video);
    // Stops the export of a running repair: the row reads "Cancelled" and the written part goes. False when the
    // video has no export job.
    static bool cancel(AngleVideo& video);

    // The file steps of the replacement. Tests stand in for a folder that refuses changes.
    struct FileOperations {
        // Puts the file into the Trash; false when it is still there.
        std::function<bool(const QString& path)> discard;
        std::function<bool(const QString& from, const QString& to)> rename;
    };
    static void setFileOperations(FileOperations operations);
    static FileOperations defaultFileOperations();
};
