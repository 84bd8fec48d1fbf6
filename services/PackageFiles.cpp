#include "services/PackageFiles.h"

#include "platform/CanonicalPath.h"
#include "platform/RegularFile.h"
#include "services/ImageExtensions.h"
#include "services/Logging.h"

#include <QFile>
#include <QFileInfo>

namespace {

// True when the entry may be used; a missing file is no refusal (pictures are named before they are written).
bool isInsidePackage(const QString& path, const QString& package)
{
    if (resolvesInside(path, package))
        return true;
    if (QFileInfo(path).exists())
        logInternal(QStringLiteral("PackageFiles"),
            QStringLiteral("Refused %1: it resolves outside its package %2").arg(path, package));
    return false;
}

} // namespace

std::optional<QByteArray> PackageFiles::readBytes(const QString& path, const QString& package, qint64 maximumBytes)
{
    if (!isInsidePackage(path, package))
        return std::nullopt;
    auto bytes = RegularFile::read(path, maximumBytes);
    if (!bytes) {
        if (bytes.error().kind != RegularFile::Failure::Kind::missing)
            logInternal(QStringLiteral("PackageFiles"),
                QStringLiteral("Refused %1: %2").arg(path, RegularFile::describe(bytes.error(), maximumBytes)));
        return std::nullopt;
    }
    return std::move(*bytes);
}

std::optional<QImage> PackageFiles::readPicture(const QString& path, const QString& package)
{
    const auto bytes = readBytes(path, package, maximumEncodedImageBytes);
    if (!bytes)
        return std::nullopt;
    return imageFromData(*bytes);
}

bool PackageFiles::copyFile(const QString& from, const QString& sourcePackage, const QString& to)
{
    if (!isInsidePackage(from, sourcePackage) || !QFileInfo(from).isFile())
        return false;
    return QFile::copy(from, to);
}

QString PackageFiles::packageOfEntry(const QString& file)
{
    return QFileInfo(QFileInfo(file).absolutePath()).absolutePath();
}
