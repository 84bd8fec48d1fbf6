#pragma once

#include "video/AssetError.h"

#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class AngleVideo;
class ProjectDocument;
class VideoExporter;

// Rewrites an angle video whose file check found issues. The new file is written beside the original (which is
// never touched), checked again, and only a clean file takes the original's place in the angle; a failure at any
// step leaves the project as it was, the reason in the video's `fixError`.
//
// Main thread; the export runs in the export queue and the check on the check queue.
class AngleVideoFix {
public:
    enum class Kind {
        remux, // only the container is wrong: the packets are copied into an MPEG-4 file
        reencode, // the pictures (or the sound) are decoded and encoded again
    };
    // Progress (0 ... 1) while it runs; the end once, with nothing on success or the message of the failure.
    using ProgressHandler = std::function<void(float progress)>;
    using Completion = std::function<void(const std::optional<QString>& error)>;

    static Kind kind(const std::vector<AssetError>& issues);
    // The free file name beside `path` the fix writes: "<name>-fixed.mp4", numbered when taken.
    static QString fixedPath(const QString& path);

    // Starts the fix of `video` of `document`: marks it as being fixed and clears its last progress and error.
    // Refused (false) for a placeholder or a video without a readable file.
    static bool start(ProjectDocument& document, const std::shared_ptr<AngleVideo>& video,
        ProgressHandler progress = {}, Completion completion = {});
    // Cancels the fix of `video` that is running, if any; it ends as failed.
    static void cancel(const AngleVideo& video);
};
