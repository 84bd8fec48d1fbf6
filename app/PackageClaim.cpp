/*
 * Takes the write lock of a project or playlist package for a document about to open, and turns
 * each outcome of that attempt into a state of the document. A lock is handed to the document
 * itself; a holder elsewhere leads to a question, and a failure to lock leads to read-only opening
 * with a notice. The returned error is set in one case: the user declined to open a package that
 * another process holds.
 */
#include "app/PackageClaim.h"

#include "platform/AtomicFile.h"
#include "platform/Document.h"
#include "platform/DocumentError.h"
#include "platform/Localized.h"
#include "platform/ModalResponse.h"
#include "platform/PackageLock.h"
#include "platform/ThreadPoolWork.h"
#include "project/PlaylistDocument.h"
#include "project/ProjectDocument.h"
#include "services/Functions.h"
#include "services/Logging.h"

#include <QFileInfo>

#include <type_traits>
#include <variant>

namespace {

// Drops the last suffix and keeps inner dots, so a folder named Cup.final.abc is shown as
// Cup.final.
QString packageName(const QString& package)
{
    return QFileInfo(package).completeBaseName();
}

// Held now, so no other Quorlane writes into it: what its saves killed midway left in and beside it goes, off the main
// thread (a copy saved as a project holds its videos).
void removeSaveLeftovers(const QString& package)
{
    // The path is captured by value because the work can run after claim() has returned.
    startOnThreadPool([package] {
        if (const int removed = AtomicFile::removeStaleOf(package); removed > 0)
            logInternal(QStringLiteral("PackageClaim"),
                QStringLiteral("Removed %1 leftover(s) of killed saves of %2").arg(removed).arg(package));
    });
}

} // namespace

std::optional<Error> PackageClaim::claim(Document& document, const QString& package, const QString& typeName)
{
    // Types other than these two leave before a lock is tried, and no error means they may open.
    if (typeName != QLatin1String(ProjectDocument::typeName) && typeName != QLatin1String(PlaylistDocument::typeName))
        return std::nullopt;
    std::optional<Error> refusal;
    std::visit(
        [&](auto&& outcome) {
            using Outcome = std::decay_t<decltype(outcome)>;
            if constexpr (std::is_same_v<Outcome, std::unique_ptr<PackageLock>>) {
                // The document holds the lock from here on; the clean-up starts after that,
                // because leftovers may be removed only while no other process writes into the
                // package.
                document.setPackageLock(std::move(outcome));
                removeSaveLeftovers(package);
            } else if constexpr (std::is_same_v<Outcome, PackageLock::Holder>) {
                const QString holder = outcome.description();
                const int answer = Functions::runModalAlert(
                    localized("“%@” is already open in Quorlane: %@. Two writers would overwrite each other's changes. "
                              "You can open it read-only: nothing is saved into it, and Save As… (or Duplicate for a "
                              "playlist) keeps your changes in another place.",
                        "question when a document is open in another process", packageName(package), holder),
                    { localized("Open Read-Only", "button opening a document read-only"),
                        localized("Cancel", "default cancel button") },
                    AlertStyle::warning);
                if (answer == ModalResponse::firstButton)
                    document.setReadOnly(package, localized("%@ has it open", "why a document is read-only", holder));
                else {
                    // The analyst's own answer: nothing more to tell.
                    refusal = Error(DocumentFailure(DocumentError::Cancelled));
                    // Marked as shown so that presentError() in the document controller logs it
                    // without putting up a second message.
                    refusal->markShown();
                }
            } else {
                const QString reason
                    = localized("its package cannot be written (%@)", "why a document is read-only", outcome.reason);
                document.setReadOnly(package, reason);
                Functions::runModalAlert(localized("“%@” opens read-only: %@. Save As… (Duplicate in a playlist's "
                                                   "window) keeps your changes in another place.",
                                             "message when a document opens read-only", packageName(package), reason),
                    { localized("Ok", "default ok button") }, AlertStyle::informational);
            }
        },
        PackageLock::acquire(package));
    return refusal;
}
