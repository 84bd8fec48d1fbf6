// Stores what a user who has launched the application before has answered (the general conditions accepted),
// and points the update check (left at its default, on) at the feed address given, for the start-up benchmark.
#include "app/ui/GeneralConditionsViewController.h"
#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"
#include "services/VersionCheck.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication::setOrganizationName(QStringLiteral("Quorlane"));
    QApplication::setApplicationName(QStringLiteral("Quorlane"));
    QCoreApplication app(argc, argv);
    if (argc != 2)
        return 2;
    Preferences::registerDefaults();
    Preferences::set(PreferenceIdentifier::General::acceptedGeneralConditionsVersion,
        qint64(GeneralConditionsViewController::currentVersion));
    Preferences::set(QString::fromLatin1(VersionCheck::feedUrlKey), QString::fromLocal8Bit(argv[1]));
    return 0;
}
