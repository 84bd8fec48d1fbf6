#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include <optional>

// Files a package names (the pictures of playlist items and title slides, still frames): each is used only when its
// path resolves, links followed, to a regular file inside that package; anything else is refused and logged, so
// that a link planted in a package neither shows nor copies a file from outside it.
namespace PackageFiles {

// The picture at `path` inside `package`, bounded like every picture read from a file; nothing when it is missing,
// outside the package, no regular file or no picture.
std::optional<QImage> readPicture(const QString& path, const QString& package);
// The bytes of the file at `path` inside `package`, at most `maximumBytes`; nothing as for readPicture.
std::optional<QByteArray> readBytes(const QString& path, const QString& package, qint64 maximumBytes);
// Copies `from`, which must lie inside `sourcePackage`, to `to`; false (and nothing copied) otherwise.
bool copyFile(const QString& from, const QString& sourcePackage, const QString& to);
// The package that holds `file` in one of its folders ("<package>/<folder>/<file>").
QString packageOfEntry(const QString& file);

} // namespace PackageFiles
