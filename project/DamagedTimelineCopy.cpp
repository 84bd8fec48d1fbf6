/*
 * Keeps the raw bytes of a timeline file under the first name in the package that is free or
 * already holds those very bytes, so repeated calls on unchanged data settle on one copy.
 */
#include "project/DamagedTimelineCopy.h"

#include "platform/AtomicFile.h"
#include "platform/Localized.h"
#include "platform/PackageWrites.h"
#include "project/TimelineFiles.h"
#include "services/PackageFiles.h"
#include "timeline/TimelineJsonFile.h"

#include <QDir>
#include <QFileInfo>

namespace {

// Far more copies than any package gathers: the search for a free name ends.
constexpr int maximumCopies = 100;

} // namespace

Expected<QString> DamagedTimelineCopy::keep(const QString& package, const QString& name)
{
    if (!PackageWrites::mayWrite(package))
        return Error(localized("the project is open read-only", "why a damaged timeline file was not copied"));
    Expected<QByteArray> bytes = TimelineFiles::readBytes(package, name);
    if (!bytes)
        return bytes.error();
    const QString base = name + QLatin1String(suffix);
    for (int number = 1; number <= maximumCopies; ++number) {
        const QString fileName = number == 1 ? base : base + QLatin1Char(' ') + QString::number(number);
        const QString path = QDir(package).filePath(fileName);
        const QFileInfo existing(path);
        // exists() follows links and misses a dangling one, which isSymLink() catches; such a name
        // counts as taken.
        if (existing.exists() || existing.isSymLink()) {
            // An entry that differs or cannot be read is passed over, not overwritten: when
            // "Main.damaged-copy" holds other bytes, the next try is "Main.damaged-copy 2".
            const auto kept = PackageFiles::read(path, package, TimelineJsonFile::maximumFileSize);
            if (kept && *kept == *bytes)
                return fileName;
            continue;
        }
        if (const auto failure = AtomicFile::write(path, *bytes, package))
            return Error(*failure);
        return fileName;
    }
    return Error(localized(
        "%@ copies are kept already", "why a damaged timeline file was not copied", QString::number(maximumCopies)));
}
