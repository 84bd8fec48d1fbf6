#pragma once

#include "platform/DocumentError.h"

#include <QString>

#include <functional>
#include <optional>

class ProjectDocument;

// The way a video file chosen or dropped by the user becomes part of a project: the open panel, the save of a
// new project beside its first video, the replace / append / new-angle question, the copy into the package's
// "videos" folder under a free name, and the change of the angle list. Main thread; the copy itself runs in
// the background and reports back to the main thread.
class AddVideoFiles {
public:
    enum class Mode { replace = 0, append = 1, newAngle = 2 };
    using Completion = std::function<void(bool success, const std::optional<DocumentFailure>& error)>;

    // The open panel for one video; a project without a file is first saved beside the chosen video. A
    // cancelled panel fails with DocumentError::Cancelled.
    static void chooseVideos(ProjectDocument& document, const QString& message, Completion completion);
    // The chosen video: added by addVideoChoice to a project with a file, else saved beside (saveBesideVideo).
    static void addChosenVideo(ProjectDocument& document, const QString& videoPath, Completion completion = {});
    // Gives a project without a file a package beside the video ("<video name>.Qorlproject"), then adds the
    // video. When that package exists already the save panel asks for another place.
    static void saveBesideVideo(ProjectDocument& document, const QString& videoPath, Completion completion = {});
    // With exactly one angle asks how to add (Return answers Cancel); otherwise adds a new angle. Cancel adds
    // nothing, without error.
    static void addVideoChoice(ProjectDocument& document, const QString& videoPath, Completion completion = {});
    // Copies the file into the package and adds it by mode. Fails at once (DocumentError::FileDoesNotExists,
    // or DocumentError::GenericError with the file system's text for the "videos" folder); later errors are shown to
    // the user and reach `completion` on the main thread.
    static std::optional<DocumentFailure> importVideoFile(
        ProjectDocument& document, const QString& videoPath, Mode mode, Completion completion = {});
    // Checks that the source is a playable video, then copies or moves it (the "moveOrCopyVideo" setting) to
    // `destination`. `completion` runs on the main thread.
    static void copyVideoIntoPackage(
        ProjectDocument& document, const QString& source, const QString& destination, Completion completion);

    // The file panels of the installed ProjectWindows. Nothing when cancelled or without windows.
    static void runOpenPanel(const QString& message, const QStringList& mimeTypes,
        std::function<void(std::optional<QString> path)> completion);
    static std::optional<QString> runSavePanel(const QString& suggestedPath);

private:
    static void finishImport(ProjectDocument& document, const QString& fileName, Mode mode, bool success,
        const std::optional<DocumentFailure>& error, const Completion& completion);
};
