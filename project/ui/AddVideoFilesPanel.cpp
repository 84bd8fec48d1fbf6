// The dialogs of adding videos and the video-state picture of the window: the parts of AddVideoFiles and
// ProjectAngles that need widgets.

#include "app/ui/MainWindowController.h"
#include "platform/Localized.h"
#include "project/AddVideoFiles.h"
#include "project/ProjectAngles.h"
#include "project/ProjectDocument.h"

#include <QFileDialog>
#include <QFileInfo>

// Returns at once; the answer reaches `completion` when the user closes the panel.
void AddVideoFiles::runOpenPanel(
    const QString& message, const QStringList& mimeTypes, std::function<void(std::optional<QString> path)> completion)
{
    auto* panel = new QFileDialog(nullptr, message);
    // The panel has no parent that would delete it, so it deletes itself once closed.
    panel->setAttribute(Qt::WA_DeleteOnClose);
    panel->setFileMode(QFileDialog::ExistingFile);
    panel->setAcceptMode(QFileDialog::AcceptOpen);
    panel->setMimeTypeFilters(mimeTypes);
    // `finished` comes for accepting and cancelling alike, so `completion` also runs after a
    // cancel, with no path.
    QObject::connect(panel, &QFileDialog::finished, panel, [panel, completion](int result) {
        const QStringList files = panel->selectedFiles();
        if (completion)
            completion(
                result == QDialog::Accepted && !files.isEmpty() ? std::optional<QString>(files.front()) : std::nullopt);
    });
    panel->open();
}

// Unlike the open panel this blocks until the user has answered; an empty path means the user
// cancelled.
std::optional<QString> AddVideoFiles::runSavePanel(const QString& suggestedPath)
{
    const QString path = QFileDialog::getSaveFileName(nullptr, QString(), suggestedPath);
    if (path.isEmpty())
        return std::nullopt;
    return path;
}

// A project without a window has nowhere to show the state, and the call does nothing.
void ProjectAngles::showVideoState(ProjectDocument& document, bool hasIssue)
{
    if (MainWindowController* window = document.mainWindowController())
        window->setVideoState(
            hasIssue ? MainWindowController::VideoState::issue : MainWindowController::VideoState::ok);
}
