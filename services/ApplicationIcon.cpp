#include "services/ApplicationIcon.h"

#include "services/Bundle.h"

QIcon applicationIcon()
{
    const auto path = Bundle::pathForResource(QString::fromLatin1(applicationDesktopId), QStringLiteral("svg"));
    return path ? QIcon(*path) : QIcon();
}
