/*
 * Takes one video file through a chain of static steps, each handing the document, the path and
 * the completion to the next: choose, save the project if it has no file, pick a mode, copy, then
 * change the angle list. No state is kept here between steps; waiting callbacks hold the document
 * through a guarded pointer and stop without calling the completion if it has gone. Failures shown
 * in an alert are marked as shown before they are passed on. A package must exist before the copy
 * starts, because the video is stored inside it.
 */
#include "project/AddVideoFiles.h"

#include "project/ProjectWindows.h"
#include "export/VideoCompilation.h"
#include "export/VideoFileImport.h"
#include "platform/AlertStyle.h"
#include "platform/Localized.h"
#include "platform/ModalResponse.h"
#include "project/ProjectAngleEditor.h"
#include "project/ProjectAngles.h"
#include "project/ProjectDocument.h"
#include "project/ProjectSportDetection.h"
#include "services/Functions.h"
#include "timeline/Timeline.h"
#include "video/Angle.h"
#include "video/Angles.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>

namespace {

void showCritical(const QString& message)
{
    Functions::runModalAlert(message, { localized("Ok", "default ok button") }, AlertStyle::critical);
}

// Completions are optional throughout, and calling an empty std::function would throw, so results
// are reported through here.
void finish(const AddVideoFiles::Completion& completion, bool success, const std::optional<DocumentFailure>& error)
{
    if (completion)
        completion(success, error);
}

} // namespace

void AddVideoFiles::chooseVideos(ProjectDocument& document, const QString& message, Completion completion)
{
    QPointer<ProjectDocument> guarded(&document);
    runOpenPanel(message, document.allowedVideoTypes(), [guarded, completion](std::optional<QString> path) {
        if (!guarded)
            return;
        // A missing path and an empty one both count as cancelling.
        if (!path || path->isEmpty()) {
            finish(completion, false, DocumentFailure(DocumentError::Cancelled));
            return;
        }
        addChosenVideo(*guarded, *path, completion);
    });
}

void AddVideoFiles::addChosenVideo(ProjectDocument& document, const QString& videoPath, Completion completion)
{
    // A project that already has a file goes straight to the mode question; only a new one takes
    // its creation date and its place from the video.
    if (!document.fileUrl().isEmpty()) {
        addVideoChoice(document, videoPath, completion);
        return;
    }
    // Not every file system records a birth time. An invalid one leaves the project's own date as
    // it is.
    const QDateTime created = QFileInfo(videoPath).birthTime();
    if (created.isValid())
        document.storeCreationDate(created);
    saveBesideVideo(document, videoPath, completion);
}

void AddVideoFiles::saveBesideVideo(ProjectDocument& document, const QString& videoPath, Completion completion)
{
    // Only the last suffix is dropped: "cup.final.mp4" gives "cup.final" plus the package
    // extension, in the video's own folder.
    const QFileInfo video(videoPath);
    QString location = video.dir().filePath(
        video.completeBaseName() + QLatin1Char('.') + QString::fromLatin1(ProjectDocument::packageExtension));
    // The panel is needed only when the suggested place is taken. Cancelling it ends the whole
    // import, before anything is saved or copied.
    if (QFileInfo::exists(location)) {
        const auto chosen = runSavePanel(location);
        if (!chosen || chosen->isEmpty()) {
            finish(completion, false, DocumentFailure(DocumentError::Cancelled));
            return;
        }
        location = *chosen;
    }
    QPointer<ProjectDocument> guarded(&document);
    // The import continues only from the save's callback, since the copy needs the package folder
    // on disk.
    document.saveAs(location, [guarded, videoPath, completion](const std::optional<Error>& error) {
        if (!guarded)
            return;
        if (error) {
            showCritical(error->localizedDescription());
            DocumentFailure shown(DocumentError::GenericError, error->localizedDescription());
            shown.markShown();
            finish(completion, false, shown);
            return;
        }
        addVideoChoice(*guarded, videoPath, completion);
    });
}

void AddVideoFiles::addVideoChoice(ProjectDocument& document, const QString& videoPath, Completion completion)
{
    // This mode stands without a question when the project has no angle yet or has several, as
    // replace and append work on the first angle only.
    Mode mode = Mode::newAngle;
    if (document.projectAngles().angles()->items.size() == 1) {
        const char* comment = "add video to project";
        // Return answers Cancel: the match video is replaced only by a choice.
        const int answer = Functions::runModalAlertWithDefault(
            localized("Do you want to append the video after the existing video or replace the current video with "
                      "the new video or add as a new angle?",
                comment),
            { localized("Replace", comment), localized("Append", comment), localized("Add as new angle", comment),
                localized("Cancel", comment) },
            AlertStyle::informational, 3);
        // Turns the modal answer into the button's index in the list above: 0 is Replace, 1
        // Append, 2 a new angle. Cancel, index 3, falls to the default case.
        switch (answer - ModalResponse::firstButton) {
        case 0:
            mode = Mode::replace;
            break;
        case 1:
            mode = Mode::append;
            break;
        case 2:
            mode = Mode::newAngle;
            break;
        default:
            // Cancelling here reports success without an error, so the caller does not treat it as
            // a failed import.
            finish(completion, true, std::nullopt);
            return;
        }
    }
    // An error returned here means the copy was never started, so the completion has not been used
    // yet. Later results reach it through finishImport instead, and the two ways exclude each
    // other.
    if (auto error = importVideoFile(document, videoPath, mode, completion)) {
        showCritical(error->localizedDescription());
        error->markShown();
        finish(completion, false, error);
    }
}

std::optional<DocumentFailure> AddVideoFiles::importVideoFile(
    ProjectDocument& document, const QString& videoPath, Mode mode, Completion completion)
{
    const QString package = document.fileUrl();
    // The package is a folder, so a path that exists but is a plain file is refused as well.
    if (package.isEmpty() || !QFileInfo(package).isDir())
        return DocumentFailure(DocumentError::FileDoesNotExists);
    const QString videos = QDir(package).filePath(QString::fromLatin1(ProjectDocument::videosFolderName));
    // mkpath also succeeds when the folder is already there, so this covers both the first and
    // later imports.
    if (!QDir().mkpath(videos))
        return DocumentFailure(DocumentError::GenericError,
            localized("The folder “%@” could not be created.", "add video to project", videos));
    // An empty result means no free name was found, and the import stops before anything is
    // written.
    const QString destination = Functions::uniqueFileURL(videos, QFileInfo(videoPath).fileName(), 99);
    if (destination.isEmpty())
        return DocumentFailure(DocumentError::CanNotCreateFile);
    QPointer<ProjectDocument> guarded(&document);
    // Taken from the destination and not from the source, because the unique name may differ from
    // the chosen file's. The angle must be given the name the file has in the package.
    const QString fileName = QFileInfo(destination).fileName();
    copyVideoIntoPackage(document, videoPath, destination,
        [guarded, fileName, mode, completion](bool success, const std::optional<DocumentFailure>& error) {
            if (guarded)
                finishImport(*guarded, fileName, mode, success, error, completion);
        });
    return std::nullopt;
}

void AddVideoFiles::copyVideoIntoPackage(
    ProjectDocument& document, const QString& source, const QString& destination, Completion completion)
{
    ProjectAngles& angles = document.projectAngles();
    // Marks the angles as busy for the whole copy. Each way out of this method has to clear the
    // flag again.
    angles.setCopyingOrMoveing(true);
    // Tested before the progress window opens, so an unplayable file fails at once with the reason
    // from the check.
    auto playable = VideoCompilation::isReferenceMovie(source);
    if (!playable) {
        angles.setCopyingOrMoveing(false);
        finish(completion, false, playable.error());
        return;
    }
    // The project's angles may go away during a long copy. The callback holds them weakly and
    // clears the flag only if they still exist.
    std::weak_ptr<ProjectAngles> weak = angles.weak_from_this();
    // A large video takes a while to copy: the progress window says what is going on meanwhile.
    std::shared_ptr<ProjectWindows::ProgressWindow> busy;
    if (ProjectWindows* windows = ProjectWindows::shared())
        busy = windows->showBusyWindow(VideoFileImport::progressMessage());
    VideoFileImport::moveOrCopyVideoIntoProject(
        source, destination, [weak, completion, busy](std::optional<DocumentFailure> error) {
            // The order matters: the progress window closes first, so that an alert raised by the
            // completion does not compete with it, and the busy flag is cleared last.
            if (busy)
                busy->close();
            // The window stays unclosable until the caller has taken the video in.
            finish(completion, !error, error);
            if (auto projectAngles = weak.lock())
                projectAngles->setCopyingOrMoveing(false);
        });
}

// Runs after the copy, with either the file in place or an error. On success it changes the angle
// list by mode, refreshes what depends on it and stores it; on failure it tells the user and may
// remove a project that holds nothing.
void AddVideoFiles::finishImport(ProjectDocument& document, const QString& fileName, Mode mode, bool success,
    const std::optional<DocumentFailure>& error, const Completion& completion)
{
    // A failure without an error is passed on quietly: no alert, and the project is left alone.
    if (!success && !error) {
        finish(completion, false, std::nullopt);
        return;
    }
    std::optional<DocumentFailure> failure = error;
    ProjectAngles& projectAngles = document.projectAngles();
    const auto& angles = projectAngles.angles();
    if (success) {
        const auto first = angles->items.empty() ? nullptr : angles->items.front();
        bool added = true;
        switch (mode) {
        case Mode::replace:
            if (first) {
                // The files stay in "videos"; the clean-up at closing removes what no angle uses.
                first->removeAllVideos();
                // Compositions and layouts are rebuilt for the emptied angle before the new file
                // is appended to it.
                if (first->angles.lock()) {
                    angles->dropCompositions();
                    angles->generateLayouts(false);
                }
                added = first->appendVideoFile(fileName);
            }
            break;
        case Mode::append:
            if (first)
                added = first->appendVideoFile(fileName);
            break;
        case Mode::newAngle: {
            // The number is one more than the current count, so a project with one angle gets
            // "Angle 2".
            auto angle = Angle::create(projectAngles.videosFolder(),
                QStringLiteral("Angle ") + QString::number(angles->items.size() + 1), QUuid::createUuid());
            added = angle->appendVideoFile(fileName);
            // The angle joins the list only once it has accepted the file, so a refused file
            // leaves no empty angle behind.
            if (added) {
                angles->append(angle, false);
                // The very first angle also selects its layout. With others present the user's
                // current layout stays.
                if (angles->items.size() == 1)
                    document.selectAngleLayout(0);
            }
            break;
        }
        }
        // The copy worked but the angle refused the file, which from here on is handled like any
        // other failure.
        if (!added)
            failure = DocumentFailure(DocumentError::CanNotCreateFile);
        projectAngles.settleLayouts();
        // An open angle editor's copy takes the video in, so that its close keeps it.
        if (ProjectAngleEditor* editor = projectAngles.angleEditor())
            editor->reloadPlayers();
        // Stored after the layouts have settled and an open editor has reloaded, so the saved
        // state includes both.
        projectAngles.storeAngles();
        ProjectSportDetection::detectAutomatically(document);
    }
    if (failure) {
        // A cancelled import needs no alert, but it still goes through the empty-project check
        // below.
        if (failure->code() != DocumentError::Cancelled) {
            showCritical(localized("The video “%@” could not be added to the project.", "add video to project", fileName)
                + QStringLiteral("\n\n") + failure->localizedDescription());
            failure->markShown();
        }
        // Empty means no angle and no timeline row; either one is enough to keep the project.
        const bool empty = angles->items.empty() && document.timeline()->rows().empty();
        if (empty) {
            // A project that is nothing but unsaved edits is not thrown away without asking.
            const bool remove = !document.isDocumentEdited()
                || Functions::confirm(localized("The project has no video yet and changes that are not saved. "
                                                "Do you want to remove the project?",
                    "add video to project"));
            // The question is asked only when there are unsaved edits. Answering no saves the
            // project instead of removing it.
            if (remove)
                document.deleteFileAndClose();
            else
                document.saveDocument();
        }
    }
    finish(completion, !failure, failure);
}

void AddVideoFiles::runOpenPanel(
    const QString& message, const QStringList& mimeTypes, std::function<void(std::optional<QString> path)> completion)
{
    if (ProjectWindows* windows = ProjectWindows::shared()) {
        windows->runOpenPanel(message, mimeTypes, std::move(completion));
        return;
    }
    // Without windows the callback still runs, with no path, so chooseVideos reports a cancel and
    // its caller is not left waiting.
    if (completion)
        completion(std::nullopt);
}

std::optional<QString> AddVideoFiles::runSavePanel(const QString& suggestedPath)
{
    ProjectWindows* windows = ProjectWindows::shared();
    // No windows looks the same as a cancelled panel, which saveBesideVideo turns into a Cancelled
    // failure.
    return windows ? windows->runProjectSavePanel(suggestedPath) : std::nullopt;
}
