#include "services/ApplicationIcon.h"

#include "services/Bundle.h"

QIcon applicationIcon()
{
    const auto path = Bundle::pathForResource(QString::fromLatin1(applicationDesktopId), QStringLiteral("svg"));
    if (!path)
        return QIcon();
    const QIcon large(*path);
    const auto smallPath = Bundle::pathForResource(
        QString::fromLatin1(applicationDesktopId) + QStringLiteral("-small"), QStringLiteral("svg"));
    if (!smallPath)
        return large;
    // Title bars and task lists take the small sizes from the picture drawn for them; the large one's details
    // vanish there.
    const QIcon small(*smallPath);
    QIcon icon;
    for (const int size : { 16, 24 })
        icon.addPixmap(small.pixmap(size, size));
    for (const int size : { 32, 48, 64, 128, 256 })
        icon.addPixmap(large.pixmap(size, size));
    return icon;
}
