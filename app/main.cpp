#include "app/AppDelegate.h"
#include "app/QorlDocumentController.h"
#include "app/ui/WindowGrabHook.h"
#include "services/ApplicationIcon.h"
#include "services/Bundle.h"
#include "services/CrashHandler.h"
#include "services/SystemInformation.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication::setOrganizationName(QStringLiteral("Quorlane"));
    QApplication::setApplicationName(QStringLiteral("Quorlane"));
    QApplication::setApplicationVersion(QStringLiteral(QUORLANE_VERSION));
    QApplication app(argc, argv);
    QGuiApplication::setDesktopFileName(QString::fromLatin1(applicationDesktopId));
    // The window icon follows the first window (AppDelegate).

    Bundle::registerMainInfo({ { QStringLiteral("CFBundleShortVersionString"), QStringLiteral(QUORLANE_VERSION) },
        { QStringLiteral("CFBundleVersion"), QStringLiteral(QUORLANE_BUILD_NUMBER) } });
    // As early as the version is known: a crash from here on leaves a crash file for the next launch.
    CrashHandler::installFatalSignalHandler(appVersionString());

    AppDelegate delegate;
    // Before the first question, which the guide's pictures script answers through it.
    WindowGrabHook::installFromEnvironment();
    if (!delegate.applicationWillFinishLaunching())
        return 0;
    delegate.applicationDidFinishLaunching();
    // Documents named on the command line open as files opened from the desktop do.
    const QStringList arguments = QApplication::arguments().mid(1);
    if (!arguments.isEmpty()) {
        if (auto* controller = QorlDocumentController::shared())
            controller->openDocumentsAndShow(arguments);
    }
    return app.exec();
}
