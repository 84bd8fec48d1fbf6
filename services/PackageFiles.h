#pragma once

#include "platform/Error.h"
#include "platform/Expected.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <optional>

// The one way a package's files are opened, its fixed files (settings, timelines, playlist records, field colours)
// and the files it names (pictures of playlist items and title slides, still frames) alike: a file is read only
// where its path resolves, links followed, to a regular file inside the package, and written only into a folder
// that resolves inside it, by replacing the name there (a link is replaced, never written through). Anything else is
// refused, so that a link planted in a package neither shows, copies nor overwrites a file outside it.
namespace PackageFiles {

struct Failure {
    enum class Kind { missing, outsidePackage, notRegular, tooLarge, unreadable };
    Kind kind;
    // For the analyst, naming the file by its path inside the package: "“timeline.json” is a link out of the
    // package and was not read."
    QString message;
};

// The bytes of the file at `path` inside `package`, at most `maximumBytes`. A FIFO or device is never opened.
Expected<QByteArray, Failure> read(const QString& path, const QString& package, qint64 maximumBytes);
// Replaces the file at `path` inside `package` with `bytes` (see AtomicFile); the error names the file.
std::optional<Error> write(const QString& path, const QString& package, const QByteArray& bytes);
// The folder at `path` inside `package`, made when missing (its parent must be there); false when it cannot be, or
// leads outside.
bool makeFolder(const QString& path, const QString& package);
// True when nothing at all is at `path`, not even a broken link: only there may opening a package write.
bool isAbsent(const QString& path);
// "<folder>/<file>" for a path inside `package` (its file name for one outside).
QString nameInPackage(const QString& path, const QString& package);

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
