/*
 * Swaps a finished package in by two renames, parking the old one under a "-replaced" suffix until
 * the second succeeds.
 */
#include "project/PackagePlacement.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

bool movePackageIntoPlace(const QString& building, const QString& target)
{
    const QString aside = building + QStringLiteral("-replaced");
    // exists() follows links, so a dangling link is found only by isSymLink().
    const bool replacing = QFileInfo::exists(target) || QFileInfo(target).isSymLink();
    if (replacing && !QDir().rename(target, aside))
        return false;
    if (!QDir().rename(building, target)) {
        if (replacing)
            QDir().rename(aside, target);
        return false;
    }
    // A link that stood there goes as a link, never its target.
    if (replacing && !QFile::remove(aside))
        QDir(aside).removeRecursively();
    return true;
}
