/*
 * Runs from the save panel to the mail in steps that hand over plain values: the sources are
 * gathered from the project at the start, and the later steps use only them, the sport's name and
 * the path. exportSamplePackage opens the panel, writeAndOffer goes to a worker thread and back,
 * and composeMail shows the last message or starts the mail program. The program's name is the one
 * state kept between calls.
 */
#include "project/SportSamplePackageExport.h"

#include "detection/SportSamplePackage.h"
#include "platform/AlertStyle.h"
#include "platform/Dispatch.h"
#include "platform/Localized.h"
#include "platform/ThreadPoolWork.h"
#include "project/ProjectAngles.h"
#include "project/ProjectDocument.h"
#include "project/ProjectWindows.h"
#include "services/Functions.h"
#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"
#include "video/SportSampleSources.h"

#include <QDateTime>
#include <QDir>
#include <QProcess>
#include <QStandardPaths>

#include <mutex>

namespace {

// Held for each read and write of mailProgram. Readers get a copy, so the lock is not held while
// the program is looked up and started.
std::mutex programMutex;
QString mailProgram = QStringLiteral("xdg-email");

QString currentMailProgram()
{
    std::lock_guard lock(programMutex);
    return mailProgram;
}

void writeAndOffer(std::vector<SportSampleSource> sources, QString sportName, QString path)
{
    // Writing decodes and encodes dozens of frames: off the main thread, so that the window keeps responding.
    startOnThreadPool([sources = std::move(sources), sportName, path] {
        const Expected<int> written = SportSamplePackage::write(sources, path);
        // The error is turned into text on the worker, so only an optional string goes back to the
        // main thread.
        const std::optional<QString> error
            = written ? std::nullopt : std::optional<QString>(written.error().localizedDescription());
        // Message boxes are widgets and may only be used on the main thread.
        runOnMain([sportName, path, error] {
            if (error) {
                Functions::showMessage(*error, AlertStyle::critical);
                return;
            }
            const bool yes = Functions::confirm(localized("Thank you for helping us improve Quorlane. Do you want to "
                                                          "create an email to send the package now?",
                "sport detector"));
            // A no is passed on as well, because composeMail answers it with the reminder.
            SportSamplePackageExport::composeMail(yes, sportName, path);
        });
    });
}

} // namespace

QString SportSamplePackageExport::supportAddress()
{
    return Preferences::getString(
        QString::fromLatin1(PreferenceIdentifier::General::sportDetectionSupportAddress), QString());
}

QString SportSamplePackageExport::supportAddressText()
{
    const QString address = supportAddress();
    return address.isEmpty() ? localized("the developers", "sport detector, no support address") : address;
}

void SportSamplePackageExport::setMailProgram(const QString& program)
{
    std::lock_guard lock(programMutex);
    mailProgram = program;
}

void SportSamplePackageExport::exportSamplePackage(ProjectDocument& project, const QString& sportName)
{
    // Without the shared windows there is no panel to ask for a path, so the export ends without a
    // message.
    ProjectWindows* windows = ProjectWindows::shared();
    if (!windows)
        return;
    std::vector<SportSampleSource> sources;
    if (const auto& angles = project.projectAngles().angles())
        sources = sportSampleSources(*angles);
    windows->runZipSavePanel(localized("Select the location to save the zip file.", "sport detector"),
        SportSamplePackage::proposedName(sportName, QDateTime::currentDateTime()) + QStringLiteral(".zip"),
        [sources = std::move(sources), sportName](std::optional<QString> path) mutable {
            // A missing or empty path means that no place was chosen, and nothing is written.
            if (path && !path->isEmpty())
                writeAndOffer(std::move(sources), sportName, *path);
        });
}

void SportSamplePackageExport::composeMail(bool yes, const QString& sportName, const QString& path)
{
    const QString address = supportAddress();
    if (!yes) {
        // Without a support address the text names the package, rather than ending in nothing.
        Functions::showMessage(address.isEmpty()
                ? localized("Thank you, and please don't forget to send the package %@.", "sport detector", path)
                : localized("Thank you, and please don't forget to send the package to ", "sport detector") + address,
            AlertStyle::warning);
        return;
    }
    // The list goes to the program without a shell, so a sport name with spaces or quotes stays
    // within its argument. The path is made absolute against the current folder and tidied: in
    // /home/u, "x/../p.zip" becomes "/home/u/p.zip".
    QStringList arguments { QStringLiteral("--subject"), QStringLiteral("Sport Detection Request - ") + sportName,
        QStringLiteral("--body"),
        QStringLiteral("Please use this project to improve the detection of ") + sportName
            + QStringLiteral(" in Quorlane."),
        QStringLiteral("--attach"), QDir::cleanPath(QDir::current().absoluteFilePath(path)) };
    // A setting that looks like an option is no recipient.
    if (!address.isEmpty() && !address.startsWith(QLatin1Char('-')))
        arguments.append(address);
    // A program that is not found and one that does not start lead to the same message. A
    // successful start says only that the program runs, not that a mail was sent.
    const QString program = QStandardPaths::findExecutable(currentMailProgram());
    if (program.isEmpty() || !QProcess::startDetached(program, arguments))
        Functions::showMessage(address.isEmpty()
                ? localized("We can't open mail, please send the package %@ yourself.", "sport detector", path)
                : localized("We can't open mail, please send the package to ", "sport detector") + address,
            AlertStyle::warning);
}
