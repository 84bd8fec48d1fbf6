#include "project/SynergyPlaylist.h"

#include "media/MediaAsset.h"
#include "platform/Dispatch.h"
#include "platform/Localized.h"
#include "platform/PropertyList.h"
#include "platform/SerialQueue.h"
#include "platform/ThreadPoolWork.h"
#include "playlist/PlaylistPackageSettings.h"
#include "project/FileCopy.h"
#include "project/PackagePlacement.h"
#include "project/PlaylistDocument.h"
#include "services/FileVersionHeader.h"
#include "services/Functions.h"
#include "timeline/TimelineJsonFile.h"
#include "video/Angle.h"
#include "video/AngleVideo.h"
#include "video/Angles.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QUuid>

#include <vector>

namespace {

// A new file of the package being built, not flushed: the package's videos are left to the system's write-back as
// every copy's are, so flushing its two small files alone would not make a package that survives a crash, yet it
// waited for the disk to take all of the copies' data first.
bool writeNewFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return false;
    const bool written = file.write(bytes) == bytes.size() && file.flush();
    file.close();
    return written && file.error() == QFileDevice::NoError;
}

// The item of a clip made of its copy; nothing when the copy gives no angle, which is then not kept.
std::optional<QJsonObject> itemOfCopy(const SynergyImport::Clip& clip, const QString& videos, const QString& copy)
{
    const auto asset = MediaAsset::load(copy);
    auto angles = Angles::create(false);
    auto angle = Angle::create(videos, QStringLiteral("Angle 1"), QUuid::createUuid());
    angles->append(angle, true);
    // Not checked here: the angle lives only to be written below, and the playlist checks its videos when it
    // opens. A check started now would decode the copy once more beside the next copy, and report to an angle
    // that is gone.
    const auto video = asset && (*asset)->hasVideo() ? AngleVideo::open(copy, 0, 0, 0, true) : nullptr;
    if (!video) {
        QFile::remove(copy);
        return std::nullopt;
    }
    angle->addVideo(video);
    QJsonArray events;
    for (const QString& part : clip.events)
        events.append(QJsonObject { { QStringLiteral("name"), part } });
    return QJsonObject { { QStringLiteral("name"), clip.title }, { QStringLiteral("type"), 0 },
        { QStringLiteral("color"), TimelineJsonFile::colorText(QColor(Qt::lightGray)) },
        { QStringLiteral("start"), clip.start }, { QStringLiteral("end"), clip.start + (*asset)->duration().seconds() },
        { QStringLiteral("comment"), clip.comment }, { QStringLiteral("events"), events },
        // The item's own angle, so that a package whose videos went missing says which.
        { QStringLiteral("standaloneAngles"), QJsonArray::fromVariantList(angles->dictionaryRepresentation()) },
        { QStringLiteral("standaloneFile"), QFileInfo(copy).fileName() } };
}

SynergyPlaylist::Outcome build(const SynergyImport& import, const QString& target, const std::atomic<bool>& cancel,
    const std::function<void(double percent)>& progress)
{
    SynergyPlaylist::Outcome outcome;
    const std::vector<SynergyImport::Clip> clips = import.clips(&outcome.skipped);
    const QFileInfo targetInfo(target);
    const QString building = QDir(targetInfo.absolutePath())
                                 .filePath(QStringLiteral(".") + targetInfo.fileName() + QStringLiteral(".partial-")
                                     + Functions::randomString(8));
    const QString videos = QDir(building).filePath(QString::fromLatin1(PlaylistDocument::videosFolderName));
    const auto fail = [&](const QString& error) {
        QDir(building).removeRecursively();
        outcome.error = error;
        return outcome;
    };
    if (!QDir().mkpath(videos))
        return fail(localized(
            "The standalone playlist could not be created in %@.", "synergy import", targetInfo.absolutePath()));
    std::vector<std::optional<QJsonObject>> made(clips.size());
    std::optional<QString> failedCopy;
    {
        // Each copy is read on a thread of its own while the next is copied; the queue's end waits for them.
        SerialQueue probes("com.Quorlane.synergyImport.probes");
        for (std::size_t index = 0; index < clips.size() && !cancel; ++index) {
            const SynergyImport::Clip& clip = clips[index];
            const QString name = QStringLiteral("synergy-%1.mp4")
                                     .arg(QString::number(QDateTime::currentMSecsSinceEpoch() / 1000.0, 'f', 6));
            const QString copy = Functions::uniqueFileURL(videos, name, 99);
            if (copy.isEmpty() || !copyFileExclusively(clip.video, copy)) {
                failedCopy = QDir(import.url).relativeFilePath(clip.video);
                break;
            }
            probes.async([&made, &clip, videos, copy, index] { made[index] = itemOfCopy(clip, videos, copy); });
            if (progress)
                progress(100.0 * double(index + 1) / double(clips.size()));
        }
    }
    if (failedCopy)
        return fail(localized(
            "The video %@ could not be copied into the standalone playlist.", "synergy import", *failedCopy));
    if (cancel) {
        QDir(building).removeRecursively();
        outcome.cancelled = true;
        return outcome;
    }
    QJsonArray items;
    for (std::size_t index = 0; index < clips.size(); ++index) {
        if (!made[index]) {
            outcome.skipped.append(clips[index].title);
            continue;
        }
        items.append(*made[index]);
        if (!clips[index].clockRead)
            outcome.unreadableClocks.append(clips[index].title);
    }
    const QJsonObject record { { QStringLiteral("name"), targetInfo.completeBaseName() },
        { QStringLiteral("highlights"), items }, { QStringLiteral("version"), fileVersionHeader() } };
    const auto settings = PropertyList::toData(PlaylistPackageSettings::forSave({}, {}), PropertyList::Format::Xml);
    if (!settings
        || !writeNewFile(QDir(building).filePath(QString::fromLatin1(PlaylistDocument::recordFileName)),
            QJsonDocument(record).toJson(QJsonDocument::Compact))
        || !writeNewFile(QDir(building).filePath(QString::fromLatin1(PlaylistPackageSettings::fileName)), *settings)
        || !movePackageIntoPlace(building, target))
        return fail(localized("The standalone playlist could not be written to %@.", "synergy import", target));
    outcome.made = true;
    return outcome;
}

} // namespace

void SynergyPlaylist::make(const SynergyImport& import, const QString& target,
    std::shared_ptr<std::atomic<bool>> cancel, std::function<void(double percent)> progress,
    std::function<void(const Outcome&)> finished)
{
    startOnThreadPool([import, target, cancel, progress, finished] {
        const Outcome outcome = build(import, target, *cancel, [progress](double percent) {
            runOnMain([progress, percent] {
                if (progress)
                    progress(percent);
            });
        });
        runOnMain([finished, outcome] {
            if (finished)
                finished(outcome);
        });
    });
}

std::optional<QString> SynergyPlaylist::summary(const Outcome& outcome, const SynergyImport& import)
{
    QStringList parts;
    const QString comma = QStringLiteral(", ");
    if (outcome.skipped.size() == 1)
        parts << localized("1 clip was left out, its title, Synergy string, clock or video is missing: %@.",
            "synergy import", outcome.skipped.front());
    else if (outcome.skipped.size() > 1)
        parts << localized("%@ clips were left out, their title, Synergy string, clock or video is missing: %@.",
            "synergy import", QString::number(outcome.skipped.size()), outcome.skipped.join(comma));
    if (outcome.unreadableClocks.size() == 1)
        parts << localized("1 clip's clock could not be read, so it starts at 0:00: %@.", "synergy import",
            outcome.unreadableClocks.front());
    else if (outcome.unreadableClocks.size() > 1)
        parts << localized("%@ clips' clocks could not be read, so they start at 0:00: %@.", "synergy import",
            QString::number(outcome.unreadableClocks.size()), outcome.unreadableClocks.join(comma));
    if (parts.isEmpty())
        return std::nullopt;
    return localized("“%@” was read in part. %@", "synergy import", QFileInfo(import.importFileUrl).fileName(),
        parts.join(QLatin1Char(' ')));
}

QString SynergyPlaylist::suggestedName(const SynergyImport& import)
{
    QString name;
    if (!import.importCSV.data.isEmpty())
        name = import.column(QStringLiteral("Game"), import.importCSV.data.front()).value_or(QString());
    name.replace(QLatin1Char('/'), QLatin1Char('-'));
    name = name.trimmed();
    while (name.startsWith(QLatin1Char('.')))
        name.remove(0, 1);
    return name.isEmpty() ? localized("Synergy import", "synergy import") : name;
}
