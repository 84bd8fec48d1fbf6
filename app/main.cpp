#include "app/AppDelegate.h"
#include "app/DocumentReception.h"
#include "app/FontConfigWarmUp.h"
#include "app/QorlDocumentController.h"
#include "app/SessionEnd.h"
#include "app/UnansweringInstance.h"
#include "app/ui/WindowGrabHook.h"
#include "platform/SingleInstance.h"
#include "platform/SystemJournal.h"
#include "platform/TerminationCleanup.h"
#include "services/ApplicationIcon.h"
#include "services/Bundle.h"
#include "services/CrashHandler.h"
#include "services/Logging.h"
#include "services/SystemInformation.h"

#include <QApplication>
#include <QFileInfo>

#include <cstdio>

int main(int argc, char* argv[])
{
    FontConfigWarmUp::start();
    QApplication::setOrganizationName(QStringLiteral("Quorlane"));
    QApplication::setApplicationName(QStringLiteral("Quorlane"));
    QApplication::setApplicationVersion(QStringLiteral(QUORLANE_VERSION));
    QApplication app(argc, argv);
    // The diagnostic log goes to the system journal (and the local database), not to the terminal.
    SystemJournal::routeCategories(QApplication::applicationName(),
        { logCategoryInternal().categoryName(), logCategorySystem().categoryName() });
    QGuiApplication::setDesktopFileName(QString::fromLatin1(applicationDesktopId));
    // The window icon follows the first window (AppDelegate).

    Bundle::registerMainInfo({ { QStringLiteral("CFBundleShortVersionString"), QStringLiteral(QUORLANE_VERSION) },
        { QStringLiteral("CFBundleVersion"), QStringLiteral(QUORLANE_BUILD_NUMBER) } });
    // As early as the version is known: a crash from here on leaves a crash file for the next launch.
    CrashHandler::installFatalSignalHandler(appVersionString());
    // Ended by a signal (a logout, `kill`), it leaves no half-written export behind.
    TerminationCleanup::install();

    // One application per session: a later start, from the desktop or a terminal, hands its documents over.
    QStringList documents;
    for (const QString& argument : QApplication::arguments().mid(1))
        documents.append(QFileInfo(argument).absoluteFilePath());
    SingleInstance instance(QString::fromLatin1(applicationDesktopId), SingleInstance::keyFromEnvironment());
    const SingleInstance::Start start = instance.start(documents);
    if (start == SingleInstance::Start::handedOver)
        return 0;
    // The first window's fonts are found on the thread pool while the start-up runs here.
    const FontConfigWarmUp::FontDatabaseLoad fonts;
    if (start == SingleInstance::Start::failed)
        std::fprintf(stderr, "Quorlane is already running but does not answer: %s\n", qPrintable(instance.failure()));
    DocumentReception reception(instance);

    AppDelegate delegate;
    // A logout or `kill` saves the documents before the process ends.
    delegate.sessionEnd().handleTerminationSignals();
    // Before the first question, which the guide's pictures script answers through it.
    WindowGrabHook::installFromEnvironment();
    if (start == SingleInstance::Start::failed) {
        if (!UnansweringInstance::askToStartAnyway(instance.failure()))
            return 1;
        instance.startAnyway();
    }
    if (!delegate.applicationWillFinishLaunching())
        return 0;
    delegate.applicationDidFinishLaunching();
    // Documents named on the command line open as files opened from the desktop do.
    if (!documents.isEmpty()) {
        if (auto* controller = QorlDocumentController::shared())
            controller->openDocumentsAndShow(documents);
    }
    reception.launchingFinished();
    return app.exec();
}
