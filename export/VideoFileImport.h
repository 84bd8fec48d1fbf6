#pragma once

#include "platform/DocumentError.h"
#include "platform/Expected.h"

#include <QString>

#include <functional>
#include <optional>

// What adding a video file to a project needs of the video export: the check of the source, and its move or
// copy into the package.
class VideoFileImport {
public:
    // Fails with DocumentError::VideoFileNotValid when the file has no video track or its video cannot be
    // decoded; otherwise true when the video lies in other files (a reference movie), false when the file
    // holds its own video.
    static Expected<bool, DocumentFailure> videoFileIsPlayable(const QString& path);
    // Moves (the "moveOrCopyVideo" setting "Move video to project") or copies `source` to `destination` on a
    // background thread; `completion` runs on the main thread with the error, if any. A copy is written beside
    // the destination and renamed into place, so a failed copy leaves no partial file. A move across file
    // systems copies, then puts the original into the desktop trash (it stays where it was when that fails).
    static void moveOrCopyVideoIntoProject(const QString& source, const QString& destination,
        std::function<void(std::optional<DocumentFailure>)> completion);
};
