/*
 * Builds the ZIP package of still frames. Each video's sample times go to FrameGrabberSportFrames,
 * and each delivered frame is encoded, saved to a scratch file and added to the archive under that
 * file's name. libzip writes the entries in zip_close, so the scratch folder has to outlive that
 * call. A frame that fails at one of these steps is skipped, while trouble with the archive or the
 * encoder as a whole ends the write with an error.
 */
#include "detection/SportSamplePackage.h"

#include "detection/SportFrameSource.h"
#include "media/Jpeg2000Still.h"
#include "platform/Localized.h"
#include "platform/PrivateFiles.h"
#include "services/Functions.h"
#include "services/Logging.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <zip.h>

#include <cmath>

namespace {

// Drops the archive without writing its pending changes, so an early return leaves a file already
// at the target path as it was.
struct ArchiveDiscarder {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};

Error zipError()
{
    return Error(localized("Error creating the ZIP file.", "error creating sport detector package"));
}

// Writes `data` to a free file in `folder`: its path, or nothing.
std::optional<QString> temporaryFrameFile(const QString& folder, const QByteArray& data)
{
    const QString name = Functions::randomString(16) + QStringLiteral(".jpg");
    const QString path = Functions::uniqueFileURL(folder, name, 99);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly) || file.write(data) != data.size()) {
        file.remove();
        return std::nullopt;
    }
    return path;
}

} // namespace

QString SportSamplePackage::proposedName(const QString& sport, const QDateTime& time)
{
    QString safe;
    for (const QChar character : sport) {
        // Dropped characters leave nothing in their place: "Beach/Volley" becomes "BeachVolley".
        if (character == QLatin1Char('/') || character == QLatin1Char('\\') || character.category() == QChar::Other_Control
            || character.category() == QChar::Other_Format)
            continue;
        safe.append(character);
    }
    return QStringLiteral("Sport Detection Package - ") + safe.trimmed() + QStringLiteral(" - ")
        + time.toString(QStringLiteral("yyyy-MM-dd HH.mm.ss"));
}

std::vector<double> SportSamplePackage::sampleTimes(double usableDuration)
{
    std::vector<double> times;
    double fraction = 0.05;
    // Each fraction is worked out afresh from the index instead of being added up, so rounding
    // errors do not pile up: a usable length of 200 s gives 10, 20 ... 190.
    for (int index = 1; index <= framesPerVideo; ++index) {
        times.push_back(fraction * usableDuration);
        fraction = std::fma(index, 0.05, 0.05);
    }
    return times;
}

Expected<int> SportSamplePackage::write(const std::vector<SportSampleSource>& sources, const QString& path)
{
    int errorCode = 0;
    std::unique_ptr<zip_t, ArchiveDiscarder> archive(
        zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &errorCode));
    if (!archive)
        return zipError();
    if (!Jpeg2000Still::isAvailable())
        return Error(localized("Error creating the resize filter.", "error creating sport detector package"));

    // libzip reads the files when the archive is closed: they stay until then, in a folder of this write's own in
    // the user's private scratch folder, named for this process so that another instance's clean-up leaves it.
    const QString scratch = PrivateFiles::scratchRoot();
    if (scratch.isEmpty())
        return zipError();
    const QTemporaryDir stills(
        QDir(scratch).filePath(QStringLiteral("stills-%1-XXXXXX").arg(QCoreApplication::applicationPid())));
    if (!stills.isValid())
        return zipError();
    int entries = 0;
    FrameGrabberSportFrames frames;
    for (const SportSampleSource& source : sources) {
        // The callback runs before grab returns, so it can hold the archive, the folder and the
        // counter by reference.
        frames.grab(source.path, sampleTimes(source.usableDuration), [&](std::size_t, std::optional<QImage> frame) {
            if (!frame || frame->isNull())
                return;
            const Expected<QByteArray, MediaError> data = Jpeg2000Still::encode(*frame, frameHeight);
            if (!data)
                return;
            const std::optional<QString> file = temporaryFrameFile(stills.path(), *data);
            if (!file)
                return;
            zip_source_t* entrySource = zip_source_file(archive.get(), QFile::encodeName(*file).constData(), 0, -1);
            const QByteArray entryName = QFileInfo(*file).fileName().toUtf8();
            const zip_int64_t index
                = entrySource ? zip_file_add(archive.get(), entryName.constData(), entrySource, ZIP_FL_ENC_UTF_8) : -1;
            if (index < 0) {
                // A successful zip_file_add takes over the source; after a failed one it is still
                // ours to free.
                if (entrySource)
                    zip_source_free(entrySource);
                QFile::remove(*file);
                return;
            }
            // JPEG 2000 data is already compressed, so deflating it again would cost time for
            // little gain.
            zip_set_file_compression(archive.get(), zip_uint64_t(index), ZIP_CM_STORE, 0);
            ++entries;
        });
    }
    // An archive without entries is not written by libzip: an empty one is made by hand, as the analyst asked
    // for a file.
    const bool closed = zip_close(archive.get()) == 0;
    // zip_close frees the archive only when it succeeds. The pointer is released then to prevent a
    // second free; after a failure the deleter still has to discard the archive.
    if (closed)
        archive.release();
    if (!closed)
        return zipError();
    if (entries == 0) {
        // The end-of-central-directory record alone.
        QFile empty(path);
        if (!empty.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return zipError();
        empty.write(QByteArray("PK\x05\x06", 4) + QByteArray(18, '\0'));
    }
    return entries;
}
