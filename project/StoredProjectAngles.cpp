/*
 * Turns a project's settings map into angles, from either of two stored forms: a list of maps,
 * each restored as one angle, or a list of file names joined end to end into a single angle. The
 * type of the entries decides, maps first, and the form stays `none` when neither list fits. What
 * fails is counted and the rest is still read.
 */
#include "project/StoredProjectAngles.h"

#include "video/AngleVideo.h"

#include <QDir>
#include <QFileInfo>
#include <QUuid>

#include <algorithm>

namespace {

// An empty list passes for any type, so an empty "angles" list selects that form and "videos" is
// then ignored.
bool isListOf(const QVariant& value, QMetaType::Type type)
{
    if (value.typeId() != QMetaType::QVariantList && value.typeId() != QMetaType::QStringList)
        return false;
    const QVariantList list = value.toList();
    return std::all_of(list.begin(), list.end(), [type](const QVariant& item) { return item.typeId() == type; });
}

} // namespace

StoredProjectAngles StoredProjectAngles::read(const QVariantMap& settings, const QString& folder,
    const Angle::MissingVideosQuestion& question, AngleVideo::Checks checks)
{
    StoredProjectAngles read;
    read.folder = folder;
    const QVariant stored = settings.value(QStringLiteral("angles"));
    const QVariant older = settings.value(QStringLiteral("videos"));
    if (isListOf(stored, QMetaType::QVariantMap)) {
        read.form = Form::angles;
        for (const QVariant& entry : stored.toList()) {
            auto angle = Angle::fromDictionary(folder, entry.toMap(), false, question, checks);
            if (!angle) {
                ++read.missingFilesCount;
                read.cancelledDueToMissingFiles = true;
                continue;
            }
            if (angle->hasMissingVideos)
                ++read.missingFilesCount;
            read.angles.push_back(std::move(angle));
        }
    } else if (isListOf(older, QMetaType::QString)) {
        read.form = Form::videos;
        auto angle = Angle::create(folder, QStringLiteral("Main"), QUuid::createUuid());
        for (const QVariant& name : older.toList()) {
            // A name from the settings is only ever a name inside the videos folder.
            const QString fileName = QFileInfo(name.toString()).fileName();
            // Videos follow each other without a gap: if the first ends at 60 and the second is
            // missing, the third starts at 60.
            const double start = angle->videos().empty() ? 0 : angle->videos().back()->end();
            auto video = fileName.isEmpty() || fileName == QLatin1String("..")
                    || !AngleVideo::isUsableInPackage(QDir(folder).filePath(fileName))
                ? nullptr
                : AngleVideo::open(QDir(folder).filePath(fileName), start, 0, 0, checks == AngleVideo::Checks::skip);
            if (video)
                angle->addVideo(video);
            else
                ++read.missingFilesCount;
        }
        // Added even when no file could be opened, so this form yields exactly one angle, possibly
        // without videos.
        read.angles.push_back(std::move(angle));
    }
    return read;
}
