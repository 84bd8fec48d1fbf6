// The application's own start (as app/main.cpp), ended at its first window. "--accept" stores what a user who
// has launched it before has answered (the general conditions, no update check), so that the start measured is the
// everyday one, to the start window.
#include "app/AppDelegate.h"
#include "app/ui/GeneralConditionsViewController.h"
#include "bench/startup/FirstWindowExit.h"
#include "services/ApplicationIcon.h"
#include "services/Bundle.h"
#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication::setOrganizationName(QStringLiteral("Quorlane"));
    QApplication::setApplicationName(QStringLiteral("Quorlane"));
    QApplication app(argc, argv);
    if (QApplication::arguments().contains(QStringLiteral("--accept"))) {
        Preferences::registerDefaults();
        Preferences::set(PreferenceIdentifier::General::autoUpdates, false);
        Preferences::set(PreferenceIdentifier::General::acceptedGeneralConditionsVersion,
            qint64(GeneralConditionsViewController::currentVersion));
        return 0;
    }
    QGuiApplication::setDesktopFileName(QString::fromLatin1(applicationDesktopId));
    FirstWindowExit exit;
    app.installEventFilter(&exit);
    Bundle::registerMainInfo({ { QStringLiteral("CFBundleShortVersionString"), QStringLiteral("0") },
        { QStringLiteral("CFBundleVersion"), QStringLiteral("0") } });
    AppDelegate delegate;
    if (!delegate.applicationWillFinishLaunching())
        return 1;
    delegate.applicationDidFinishLaunching();
    return app.exec();
}
