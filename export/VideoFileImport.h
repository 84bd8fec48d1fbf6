#pragma once

#include "platform/DocumentError.h"

#include <QString>

#include <functional>
#include <optional>

// What adding a video file to a project needs of the video export besides the check of the source
// (VideoCompilation::isReferenceMovie): its move or copy into the package.
class VideoFileImport {
public:
    // Moves (the "moveOrCopyVideo" setting "Move video to project") or copies `source` to `destination` on a
    // background thread; `completion` runs on the main thread with the error, if any. A copy is written beside
    // the destination and renamed into place, so a failed copy leaves no partial file. A move across file
    // systems copies, then puts the original into the desktop trash (it stays where it was when that fails).
    static void moveOrCopyVideoIntoProject(const QString& source, const QString& destination,
        std::function<void(std::optional<DocumentFailure>)> completion);
    // Whether that moves the file (the setting's default) rather than copying it.
    static bool movesIntoProject();
    // What the progress window says while that runs, by the setting.
    static QString progressMessage();
};
