/*
 * Runs the import as a chain of callbacks: the folder panel leads to the check, the check to the
 * save panel, the chosen path to the build, and the build's outcome to opening the playlist. The
 * panels do not block, so each lambda carries the import data by value for the step after it. The
 * controller travels as a QPointer, tested before a callback uses it, because it may be gone by
 * then. A refused folder or a target that is already open ends the chain with an alert; a
 * cancelled panel ends it silently.
 */
#include "app/SynergyImportCommand.h"

#include "app/QorlDocumentController.h"
#include "platform/AlertStyle.h"
#include "platform/Localized.h"
#include "project/PlaylistDocument.h"
#include "project/SynergyPlaylist.h"
#include "services/Functions.h"
#include "services/PanelFolderKeys.h"
#include "widgets/PanelFolder.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>
#include <QProgressDialog>

namespace {

void informational(const QString& message)
{
    Functions::runModalAlert(message, { localized("Ok", "default ok button") }, AlertStyle::informational);
}

// The copies and the build, then the new playlist opened.
void makePlaylist(QorlDocumentController& controller, const SynergyImport& import, const QString& target)
{
    QPointer<QorlDocumentController> guarded(&controller);
    auto* progress = new QProgressDialog(localized("Importing the Synergy videos. Please wait...", "synergy import"),
        localized("Cancel", "cancel button"), 0, 100, QApplication::activeWindow());
    progress->setObjectName(QStringLiteral("synergyImportProgress"));
    progress->setWindowTitle(localized("Synergy import", "synergy import"));
    progress->setMinimumDuration(0);
    // At the maximum of 100 the dialog would otherwise reset and hide itself, before the outcome
    // callback has run.
    progress->setAutoClose(false);
    progress->setAutoReset(false);
    progress->setAttribute(Qt::WA_DeleteOnClose);
    // The flag must outlive this function: the connection below holds one reference and make
    // receives it too. Being atomic, it may be set here while another thread reads it.
    auto cancel = std::make_shared<std::atomic<bool>>(false);
    QObject::connect(progress, &QProgressDialog::canceled, progress, [cancel] { *cancel = true; });
    progress->show();
    // WA_DeleteOnClose destroys the dialog once it is closed, so both callbacks test this pointer
    // first.
    QPointer<QProgressDialog> shown(progress);
    SynergyPlaylist::make(
        import, target, cancel,
        [shown](double percent) {
            // The cast drops the fraction: 99.9 shows as 99, and only a full 100 fills the bar.
            if (shown)
                shown->setValue(static_cast<int>(percent));
        },
        [guarded, shown, target, import](const SynergyPlaylist::Outcome& outcome) {
            if (shown)
                shown->close();
            // An error alone does not end the callback: `made` decides whether the playlist opens,
            // so an outcome with both gives the alert and then goes on.
            if (outcome.error)
                informational(*outcome.error);
            if (!outcome.made || !guarded)
                return;
            if (const auto summary = SynergyPlaylist::summary(outcome, import))
                informational(*summary);
            guarded->openDocumentsAndShow({ target });
        });
}

// The target chosen in the save panel: not a package that is open, else made.
void targetChosen(QorlDocumentController& controller, const SynergyImport& import, const QString& path)
{
    QString target = QFileInfo(path).absoluteFilePath();
    // The panel adds its default suffix only to a name without a dot. "Cup.v2" arrives unchanged
    // and gets the package extension here; a name that already ends with it stays as it is.
    const QString extension = QStringLiteral(".") + QString::fromLatin1(PlaylistDocument::packageExtension);
    if (!target.endsWith(extension))
        target += extension;
    for (const auto& open : controller.documents()) {
        const QString openPath = QFileInfo(open->fileUrl()).absoluteFilePath();
        // Both sides are absolute paths, so the same package matches however the panel spelled it.
        // A document that has no file yet cannot match.
        if (!open->fileUrl().isEmpty() && openPath == target) {
            informational(localized("The standalone playlist %@ is open. Close it first or choose another name.",
                "synergy import", QFileInfo(target).fileName()));
            return;
        }
    }
    makePlaylist(controller, import, target);
}

// An empty folder stands for an accepted panel without a selection and gets its own message; a
// folder that fails validation is described by the validator's error.
void folderChosen(QorlDocumentController& controller, const QString& folder)
{
    if (folder.isEmpty()) {
        informational(localized(
            "Select a folder with a Synergy Import CSV and matching movie parts and try again.", "synergy import"));
        return;
    }
    const auto checked = SynergyImport::validateFolder(folder);
    if (!checked) {
        informational(SynergyImport::description(checked.error()));
        return;
    }
    // Copied out of the result, because the save panel's lambda runs after this function has
    // returned.
    const SynergyImport import = *checked;
    const QString extension = QString::fromLatin1(PlaylistDocument::packageExtension);
    auto* panel = new QFileDialog(QApplication::activeWindow(),
        localized("Select the location to save the standalone playlist with %@ imported videos from Synergy.",
            "synergy import", QString::number(import.videoURLs.size())));
    panel->setObjectName(QStringLiteral("synergySavePanel"));
    panel->setAttribute(Qt::WA_DeleteOnClose);
    panel->setOption(QFileDialog::DontUseNativeDialog);
    panel->setAcceptMode(QFileDialog::AcceptSave);
    panel->setDefaultSuffix(extension);
    panel->setNameFilter(QStringLiteral("*.") + extension);
    // absolutePath drops the last component, so the panel starts in the directory that holds
    // import.url.
    panel->setDirectory(QFileInfo(import.url).absolutePath());
    panel->selectFile(SynergyPlaylist::suggestedName(import));
    QPointer<QorlDocumentController> guarded(&controller);
    // fileSelected is not emitted when the panel is cancelled, so no result needs checking here.
    QObject::connect(panel, &QFileDialog::fileSelected, panel, [guarded, import](const QString& path) {
        if (guarded && !path.isEmpty())
            targetChosen(*guarded, import, path);
    });
    panel->open();
}

} // namespace

void runSynergyImport(QorlDocumentController& controller)
{
    auto* panel = new QFileDialog(
        QApplication::activeWindow(), localized("Select the Synergy import folder.", "synergy import"));
    panel->setObjectName(QStringLiteral("synergyFolderPanel"));
    panel->setAttribute(Qt::WA_DeleteOnClose);
    panel->setOption(QFileDialog::DontUseNativeDialog);
    panel->setFileMode(QFileDialog::Directory);
    panel->setOption(QFileDialog::ShowDirsOnly);
    PanelFolder::follow(panel, QString::fromLatin1(PanelFolderKeys::imports));
    QPointer<QorlDocumentController> guarded(&controller);
    // finished comes for Cancel as well, hence the check of the result. The panel is also the
    // connection's context object, so the captured raw pointer is valid whenever the lambda runs.
    QObject::connect(panel, &QFileDialog::finished, panel, [guarded, panel](int result) {
        if (result != QDialog::Accepted || !guarded)
            return;
        const QStringList chosen = panel->selectedFiles();
        folderChosen(*guarded, chosen.isEmpty() ? QString() : chosen.front());
    });
    panel->open();
}
