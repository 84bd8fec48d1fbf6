/*
 * Builds a downloaded project in a hidden folder and renames it to its visible name as the last
 * step. create() must come first, because it sets the paths the other steps write to; finish()
 * ends the work, and remove() clears the hidden folder after a failure or cancel. Steps that can
 * fail return the text of the error, and an empty optional means success.
 */
#include "cloud/HeskDownloadPackage.h"

#include "platform/AtomicFile.h"
#include "platform/Localized.h"
#include "platform/PropertyList.h"
#include "services/Functions.h"
#include "services/Logging.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QLocale>

namespace {

const QString videosFolderName = QStringLiteral("videos");
const QString playlistsFolderName = QStringLiteral("playlists");
const QString partialVideoName = QStringLiteral(".video.download");

// For "Demo.Qorlproject" this gives ".Demo.Qorlproject.download" in the same folder, so the final
// move is a rename within one directory and not a copy.
QString hiddenTwin(const QString& path)
{
    const QFileInfo info(path);
    return info.dir().filePath(QLatin1Char('.') + info.fileName() + QStringLiteral(".download"));
}

std::optional<QString> writeAtomically(const QString& path, const QByteArray& bytes)
{
    return AtomicFile::write(path, bytes);
}

std::optional<QString> makeFolder(const QString& path)
{
    if (QDir().mkpath(path))
        return std::nullopt;
    return localized("The folder \"%@\" could not be created.", "Cloud download failure", QFileInfo(path).fileName());
}

// Seconds since 1970 as the shortest text that reads back the same, always with a fractional part.
QString secondsText()
{
    const double seconds = double(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
    QString text = QString::number(seconds, 'f', QLocale::FloatingPointShortest);
    if (!text.contains(QLatin1Char('.')))
        text += QStringLiteral(".0");
    return text;
}

} // namespace

// The limit counts UTF-8 bytes, not characters, and leaves room for what is added later: 200 bytes
// plus the leading dot, ".Qorlproject" and ".download" make 222, below the 255 bytes many file
// systems allow.
QString HeskDownloadPackage::safeName(const QString& name)
{
    QString safe;
    safe.reserve(name.size());
    for (const QChar character : name) {
        if (character == QLatin1Char('/') || character == QLatin1Char('\\')
            || character.category() == QChar::Other_Control)
            safe += QLatin1Char('-');
        else
            safe += character;
    }
    // Cut at a character boundary.
    while (safe.toUtf8().size() > longestNameBytes) {
        // A character outside the basic plane takes two QChars, and removing only the second would
        // leave a broken half. With 199 ASCII letters and one emoji (203 bytes), the first chop
        // takes the low half, the next the high half, and 199 bytes remain.
        safe.chop(1);
        if (!safe.isEmpty() && safe.back().isHighSurrogate())
            safe.chop(1);
    }
    if (safe.trimmed().isEmpty() || safe == QLatin1String(".") || safe == QLatin1String(".."))
        return QStringLiteral("Untitled");
    return safe;
}

bool HeskDownloadPackage::isSafeType(const QString& type)
{
    if (type.isEmpty() || type.size() > 8)
        return false;
    // The ASCII test is needed because isLetterOrNumber() also accepts letters and digits of other
    // scripts.
    for (const QChar character : type)
        if (character.unicode() > 127 || !character.isLetterOrNumber())
            return false;
    return true;
}

QString HeskDownloadPackage::freePackagePath(const QString& folder, const QString& name)
{
    const QDir dir(folder);
    for (qint64 number = 0;; ++number) {
        const QString candidate
            = dir.filePath(number == 0 ? name + QLatin1String(extension)
                                       : name + QStringLiteral(" (%1)").arg(number) + QLatin1String(extension));
        // The hidden twin is tested too, so two downloads of the same name do not build in one
        // folder: while ".Demo.Qorlproject.download" exists, the next one gets "Demo
        // (1).Qorlproject".
        if (!QFileInfo::exists(candidate) && !QFileInfo::exists(hiddenTwin(candidate)))
            return candidate;
    }
}

std::optional<QString> HeskDownloadPackage::create(const QString& folder, const QString& name)
{
    m_folder = folder;
    m_name = safeName(name);
    m_finalPath = freePackagePath(folder, m_name);
    // Set before any folder is made, so remove() can clear a package whose creation stopped
    // halfway.
    m_hiddenPath = hiddenTwin(m_finalPath);
    const QDir package(m_hiddenPath);
    for (const QString& path :
        { m_hiddenPath, package.filePath(videosFolderName), package.filePath(playlistsFolderName) })
        if (std::optional<QString> error = makeFolder(path))
            return error;
    return std::nullopt;
}

std::optional<QString> HeskDownloadPackage::writeTimeline(const QJsonObject& timeline)
{
    return writeAtomically(QDir(m_hiddenPath).filePath(QStringLiteral("timeline.json")),
        QJsonDocument(timeline).toJson(QJsonDocument::Compact));
}

void HeskDownloadPackage::writePlaylists(const QList<QJsonObject>& playlists)
{
    const QString folder = QDir(m_hiddenPath).filePath(playlistsFolderName);
    for (const QJsonObject& playlist : playlists) {
        const QString path = Functions::uniqueFileURL(
            folder, QStringLiteral("playlist-") + secondsText() + QStringLiteral(".Qorlplaylist"), 99);
        // A value here is an error text, so the branch runs on failure; a lost playlist does not
        // stop the download.
        if (writeAtomically(path, QJsonDocument(playlist).toJson(QJsonDocument::Compact)))
            logInternal(QStringLiteral("Hesk API"), QStringLiteral("Download error adding a playlist"));
    }
}

QString HeskDownloadPackage::partialVideoPath() const
{
    return QDir(m_hiddenPath).filePath(partialVideoName);
}

std::optional<QString> HeskDownloadPackage::storeVideo(const QString& type, QString* fileName)
{
    const QString target
        = Functions::uniqueFileURL(QDir(m_hiddenPath).filePath(videosFolderName), m_name + QLatin1Char('.') + type, 99);
    QFile partial(partialVideoPath());
    // QFile::rename() does not overwrite an existing file, so a video stored earlier cannot be
    // replaced. `fileName` is written only on success.
    if (!partial.rename(target))
        return partial.errorString();
    *fileName = QFileInfo(target).fileName();
    return std::nullopt;
}

std::optional<QString> HeskDownloadPackage::finish(const QVariantMap& settings)
{
    if (std::optional<Error> error
        = PropertyList::writeFile(QDir(m_hiddenPath).filePath(QStringLiteral("project.plist")), settings))
        return error->localizedDescription();
    // Time has passed since create() chose the name. If "Demo.Qorlproject" has appeared meanwhile,
    // the package becomes "Demo (1).Qorlproject", so callers must read finalPath() again
    // afterwards.
    if (QFileInfo::exists(m_finalPath))
        m_finalPath = freePackagePath(m_folder, m_name);
    if (!QDir().rename(m_hiddenPath, m_finalPath))
        return localized(
            "The project could not be moved to \"%@\".", "Cloud download failure", QFileInfo(m_finalPath).fileName());
    m_finished = true;
    return std::nullopt;
}

void HeskDownloadPackage::remove()
{
    // The empty-path test matters: QDir("") means the working directory, and without the test a
    // call before create() would delete that. After finish() the call does nothing, so cancelling
    // a completed download keeps the project.
    if (!m_finished && !m_hiddenPath.isEmpty())
        QDir(m_hiddenPath).removeRecursively();
}
