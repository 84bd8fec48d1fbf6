/*
 * Reads, writes and copies the files of a package folder while checking that paths do not lead out
 * of it through links. The private read does the checks and sorts failures by kind; readBytes
 * turns them into log lines and an empty result, and readPicture decodes on top of that. Messages
 * name a file by its path within the package.
 */
#include "services/PackageFiles.h"

#include "platform/AtomicFile.h"
#include "platform/CanonicalPath.h"
#include "platform/Localized.h"
#include "platform/RegularFile.h"
#include "services/ImageExtensions.h"
#include "services/Logging.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace {

// Links followed only as far as the name: a link to a FIFO or device is judged without opening it.
bool entryExists(const QString& path)
{
    struct stat status {};
    // A link whose target is gone still counts as existing, so isAbsent is false for it.
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0;
}

PackageFiles::Failure failure(
    PackageFiles::Failure::Kind kind, const QString& path, const QString& package, const QString& reason = {})
{
    using Kind = PackageFiles::Failure::Kind;
    const QString name = PackageFiles::nameInPackage(path, package);
    switch (kind) {
    case Kind::missing:
        return { kind, localized("“%@” does not exist.", "a file of a package is missing", name) };
    case Kind::outsidePackage:
        return { kind,
            localized("“%@” is a link out of the package and was not read.", "a file of a package is a link", name) };
    case Kind::notRegular:
        return { kind,
            localized(
                "“%@” is not a regular file and was not read.", "a file of a package is a folder or device", name) };
    case Kind::tooLarge:
        return { kind, localized("“%@” is too large and was not read.", "a file of a package is too large", name) };
    case Kind::unreadable:
        // Leaves the switch for the one message that carries the reason text.
        break;
    }
    return { kind, localized("“%@” could not be read: %@", "a file of a package cannot be read", name, reason) };
}

} // namespace

QString PackageFiles::nameInPackage(const QString& path, const QString& package)
{
    // Cleaning resolves “..” in the text, so “/a/Box/../x” is not taken as lying in “/a/Box”.
    // Links are not followed here.
    const QString root = QDir::cleanPath(QFileInfo(package).absoluteFilePath());
    const QString file = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    // The added slash keeps siblings apart: “/a/Box2/x” begins with “/a/Box” but not with
    // “/a/Box/”, so it is named just “x”.
    if (file.startsWith(root + QLatin1Char('/')))
        return file.mid(root.size() + 1);
    return QFileInfo(path).fileName();
}

bool PackageFiles::isAbsent(const QString& path)
{
    return !entryExists(path);
}

Expected<QByteArray, PackageFiles::Failure> PackageFiles::read(
    const QString& path, const QString& package, qint64 maximumBytes)
{
    using Kind = Failure::Kind;
    // Comes first so that an absent file is reported as missing rather than judged as a link.
    if (!entryExists(path))
        return failure(Kind::missing, path, package);
    // The file itself or a folder on its way is a link that leads out.
    if (!resolvesInside(path, package))
        return failure(Kind::outsidePackage, path, package);
    auto bytes = RegularFile::read(path, maximumBytes);
    if (bytes)
        return std::move(*bytes);
    switch (bytes.error().kind) {
    // Still possible after the check above, since the file can vanish before it is opened.
    case RegularFile::Failure::Kind::missing:
        return failure(Kind::missing, path, package);
    case RegularFile::Failure::Kind::notRegular:
        return failure(Kind::notRegular, path, package);
    case RegularFile::Failure::Kind::tooLarge:
        return failure(Kind::tooLarge, path, package);
    case RegularFile::Failure::Kind::unreadable:
        break;
    }
    return failure(Kind::unreadable, path, package, bytes.error().reason);
}

std::optional<Error> PackageFiles::write(const QString& path, const QString& package, const QByteArray& bytes)
{
    if (auto reason = AtomicFile::write(path, bytes, package))
        return Error(localized("The file “%@” could not be written: %@", "error writing a file of a package",
            nameInPackage(path, package), *reason));
    return std::nullopt;
}

bool PackageFiles::makeFolder(const QString& path, const QString& package)
{
    // One level only: a package that has gone (moved, or renamed into place) is never made again around it.
    if (!entryExists(path) && !QDir().mkdir(path))
        return false;
    // Also decides for an entry that was already there: a plain file of that name, or a link to a
    // folder elsewhere, gives false.
    return QFileInfo(path).isDir() && resolvesInside(path, package);
}

std::optional<QByteArray> PackageFiles::readBytes(const QString& path, const QString& package, qint64 maximumBytes)
{
    auto bytes = read(path, package, maximumBytes);
    if (!bytes) {
        // A missing file is not logged, so callers can probe for optional files without filling
        // the log.
        if (bytes.error().kind != Failure::Kind::missing)
            logInternal(QStringLiteral("PackageFiles"), bytes.error().message);
        return std::nullopt;
    }
    return std::move(*bytes);
}

std::optional<QImage> PackageFiles::readPicture(const QString& path, const QString& package)
{
    const auto bytes = readBytes(path, package, maximumEncodedImageBytes);
    if (!bytes)
        return std::nullopt;
    // Empty also when the bytes were read but are no acceptable picture; that case adds no log
    // line here.
    return imageFromData(*bytes);
}

bool PackageFiles::copyFile(const QString& from, const QString& sourcePackage, const QString& to)
{
    if (!resolvesInside(from, sourcePackage) || !QFileInfo(from).isFile()) {
        if (entryExists(from))
            logInternal(QStringLiteral("PackageFiles"),
                QStringLiteral("Refused %1: it resolves outside its package %2").arg(from, sourcePackage));
        return false;
    }
    // QFile::copy does not overwrite, so an existing target makes this false.
    return QFile::copy(from, to);
}

QString PackageFiles::packageOfEntry(const QString& file)
{
    // Goes up two levels, so the file must sit in a folder directly inside the package:
    // “/a/Box/Notes/x.txt” gives “/a/Box”.
    return QFileInfo(QFileInfo(file).absolutePath()).absolutePath();
}
