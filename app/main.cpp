#include "app/Functions.h"
#include "app/MainWindow.h"
#include "services/Bundle.h"
#include "services/CoreDataController.h"
#include "services/Preferences.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication::setOrganizationName(QStringLiteral("Quorlane"));
    QApplication::setApplicationName(QStringLiteral("Quorlane"));
    QApplication::setApplicationVersion(QStringLiteral(QUORLANE_VERSION));
    QApplication app(argc, argv);

    Bundle::registerMainInfo({{QStringLiteral("CFBundleShortVersionString"), QStringLiteral(QUORLANE_VERSION)},
        {QStringLiteral("CFBundleVersion"), QStringLiteral(QUORLANE_BUILD_NUMBER)}});
    // Every setting answers with its default before anything reads one.
    Preferences::registerDefaults();
    CoreDataController::setAlertPresenter(
        [](const QString& message, AlertStyle style) { Functions::showMessage(message, style); });
    CoreDataController::shared(); // starts opening the local database

    MainWindow window;
    window.show();
    return app.exec();
}
